#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

// Where a worker posts its numbered messages. The GUI turns a post into a Qt event for the
// target window; tests record them. Posting never blocks on the receiver.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

struct PostedMessage {
    std::uint32_t msg;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    bool operator==(const PostedMessage&) const = default;
};

// Thread-safe sink that keeps every message in order, for tests and headless runs.
class RecordingMessageSink : public MessageSink {
public:
    void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override;

    std::vector<PostedMessage> Messages() const;
    std::vector<std::uint32_t> Numbers() const;
    void Clear();
    // Waits until a message with this number has been posted; false on time-out.
    bool WaitFor(std::uint32_t msg, std::chrono::milliseconds timeout);

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<PostedMessage> messages_;
};

}  // namespace platform
