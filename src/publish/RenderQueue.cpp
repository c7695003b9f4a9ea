/*
 * Spreads numbered render jobs over worker threads while one consumer collects the results through
 * Take. Workers and consumer share a mutex-guarded table in which a job goes from Waiting to
 * Running to Done; whoever marks it Running renders it, with the lock released so that renders can
 * overlap. Take raises consumed_, which lets sleeping workers claim further jobs, and the
 * destructor sets closing_ and joins them.
 */
#include "publish/RenderQueue.h"

#include <algorithm>

#include "image/PixelBlocks.h"

namespace publish {

int RenderQueue::DefaultThreads() {
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

RenderQueue::RenderQueue(int jobCount, RenderFn render, const platform::Event* stop, int threads,
                         int lookahead)
    : jobCount_(std::max(0, jobCount)),
      render_(std::move(render)),
      stop_(stop),
      lookahead_(lookahead),
      state_(static_cast<std::size_t>(jobCount_), State::Waiting),
      result_(static_cast<std::size_t>(jobCount_), 0) {
    if (threads <= 0) threads = DefaultThreads();
    // Four threads give a window of 8: jobs 0 to 7 may be claimed before the first Take.
    if (lookahead_ <= 0) lookahead_ = 2 * threads;
    threads = std::min(threads, jobCount_);
    workers_.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

RenderQueue::~RenderQueue() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    // A worker inside render_ finishes that job before it sees closing_, so destruction can last
    // as long as a render.
    for (std::thread& t : workers_) t.join();
}

void RenderQueue::Work() {
    // Each worker renders photo after photo with buffers of the same few sizes.
    const image::KeepPixelBlocks keep;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] {
            return closing_ || next_ >= jobCount_ || next_ < consumed_ + lookahead_;
        });
        if (closing_ || next_ >= jobCount_) return;
        if (stop_ && stop_->IsSet()) return;
        const int job = next_++;
        if (state_[static_cast<std::size_t>(job)] != State::Waiting) continue;
        state_[static_cast<std::size_t>(job)] = State::Running;
        lock.unlock();
        const long result = render_(job);
        lock.lock();
        result_[static_cast<std::size_t>(job)] = result;
        state_[static_cast<std::size_t>(job)] = State::Done;
        changed_.notify_all();
    }
}

long RenderQueue::Take(int job) {
    std::unique_lock lock(mutex_);
    const auto at = static_cast<std::size_t>(job);
    consumed_ = std::max(consumed_, job + 1);
    changed_.notify_all();
    if (state_[at] == State::Waiting) {
        // Nobody took it (the workers stopped or are behind): render it here.
        state_[at] = State::Running;
        // Puts the claim point past this job, so that workers go on with later ones instead of
        // reaching it again.
        next_ = std::max(next_, job + 1);
        lock.unlock();
        const long result = render_(job);
        lock.lock();
        result_[at] = result;
        state_[at] = State::Done;
        return result;
    }
    changed_.wait(lock, [&] { return state_[at] == State::Done; });
    return result_[at];
}

}  // namespace publish
