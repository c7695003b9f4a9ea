/*
 * Pins down the difference between two kinds of event: a manual-reset one satisfies waits until
 * Reset, an auto-reset one satisfies a single wait, and Set wakes a thread blocked in Wait.
 */
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using platform::AutoResetEvent;
using platform::ManualResetEvent;

TEST(Event, ManualResetStaysSetForEveryWaiter) {
    ManualResetEvent event;
    EXPECT_FALSE(event.WaitFor(1ms));
    event.Set();
    EXPECT_TRUE(event.WaitFor(0ms));
    EXPECT_TRUE(event.WaitFor(0ms));
    event.Reset();
    EXPECT_FALSE(event.IsSet());
}

TEST(Event, AutoResetReleasesOneWaitThenClears) {
    AutoResetEvent event(true);
    EXPECT_TRUE(event.WaitFor(0ms));
    EXPECT_FALSE(event.WaitFor(1ms));
}

TEST(Event, WakesAWaiterOnAnotherThread) {
    ManualResetEvent event;
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        event.Wait();
        woke = true;
    });
    std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(woke);
    event.Set();
    // After the join the waiter's store to woke has surely happened, so the check cannot race.
    waiter.join();
    EXPECT_TRUE(woke);
}
