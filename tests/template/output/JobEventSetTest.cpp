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

namespace {

// Counts the dispatches of a wait and signals once `needed` of them happened.
struct PumpCounter {
    explicit PumpCounter(int times) : needed(times) {}
    void operator()() {
        if (++count >= needed) reached.Set();
    }
    const int needed;
    std::atomic<int> count{0};
    platform::ManualResetEvent reached;
};

}  // namespace

TEST(JobEventSetTest, CancelStopsTheJobKeepsPumpingAndLaterClosesDoNotWaitAgain) {
    PumpCounter pump(1);
    CJobEventSet set(1, [&] { pump(); });
    set.GetStopEvent().Reset();
    set.ResetDoneEvents();
    // The job ends only once it was told to stop and the dialog dispatched its messages
    // while waiting for it: a wait that does not pump never returns (the test would hang
    // until the job's own minute runs out and then fail).
    std::atomic<bool> pumpedBeforeTheEnd{false};
    std::thread job([&] {
        set.GetStopEvent().WaitFor(std::chrono::seconds(60));
        pumpedBeforeTheEnd = pump.reached.WaitFor(std::chrono::seconds(60));
        set.GetDoneEvent(0).Set();
    });
    set.StopOnCancel();
    EXPECT_TRUE(set.IsStopSignalled());
    EXPECT_TRUE(set.GetDoneEvent(0).IsSet());
    EXPECT_TRUE(pumpedBeforeTheEnd.load());
    EXPECT_GE(pump.count.load(), 1);
    EXPECT_EQ(set.GetCloseReason(), publish::kCloseOkOrCancel);
    // The reason is kept: OK returns it without waiting or pumping, destruction adds nothing.
    const int pumped = pump.count.load();
    EXPECT_EQ(set.WaitOnOK(), publish::kCloseOkOrCancel);
    set.WaitOnDestroy();
    EXPECT_EQ(set.GetCloseReason(), publish::kCloseOkOrCancel);
    EXPECT_EQ(pump.count.load(), pumped);
    job.join();
}

TEST(JobEventSetTest, OkWaitsForTheJobWhilePumpingMessages) {
    PumpCounter pump(3);
    CJobEventSet set(1, [&] { pump(); });
    set.GetStopEvent().Reset();
    set.ResetDoneEvents();
    // The job ends by itself once the dialog has dispatched its messages three times.
    std::atomic<bool> pumpedBeforeTheEnd{false};
    std::thread job([&] {
        pumpedBeforeTheEnd = pump.reached.WaitFor(std::chrono::seconds(60));
        set.GetDoneEvent(0).Set();
    });
    EXPECT_EQ(set.WaitOnOK(), 1);  // not stopped
    EXPECT_TRUE(set.GetDoneEvent(0).IsSet());
    EXPECT_FALSE(set.IsStopSignalled());
    EXPECT_TRUE(pumpedBeforeTheEnd.load());
    EXPECT_GE(pump.count.load(), 3);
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
