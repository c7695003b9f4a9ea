#pragma once

#include <string>
#include <string_view>

// The two small text files of classic output: the HTML page that shows the movie and the
// AUTORUN.INF put at the root of a disc.
namespace publish {

struct HtmlPageValues {
    std::string title;        // the project's title, UTF-8
    std::string swfFileName;  // file name of the movie beside the page
    int movieWidth = 640;
    int movieHeight = 480;
    int pageColor = 0xFFFFFF;  // 0xRRGGBB of the theme's row
    // The web player and the movie's data script are beside the page: the page loads them,
    // so that it plays in browsers without a Flash player, from file:// addresses too.
    bool webPlayer = false;
};

// Escapes text for HTML element content and attribute values.
std::string EscapeHtml(std::string_view text);

// The finished page; every line ends with CR LF.
std::string BuildClassicHtmlPage(const HtmlPageValues& values);
// Writes the page through a temporary file; false with `error` when it cannot be written.
bool WriteClassicHtmlPage(const std::string& path, const HtmlPageValues& values,
                          std::string* error = nullptr);

// The disc's AUTORUN.INF opens `startPage`, the page at the disc's root that plays the show.
std::string BuildAutorunInf(std::string_view startPage);
// Writes "AUTORUN.INF" into `tempFolder` (which ends with '/'); the file's path goes to `path`.
bool WriteAutorunInf(const std::string& tempFolder, std::string_view startPage,
                     std::string* path = nullptr, std::string* error = nullptr);

}  // namespace publish
