#pragma once

#include <cstdint>

namespace audio {

// Noise-shaped, dithered reduction of libmad's fixed-point samples (28 fraction bits) to 16
// bits. One state per channel; it carries over from frame to frame and file to file.
struct MadDitherState {
    // Wider than the samples so that out-of-range input cannot overflow the shaping sums.
    std::int64_t error[3] = {0, 0, 0};
    std::uint32_t random = 0;
};

inline std::int16_t MadDitherSample(std::int32_t input, MadDitherState& state) {
    constexpr std::int64_t kMax = 0x0FFFFFFF;   // just below 1.0
    constexpr std::int64_t kMin = -0x10000000;  // -1.0
    constexpr std::int64_t kMask = 0x1FFF;      // the 13 bits dropped

    std::int64_t sample = input + state.error[0] - state.error[1] + state.error[2];
    state.error[2] = state.error[1];
    state.error[1] = state.error[0] / 2;

    std::int64_t output = sample + 4096;  // half of the last kept bit: round to nearest
    const std::uint32_t random = state.random * 1664525u + 1013904223u;
    output +=
        static_cast<std::int64_t>(random & kMask) - static_cast<std::int64_t>(state.random & kMask);
    state.random = random;

    if (output > kMax) {
        output = kMax;
        if (sample > kMax) sample = kMax;
    } else if (output < kMin) {
        output = kMin;
        if (sample < kMin) sample = kMin;
    }
    output &= ~kMask;
    state.error[0] = sample - output;
    return static_cast<std::int16_t>(output >> 13);
}

}  // namespace audio
