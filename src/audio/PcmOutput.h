#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace audio {

struct PcmFormat {
    int sampleRate = 44100;
    int channels = 2;
    int bitsPerSample = 16;  // 16 signed little-endian or 8 unsigned
    bool operator==(const PcmFormat&) const = default;
};

// A sound device that plays queued buffers in order, like a wave-out device: the caller keeps
// each buffer alive until the device hands it back through the done callback.
class PcmOutput {
public:
    // Called once per buffer when it has been played or dropped, in queue order, possibly on
    // the device's own thread. It must not call back into the output.
    using BufferDone = std::function<void()>;

    virtual ~PcmOutput() = default;

    // False when no device can be opened for the format.
    virtual bool Open(const PcmFormat& format, BufferDone onDone) = 0;
    // Stops at once and gives back every queued buffer; the output may be opened again.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Queues a buffer; playing starts as soon as the device is not paused.
    virtual void Write(const void* data, std::size_t bytes) = 0;
    virtual void Pause(bool paused) = 0;
    // Drops every queued buffer (each is given back) and restarts the position at 0.
    virtual void Reset() = 0;
    // Bytes played since the output was opened or reset.
    virtual std::uint64_t GetPosition() const = 0;
    // 0 silent .. 0xFFFF full, both channels.
    virtual void SetVolume(std::uint16_t level) = 0;
};

using PcmOutputFactory = std::function<std::unique_ptr<PcmOutput>()>;

// The SDL2 audio backend (callback mode). SDL_AUDIODRIVER chooses the driver as usual.
std::unique_ptr<PcmOutput> MakeSdlPcmOutput();
PcmOutputFactory DefaultPcmOutputFactory();

}  // namespace audio
