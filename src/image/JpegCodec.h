#pragma once

#include <string>

#include "image/Decoders.h"
#include "image/Image.h"

namespace image {

// Encodes a baseline (sequential, Huffman-coded) JPEG; quality is clamped to 1..100.
bool EncodeJpeg(const Image& img, int quality, std::string& out, std::string& error);

// Encodes and writes atomically: a failed write leaves an existing file untouched. A scratch
// file (a working file its writer deletes itself) is not flushed to the disk.
bool SaveJpeg(const Image& img, const std::string& path, int quality, std::string& error,
              bool scratch = false);

}  // namespace image
