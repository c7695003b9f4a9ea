// pictavo-bench-make-png-project COUNT WIDTH HEIGHT FOLDER
// Writes COUNT PNG pictures of WIDTH x HEIGHT (row by row, so huge ones need little memory)
// into FOLDER/photos/ and a project file FOLDER/bench.ptv listing them: the fixture for the
// peak memory of a publish of huge pictures.
#include "platform/MarkupEscape.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Returns false on a failed open, a libpng error or a failed close. Only one row of pixels is
// held, width * 3 bytes, which keeps memory low for huge pictures.
bool WritePng(const std::string& path, int width, int height, int seed) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Since no error handler was passed, libpng reports an error by jumping back to this setjmp,
    // which then returns nonzero. The null tests come first so that png_jmpbuf is never used on a
    // null png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // Level 1 is zlib's fastest compression: larger files, but less time spent making the fixture.
    png_set_compression_level(png, 1);
    // Without interlacing the picture is a single pass, so each row is generated and written once,
    // top to bottom.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            png_byte* p = &row[static_cast<std::size_t>(x) * 3];
            // Red runs left to right and green top to bottom, each from 0 to at most 254: at width
            // 1000, x 500 gives 127 and x 999 gives 254. Blue is constant within a picture and
            // tells pictures apart; the cast keeps the low 8 bits, so seed 7 gives 259 - 256 = 3.
            p[0] = static_cast<png_byte>((x * 255) / width);
            p[1] = static_cast<png_byte>((y * 255) / height);
            p[2] = static_cast<png_byte>(seed * 37);
        }
        png_write_row(png, row.data());
    }
    // Writes the closing IEND chunk, without which the PNG is incomplete.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s COUNT WIDTH HEIGHT FOLDER\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[1]), width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    if (count <= 0 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "COUNT, WIDTH and HEIGHT must be positive\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[4]);
    std::filesystem::create_directories(folder / "photos");
    std::string photos;
    for (int i = 0; i < count; ++i) {
        const std::string path =
            (folder / "photos" / ("big_" + std::to_string(i) + ".png")).string();
        // Pictures already in the folder are kept whatever their size, so a rerun is quick but new
        // dimensions need a new folder.
        if (!std::filesystem::exists(path) && !WritePng(path, width, height, i)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        photos += "    <Photo_Data id=\"" + std::to_string(i) + "\" Title=\"Picture " +
                  std::to_string(i + 1) + "\">" + platform::EscapeMarkup(path) + "</Photo_Data>\n";
    }
    std::ofstream ptv(folder / "bench.ptv", std::ios::binary);
    // Photo_count must match the number of Photo_Data elements built in the loop.
    ptv << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
        << "<Pictavo_Project version=\"1.00\" Photo_count=\"" << count
        << "\" Flash_Width=\"640\" Flash_Height=\"480\" Flash_Title=\"Huge\" "
           "Background_Music_Count=\"0\" duration_transition=\"2\" duration_show=\"2\" "
           "Theme_id=\"0\" Decoration_id=\"0\" theme_style=\"0\">\n"
        << photos << "</Pictavo_Project>\n";
    // Flushes before the state is tested, so late write errors are seen too.
    ptv.close();
    if (!ptv) {
        std::fprintf(stderr, "cannot write the project file\n");
        return 1;
    }
    std::printf("%s\n", (folder / "bench.ptv").string().c_str());
    return 0;
}
