/*
 * Draws simple shapes on an in-memory RGB canvas and saves it as a PNG. Most shapes are expressed
 * as a test on a point, which FillWhere runs at each pixel centre, passing the hits to Blend and
 * so to Mix. There is no antialiasing, and later shapes cover earlier ones, so the order of calls
 * decides the picture. The two sample functions at the end build whole scenes this way, with
 * positions given as fractions of the size.
 */
#include "Raster.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace resgen {

namespace {

double Channel(Rgb c, int shift) {
    return static_cast<double>((c >> shift) & 0xFFu);
}

// Even-odd rule: each edge crossed by a ray going right from the point flips the answer. j trails
// i and starts at the last vertex, which closes the outline without repeating its first point. An
// empty list skips the loop and gives false.
bool InsidePolygon(const std::vector<double>& xy, double x, double y) {
    bool inside = false;
    const std::size_t n = xy.size() / 2;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = xy[2 * i], yi = xy[2 * i + 1];
        const double xj = xy[2 * j], yj = xy[2 * j + 1];
        // The first test holds only when the edge's ends lie on different sides of y, so
        // horizontal edges are skipped and yj - yi is never zero in the division. Treating an end
        // exactly at y as not above also keeps a shared vertex from counting twice.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
            inside = !inside;
        }
    }
    return inside;
}

}  // namespace

Rgb Mix(Rgb a, Rgb b, double t) {
    Rgb out = 0;
    for (int shift : {16, 8, 0}) {
        // t = 0 gives a and t = 1 gives b. Halfway between 0x00 and 0xFF is 127.5, which rounds to
        // 128.
        const double v = Channel(a, shift) * (1.0 - t) + Channel(b, shift) * t;
        // Without the clamp, a t outside 0..1 could carry bits into the neighbouring channel.
        out |= static_cast<Rgb>(std::clamp(std::lround(v), 0L, 255L)) << shift;
    }
    return out;
}

Raster::Raster(int width, int height, Rgb fill)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

void Raster::Set(int x, int y, Rgb c) {
    // Points off the canvas are dropped silently, so callers may draw shapes that hang over the
    // edge.
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
        pixels_[static_cast<std::size_t>(y * width_ + x)] = c;
    }
}

void Raster::Blend(int x, int y, Rgb c, double alpha) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
        Rgb& p = pixels_[static_cast<std::size_t>(y * width_ + x)];
        p = Mix(p, c, alpha);
    }
}

// Visits the whole canvas whatever the shape's size, and each pixel at most once, so a translucent
// fill is blended in a single time.
void Raster::FillWhere(const std::function<bool(double, double)>& inside, Rgb c, double alpha) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (inside(x + 0.5, y + 0.5)) {
                Blend(x, y, c, alpha);
            }
        }
    }
}

void Raster::FillRect(double x, double y, double w, double h, Rgb c, double alpha) {
    // The left and top edges belong to the rectangle, the right and bottom ones don't, so two that
    // share an edge never both paint a pixel. A width of 2 from x = 0 covers the centres 0.5 and
    // 1.5.
    FillWhere([=](double px, double py) { return px >= x && px < x + w && py >= y && py < y + h; },
              c, alpha);
}

void Raster::FillCircle(double cx, double cy, double r, Rgb c, double alpha) {
    FillWhere([=](double px, double py) { return std::hypot(px - cx, py - cy) <= r; }, c, alpha);
}

void Raster::Ring(double cx, double cy, double r, double thickness, Rgb c) {
    FillWhere(
        [=](double px, double py) {
            // The band is centred on r: radius 10 with thickness 2 covers distances from 9 to 11.
            return std::abs(std::hypot(px - cx, py - cy) - r) <= thickness / 2;
        },
        c);
}

void Raster::FillPolygon(const std::vector<double>& xy, Rgb c, double alpha) {
    FillWhere([&](double px, double py) { return InsidePolygon(xy, px, py); }, c, alpha);
}

void Raster::FillHeart(double cx, double cy, double size, Rgb c) {
    FillWhere(
        [=](double px, double py) {
            const double x = (px - cx) / (size * 0.45);
            // y is negated because rows grow downwards while the heart curve (x² + y² - 1)³ = x²y³
            // has its lobes at positive y.
            const double y = -(py - cy) / (size * 0.45);
            const double a = x * x + y * y - 1.0;
            return a * a * a - x * x * y * y * y <= 0.0;
        },
        c);
}

