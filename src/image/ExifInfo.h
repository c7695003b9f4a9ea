#pragma once

#include <string>
#include <vector>

namespace image {

// What a JPEG file says about the photo: its Exif values (zero or empty when absent) and the
// frame header (size, colour, coding process). Numbers keep their Exif units except where
// noted.
struct ExifInfo {
    bool isExif = false;  // an Exif block was found and decoded
    std::string cameraMake;
    std::string cameraModel;
    std::string dateTime;  // "YYYY:MM:DD HH:MM:SS", the original capture time
    std::string version;   // Exif version, e.g. "0220"
    int width = 0;         // from the JPEG frame header
    int height = 0;
    int isColor = 0;  // 1 for three or more components
    int process = 0;  // the start-of-frame marker, 0xC0 ... 0xCF
    int orientation = 0;
    int flashUsed = 0;        // 1 when the flash fired
    double focalLength = 0;   // mm
    double ccdWidth = 0;      // mm, from the focal-plane resolution
    double exposureTime = 0;  // s
    double brightness = 0;
    double apertureFNumber = 0;
    double distance = 0;  // m; below 0: infinite
    int isoEquivalent = 0;
    double exposureBias = 0;
    int whitebalance = 0;  // the Exif light source
    int meteringMode = 0;
    int exposureProgram = 0;
    int compressionLevel = 0;  // compressed bits per pixel, truncated
    double xResolution = 0;
    double yResolution = 0;
    double resolutionUnit = 0;  // the unit's length in inches; 0 when not given
    int exifImageWidth = 0;     // the Exif pixel dimensions
    int exifImageHeight = 0;
    std::vector<unsigned char> thumbnail;  // the embedded JPEG thumbnail, when any
};

}  // namespace image

// Reads the Exif block and frame header of a JPEG file into `exif` (cleared first). Non-zero
// when the file is a JPEG whose header could be read; exif->isExif then says whether it had
// Exif data. 0 when `exif` is null, the file cannot be opened or is no JPEG.
int ReadExifInfo(const std::string& path, image::ExifInfo* exif);
