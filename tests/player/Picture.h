#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Screenshots and generated pictures read back for colour probes.
namespace player {

struct Pixel {
    int r = 0, g = 0, b = 0;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // rows top to bottom, three bytes a pixel

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Pixel At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                              3;
        return Pixel{rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// A PNG file as 8-bit RGB (alpha dropped); nothing when it cannot be read.
std::optional<Picture> ReadPicture(const std::string& path);

// The colour at (x, y) of a PNG file; nothing when it cannot be read or the point is outside.
std::optional<Pixel> PixelAt(const std::string& path, int x, int y);

}  // namespace player
