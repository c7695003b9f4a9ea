#pragma once

#include "image/Image.h"

namespace image {

// The user's edits of one photo. The crop is kept as fractions of the photo as stored in its
// file (before rotation), so it holds at any decoding scale.
struct PhotoEdits {
    double cropLeft = 0.0, cropTop = 0.0, cropRight = 1.0, cropBottom = 1.0;
    int brightness = 0;  // -100 (black) .. 100 (white)
    int contrast = 0;    // -100 (flat grey) .. 100 (strongest)

    bool HasCrop() const;
    bool IsIdentity() const;
    // Brings every value into its range; a crop that leaves nothing becomes no crop.
    void Normalize();
    friend bool operator==(const PhotoEdits&, const PhotoEdits&) = default;
};

inline constexpr int kMinEditLevel = -100;
inline constexpr int kMaxEditLevel = 100;

// The pixel rectangle a crop selects in a width x height image (at least one pixel).
struct CropRect {
    int x = 0, y = 0, width = 0, height = 0;
};
CropRect CropRectFor(const PhotoEdits& edits, int width, int height);

// Cuts the crop rectangle out of `img` (in place). No-op without a crop.
bool ApplyCrop(Image& img, const PhotoEdits& edits);

// Brightness is added first, then the contrast stretches values away from mid grey.
void ApplyBrightnessContrast(Image& img, int brightness, int contrast);

// The DCT scale denominator (1, 2, 4 or 8) at which a srcW x srcH JPEG is decoded for a
// rendering into boxW x boxH (before rotation): the smallest decode that still covers the
// fitted size of the cropped part, so no detail is lost.
int RenderScaleDenominator(int srcW, int srcH, const PhotoEdits& edits, int boxW, int boxH);

}  // namespace image
