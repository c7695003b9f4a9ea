#pragma once

#include "image/Image.h"

namespace image {

// The DCT scale denominator for a JPEG of the given width in thumbnail mode: 1 below twice the
// thumbnail size, 2 below four times, 4 below eight times, else 8.
int ThumbnailScaleDenominator(int width, int thumbnailSize);

}  // namespace image
