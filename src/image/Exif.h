#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/Decoders.h"

namespace image {

// What the photo loader takes from a JPEG's Exif block.
struct ExifSummary {
    bool present = false;  // the file has an Exif block with at least one tag
    std::string dateTime;  // when the photo was taken, "YYYY:MM:DD hh:mm:ss"
    int width = 0;         // pixel size recorded by the camera, 0 when absent
    int height = 0;
    std::vector<std::uint8_t> thumbnail;  // the embedded JPEG thumbnail, empty when none
};

// Reads the Exif block of JPEG data (or of a bare Exif block starting "Exif\0\0").
// Returns summary.present.
bool ReadExif(Bytes data, ExifSummary& summary);

}  // namespace image
