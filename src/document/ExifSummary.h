#pragma once

#include <string>

#include "image/ExifInfo.h"

// The description a new photo gets from its Exif data: one "\r\n"-terminated line per value
// the camera recorded, then the JPEG coding process and an empty line.
std::string FormatExifSummary(const image::ExifInfo& exif);
