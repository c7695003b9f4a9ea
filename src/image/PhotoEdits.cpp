/*
 * Applies a photo's crop, brightness and contrast to its pixels. The crop fractions are normalized
 * on a copy and rounded to a pixel rectangle, which ApplyCrop copies out row by row. Brightness
 * and contrast are folded into one 256-entry table that is then applied to every byte.
 */
#include "image/PhotoEdits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace image {

bool PhotoEdits::HasCrop() const {
    return cropLeft > 0.0 || cropTop > 0.0 || cropRight < 1.0 || cropBottom < 1.0;
}

bool PhotoEdits::IsIdentity() const {
    return !HasCrop() && brightness == 0 && contrast == 0;
}

void PhotoEdits::Normalize() {
    auto unit = [](double v, double fallback) {
        return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : fallback;
    };
    cropLeft = unit(cropLeft, 0.0);
    cropTop = unit(cropTop, 0.0);
    cropRight = unit(cropRight, 1.0);
    cropBottom = unit(cropBottom, 1.0);
    // Compared after clamping, so a crop wholly outside the photo is caught too: 1.2 to 1.5
    // becomes 1.0 to 1.0 and is reset to the full picture.
    if (cropRight <= cropLeft || cropBottom <= cropTop) {
        cropLeft = cropTop = 0.0;
        cropRight = cropBottom = 1.0;
    }
    brightness = std::clamp(brightness, kMinEditLevel, kMaxEditLevel);
    contrast = std::clamp(contrast, kMinEditLevel, kMaxEditLevel);
}

CropRect CropRectFor(const PhotoEdits& e, int width, int height) {
    PhotoEdits n = e;
    n.Normalize();
    CropRect r;
    // Width and height must be at least 1, or the clamp bounds cross. Holding the left edge at
    // width - 1 leaves room for one pixel: at width 100, a left edge of 0.999 rounds to 100, is
    // held at 99, and the right edge becomes 100.
    r.x = std::clamp(static_cast<int>(std::lround(n.cropLeft * width)), 0, width - 1);
    r.y = std::clamp(static_cast<int>(std::lround(n.cropTop * height)), 0, height - 1);
    const int right =
        std::clamp(static_cast<int>(std::lround(n.cropRight * width)), r.x + 1, width);
    const int bottom =
        std::clamp(static_cast<int>(std::lround(n.cropBottom * height)), r.y + 1, height);
    r.width = right - r.x;
    r.height = bottom - r.y;
    return r;
}

bool ApplyCrop(Image& img, const PhotoEdits& edits) {
    if (!img.IsValid()) return false;
    if (!edits.HasCrop()) return true;
    const CropRect r = CropRectFor(edits, img.Width(), img.Height());
    // Tiny crops can round away to the full size, and an empty crop is normalized to it; neither
    // needs a copy.
    if (r.width == img.Width() && r.height == img.Height()) return true;
    Image out;
    out.Info() = img.Info();
    if (!out.Create(r.width, r.height)) return false;
    for (int y = 0; y < r.height; ++y)
        std::memcpy(out.Row(y), img.Row(r.y + y) + static_cast<std::size_t>(r.x) * 3, out.Stride());
    img = std::move(out);
    return true;
}

void ApplyBrightnessContrast(Image& img, int brightness, int contrast) {
    brightness = std::clamp(brightness, kMinEditLevel, kMaxEditLevel);
    contrast = std::clamp(contrast, kMinEditLevel, kMaxEditLevel);
    if (!img.IsValid() || (brightness == 0 && contrast == 0)) return;
    // Contrast -100..0 scales towards grey (factor 0..1); 0..100 scales away (1..about 100).
    const double factor =
        contrast <= 0 ? (100.0 + contrast) / 100.0 : 100.0 / std::max(1, 100 - contrast);
    const double offset = brightness * 255.0 / 100.0;
    std::uint8_t table[256];
    for (int v = 0; v < 256; ++v) {
        // With brightness 20 and contrast 50, the value 100 becomes (100 + 51 - 127.5) * 2 + 127.5
        // = 174.5, rounded to 175. Clamping must come before the narrowing to a byte, which would
        // otherwise wrap.
        const double out = (v + offset - 127.5) * factor + 127.5;
        table[v] = static_cast<std::uint8_t>(std::clamp(std::lround(out), 0L, 255L));
    }
    std::uint8_t* p = img.Data();
    const std::size_t n = img.Stride() * static_cast<std::size_t>(img.Height());
    for (std::size_t i = 0; i < n; ++i) p[i] = table[p[i]];
}

}  // namespace image
