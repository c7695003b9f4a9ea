/*
 * Decodes PNG files with libpng's simplified API, and looks up single pixels by decoding the whole
 * file again on each call.
 */
#include "Picture.h"

#include <png.h>

namespace player {

std::optional<Picture> ReadPicture(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    Picture picture;
    // The size depends on the format, which must be set first: 200 by 150 pixels at three bytes
    // each need 90000 bytes.
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

std::optional<Pixel> PixelAt(const std::string& path, int x, int y) {
    const auto picture = ReadPicture(path);
    if (!picture || !picture->Contains(x, y)) return std::nullopt;
    return picture->At(x, y);
}

}  // namespace player
