/*
 * Hands threads to a single joiner that is created on first use and destroyed at program exit.
 * Callers queue a thread under the mutex, and a worker, started with the first one, joins them
 * outside it. One condition variable serves both the worker and those waiting for the count to
 * reach zero.
 */
#include "platform/BackgroundJoin.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Joins the threads handed over, one after another, on a thread of its own; the last of
// them are joined when the program ends.
class BackgroundJoiner {
public:
    // The worker leaves only once the queue is empty, so stopping still waits for every queued
    // thread.
    ~BackgroundJoiner() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (worker_.joinable()) worker_.join();
        for (std::thread& t : pending_) t.join();
    }

    void Add(std::thread thread) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(thread));
        ++outstanding_;
        if (!worker_.joinable()) worker_ = std::thread(&BackgroundJoiner::Run, this);
        changed_.notify_all();
    }

    bool WaitForAll(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return outstanding_ == 0; });
    }

    void WaitForAll() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return outstanding_ == 0; });
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // One wake-up takes one thread, the newest first.
            changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (pending_.empty()) return;
            std::thread next = std::move(pending_.back());
            pending_.pop_back();
            // Joining may take long; without the unlock, Add would block its caller meanwhile.
            lock.unlock();
            next.join();
            lock.lock();
            --outstanding_;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> pending_;
    // Also counts the thread being joined, which has already left `pending_`.
    std::size_t outstanding_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

BackgroundJoiner& Joiner() {
    static BackgroundJoiner joiner;
    return joiner;
}

}  // namespace

void JoinInBackground(std::thread thread) {
    // Joining a thread that is not joinable would throw, so such a one is ignored.
    if (thread.joinable()) Joiner().Add(std::move(thread));
}

void WaitForBackgroundJoins() {
    Joiner().WaitForAll();
}

bool WaitForBackgroundJoins(std::chrono::milliseconds timeout) {
    return Joiner().WaitForAll(timeout);
}

}  // namespace platform
