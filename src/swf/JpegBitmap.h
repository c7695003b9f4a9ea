#pragma once

#include <memory>
#include <span>
#include <string>

#include "swf/BitWriter.h"
#include "swf/Character.h"

namespace swf {

// A baseline JPEG picture (DefineBitsJPEG2). Placed, it shows as a rectangle of the
// picture's size in pixels with its top-left corner at the item's position.
class JpegBitmap : public Character {
public:
    // Checks that `jpeg` is a whole baseline JPEG file (progressive, lossless, arithmetic
    // and CMYK pictures are refused) and reads its size; null with `error` otherwise.
    static std::shared_ptr<JpegBitmap> FromJpeg(std::span<const std::uint8_t> jpeg,
                                                std::string* error = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }

protected:
    std::uint16_t WriteDefinition(DefinitionContext& ctx) const override;

private:
    JpegBitmap() = default;
    Bytes data_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace swf
