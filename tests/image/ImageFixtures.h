#pragma once

// Small images of every supported format, written by the tests themselves with the real
// encoders (or byte by byte for BMP and PCX).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/Image.h"

#include "../support/ScopedTemp.h"

namespace fixtures {

using image::Image;
using image::Rgb;

inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};

// Four flat quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
Image Quadrants(int width, int height);
// The colour a quadrant image has at (x, y).
Rgb QuadrantColour(int width, int height, int x, int y);

// Colours within `tolerance` per channel (JPEG is lossy).
bool Near(Rgb a, Rgb b, int tolerance);

std::string Jpeg(const Image& img, int quality = 95);
std::string GreyJpeg(int width, int height, std::uint8_t value);
// CMYK JPEG of the quadrants. `adobe`: inverted values with an Adobe marker (as Photoshop
// writes); `ycck`: stored as YCCK.
std::string CmykJpeg(const Image& img, bool adobe, bool ycck = false);
std::string ProgressiveJpeg(const Image& img);
// Start-of-frame marker of a JPEG (0xC0 for baseline); -1 when there is none.
int FrameMarker(const std::string& jpeg);
// Inserts an Exif block with the date (may be empty), the recorded size and a thumbnail (may
// be empty) right after the JPEG's start marker.
std::string WithExif(const std::string& jpeg, const std::string& date, int exifWidth,
                     int exifHeight, const std::string& thumbnailJpeg);

std::string GreyPng(int width, int height, const std::function<std::uint8_t(int, int)>& value);
std::string PalettePng(const Image& img);  // the image's colours in a palette
std::string RgbaPng(const Image& img, std::uint8_t alpha);

std::string PaletteGif(const Image& img, bool interlaced, int transparentIndex = -1);

std::string Tiff16(const Image& img);       // 16 bits per channel RGB
std::string PaletteTiff(const Image& img);  // 8-bit palette
std::string CmykTiff(const Image& img);     // 8-bit separated CMYK

std::string Bmp24(const Image& img, bool topDown = false);
std::string Bmp8Rle(const Image& img);  // RLE8 with the image's colours as palette
std::string Bmp4Rle(const Image& img);  // RLE4, at most 16 colours
std::string Bmp1(const Image& img);     // black and white
std::string Bmp16(const Image& img);    // 5-6-5 bit fields
std::string Bmp32(const Image& img);

std::string Pcx8(const Image& img);        // 256-colour palette, RLE
std::string Pcx24(const Image& img);       // three colour planes, RLE
std::string Pcx4Planes(const Image& img);  // 16 colours in four bit planes

std::string Jp2(const Image& img, bool codestreamOnly = false);
std::string GreyJp2(int width, int height, std::uint8_t value);

// A fresh folder for one test, removed by the destructor.
class TempFolder {
public:
    TempFolder() : folder_("pictavo-image"), path_(folder_.Path() + "/") {}
    // The folder with a trailing '/'.
    const std::string& Path() const { return path_; }
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    testsupport::ScopedTempFolder folder_;
    std::string path_;
};

std::string ReadFile(const std::string& path);

}  // namespace fixtures
