#pragma once

// Writes small JPEG files with an optional Exif block for the tests: pixels through libjpeg,
// the Exif block built with libexif.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct ExifValue {
    enum class Kind { Ascii, Undefined, Short, Long, Rational, SRational };
    int ifd;  // ExifIfd
    int tag;  // ExifTag
    Kind kind;
    std::string text;          // Ascii, Undefined
    std::uint32_t number = 0;  // Short, Long, numerator of a rational
    std::uint32_t denominator = 1;
    std::int32_t signedNumerator = 0;  // SRational
};

ExifValue Ascii(int ifd, int tag, const std::string& text);
ExifValue Undefined(int ifd, int tag, const std::string& bytes);
ExifValue Short(int ifd, int tag, std::uint16_t value);
ExifValue Long(int ifd, int tag, std::uint32_t value);
ExifValue Rational(int ifd, int tag, std::uint32_t numerator, std::uint32_t denominator);
ExifValue SRational(int ifd, int tag, std::int32_t numerator, std::int32_t denominator);

// The APP1 payload ("Exif\0\0" and the TIFF structure) holding these values.
std::vector<unsigned char> BuildExifBlock(const std::vector<ExifValue>& values);

struct JpegSpec {
    int width = 64;
    int height = 48;
    int components = 3;  // 1: grayscale
    bool progressive = false;
    std::vector<unsigned char> exif;  // empty: no Exif block
};

void WriteJpeg(const std::string& path, const JpegSpec& spec);

}  // namespace testsupport
