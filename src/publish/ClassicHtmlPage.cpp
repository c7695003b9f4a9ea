/*
 * Fills text templates with a movie's title, size, colour and file name, and writes the resulting
 * HTML page and the AUTORUN.INF. BuildClassicHtmlPage runs ReplaceAll twice: first over the table
 * around the movie, then over the page, which takes the finished table as one value. Inserted text
 * is not searched again, so the table's placeholders have to be filled in the first pass. The two
 * Write functions hand the built text to WriteFileAtomically and report its failure through
 * `error`.
 */
#include "publish/ClassicHtmlPage.h"

#include "platform/AtomicFile.h"
#include "platform/MarkupEscape.h"
#include "publish/WebPlayerData.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace publish {
namespace {

// Where a browser without the player is sent.
constexpr std::string_view kPlayerInstallerAddress =
    "http://download.macromedia.com/pub/shockwave/cabs/flash/swflash.cab";
constexpr std::string_view kPlayerDownloadAddress = "http://www.macromedia.com/go/getflashplayer";

constexpr std::string_view kStyleBlock =
    "<style type=\"text/css\">\n"
    "<!--\n"
    ".style1 {\n"
    "\tcolor: #006633;\n"
    "\tfont-weight: bold;\n"
    "}\n"
    "-->\n"
    "</style>";

// The movie's name and size stand here twice, in the object element and in the embed element
// nested in it for browsers that don't use the former. ReplaceAll fills both places, so a new
// attribute can reuse a placeholder freely.
std::string TableText() {
    std::string t;
    t += "_SWF_STYLE_CSS\n";
    t += "<!-- saved from url=(0013)about:internet -->\n";
    t += "<table align=\"center\" border=\"0\" cellpadding=0 cellspacing=0>\n";
    t += "   <tr>\n";
    t += "      <td align=\"center\">_FLASH_TITLE</td>\n";
    t += "   </tr>\n";
    t += "   <tr><td align=\"center\"><br /></td></tr>\n";
    t += "   <tr>\n";
    t += "     <td align=\"center\">\n";
    t += "\t<object classid=\"clsid:d27cdb6e-ae6d-11cf-96b8-444553540000\" codebase=\"";
    t += kPlayerInstallerAddress;
    t += "#version=6,0,0,0\" width=\"_SWF_WIDTH\" height=\"_SWF_HEIGHT\" id=\"tech\" "
         "align=\"middle\">\n";
    t += "\t\t<param name=\"allowScriptAccess\" value=\"sameDomain\" />\n";
    t += "\t\t<param name=\"movie\" value=\"_SWF_NAME\" />\n";
    t += "\t\t<param name=\"quality\" value=\"high\" />\n";
    t += "\t\t<embed src=\"_SWF_NAME\" quality=\"high\" width=\"_SWF_WIDTH\" "
         "height=\"_SWF_HEIGHT\" name=\"tech\" align=\"middle\" allowScriptAccess=\"sameDomain\" "
         "type=\"application/x-shockwave-flash\" pluginspage=\"";
    t += kPlayerDownloadAddress;
    t += "\" />\n";
    t += "\t</object>\n";
    t += "     </td>\n";
    t += "   </tr>\n";
    t += "   _SWF_FOOT_HTML\n";
    t += "</table>";
    return t;
}

// _WEB_PLAYER shares its line with the closing head tag, so the page gets no blank line when there
// is no player. Text for that placeholder must bring its own line end.
constexpr std::string_view kPageText =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\n"
    "<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\n"
    "<title>_HTML_TITLE</title>\n"
    "_WEB_PLAYER</head>\n"
    "<body bgcolor=\"_HTML_BK_COLOR\">\n"
    "<p>&nbsp;<p>\n"
    "_TABLE_HTML\n"
    "</body>\n"
    "</html>\n";

using Replacements = std::vector<std::pair<std::string_view, std::string>>;

// Replaces every placeholder in one pass, so text put in is never searched again: a title
// that happens to contain a placeholder's name stays as it is.
std::string ReplaceAll(std::string_view text, const Replacements& replacements) {
    std::string out;
    out.reserve(text.size() * 2);
    std::size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        // The first key that matches at this position wins, so a key that begins with another key
        // must stand before it in the list. A key must not be empty: it would match without moving
        // `i`, and the loop would not end.
        for (const auto& [key, value] : replacements) {
            if (text.compare(i, key.size(), key) == 0) {
                out += value;
                i += key.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

// The file name as part of a relative address: '%', '#' and '?' would otherwise be read as an
// escape, a fragment and a query.
std::string AddressOfFile(std::string_view name) {
    std::string out;
    // Going character by character keeps the '%' of an added escape from being escaped again:
    // "50%#1.swf" becomes "50%25%231.swf". Quotes and ampersands are left for EscapeHtml, which
    // the caller applies afterwards.
    for (char c : name) {
        if (c == '%')
            out += "%25";
        else if (c == '#')
            out += "%23";
        else if (c == '?')
            out += "%3F";
        else
            out += c;
    }
    return out;
}

// A CR before an LF is dropped and put back with that LF, so text that already has CR LF does not
// end up with two CRs. A CR with no LF after it is copied unchanged.
std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n') out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
    // The apostrophe gets a numeric reference because HTML 4 does not define &apos; and old
    // browsers may show it as text.
    return platform::EscapeMarkup(text, {.apostrophe = "&#39;"});
}

std::string BuildClassicHtmlPage(const HtmlPageValues& values) {
    const std::string title = EscapeHtml(values.title);
    const std::string table =
        ReplaceAll(TableText(), {{"_SWF_STYLE_CSS", std::string(kStyleBlock)},
                                 {"_SWF_FOOT_HTML", std::string()},
                                 {"_FLASH_TITLE", title},
                                 {"_SWF_NAME", EscapeHtml(AddressOfFile(values.swfFileName))},
                                 {"_SWF_WIDTH", std::to_string(values.movieWidth)},
                                 {"_SWF_HEIGHT", std::to_string(values.movieHeight)}});
    char color[16];
    // The mask limits the value to six hex digits, so the text fits the buffer even for a negative
    // number: 0x006633 gives "#006633" and -1 gives "#FFFFFF".
    std::snprintf(color, sizeof color, "#%06X",
                  static_cast<unsigned>(values.pageColor) & 0xFFFFFFu);
    // For "myalbum.swf" the page loads "myalbum.swf.js", so the data script must keep the movie's
    // full name with .js added.
    const std::string player =
        values.webPlayer ? WebPlayerScripts({AddressOfPath(values.swfFileName) + ".js"}, 0) : "";
    const std::string page = ReplaceAll(kPageText, {{"_HTML_TITLE", title},
                                                    {"_WEB_PLAYER", player},
                                                    {"_TABLE_HTML", table},
                                                    {"_HTML_BK_COLOR", color}});
    // Line ends are converted last, so the template, the table and the inserted player scripts are
    // treated alike.
    return WithCrLf(page);
}

bool WriteClassicHtmlPage(const std::string& path, const HtmlPageValues& values,
                          std::string* error) {
    return platform::WriteFileAtomically(path, BuildClassicHtmlPage(values), error);
}

std::string BuildAutorunInf(std::string_view startPage) {
    // The quotes keep a page name with spaces together as one argument. The template already has
    // CR LF, so WithCrLf is not needed here.
    return ReplaceAll("[autorun]\r\nopen = _START_PAGE\r\nicon = Pictavo.ico\r\n",
                      {{"_START_PAGE", "\"" + std::string(startPage) + "\""}});
}

bool WriteAutorunInf(const std::string& tempFolder, std::string_view startPage, std::string* path,
                     std::string* error) {
    std::string target = tempFolder;
    if (!target.empty() && target.back() != '/') target += '/';
    target += "AUTORUN.INF";
    // The path is handed out before the checks and the write, so a caller has it after a failure
    // too and must go by the return value.
    if (path) *path = target;
    // A quote or line break in the name would end the quoted argument or add a line.
    for (char c : startPage) {
        if (c == '"' || c == '\r' || c == '\n') {
            if (error)
                *error = "Error while creating autorun.inf: the start page name is not usable";
            return false;
        }
    }
    std::string why;
    if (!platform::WriteFileAtomically(target, BuildAutorunInf(startPage), &why)) {
        if (error) *error = "Error while creating autorun.inf: " + why;
        return false;
    }
    return true;
}

}  // namespace publish
