#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "swf/BitWriter.h"
#include "swf/Units.h"

namespace swf::test {

// A JPEG of `width` x `height` pixels coloured by `colour(x, y)`, baseline unless
// `progressive`.
Bytes MakeJpeg(int width, int height, const std::function<Rgb(int, int)>& colour,
               bool progressive = false, int quality = 95);

// An MP3 of a sine tone encoded with LAME; the encoder's info frame comes first.
Bytes MakeMp3(double seconds, int sampleRate, int channels, int kbps);

// Runs a shell command; its standard output, or nullopt-like empty with ok=false.
struct CommandResult {
    int status = -1;
    std::string output;
};
CommandResult RunCommand(const std::string& command);

// The MP3 frames in `data` are whole: returns how many, or -1 when they do not tile it.
int CountWholeMp3Frames(std::span<const std::uint8_t> data, int& samplesPerFrame);

}  // namespace swf::test
