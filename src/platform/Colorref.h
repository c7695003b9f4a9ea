#pragma once

#include <cstdint>

// A colour as the system stores it: red in the low byte, then green, then blue.
using COLORREF = std::uint32_t;

namespace platform {

constexpr COLORREF MakeColorref(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
           (static_cast<COLORREF>(blue) << 16);
}
constexpr std::uint8_t RedOf(COLORREF c) {
    return static_cast<std::uint8_t>(c & 0xFF);
}
constexpr std::uint8_t GreenOf(COLORREF c) {
    return static_cast<std::uint8_t>((c >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(COLORREF c) {
    return static_cast<std::uint8_t>((c >> 16) & 0xFF);
}

}  // namespace platform
