#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Length and format of an open music file. PCM blocks are little-endian signed 16-bit samples
// (unsigned 8-bit when b16Bit is 0), channels interleaved left first when stereo.
struct _AUDIO_FILE_INFO {
    std::int32_t nLength = 0;      // whole seconds
    std::int32_t nBitrate = 0;     // kbit/s
    std::int32_t nSampleRate = 0;  // Hz
    std::int32_t bStereo = 0;      // 1 two channels, 0 one channel
    std::int32_t b16Bit = 0;       // 1 16-bit samples, 0 8-bit
};

// One codec module: created closed, opened on one file, asked for its information and for
// PCM blocks, closed, and released by destroying it. A module belongs to one thread.
class _AUDIO_CODEC {
public:
    virtual ~_AUDIO_CODEC() = default;

    // 1 when the file is ready to decode, 0 otherwise. Opening again closes the previous file.
    virtual int Open(const std::string& path) = 0;
    virtual void Close() = 0;
    // Nothing in the system seeks; modules may ignore it.
    virtual int Seek(int numerator, int denominator) {
        (void)numerator;
        (void)denominator;
        return 0;
    }
    virtual void GetFileInfo(_AUDIO_FILE_INFO* info) const = 0;
    // On entry *bytes is the buffer's capacity, on return the bytes delivered. The result is 0
    // at the end of the data or on a read failure (the bytes delivered are still valid).
    virtual int GetPCMBlock(void* buffer, std::size_t* bytes) = 0;
    // Whole seconds decoded so far.
    virtual int GetPosition() const = 0;
};

std::unique_ptr<_AUDIO_CODEC> InitWavCodec();
std::unique_ptr<_AUDIO_CODEC> InitMpegCodec();
std::unique_ptr<_AUDIO_CODEC> InitWmaCodec();

// Sample-format codes; the high 16 bits give the bytes per sample.
inline constexpr int kSampleFormatInt16 = 0x20001;
inline constexpr int kSampleFormatFloat = 0x4000F;

inline constexpr std::size_t SampleFormatBytes(int format) {
    return static_cast<std::size_t>(format) >> 16;
}

// Converts `count` samples between int16 and float (or copies within one format, clamping
// floats to -1..1). `sourceStride` counts samples between source values. No dither is added.
void ConvertSamples(const void* source, int sourceFormat, void* destination, int destinationFormat,
                    std::size_t count, std::size_t sourceStride = 1);
