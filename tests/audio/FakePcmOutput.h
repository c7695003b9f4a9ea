#pragma once

#include "audio/PcmOutput.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace audiotest {

// A sound card for tests: records what is opened, written and played. It plays in one of
// three ways: when the test says so, at once on every write, or one buffer per `pace` on a
// thread of its own (while not paused).
class FakeSoundCard : public std::enable_shared_from_this<FakeSoundCard> {
public:
    enum class Mode { Manual, Instant, Paced };

    static std::shared_ptr<FakeSoundCard> Make(
        Mode mode = Mode::Instant, std::chrono::milliseconds pace = std::chrono::milliseconds(5));
    ~FakeSoundCard();

    audio::PcmOutputFactory Factory();

    void SetFailOpen(bool fail);
    // While held, an open waits (like a sound server that is slow to answer) until released.
    void HoldOpens();
    void ReleaseOpens();
    // The threads that opened (or tried to open) the card, in order.
    std::vector<std::thread::id> OpenThreads() const;
    // While held, a close waits (as SDL does for its audio thread) until released.
    void HoldCloses();
    void ReleaseCloses();
    // The threads that closed the card, in order.
    std::vector<std::thread::id> CloseThreads() const;
    // While held, a write waits (as for a sound server busy with its own lock) until released.
    void HoldWrites();
    void ReleaseWrites();
    // Plays up to n queued buffers (Manual); gives how many were played.
    std::size_t Play(std::size_t n = SIZE_MAX);

    std::vector<audio::PcmFormat> Opens() const;
    int Closes() const;
    int Resets() const;
    bool IsOpen() const;
    bool Paused() const;
    std::uint16_t Volume() const;
    std::vector<std::size_t> Writes() const;
    std::vector<unsigned char> Played() const;
    std::size_t Queued() const;
    // Waits until the condition over this card holds; false on time-out.
    template <typename Pred>
    bool WaitUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, timeout, [&] { return pred(*this); });
    }

    // Used by the outputs.
    bool Open(const audio::PcmFormat& format, audio::PcmOutput::BufferDone onDone);
    void Close();
    void Write(const void* data, std::size_t bytes);
    void Pause(bool paused);
    void Reset();
    std::uint64_t Position() const;
    void SetVolume(std::uint16_t level);

    // Unlocked views for WaitUntil predicates.
    std::size_t QueuedLocked() const { return queue_.size(); }
    bool OpenLocked() const { return open_; }
    std::size_t PlayedLocked() const { return played_.size(); }
    int ClosesLocked() const { return closes_; }
    // An open is waiting for ReleaseOpens.
    bool OpenHeldLocked() const { return openHeld_; }
    // A close is waiting for ReleaseCloses.
    bool CloseHeldLocked() const { return closeHeld_; }
    // A write is waiting for ReleaseWrites.
    bool WriteHeldLocked() const { return writeHeld_; }

private:
    FakeSoundCard(Mode mode, std::chrono::milliseconds pace);
    std::size_t PlayLocked(std::size_t n, std::unique_lock<std::mutex>& lock);
    void Pacer();

    struct Pending {
        const unsigned char* data;
        std::size_t size;
    };

    const Mode mode_;
    const std::chrono::milliseconds pace_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool failOpen_ = false;
    bool holdOpens_ = false;
    bool openHeld_ = false;
    std::vector<std::thread::id> openThreads_;
    bool holdCloses_ = false;
    bool closeHeld_ = false;
    std::vector<std::thread::id> closeThreads_;
    bool holdWrites_ = false;
    bool writeHeld_ = false;
    bool open_ = false;
    bool paused_ = false;
    bool quit_ = false;
    std::uint16_t volume_ = 0xFFFF;
    std::vector<audio::PcmFormat> opens_;
    int closes_ = 0;
    int resets_ = 0;
    std::uint64_t position_ = 0;
    std::vector<std::size_t> writes_;
    std::vector<unsigned char> played_;
    std::deque<Pending> queue_;
    audio::PcmOutput::BufferDone onDone_;
    std::thread pacer_;
};

// Lets the card's held opens, closes and writes go after a while, so that a wait where there
// must be none fails a test instead of hanging it.
class OpenWatchdog {
public:
    OpenWatchdog(std::shared_ptr<FakeSoundCard> card, std::chrono::seconds after);
    ~OpenWatchdog();
    OpenWatchdog(const OpenWatchdog&) = delete;
    OpenWatchdog& operator=(const OpenWatchdog&) = delete;
    // What was held was let go by the watchdog, not by the test.
    bool Fired() const { return fired_; }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace audiotest
