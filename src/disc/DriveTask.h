#pragma once

#include "platform/Event.h"
#include "platform/MessageSink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace disc {

// Joins `thread` on a thread of its own, so that an owner that goes away never waits for
// work that is still running (a drive that takes seconds to answer).
void JoinInBackground(std::thread thread);
// Waits until every thread handed to JoinInBackground has ended and been joined.
void WaitForBackgroundJoins();

// One piece of drive work on a thread of its own: a drive can take seconds to answer, and the
// window that asked keeps working meanwhile. When the work has ended, the sink gets `message`
// (wParam: what `word` makes of the result, else 0) and Take() gives the result.
// An owner that goes away, or starts other work, while the work still runs does not wait for
// it: the work ends on its own, tells nobody, and its thread is joined in the background. The
// work must therefore own or share whatever it uses.
template <class Result>
class CDriveTask {
public:
    using Work = std::function<Result()>;
    using Word = std::function<std::uintptr_t(const Result&)>;

    CDriveTask() : state_(std::make_shared<State>()) {}
    ~CDriveTask() { Abandon(); }
    CDriveTask(const CDriveTask&) = delete;
    CDriveTask& operator=(const CDriveTask&) = delete;

    // Starts `work`; work still running from before is let go first.
    void Start(Work work, platform::MessageSink* sink, std::uint32_t message, Word word = {}) {
        Abandon();
        state_ = std::make_shared<State>();
        state_->sink = sink;
        state_->message = message;
        state_->finished.Reset();
        thread_ =
            std::thread([state = state_, work = std::move(work), word = std::move(word)]() mutable {
                Result result = work();
                const std::uintptr_t w = word ? word(result) : 0;
                std::lock_guard lock(state->mutex);
                state->result.emplace(std::move(result));
                state->finished.Set();
                if (state->sink) state->sink->Post(state->message, w, 0);
            });
    }

    bool IsRunning() const { return thread_.joinable() && !state_->finished.IsSet(); }
    // Set when the last work started has ended (and before any).
    platform::ManualResetEvent& Finished() const { return state_->finished; }

    // After Finished: the result (nothing before, or when taken already).
    std::optional<Result> Take() {
        if (!state_->finished.IsSet()) return std::nullopt;
        if (thread_.joinable()) thread_.join();  // only the end of the thread function is left
        std::lock_guard lock(state_->mutex);
        std::optional<Result> result = std::move(state_->result);
        state_->result.reset();
        return result;
    }

    // Waits for the work to end; only for owners whose work is known to end soon.
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

    // Lets running work go: it tells nobody, and its thread is joined in the background.
    void Abandon() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(state_->mutex);
            state_->sink = nullptr;
        }
        if (state_->finished.IsSet()) {
            thread_.join();
        } else {
            JoinInBackground(std::move(thread_));
        }
    }

private:
    // What the work shares with its owner; the work keeps it alive after the owner has gone.
    struct State {
        std::mutex mutex;
        platform::MessageSink* sink = nullptr;  // cleared when the owner lets the work go
        std::uint32_t message = 0;
        std::optional<Result> result;
        platform::ManualResetEvent finished{true};
    };

    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace disc
