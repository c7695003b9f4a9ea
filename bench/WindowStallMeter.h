#pragma once

// The window thread's longest stall: the longest gap between ticks of a 5 ms timer, which only
// the window thread's event loop fires. On a busy machine part of a gap is the thread waiting
// for a processor while ready to run; the scheduler's per-thread statistics tell how much, and
// the rest is the thread's own stall (work, or waiting on something). Each gap over
// `reportOverMs` is told on standard error with the step it ended in, to find the work that
// held the thread.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

namespace bench {

// Nanoseconds the calling thread has spent ready to run but waiting for a processor, from the
// scheduler statistics of Linux; -1 where there are none.
inline qint64 ProcessorWaitNs() {
    std::ifstream in("/proc/thread-self/schedstat");
    long long running = 0, waiting = -1;
    if (!(in >> running >> waiting)) return -1;
    return waiting;
}

class WindowStallMeter {
public:
    static constexpr int kTickMs = 5;

    explicit WindowStallMeter(qint64 reportOverMs = 50) : reportOverMs_(reportOverMs) {
        ticker_.setTimerType(Qt::PreciseTimer);
        ticker_.setInterval(kTickMs);
        QObject::connect(&ticker_, &QTimer::timeout, &ticker_, [this] { Note(); });
    }
    WindowStallMeter(const WindowStallMeter&) = delete;
    WindowStallMeter& operator=(const WindowStallMeter&) = delete;

    // Starts measuring afresh (on the window thread); the ticks come while its event loop runs.
    void Start(std::string step = {}) {
        longest_ = 0;
        longestOwn_ = 0;
        step_ = std::move(step);
        waitNs_ = ProcessorWaitNs();
        clock_.start();
        tick_.start();
        ticker_.start();
    }
    // Ends measuring. A stall that lasts until now counts too: the call the thread was held
    // in may have just returned.
    void Stop() {
        if (!ticker_.isActive()) return;
        Note();
        ticker_.stop();
    }
    // Names what the user does next, for the stall reports.
    void Step(std::string step) { step_ = std::move(step); }

    // The longest gap between ticks.
    qint64 LongestMs() const { return longest_; }
    // The longest gap less the time the thread waited for a processor in it: what the window
    // thread itself spent working or blocked (the whole gap where the wait is unknown).
    qint64 LongestOwnMs() const { return longestOwn_; }
    bool KnowsProcessorWaits() const { return waitNs_ >= 0; }
    double Seconds() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

private:
    void Note() {
        const qint64 gap = tick_.restart();
        const qint64 now = ProcessorWaitNs();
        const qint64 waited = now >= 0 && waitNs_ >= 0 ? (now - waitNs_) / 1000000 : 0;
        waitNs_ = now;
        const qint64 own = std::max<qint64>(0, gap - waited);
        if (gap > reportOverMs_) {
            std::fprintf(stderr,
                         "stall of %lld ms (%lld ms of it waiting for a processor) ending %.3f s "
                         "after the start%s%s\n",
                         static_cast<long long>(gap), static_cast<long long>(gap - own), Seconds(),
                         step_.empty() ? "" : ", during ", step_.c_str());
        }
        longest_ = std::max(longest_, gap);
        longestOwn_ = std::max(longestOwn_, own);
    }

    qint64 reportOverMs_;
    qint64 longest_ = 0;
    qint64 longestOwn_ = 0;
    qint64 waitNs_ = -1;
    std::string step_;
    QElapsedTimer clock_;
    QElapsedTimer tick_;
    QTimer ticker_;
};

// Runs the window thread's event loop (sleeping between events, so that the waiting itself
// takes no processor from the work measured) until `done` holds; false when `limit` passed
// first.
inline bool RunLoopUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::minutes(2)) {
    if (done()) return true;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    check.setInterval(10);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > limit.count()) loop.quit();
    });
    check.start();
    loop.exec();
    return done();
}

}  // namespace bench
