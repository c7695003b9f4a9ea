#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "swf/Units.h"

namespace swf::test {

// A screenshot read back for colour probes.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // three bytes a pixel
    Rgb At(int x, int y) const;
};
// Reads a PNG; an empty image when it cannot.
Image ReadPng(const std::string& path);

// Whether two colours differ by at most `tolerance` in each channel.
bool Near(Rgb a, Rgb b, int tolerance);

}  // namespace swf::test

namespace swf {
inline void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "rgb(" << int{c.red} << "," << int{c.green} << "," << int{c.blue} << ")";
}
}  // namespace swf
