/*
 * Reads a screenshot into three-byte pixels and compares colours; a failed read leaves the width
 * at 0, which callers must check before calling At, since it does no bounds check.
 */
#include "Screenshot.h"

#include "Picture.h"

#include <cstdlib>

namespace swf::test {

Rgb Image::At(int x, int y) const {
    // In a picture 200 wide, pixel (3, 2) starts at byte (2 * 200 + 3) * 3 = 1209.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          3;
    return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
}

Image ReadPng(const std::string& path) {
    Image image;
    if (auto picture = player::ReadPicture(path)) {
        image.width = picture->width;
        image.height = picture->height;
        image.rgb = std::move(picture->rgb);
    }
    return image;
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

}  // namespace swf::test
