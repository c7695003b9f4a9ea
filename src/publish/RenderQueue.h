#pragma once

#include "platform/Event.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace publish {

// Renders numbered jobs ahead of a consumer that takes their results strictly in order, on
// all cores. The consumer sees the same results in the same order as if it had rendered each
// job itself when it reached it; only the work is spread. Workers stay at most `lookahead`
// jobs ahead of the consumer, and take no new job once `stop` is set.
class RenderQueue {
public:
    using RenderFn = std::function<long(int job)>;

    RenderQueue(int jobCount, RenderFn render, const platform::Event* stop = nullptr,
                int threads = 0, int lookahead = 0);
    ~RenderQueue();
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    // The result of job `job`, rendering it on the calling thread when no worker has taken it
    // yet. Jobs are taken in increasing order.
    long Take(int job);

    static int DefaultThreads();

private:
    enum class State { Waiting, Running, Done };
    void Work();

    const int jobCount_;
    const RenderFn render_;
    const platform::Event* stop_;
    int lookahead_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<State> state_;
    std::vector<long> result_;
    int next_ = 0;      // next job a worker may take
    int consumed_ = 0;  // jobs handed to the consumer
    bool closing_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace publish
