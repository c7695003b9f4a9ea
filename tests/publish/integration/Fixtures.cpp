#include "Fixtures.h"

#include "swf/MovieClip.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include <jpeglib.h>

namespace fixtures {

bool WriteSolidJpeg(const std::string& path, int width, int height, Rgb color, int quality) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs the colour space set above, and resets the compression settings, so the quality has to
    // follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // One line of three bytes per pixel, 1920 bytes at width 640, is enough, since every line of
    // the picture is the same.
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>(color.r);
        row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<unsigned char>(color.g);
        row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>(color.b);
    }
    for (int y = 0; y < height; ++y) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Closing writes out what is still buffered, so a full disk may show only here.
    return std::fclose(file) == 0;
}

bool DecodeJpeg(const std::vector<std::uint8_t>& jpeg, int& width, int& height, Rgb& center) {
    if (jpeg.empty()) return false;
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Has to stand between reading the header and starting the decoder; the output size is valid
    // only after the start.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        if (y == height / 2) {
            const std::size_t at = static_cast<std::size_t>(width / 2) * 3;
            center = Rgb{row[at], row[at + 1], row[at + 2]};
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool WriteToneWav(const std::string& path, int seconds, int rate) {
    return WriteToneWavMs(path, seconds * 1000, rate);
}

bool WriteToneWavMs(const std::string& path, int milliseconds, int rate) {
    // Multiplies in 64 bits, because 60000 ms at 44100 Hz already gives 2646000000, too much for a
    // signed 32-bit int. Half a second at that rate makes 22050 frames.
    const auto frames =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(milliseconds) * rate / 1000);
    // Four bytes per frame: two channels of 16 bits.
    const std::uint32_t dataBytes = frames * 4;
    std::ofstream out(path, std::ios::binary);
    // Writes the low byte first, as WAV requires, whatever the byte order of the machine.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // A 440 Hz sine at about a quarter of full volume, the same in both channels.
        const auto s = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate));
        u16(static_cast<std::uint16_t>(s));
        u16(static_cast<std::uint16_t>(s));
    }
    return static_cast<bool>(out.flush());
}

::testing::AssertionResult IsSolidJpeg(const std::vector<std::uint8_t>* jpeg, int width, int height,
                                       Rgb color, int tolerance) {
    // Accepts null so that a failed picture lookup can be passed straight in and reported.
    if (!jpeg) return ::testing::AssertionFailure() << "no picture";
    int w = 0, h = 0;
    Rgb c;
    if (!DecodeJpeg(*jpeg, w, h, c)) return ::testing::AssertionFailure() << "not a JPEG";
    if (w != width || h != height) {
        return ::testing::AssertionFailure() << "size " << w << "x" << h;
    }
    // Applies to each channel, limits included: with tolerance 6, a red of 220 accepts 214 to 226.
    const auto near = [&](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
    if (!near(c.r, color.r) || !near(c.g, color.g) || !near(c.b, color.b)) {
        return ::testing::AssertionFailure()
               << "centre colour " << c.r << "," << c.g << "," << c.b << " instead of " << color.r
               << "," << color.g << "," << color.b;
    }
    return ::testing::AssertionSuccess();
}

Rgb PhotoColor(int number) {
    static constexpr Rgb kColors[] = {{220, 30, 30},  {30, 200, 40},  {40, 60, 220},
                                      {230, 200, 20}, {20, 200, 200}, {200, 40, 200}};
    // Colours repeat after six photos, so photo 6 looks like photo 0. The number must not be
    // negative.
    return kColors[number % 6];
}

publish::ClipLoader LabelledClips() {
    return
        [](int id, std::string_view type, std::string*) -> std::shared_ptr<const swf::Character> {
            auto clip = swf::MovieClip::Create();
            // The label goes in before NextFrame closes the frame, giving names such as FRAME_165.
            // Any id yields a clip.
            clip->AddFrameLabel(std::string(type) + "_" + std::to_string(id));
            clip->NextFrame();
            return clip;
        };
}

}  // namespace fixtures
