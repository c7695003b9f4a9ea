/*
 * Keeps a flag under a mutex, and waiters test it again on waking, so a Set that comes before the
 * wait is not lost.
 */
#include "platform/Event.h"

namespace platform {

void Event::Set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    if (mode_ == Mode::Manual)
        cv_.notify_all();
    else
        cv_.notify_one();
}

void Event::Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool Event::IsSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

// The caller must hold `mutex_`: seeing and clearing the flag under one lock lets a single waiter
// through per automatic signal.
bool Event::ConsumeLocked() {
    if (!set_) return false;
    if (mode_ == Mode::Auto) set_ = false;
    return true;
}

void Event::Wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return set_; });
    ConsumeLocked();
}

bool Event::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, timeout, [this] { return set_; })) return false;
    return ConsumeLocked();
}

}  // namespace platform
