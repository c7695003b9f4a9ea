#pragma once

#include <cmath>
#include <cstdint>

namespace swf {

// SWF measures lengths in twips, twenty to a pixel. Everything the movie API takes is in
// pixels; the conversion happens once, here.
struct Twips {
    std::int32_t value = 0;

    static constexpr int kPerPixel = 20;
    static Twips FromPixels(double pixels) {
        return Twips{static_cast<std::int32_t>(std::lround(pixels * kPerPixel))};
    }
    static constexpr Twips FromTwips(std::int32_t twips) { return Twips{twips}; }
    double ToPixels() const { return static_cast<double>(value) / kPerPixel; }
    friend constexpr bool operator==(Twips, Twips) = default;
    friend constexpr Twips operator+(Twips a, Twips b) { return Twips{a.value + b.value}; }
};

// 8.8 fixed point: frame rates (unsigned on disk) and colour-transform factors.
struct Fixed8 {
    std::int32_t raw = 0;

    static Fixed8 FromDouble(double v) {
        return Fixed8{static_cast<std::int32_t>(std::lround(v * 256.0))};
    }
    static constexpr Fixed8 FromRaw(std::int32_t r) { return Fixed8{r}; }
    static constexpr Fixed8 One() { return Fixed8{256}; }
    double ToDouble() const { return static_cast<double>(raw) / 256.0; }
    friend constexpr bool operator==(Fixed8, Fixed8) = default;
};

// 16.16 fixed point: matrix scale and rotation terms.
struct Fixed16 {
    std::int32_t raw = 0;

    static Fixed16 FromDouble(double v) {
        return Fixed16{static_cast<std::int32_t>(std::lround(v * 65536.0))};
    }
    static constexpr Fixed16 FromRaw(std::int32_t r) { return Fixed16{r}; }
    static constexpr Fixed16 One() { return Fixed16{65536}; }
    double ToDouble() const { return static_cast<double>(raw) / 65536.0; }
    friend constexpr bool operator==(Fixed16, Fixed16) = default;
};

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    friend constexpr bool operator==(const Rgba&, const Rgba&) = default;
};

}  // namespace swf
