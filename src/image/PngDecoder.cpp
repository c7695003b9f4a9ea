// PNG through libpng's simplified reading interface, which does its own error recovery and
// converts grey, palette, 16-bit and gamma-tagged files to 8-bit sRGB.
#include <png.h>

#include <cstring>
#include <vector>

#include "image/Decoders.h"

namespace image {

bool DecodePng(Bytes data, const DecodeRequest& request, Image& out, std::string& error) {
    out.Clear();
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) {
        error = std::string("PNG: ") + png.message;
        png_image_free(&png);
        return false;
    }
    const auto w = static_cast<std::int64_t>(png.width);
    const auto h = static_cast<std::int64_t>(png.height);
    if (!SizeAcceptable(w, h, request.maxPixels)) {
        error =
            "PNG: image size " + std::to_string(w) + "x" + std::to_string(h) + " is not supported";
        png_image_free(&png);
        return false;
    }
    // With an alpha channel the colour values are kept as stored and the alpha dropped, as for
    // any 32-bit image turned into 24 bits.
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    Image result;
    result.Info() = out.Info();
    if (!result.Create(static_cast<int>(w), static_cast<int>(h))) {
        error = "PNG: cannot hold the image";
        png_image_free(&png);
        return false;
    }
    bool ok;
    if (!alpha) {
        ok = png_image_finish_read(&png, nullptr, result.Data(),
                                   static_cast<png_int_32>(result.Stride()), nullptr) != 0;
    } else {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * 4 *
                                       static_cast<std::size_t>(h));
        ok = png_image_finish_read(&png, nullptr, rgba.data(), static_cast<png_int_32>(w * 4),
                                   nullptr) != 0;
        if (ok) {
            const std::uint8_t* s = rgba.data();
            std::uint8_t* d = result.Data();
            for (std::size_t i = 0, n = static_cast<std::size_t>(w * h); i < n;
                 ++i, s += 4, d += 3) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
    }
    if (!ok) {
        error = std::string("PNG: ") + png.message;
        png_image_free(&png);
        return false;
    }
    png_image_free(&png);
    result.Info().nSourceWidth = static_cast<int>(w);
    result.Info().nSourceHeight = static_cast<int>(h);
    out.Transfer(result);
    return true;
}

}  // namespace image
