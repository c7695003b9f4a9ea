#pragma once

#include <cstdint>
#include <string>

#include "image/Decoders.h"

namespace image {

// The pixel size a picture declares in its header, read from the first bytes of the file
// alone (PNG, GIF, BMP, PCX, JPEG); false for a format or header it cannot tell from them.
bool ReadHeaderSize(Bytes head, int& width, int& height);

// The first bytes of a photo file (enough for any header above), from a regular file within
// the photo size limit; false with `error` naming the file and the reason.
bool ReadFileHead(const std::string& path, std::string& head, std::string* error);

}  // namespace image
