/*
 * Holds a 24-bit picture as one block of three-byte pixels, rows top to bottom without padding,
 * along with details about the photo. Width, height and the pixel buffer describe each other, so
 * the methods that change the picture's size set them together. Clearing or recreating the picture
 * leaves the photo details alone, while Transfer replaces them.
 */
#include "image/Image.h"

#include <algorithm>
#include <cstring>

namespace image {

void PhotoInfo::SetPhotoDateTime(const char* text) {
    std::memset(szPhotoDateTime, 0, sizeof szPhotoDateTime);
    if (!text) return;
    // One byte is held back, so longer text is cut and the zeros written above still end it.
    std::size_t n = strnlen(text, sizeof szPhotoDateTime - 1);
    std::memcpy(szPhotoDateTime, text, n);
}

void PhotoInfo::ClearPhotoData() {
    std::memset(szPhotoDateTime, 0, sizeof szPhotoDateTime);
    nSourceWidth = 0;
    nSourceHeight = 0;
}

bool SizeAcceptable(std::int64_t width, std::int64_t height, std::uint64_t maxPixels) {
    if (width <= 0 || height <= 0) return false;
    // The width limit, 715827882, keeps a row's byte count (width * 3) within int. With both sides
    // bounded, the product below cannot overflow 64 bits.
    if (width > 0x7FFFFFFF / 3 || height > 0x7FFFFFFF) return false;
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= maxPixels;
}

Image::Image(int width, int height, Rgb fill) {
    if (CreateUninitialized(width, height)) Fill(fill);
}

bool Image::Create(int width, int height) {
    if (!SizeAcceptable(width, height)) {
        Clear();
        return false;
    }
    pixels_.assign(static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height), 0);
    width_ = width;
    height_ = height;
    return true;
}

// Like Create but without clearing to black, so the caller has to write the whole picture; old
// pixels may still be there.
bool Image::CreateUninitialized(int width, int height) {
    if (!SizeAcceptable(width, height)) {
        Clear();
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height);
    // A buffer of the right size is reused whatever its shape: 200x100 and 100x200 both need 60000
    // bytes.
    if (pixels_.size() != size) {
        // A fresh buffer: resizing a larger one would keep its memory.
        decltype(pixels_) fresh;
        fresh.resize(size);
        pixels_.swap(fresh);
    }
    width_ = width;
    height_ = height;
    return true;
}

void Image::Clear() {
    pixels_.clear();
    // clear alone would keep the memory reserved.
    pixels_.shrink_to_fit();
    width_ = 0;
    height_ = 0;
}

Rgb Image::Pixel(int x, int y) const {
    const std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 3;
    return Rgb{p[0], p[1], p[2]};
}

void Image::SetPixel(int x, int y, Rgb c) {
    std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 3;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

void Image::Fill(Rgb c) {
    if (!IsValid()) return;
    std::uint8_t* row0 = Row(0);
    for (int x = 0; x < width_; ++x) {
        row0[x * 3] = c.r;
        row0[x * 3 + 1] = c.g;
        row0[x * 3 + 2] = c.b;
    }
    // The first row is set pixel by pixel and then copied, which is quicker than setting each
    // pixel of the others.
    for (int y = 1; y < height_; ++y) std::memcpy(Row(y), row0, Stride());
}

int Image::GetPhotoDataTime(char* buffer, int length) const {
    if (!buffer || length <= 0) return 0;
    const int full = static_cast<int>(sizeof info_.szPhotoDateTime);
    // The result is 1 only if the whole field fitted, its ending zero included.
    if (length >= full) {
        std::memcpy(buffer, info_.szPhotoDateTime, sizeof info_.szPhotoDateTime);
        return 1;
    }
    // A short buffer gets what fits and still ends with a zero.
    std::memcpy(buffer, info_.szPhotoDateTime, static_cast<std::size_t>(length - 1));
    buffer[length - 1] = '\0';
    return 0;
}

void Image::GetPhotoWidthHeight(int* width, int* height) const {
    if (width) *width = info_.nSourceWidth;
    if (height) *height = info_.nSourceHeight;
}

bool Image::Rotate(int degrees) {
    // Brings the angle into 0 to 359: 450 becomes 90, and -90 becomes 270 with the next line.
    degrees %= 360;
    if (degrees < 0) degrees += 360;
    // Zero succeeds without doing anything. An empty image accepts multiples of 90 and refuses
    // other angles.
    if (degrees == 0 || !IsValid()) return degrees == 0 || degrees % 90 == 0;
    if (degrees % 90 != 0) return false;

    const int w = width_, h = height_;
    if (degrees == 180) {
        // In place: swap rows end to end, reversing pixel order.
        for (int y = 0; y < (h + 1) / 2; ++y) {
            std::uint8_t* a = Row(y);
            std::uint8_t* b = Row(h - 1 - y);
            // With an odd height the middle row is paired with itself, so half of it is enough;
            // going through the full width would swap the pixels back.
            const int count = (y == h - 1 - y) ? w / 2 : w;
            for (int x = 0; x < count; ++x) {
                std::uint8_t* pa = a + static_cast<std::size_t>(x) * 3;
                std::uint8_t* pb = b + static_cast<std::size_t>(w - 1 - x) * 3;
                std::swap_ranges(pa, pa + 3, pb);
            }
        }
        return true;
    }

    decltype(pixels_) out(pixels_.size());                          // every pixel is written below
    const std::size_t dstStride = static_cast<std::size_t>(h) * 3;  // new width is h
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = Row(y);
        // In an image 3 wide and 2 high, the top-left pixel (0, 0) goes to (1, 0), the top right,
        // for 90 degrees, and to (0, 2), the bottom left, for 270.
        for (int x = 0; x < w; ++x) {
            int nx, ny;
            if (degrees == 90) {  // clockwise: top row becomes the right column
                nx = h - 1 - y;
                ny = x;
            } else {  // 270
                nx = y;
                ny = w - 1 - x;
            }
            std::uint8_t* d = out.data() + static_cast<std::size_t>(ny) * dstStride +
                              static_cast<std::size_t>(nx) * 3;
            d[0] = src[x * 3];
            d[1] = src[x * 3 + 1];
            d[2] = src[x * 3 + 2];
        }
    }
    pixels_ = std::move(out);
    width_ = h;
    height_ = w;
    return true;
}

void Image::Transfer(Image& other) {
    // Without this test, the Clear below would wipe the picture being kept.
    if (&other == this) return;
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = std::move(other.pixels_);
    info_ = other.info_;
    lastError_ = std::move(other.lastError_);
    // A moved-from buffer has no promised content, so the source is put back to a proper empty
    // state, with its size at 0. Its photo details remain.
    other.Clear();
    other.lastError_.clear();
}

}  // namespace image
