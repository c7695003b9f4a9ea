// Writes a few valid files of every format as starting corpora for the fuzzers:
// FuzzSeeds <folder> creates <folder>/<target>/ for every target.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ImageFixtures.h"

using namespace fixtures;

int main(int argc, char** argv) {
    // Exactly one argument, the root folder, is accepted; otherwise nothing is written and the
    // exit status is 2.
    if (argc != 2) return 2;
    const std::filesystem::path root = argv[1];
    // Kept small so that the seeds are short and quick to mutate.
    const Image q = Quadrants(24, 16);
    const std::string jpeg = Jpeg(q);
    struct Seed {
        // Names of the subfolders under the root that receive this file.
        std::vector<std::string> targets;
        std::string name, bytes;
    };
    // JPEG variants go to both the plain and the scaled target. The exif target gets one JPEG with
    // an Exif block and one made without.
    const std::vector<Seed> seeds = {
        {{"jpeg", "jpeg_scaled", "exif"}, "plain.jpg", jpeg},
        {{"jpeg", "jpeg_scaled"}, "cmyk.jpg", CmykJpeg(q, true)},
        {{"jpeg", "jpeg_scaled"}, "ycck.jpg", CmykJpeg(q, true, true)},
        {{"jpeg", "jpeg_scaled"}, "progressive.jpg", ProgressiveJpeg(q)},
        {{"jpeg", "jpeg_scaled", "exif"},
         "exif.jpg",
         WithExif(jpeg, "2009:07:14 09:08:07", 24, 16, Jpeg(Quadrants(8, 8)))},
        {{"png"},
         "grey.png",
         GreyPng(16, 8, [](int x, int) { return static_cast<std::uint8_t>(x * 16); })},
        {{"png"}, "palette.png", PalettePng(q)},
        {{"png"}, "rgba.png", RgbaPng(q, 128)},
        {{"gif"}, "plain.gif", PaletteGif(q, false)},
        {{"gif"}, "interlaced.gif", PaletteGif(q, true, 1)},
        {{"tiff"}, "rgb16.tif", Tiff16(q)},
        {{"tiff"}, "palette.tif", PaletteTiff(q)},
        {{"tiff"}, "cmyk.tif", CmykTiff(q)},
        {{"bmp"}, "rgb24.bmp", Bmp24(q)},
        {{"bmp"}, "rle8.bmp", Bmp8Rle(q)},
        {{"bmp"}, "rle4.bmp", Bmp4Rle(q)},
        {{"bmp"}, "mono.bmp", Bmp1(q)},
        {{"bmp"}, "bitfields.bmp", Bmp16(q)},
        {{"bmp"}, "rgb32.bmp", Bmp32(q)},
        {{"pcx"}, "indexed.pcx", Pcx8(q)},
        {{"pcx"}, "rgb.pcx", Pcx24(q)},
        {{"pcx"}, "planes.pcx", Pcx4Planes(q)},
        {{"jpeg2000"}, "image.jp2", Jp2(q)},
        {{"jpeg2000"}, "stream.j2k", Jp2(q, true)},
        {{"jpeg2000"}, "grey.jp2", GreyJp2(16, 8, 100)},
    };
    for (const Seed& s : seeds) {
        std::vector<std::string> targets = s.targets;
        // Every seed also goes to "any", which thus collects all formats. File names must
        // therefore be unique across the whole list: two seeds with one name would overwrite each
        // other there.
        targets.push_back("any");
        for (const std::string& t : targets) {
            std::filesystem::create_directories(root / t);
            // Binary mode keeps line-feed bytes unchanged on every platform. The temporary stream
            // closes at the end of the statement, which flushes the file.
            std::ofstream(root / t / s.name, std::ios::binary) << s.bytes;
        }
    }
    return 0;
}
