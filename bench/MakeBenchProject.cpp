// pictavo-bench-make-project COUNT WIDTH HEIGHT FOLDER [DISTINCT [PRESET | THEME]]
// Writes COUNT baseline JPEG photos of WIDTH x HEIGHT into FOLDER/photos/ and a project file
// FOLDER/bench.ptv listing them. With DISTINCT, only that many files are written and the
// project lists them over and over (long shows without gigabytes of fixtures). The pictures are
// smooth gradients with fine grain, so that decoding costs about what a camera picture costs.
// With PRESET ("class/profile.xml" of the template gallery) the project is a template show; a
// number instead is the classic theme (default 0, "Page"; 20 has a thumbnail strip).
#include "platform/MarkupEscape.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Keeps one row in memory at a time, however tall the picture. Returns false when the file can't
// be opened or closed; an error inside libjpeg doesn't come back here, because its standard
// handler prints a message and ends the process.
bool WritePhoto(const std::string& path, int width, int height, int seed) {
    // A camera's fine quality: 12 megapixels come to about 9 MB.
    constexpr int quality = 95;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The error handler has to be in place before jpeg_create_compress, which can already report
    // an error through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. They also reset the
    // quantization tables, so the quality has to be set after them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Seeding with the photo's number makes a rerun produce the same grain.
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // One grain value, 0 to 47, is shared by the three channels of a pixel, so it changes
            // brightness more than hue.
            const int grain = static_cast<int>(rng() % 48);
            unsigned char* p = &row[static_cast<std::size_t>(x) * 3];
            // The mask wraps sums over 255. With width 4000, x 2000, seed 1 and grain 10, red is
            // 127 + 37 + 10 = 174; with seed 7 the seed term alone is 259 and wraps to 3.
            p[0] = static_cast<unsigned char>((x * 255 / width + seed * 37 + grain) & 0xFF);
            p[1] = static_cast<unsigned char>((y * 255 / height + grain) & 0xFF);
            p[2] = static_cast<unsigned char>(
                ((x + y) * 128 / (width + height) + seed * 11 + grain) & 0xFF);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Writes out what the encoder still holds and the end marker, so it must come before the
    // destroy call and fclose.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The last buffered bytes reach the disk here, so a full disk may show up only in this result.
    return std::fclose(file) == 0;
}

}  // namespace

// Returns 2 for bad arguments and 1 when a photo or the project file can't be written.
int main(int argc, char** argv) {
    if (argc < 5 || argc > 7) {
        std::fprintf(stderr, "usage: %s COUNT WIDTH HEIGHT FOLDER [DISTINCT [PRESET | THEME]]\n",
                     argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[1]), width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    if (count <= 0 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "COUNT, WIDTH and HEIGHT must be positive\n");
        return 2;
    }
    // At least 1, because i % distinct below would otherwise divide by zero; "0" or a word also
    // becomes 1.
    const int distinct = argc >= 6 ? std::max(1, std::atoi(argv[5])) : count;
    std::string preset = argc == 7 ? argv[6] : "";
    // The slash tells the two forms of the last argument apart. "classA/profile.xml" gives the
    // path template/preset/classA, the file profile.xml and theme 0; "20" has no slash, so both
    // strings stay empty and the theme is 20.
    const std::size_t slash = preset.find('/');
    const std::string presetFile = slash == std::string::npos ? "" : preset.substr(slash + 1);
    const std::string presetPath =
        slash == std::string::npos ? "" : "template/preset/" + preset.substr(0, slash);
    const int theme = slash == std::string::npos && !preset.empty() ? std::atoi(preset.c_str()) : 0;
    // The project file stores these paths, so they are made absolute to hold from any working
    // directory.
    const std::filesystem::path folder = std::filesystem::absolute(argv[4]);
    std::filesystem::create_directories(folder / "photos");
    std::string photos;
    for (int i = 0; i < count; ++i) {
        char name[32];
        // With COUNT 5 and DISTINCT 2 the names run 0000, 0001, 0000, 0001, 0000.
        std::snprintf(name, sizeof name, "photo_%04d.jpg", i % distinct);
        const std::string path = (folder / "photos" / name).string();
        // A repeated name is encoded only once. A file left by an earlier run is also kept, with
        // the size it had then, so use a new folder for another WIDTH or HEIGHT.
        if (!std::filesystem::exists(path) && !WritePhoto(path, width, height, i)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        // The id and title stay unique even when the path repeats, and the transition effect
        // cycles through 0 to 4. The path is escaped because a folder name may contain & or <.
        photos += "    <Photo_Data id=\"" + std::to_string(i) +
                  "\" rotate_angle=\"0\" duration_show=\"0\" transition_duration=\"0\" "
                  "transition_effect=\"" +
                  std::to_string(i % 5) + "\" Title=\"Photo " + std::to_string(i + 1) +
                  "\" Description=\"\" Url=\"\">" + platform::EscapeMarkup(path) +
                  "    </Photo_Data>\n";
    }
    std::ofstream ptv(folder / "bench.ptv", std::ios::binary);
    // Photo_count has to equal the number of Photo_Data elements collected above. theme_style is 1
    // only when a file name followed the slash.
    ptv << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
        << "<Pictavo_Project version=\"1.00\" Photo_count=\"" << count
        << "\" Flash_Width=\"640\" Flash_Height=\"480\" Flash_Title=\"Benchmark\" "
           "Background_Color=\"0x000000\" Background_Music_Count=\"0\" Frame_Rate=\"25\" "
           "duration_transition=\"2\" duration_show=\"2\" Theme_id=\""
        << theme << "\" Decoration_id=\"0\" _blank=\"0\" theme_style=\""
        << (presetFile.empty() ? 0 : 1) << "\">\n"
        << "    <Temp_Folder>" << platform::EscapeMarkup((folder / "temp").string() + "/")
        << "</Temp_Folder>\n"
        << "    <Output_Folder Output_SWF=\"bench.swf\" Output_HTML=\"bench.html\">"
        << platform::EscapeMarkup((folder / "output").string() + "/") << "</Output_Folder>\n"
        << "    <Theme_Data xml_file=\"" << platform::EscapeMarkup(presetFile) << "\" xml_path=\""
        << platform::EscapeMarkup(presetPath) << "\" preset_xml_file=\""
        << platform::EscapeMarkup(presetFile) << "\" preset_xml_path=\""
        << platform::EscapeMarkup(presetPath) << "\">\n"
        << "    </Theme_Data>\n"
        << photos << "</Pictavo_Project>\n";
    // Closing first flushes the stream, so the test below catches a failed open, write or flush
    // alike.
    ptv.close();
    if (!ptv) {
        std::fprintf(stderr, "cannot write the project file\n");
        return 1;
    }
    std::printf("%s\n", (folder / "bench.ptv").string().c_str());
    return 0;
}