void Raster::FillStar(double cx, double cy, double r, Rgb c) {
    std::vector<double> xy;
    for (int i = 0; i < 10; ++i) {
        // Ten vertices 36 degrees apart, starting at -90 degrees so that the first point is
        // straight up. Even ones are tips and odd ones the notches at 0.45 r.
        const double a = M_PI * i / 5.0 - M_PI / 2.0;
        const double rr = (i % 2 == 0) ? r : r * 0.45;
        xy.push_back(cx + std::cos(a) * rr);
        xy.push_back(cy + std::sin(a) * rr);
    }
    FillPolygon(xy, c);
}

void Raster::FrameRect(double x, double y, double w, double h, double t, Rgb c) {
    // The frame lies outside the given rectangle. Top and bottom strips include the corners and
    // the side strips don't, so nothing is painted twice.
    FillRect(x - t, y - t, w + 2 * t, t, c);
    FillRect(x - t, y + h, w + 2 * t, t, c);
    FillRect(x - t, y, t, h, c);
    FillRect(x + w, y, t, h, c);
}

void Raster::VerticalGradient(Rgb top, Rgb bottom) {
    for (int y = 0; y < height_; ++y) {
        // Dividing by height_ - 1 makes the last row exactly bottom. A canvas one row high takes
        // top, avoiding 0 / 0.
        const Rgb c = Mix(top, bottom, height_ > 1 ? static_cast<double>(y) / (height_ - 1) : 0.0);
        for (int x = 0; x < width_; ++x) {
            Set(x, y, c);
        }
    }
}

bool Raster::WritePng(const std::string& path, std::string& error) const {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        error = "cannot create " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "libpng could not start for " + path;
        return false;
    }
    // Allocated before setjmp, so a jump back from libpng doesn't skip its construction and the
    // buffer is still released on return.
    std::vector<png_byte> row(static_cast<std::size_t>(width_) * 3);
    // An error in the libpng calls below jumps back here with a nonzero result.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "libpng failed writing " + path;
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Rgb c = At(x, y);
            row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>((c >> 16) & 0xFFu);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>((c >> 8) & 0xFFu);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(c & 0xFFu);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The deleter ignores what fclose returns, so buffered data that can't be written has to be
    // noticed here.
    if (std::fflush(file.get()) != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

Raster SampleLandscape(int width, int height) {
    Raster r(width, height);
    r.VerticalGradient(0x5FA8E8, 0xCFE8FA);
    const double w = width, h = height;
    r.FillCircle(w * 0.78, h * 0.24, h * 0.1, 0xFFF2A0);
    // The edge waves between 0.54 h and 0.70 h. The nearer, darker layer is painted after it and
    // covers its lower part.
    r.FillWhere([=](double x, double y) { return y > h * (0.62 + 0.08 * std::sin(x / w * 5.0)); },
                0x4E9A3A);
    r.FillWhere(
        [=](double x, double y) { return y > h * (0.78 + 0.05 * std::sin(x / w * 9.0 + 1)); },
        0x2F6E25);
    return r;
}

Raster SampleSunset(int width, int height) {
    Raster r(width, height);
    r.VerticalGradient(0xF4A040, 0xC03860);
    const double w = width, h = height;
    r.FillCircle(w * 0.35, h * 0.55, h * 0.16, 0xFFE070);
    // Painted after the disc, which reaches from 0.39 h to 0.71 h, so the disc is cut off at 0.6
    // h.
    r.FillRect(0, h * 0.6, w, h * 0.4, 0x1E3050);
    for (int i = 0; i < 5; ++i) {
        // Each bar starts 0.03 w further right and is 0.06 w narrower, so all five stay centred
        // under the disc at 0.35 w.
        r.FillRect(w * 0.22 + i * w * 0.03, h * (0.64 + i * 0.06), w * (0.26 - i * 0.06), h * 0.012,
                   0xF0B050);
    }
    r.FillPolygon({w * 0.62, h * 0.6, w * 0.82, h * 0.6, w * 0.78, h * 0.66, w * 0.66, h * 0.66},
                  0x101820);
    r.FillPolygon({w * 0.71, h * 0.6, w * 0.71, h * 0.36, w * 0.8, h * 0.58}, 0xF8F0E0);
    return r;
}

}  // namespace resgen
