/*
 * Runs a movie in a Node player script and turns the script's JSON output into a PlayResult, then
 * offers helpers to check the screenshot it took. PlayMovie builds one shell command, so paths go
 * through Quote first. ReadPng loads the saved picture as RGBA bytes, At picks a pixel from them
 * and Near compares it with an expected colour.
 */
#include "PlayerRun.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "Fixtures.h"

namespace swf::test {

namespace {
// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}
}  // namespace

PlayResult PlayMovie(const std::string& swfPath, int timeMs, int screenshotAtMs,
                     const std::string& screenshotPath) {
    std::string script = std::string(PICTAVO_TEST_SOURCE_DIR) + "/tests/player/play.mjs";
    std::string command = "node " + Quote(script) + " --swf " + Quote(swfPath) + " --time-ms " +
                          std::to_string(timeMs) + " --json";
    if (!screenshotPath.empty()) {
        command +=
            " --screenshot-at " + Quote(std::to_string(screenshotAtMs) + ":" + screenshotPath);
    }
    CommandResult run = RunCommand(command);
    PlayResult result;
    // With exceptions turned off, bad text gives a discarded value instead of throwing, so a
    // crashed script ends up as a readable failure.
    auto json = nlohmann::json::parse(run.output, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        result.failure =
            "harness output is not JSON (status " + std::to_string(run.status) + "): " + run.output;
        return result;
    }
    result.loaded = json.value("loaded", false);
    result.traces = json.value("traces", std::vector<std::string>{});
    result.errors = json.value("errors", std::vector<std::string>{});
    result.failure = json.value("failure", std::string{});
    if (!screenshotPath.empty()) {
        for (const auto& shot : json.value("screenshots", nlohmann::json::array())) {
            if (!shot.value("ok", false)) result.failure += " screenshot failed";
        }
    }
    return result;
}

// Four bytes a pixel, row by row; alpha is dropped. The caller must keep x and y inside the
// picture.
Rgb Image::At(int x, int y) const {
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)) *
                    4;
    return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
}

Image ReadPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    Image image;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer size from it.
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return image;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba = std::move(pixels);
    return image;
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

}  // namespace swf::test
