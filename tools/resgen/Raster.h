#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace resgen {

// 0xRRGGBB
using Rgb = std::uint32_t;

Rgb Mix(Rgb a, Rgb b, double t);

// A small RGB canvas with the few shapes the catalogue pictures need.
class Raster {
public:
    Raster(int width, int height, Rgb fill = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb At(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
    void Set(int x, int y, Rgb c);
    // Blends c over the pixel with opacity alpha (0..1).
    void Blend(int x, int y, Rgb c, double alpha);

    // Fills every pixel whose centre satisfies inside(x, y).
    void FillWhere(const std::function<bool(double, double)>& inside, Rgb c, double alpha = 1.0);
    void FillRect(double x, double y, double w, double h, Rgb c, double alpha = 1.0);
    void FillCircle(double cx, double cy, double r, Rgb c, double alpha = 1.0);
    void Ring(double cx, double cy, double r, double thickness, Rgb c);
    void FillPolygon(const std::vector<double>& xy, Rgb c, double alpha = 1.0);
    void FillHeart(double cx, double cy, double size, Rgb c);
    void FillStar(double cx, double cy, double r, Rgb c);
    void FrameRect(double x, double y, double w, double h, double thickness, Rgb c);
    void VerticalGradient(Rgb top, Rgb bottom);

    // Writes an 8-bit RGB PNG; false with a message in error when it cannot.
    bool WritePng(const std::string& path, std::string& error) const;

private:
    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};

// The two sample pictures of the catalogue pictures, drawn at any size.
Raster SampleLandscape(int width, int height);
Raster SampleSunset(int width, int height);

}  // namespace resgen
