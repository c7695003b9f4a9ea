#pragma once

#include <string>
#include <vector>

#include "image/Image.h"

namespace image {

// Scales `src` to width x height with libswscale's Lanczos filter (each colour channel on its
// own, so colours are not shifted by a round trip through another colour space). The
// information block travels along. False, with `out` empty, for an empty source or an
// unacceptable size.
bool Resize(const Image& src, int width, int height, Image& out, std::string* error = nullptr);

struct Size {
    int width = 0, height = 0;
};

// Resize into several sizes at once: `out[i]` is what Resize gives for `sizes[i]`; the source
// is split into its channels once for all of them.
bool ResizeEach(const Image& src, const std::vector<Size>& sizes, std::vector<Image>& out,
                std::string* error = nullptr);

// The largest size with the aspect ratio of width x height that fits into boxW x boxH (at
// least 1 x 1).
Size FitSize(int width, int height, int boxW, int boxH);

}  // namespace image
