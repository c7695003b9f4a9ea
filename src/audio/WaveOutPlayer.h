#pragma once

#include "audio/PcmOutput.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace platform {
class Event;
class MessageSink;
class Pipe;
}  // namespace platform

// A ring of buffers on a PCM output; Write blocks while every buffer is queued.
class CWaveOutDevice {
public:
    CWaveOutDevice(const audio::PcmFormat& format, int bufferCount, std::size_t bufferSize,
                   const audio::PcmOutputFactory& factory);
    CWaveOutDevice(const CWaveOutDevice&) = delete;
    CWaveOutDevice& operator=(const CWaveOutDevice&) = delete;
    ~CWaveOutDevice();

    // Without an open output the data is dropped at once (nothing would ever hand a buffer back).
    void Write(const void* data, std::size_t bytes);
    // Queues the partly filled current buffer.
    void Flush();
    void Close();
    void Pause(bool paused);
    void Reset();
    bool IsOpen() const { return output_ && output_->IsOpen(); }
    // Buffers queued and not yet played.
    int Pending() const { return pending_.load(); }
    std::uint64_t GetPosition() const { return IsOpen() ? output_->GetPosition() : 0; }
    const audio::PcmFormat& Format() const { return format_; }

private:
    void QueueCurrent();

    audio::PcmFormat format_;
    std::counting_semaphore<> free_;
    std::vector<std::vector<unsigned char>> buffers_;
    std::size_t fill_ = 0;
    std::size_t current_ = 0;
    bool mustClaim_ = true;
    std::atomic<int> pending_{0};
    std::unique_ptr<audio::PcmOutput> output_;
};

// Start record of a PCM player.
struct _PCMPLAYER_PARAMS {
    platform::Pipe* hPcmRead = nullptr;  // the player closes the read end when it ends
    platform::Event* hStopEvent = nullptr;
    platform::Event* hDoneEvent = nullptr;
    platform::MessageSink* hWnd = nullptr;
    std::uint64_t nByteLimit = 0;  // 0 = none
};

// Plays 16-bit PCM arriving through a pipe on a thread of its own. The device is opened there
// when a stream first needs it: a sound server can take seconds to answer, and the player is
// made, asked for its position and destroyed on a window's thread. It stays open for the next
// stream; when the player goes, a thread of the audio engine closes it.
class CWaveOutPlayer {
public:
    static constexpr int kBufferCount = 40;
    static constexpr std::size_t kBufferSize = 4096;

    // Opens nothing yet; the format is 44100 Hz stereo until SetFormat.
    explicit CWaveOutPlayer(audio::PcmOutputFactory factory = audio::DefaultPcmOutputFactory());
    CWaveOutPlayer(const CWaveOutPlayer&) = delete;
    CWaveOutPlayer& operator=(const CWaveOutPlayer&) = delete;
    // Waits for a playing thread; callers stop it (stop event) before. Does not wait for the
    // device to close.
    virtual ~CWaveOutPlayer();

    // Waits until the devices of players that have gone are closed (for a caller that hands
    // the sound device on, or starts the sound system afresh); false on time-out.
    static bool WaitForClosedDevices(std::chrono::milliseconds timeout);

    // The format of the next stream; an open device of the same format is kept, another one
    // is replaced when that stream starts. Gives 1.
    int SetFormat(int sampleRate, int channels);
    // Starts playing the stream; false when there is no read end or a stream still plays.
    bool Play(const _PCMPLAYER_PARAMS& params);
    // Bytes played so far; 0 while no device is open. Never waits for a device being opened.
    std::uint64_t GetPosition();

private:
    void PlayerThread(_PCMPLAYER_PARAMS params);
    // On the player's thread: an open device of the wanted format (a device that could not be
    // opened is tried again), opened without holding the lock.
    void PrepareDevice();

    audio::PcmOutputFactory factory_;
    // Guards the device pointer: the player's thread replaces it, GetPosition reads it.
    std::mutex deviceLock_;
    audio::PcmFormat format_{44100, 2, 16};
    std::unique_ptr<CWaveOutDevice> device_;
    std::uint64_t queued_ = 0;
    std::thread thread_;
};
