/*
 * Converts samples between signed 16-bit and float, where full scale is -1 to 1. ConvertSamples
 * chooses one of four loops by the two formats; float input is clamped on the way, to the unit
 * range or to the 16-bit range. The stride applies to the source alone, and the output is always
 * packed.
 */
#include "audio/AudioCodec.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace {

float ClampUnit(float v) {
    if (v > 1.0f) return 1.0f;
    if (v >= -1.0f) return v;
    return -1.0f;  // also NaN, which fails both comparisons
}

std::int16_t FloatToInt16(float v) {
    // Single precision on purpose: 1.0 gives 32767.5, which rounds to the even 32768 and clamps.
    const float scaled = v * 32767.5f;
    // Anything from 32767 up is settled before rounding, and a NaN fails both comparisons.
    if (!(scaled < 32767.0f)) return scaled >= 32767.0f ? 32767 : -32768;  // NaN to the floor
    if (scaled <= -32768.0f) return -32768;
    long r = std::lrintf(scaled);
    if (r > 32767) r = 32767;
    return static_cast<std::int16_t>(r);
}

}  // namespace

void ConvertSamples(const void* source, int sourceFormat, void* destination, int destinationFormat,
                    std::size_t count, std::size_t sourceStride) {
    assert(sourceFormat == kSampleFormatInt16 || sourceFormat == kSampleFormatFloat);
    assert(destinationFormat == kSampleFormatInt16 || destinationFormat == kSampleFormatFloat);
    // A stride of 2 picks one channel out of interleaved stereo; 0 counts as 1.
    if (sourceStride == 0) sourceStride = 1;

    if (sourceFormat == kSampleFormatInt16) {
        const auto* in = static_cast<const std::int16_t*>(source);
        if (destinationFormat == kSampleFormatInt16) {
            auto* out = static_cast<std::int16_t*>(destination);
            for (std::size_t i = 0; i < count; ++i) out[i] = in[i * sourceStride];
        } else {
            auto* out = static_cast<float*>(destination);
            // The half step centres the uneven 16-bit range: -32768 gives -32767.5 / 32767.5 = -1
            // and 32767 gives 1.
            constexpr float kScale = static_cast<float>(1.0 / 32767.5);
            for (std::size_t i = 0; i < count; ++i)
                out[i] = (static_cast<float>(in[i * sourceStride]) + 0.5f) * kScale;
        }
        return;
    }

    const auto* in = static_cast<const float*>(source);
    if (destinationFormat == kSampleFormatFloat) {
        auto* out = static_cast<float*>(destination);
        for (std::size_t i = 0; i < count; ++i) out[i] = ClampUnit(in[i * sourceStride]);
    } else {
        auto* out = static_cast<std::int16_t*>(destination);
        for (std::size_t i = 0; i < count; ++i) out[i] = FloatToInt16(in[i * sourceStride]);
    }
}
