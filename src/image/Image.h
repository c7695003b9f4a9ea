#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "image/PixelBlocks.h"

namespace image {

// What a decoded photo carries besides its pixels: how it was asked to load and what the file
// says about the photo itself. Kept with the pixels through copies, rotations and resizing.
struct PhotoInfo {
    int nThumbnailMode = 0;         // non-zero: load in thumbnail mode
    int nThumbnailSize = 0;         // target size in pixels in thumbnail mode
    char szPhotoDateTime[20] = {};  // "YYYY:MM:DD hh:mm:ss", empty when unknown; always terminated
    int nSourceWidth = 0;           // size of the photo in its file, 0 when unknown
    int nSourceHeight = 0;

    void SetPhotoDateTime(const char* text);  // cut to 19 characters
    void ClearPhotoData();                    // date and source size
};

// Format of an image file. The loader recognises files by their content; a type given by a
// caller is only a hint.
enum class ImageType { Unknown = 0, Bmp, Gif, Jpeg, Png, Tiff, Pcx, Jpeg2000 };

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour in the system's COLORREF layout: red in the low byte, then green, then blue.
constexpr Rgb RgbFromColorRef(std::uint32_t color) {
    return Rgb{static_cast<std::uint8_t>(color & 0xFF),
               static_cast<std::uint8_t>((color >> 8) & 0xFF),
               static_cast<std::uint8_t>((color >> 16) & 0xFF)};
}

// Leaves new elements of trivial types uninitialised: pixel buffers that are written whole
// right away are not cleared first.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    using std::allocator<T>::allocator;
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Pixel buffers: uninitialised like DefaultInitAllocator, and large ones reused on a thread
// that keeps its blocks (see PixelBlocks.h).
template <typename T>
struct PixelAllocator : DefaultInitAllocator<T> {
    static_assert(std::is_trivial_v<T>);
    template <typename U>
    struct rebind {
        using other = PixelAllocator<U>;
    };
    PixelAllocator() = default;
    template <typename U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocatePixelBlock(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreePixelBlock(p, n * sizeof(T)); }
    friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

// An in-memory 24-bit image: rows top to bottom, three bytes per pixel in the order R, G, B,
// no padding between rows. An image without pixels is "empty" (a failed load leaves it so).
class Image {
public:
    Image() = default;
    Image(int width, int height, Rgb fill = {});
    // Loads `path` by the photo loading rules (see PhotoLoader.cpp). The image stays empty when
    // the file cannot be decoded; LastError() says why.
    Image(const std::string& path, ImageType type, int thumbnailMode, int thumbnailSize);

    bool IsValid() const { return width_ > 0 && height_ > 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::size_t Stride() const { return static_cast<std::size_t>(width_) * 3; }
    std::uint8_t* Row(int y) { return pixels_.data() + Stride() * static_cast<std::size_t>(y); }
    const std::uint8_t* Row(int y) const {
        return pixels_.data() + Stride() * static_cast<std::size_t>(y);
    }
    std::uint8_t* Data() { return pixels_.data(); }
    const std::uint8_t* Data() const { return pixels_.data(); }

    Rgb Pixel(int x, int y) const;
    void SetPixel(int x, int y, Rgb c);
    void Fill(Rgb c);

    // Makes the image `width` x `height` (black), keeping the information block. Returns
    // false, leaving the image empty, when the size is not positive or too large.
    bool Create(int width, int height);
    // The same without clearing the pixels, for a caller that writes every one of them.
    bool CreateUninitialized(int width, int height);
    // Drops the pixels; the information block stays.
    void Clear();

    // Bytes the image occupies: pixels plus the object itself (what the caches charge).
    std::size_t ByteSize() const { return pixels_.size() + sizeof(Image); }

    PhotoInfo& Info() { return info_; }
    const PhotoInfo& Info() const { return info_; }
    const std::string& LastError() const { return lastError_; }
    void SetLastError(std::string text) { lastError_ = std::move(text); }

    // Loads a file by the photo loading rules into this image, keeping the thumbnail values
    // of the information block. False on failure, with the image empty.
    bool Load(const std::string& path, ImageType type = ImageType::Unknown);

    // Copies the date into `buffer` of `length` bytes, always zero-terminated when length > 0.
    // Returns 1 when the whole date fitted (length of 20 or more), else 0.
    int GetPhotoDataTime(char* buffer, int length) const;
    void GetPhotoWidthHeight(int* width, int* height) const;

    // Rotates clockwise by 90, 180 or 270 degrees (0 does nothing). False for other angles.
    bool Rotate(int degrees);

    // Takes over another image's pixels and information; `other` is left empty.
    void Transfer(Image& other);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> pixels_;
    PhotoInfo info_;
    std::string lastError_;
};

// Largest pixel count a decoder accepts by default (about 400 MB of pixels).
inline constexpr std::uint64_t kDefaultMaxPixels = std::uint64_t{1} << 27;

// True when width x height is positive and within `maxPixels`.
bool SizeAcceptable(std::int64_t width, std::int64_t height,
                    std::uint64_t maxPixels = kDefaultMaxPixels);

}  // namespace image
