/*
 * Records posted messages in a list guarded by one mutex, from which readers get copies. Each post
 * wakes the threads in WaitFor, which search the list again.
 */
#include "platform/MessageSink.h"

#include <algorithm>

namespace platform {

void RecordingMessageSink::Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    {
        std::lock_guard lock(mutex_);
        messages_.push_back({msg, wParam, lParam});
    }
    // Notified after the lock is released, so a woken waiter need not block on it at once.
    cv_.notify_all();
}

std::vector<PostedMessage> RecordingMessageSink::Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<std::uint32_t> RecordingMessageSink::Numbers() const {
    std::lock_guard lock(mutex_);
    std::vector<std::uint32_t> out;
    out.reserve(messages_.size());
    for (const auto& m : messages_) out.push_back(m.msg);
    return out;
}

void RecordingMessageSink::Clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
}

bool RecordingMessageSink::WaitFor(std::uint32_t msg, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The list is searched before waiting, so a message posted earlier counts too, unless Clear
    // has removed it.
    return cv_.wait_for(lock, timeout, [&] {
        return std::any_of(messages_.begin(), messages_.end(),
                           [&](const PostedMessage& m) { return m.msg == msg; });
    });
}

}  // namespace platform
