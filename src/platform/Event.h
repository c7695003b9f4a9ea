#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

// A signalled/unsignalled flag that threads wait on. A manual-reset event stays set until
// Reset(); an auto-reset event releases one waiter and clears itself.
class Event {
public:
    enum class Mode { Manual, Auto };

    explicit Event(Mode mode = Mode::Manual, bool initiallySet = false)
        : mode_(mode), set_(initiallySet) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;

    // Waits until set; an auto-reset event is cleared by the wait that sees it.
    void Wait();
    // Returns false on time-out.
    bool WaitFor(std::chrono::milliseconds timeout);

private:
    bool ConsumeLocked();

    const Mode mode_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool set_;
};

class ManualResetEvent : public Event {
public:
    explicit ManualResetEvent(bool initiallySet = false) : Event(Mode::Manual, initiallySet) {}
};

class AutoResetEvent : public Event {
public:
    explicit AutoResetEvent(bool initiallySet = false) : Event(Mode::Auto, initiallySet) {}
};

}  // namespace platform
