#pragma once

// Audio CD images for libcdio: a BIN of known tones and a CUE sheet, made by the test.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace cdimage {

inline constexpr int kSectorBytes = 2352;

// One track's samples: 16-bit stereo, a different pitch per track and channel, so that a
// track read from the wrong place does not match.
inline std::vector<std::uint8_t> TrackPcm(int sectors, int track) {
    const std::size_t bytes = static_cast<std::size_t>(sectors) * kSectorBytes;
    std::vector<std::uint8_t> pcm(bytes);
    const double hz = 330.0 + 110.0 * track;
    for (std::size_t frame = 0; frame < bytes / 4; ++frame) {
        const double t = static_cast<double>(frame) / 44100.0;
        const auto left = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * hz * t));
        const auto right = static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * hz * 1.5 * t));
        pcm[frame * 4] = static_cast<std::uint8_t>(left);
        pcm[frame * 4 + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(left) >> 8);
        pcm[frame * 4 + 2] = static_cast<std::uint8_t>(right);
        pcm[frame * 4 + 3] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(right) >> 8);
    }
    return pcm;
}

struct Image {
    std::string cue;
    std::string bin;
    std::vector<std::vector<std::uint8_t>> pcm;  // per track
    std::vector<int> starts;                     // first sector of each track
};

// Tracks of the given lengths in sectors; `dataFirst` makes track 1 a data track.
inline Image MakeImage(const std::string& folder, const std::vector<int>& sectors,
                       bool dataFirst = false, const std::string& name = "disc") {
    Image image;
    image.bin = folder + "/" + name + ".bin";
    image.cue = folder + "/" + name + ".cue";
    std::ofstream bin(image.bin, std::ios::binary);
    std::string sheet = "FILE \"" + name + ".bin\" BINARY\n";
    int start = 0;
    for (std::size_t t = 0; t < sectors.size(); ++t) {
        const bool data = dataFirst && t == 0;
        std::vector<std::uint8_t> pcm =
            data ? std::vector<std::uint8_t>(static_cast<std::size_t>(sectors[t]) * kSectorBytes, 0)
                 : TrackPcm(sectors[t], static_cast<int>(t));
        bin.write(reinterpret_cast<const char*>(pcm.data()),
                  static_cast<std::streamsize>(pcm.size()));
        char line[128];
        std::snprintf(line, sizeof line, "  TRACK %02zu %s\n    INDEX 01 %02d:%02d:%02d\n", t + 1,
                      data ? "MODE1/2352" : "AUDIO", start / (75 * 60), (start / 75) % 60,
                      start % 75);
        sheet += line;
        image.pcm.push_back(std::move(pcm));
        image.starts.push_back(start);
        start += sectors[t];
    }
    std::ofstream(image.cue, std::ios::binary) << sheet;
    return image;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace cdimage
