#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "image/Image.h"

namespace image {

// How a decoder should work. Every decoder fills `out` only on success: on failure the image
// is left empty and `error` says why; no decoder aborts or reads outside `data`.
struct DecodeRequest {
    // Largest width x height accepted before any pixel memory is allocated.
    std::uint64_t maxPixels = kDefaultMaxPixels;
    // JPEG only: given the size in the header, returns the DCT scale denominator (1, 2, 4 or
    // 8) to decode at. Unset: full size.
    std::function<int(int width, int height)> jpegScale;
};

using Bytes = std::span<const std::uint8_t>;

// Recognises a file by its first bytes.
ImageType DetectImageType(Bytes data);

// Each decoder produces a 24-bit image whatever the file's depth (grey, palette, 16-bit,
// CMYK) and sets Info().nSourceWidth/nSourceHeight to the size stored in the file.
bool DecodeJpeg(Bytes data, const DecodeRequest& request, Image& out, std::string& error);
bool DecodePng(Bytes data, const DecodeRequest& request, Image& out, std::string& error);
bool DecodeGif(Bytes data, const DecodeRequest& request, Image& out, std::string& error);
bool DecodeTiff(Bytes data, const DecodeRequest& request, Image& out, std::string& error);
bool DecodeBmp(Bytes data, const DecodeRequest& request, Image& out, std::string& error);
bool DecodePcx(Bytes data, const DecodeRequest& request, Image& out, std::string& error);
bool DecodeJpeg2000(Bytes data, const DecodeRequest& request, Image& out, std::string& error);

// Decodes with the decoder that the content calls for.
bool DecodeImage(Bytes data, const DecodeRequest& request, Image& out, std::string& error);

// Gives the next bytes of a file: up to `size` into `buffer`; the count, 0 at the end of the
// file, -1 on failure with `error`.
using ReadMore = std::function<long(std::uint8_t* buffer, std::size_t size, std::string& error)>;

// Decodes a picture read front to back. A JPEG passes through a small buffer and is never held
// whole; other formats are read whole into `whole` first (the caller may keep its memory for
// the next picture).
bool DecodeImageFrom(const ReadMore& read, const DecodeRequest& request, Image& out,
                     std::string& error, std::string& whole);

// A JPEG whose first bytes are `head`, the rest coming from `read`.
bool DecodeJpegFrom(Bytes head, const ReadMore& read, const DecodeRequest& request, Image& out,
                    std::string& error);

// How many pictures DecodeImage and DecodeImageFrom were asked to decode in this process,
// successfully or not: lets a caller check that a road decodes each photo only once.
std::uint64_t DecodeImageCalls();

// Reads the size from a JPEG header without decoding pixels.
bool ReadJpegSize(Bytes data, int& width, int& height, std::string& error);

const char* ImageTypeName(ImageType type);

}  // namespace image
