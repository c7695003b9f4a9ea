/*
 * Exercises a queue whose worker threads run numbered jobs ahead of a consumer, which collects
 * results with Take. The last two constructor arguments are the number of threads and how many
 * jobs past the consumer may be started. Counters shared with the workers are atomic and declared
 * before the queue, so they outlive it.
 */
#include "publish/RenderQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using publish::RenderQueue;

TEST(RenderQueue, ResultsArriveInOrderAndEveryJobRunsOnce) {
    constexpr int kJobs = 200;
    std::vector<std::atomic<int>> runs(kJobs);
    RenderQueue queue(
        kJobs,
        [&](int job) {
            runs[static_cast<std::size_t>(job)]++;
            // Delays every seventh job so that later ones tend to finish first; Take must still
            // return results by job number.
            if (job % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
            return static_cast<long>(job * 3 - 1);
        },
        nullptr, 4, 8);
    for (int k = 0; k < kJobs; ++k) ASSERT_EQ(queue.Take(k), k * 3 - 1);
    for (auto& r : runs) EXPECT_EQ(r.load(), 1);
}

TEST(RenderQueue, WorkersStayWithinTheLookahead) {
    std::atomic<int> highest{-1};
    RenderQueue queue(
        100,
        [&](int job) {
            int seen = highest.load();
            // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends
            // once this job is stored or another worker has recorded a higher one.
            while (job > seen && !highest.compare_exchange_weak(seen, job)) {
            }
            return 0L;
        },
        nullptr, 3, 5);
    // Gives the workers time to run too far. The checks are upper limits, so a slow machine cannot
    // make them fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LE(highest.load(), 4);  // jobs 0..4 before the consumer took anything
    queue.Take(0);
    queue.Take(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Two results were taken, so the window of five has moved on to jobs 2 to 6.
    EXPECT_LE(highest.load(), 6);
}

TEST(RenderQueue, AfterStopTheConsumerStillGetsWhatItAsksFor) {
    platform::ManualResetEvent stop;
    std::atomic<int> calls{0};
    RenderQueue queue(
        50,
        [&](int job) {
            calls++;
            return static_cast<long>(job);
        },
        &stop, 2, 2);
    EXPECT_EQ(queue.Take(0), 0);
    stop.Set();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(queue.Take(10), 10);  // rendered on the calling thread
    EXPECT_LT(calls.load(), 50);
}

TEST(RenderQueue, NoJobsAndEarlyDestructionAreFine) {
    {
        RenderQueue empty(0, [](int) { return 0L; });
    }
    std::atomic<int> calls{0};
    {
        RenderQueue queue(1000, [&](int) {
            calls++;
            return 0L;
        });
    }
    // The limit is three times the default thread count, for example 12 of the 1000 jobs with 4
    // threads. Destroying the queue must not wait for the remaining jobs.
    EXPECT_LE(calls.load(), 2 * RenderQueue::DefaultThreads() + RenderQueue::DefaultThreads());
}
