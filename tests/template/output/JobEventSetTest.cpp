#include "publish/JobEventSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using publish::CJobEventSet;

namespace {

// A job that ends when its stop event is set, or after `ms` milliseconds.
std::thread StartJob(CJobEventSet& set, int ms) {
    set.GetStopEvent().Reset();
    set.ResetDoneEvents();
    return std::thread([&set, ms] {
        set.GetStopEvent().WaitFor(std::chrono::milliseconds(ms));
        set.GetDoneEvent(0).Set();
    });
}

}  // namespace

TEST(JobEventSetTest, IdleSetCountsAsDoneAndOutOfRangeGivesFirstEvent) {
    CJobEventSet set(1);
    EXPECT_FALSE(set.IsStopSignalled());
    EXPECT_TRUE(set.GetDoneEvent(0).IsSet());
    EXPECT_EQ(&set.GetDoneEvent(5), &set.GetDoneEvent(0));
    EXPECT_EQ(&set.GetDoneEvent(-1), &set.GetDoneEvent(0));
    CJobEventSet none(0);
    EXPECT_EQ(none.GetDoneEventCount(), 1);
    // No job ran: OK returns at once with "not stopped".
    EXPECT_EQ(set.WaitOnOK(), 1);
    EXPECT_EQ(set.GetCloseReason(), publish::kCloseOkOrCancel);
}

TEST(JobEventSetTest, CancelStopsTheJobKeepsPumpingAndLaterClosesDoNotWaitAgain) {
    std::atomic<int> pumped{0};
    CJobEventSet set(1, [&] { ++pumped; });
    std::thread job = StartJob(set, 60000);
    const auto start = std::chrono::steady_clock::now();
    set.StopOnCancel();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(set.IsStopSignalled());
    EXPECT_TRUE(set.GetDoneEvent(0).IsSet());
    EXPECT_EQ(set.GetCloseReason(), publish::kCloseOkOrCancel);
    // The reason is kept: OK returns it without waiting, destruction adds nothing.
    EXPECT_EQ(set.WaitOnOK(), publish::kCloseOkOrCancel);
    set.WaitOnDestroy();
    EXPECT_EQ(set.GetCloseReason(), publish::kCloseOkOrCancel);
    job.join();
}

TEST(JobEventSetTest, OkWaitsForTheJobWhilePumpingMessages) {
    std::atomic<int> pumped{0};
    CJobEventSet set(1, [&] { ++pumped; });
    std::thread job = StartJob(set, 300);
    EXPECT_EQ(set.WaitOnOK(), 1);  // the job ended by itself: not stopped
    EXPECT_TRUE(set.GetDoneEvent(0).IsSet());
    EXPECT_FALSE(set.IsStopSignalled());
    EXPECT_GE(pumped.load(), 2);  // the window's messages kept flowing during the wait
    job.join();
}

TEST(JobEventSetTest, WindowDestructionWaitsWithoutStoppingAndLateEndIsFlagged) {
    CJobEventSet set(1);
    std::thread job = StartJob(set, 200);
    set.WaitOnDestroy();
    EXPECT_FALSE(set.IsStopSignalled());
    EXPECT_EQ(set.GetCloseReason(), publish::kCloseWindowDestroyed);
    set.WaitOnJobEnd();
    EXPECT_EQ(set.GetCloseReason(), publish::kCloseWindowDestroyed | publish::kCloseJobEndedLate);
    job.join();

    // Without a close under way the end message changes nothing.
    CJobEventSet fresh(1);
    fresh.WaitOnJobEnd();
    EXPECT_EQ(fresh.GetCloseReason(), publish::kCloseNone);
}

TEST(JobEventSetTest, DestructionStopsARunningJobAndWaitsForIt) {
    std::atomic<bool> ended{false};
    std::thread job;
    {
        CJobEventSet set(2);
        set.GetStopEvent().Reset();
        set.ResetDoneEvents();
        EXPECT_FALSE(set.GetDoneEvent(1).IsSet());
        job = std::thread([&set, &ended] {
            set.GetStopEvent().Wait();
            ended = true;
            set.GetDoneEvent(0).Set();
            set.GetDoneEvent(1).Set();
        });
    }
    EXPECT_TRUE(ended.load());
    job.join();
}

TEST(JobEventSetTest, WaitAllReportsAStopThatCameFromElsewhere) {
    CJobEventSet set(1);
    set.GetStopEvent().Set();
    EXPECT_FALSE(set.Wait({}));
    set.GetStopEvent().Reset();
    EXPECT_TRUE(set.Wait({}));
    platform::ManualResetEvent other(true);
    EXPECT_TRUE(set.StopAndWaitAll({&other}, {}));
    EXPECT_TRUE(set.IsStopSignalled());
}
