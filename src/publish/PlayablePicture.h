#pragma once

// Pictures the show's player cannot load (TIFF, BMP, PCX) are written for it as JPEG files.

#include <string>

namespace publish {

// Decodes the picture at `source` and writes it as a baseline JPEG into `folder`, named after
// the source with ".jpg" added ("paper.bmp" becomes "paper.bmp.jpg"), so that it never takes
// the name of a picture copied as it is. The written file's name, or empty with `error`.
std::string WritePictureAsJpeg(const std::string& source, const std::string& folder, int quality,
                               std::string& error);

}  // namespace publish
