#pragma once

#include "publish/ClassicBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Pictures and clips the publish tests make for themselves.
namespace fixtures {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A baseline JPEG of one colour.
bool WriteSolidJpeg(const std::string& path, int width, int height, Rgb color, int quality = 90);
// Size and the colour at the centre of a JPEG; false when it cannot be decoded.
bool DecodeJpeg(const std::vector<std::uint8_t>& jpeg, int& width, int& height, Rgb& center);

// A 16-bit stereo WAV file of a 440 Hz tone.
bool WriteToneWav(const std::string& path, int seconds, int rate);
bool WriteToneWavMs(const std::string& path, int milliseconds, int rate);

// The colour a test photo with this number is painted in.
Rgb PhotoColor(int number);

// Success when `jpeg` is there, decodes to width x height and has `color` at its centre, each
// channel within `tolerance`.
::testing::AssertionResult IsSolidJpeg(const std::vector<std::uint8_t>* jpeg, int width, int height,
                                       Rgb color, int tolerance);

// Clips made in code: a clip of one frame labelled "<TYPE>_<id>", so that a test can tell
// which clip was placed.
publish::ClipLoader LabelledClips();

}  // namespace fixtures
