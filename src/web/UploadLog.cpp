/*
 * Builds one HTML block per confirmed upload and splices it into a page kept on disk.
 * AppendUploadLogEntry loads the page, or starts an empty one in memory, stamps the entry with the
 * local time and writes the whole text back. Nothing is held between calls, so the file is the
 * only record, and the marker inside it ties one call to the next.
 */
#include "web/UploadLog.h"

#include <cstdio>

#include "platform/AtomicFile.h"
#include "platform/LocalTime.h"
#include "platform/MarkupEscape.h"
#include "platform/SpecialFolders.h"

namespace web {
namespace {

// Serves both as the insertion point and as the sign that a file is an upload log; if this text
// changes, logs written before are refused.
constexpr std::string_view kEntriesMarker = "<!-- upload entries, newest first -->\n";

constexpr std::string_view kPageHead =
    "<!DOCTYPE html>\n"
    "<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Upload Log</title>\n</head>\n<body>\n";
constexpr std::string_view kPageTail = "</body>\n</html>\n";

bool IsWebLink(const std::string& link) {
    return link.rfind("https://", 0) == 0 || link.rfind("http://", 0) == 0;
}

std::string Escape(const std::string& text) {
    platform::MarkupEscapeRules rules;
    rules.apostrophe = "&#39;";
    rules.xmlCharacters = true;
    return platform::EscapeMarkup(text, rules);
}

// The anchor of a link; a link of another kind stays plain text.
std::string Anchor(const std::string& link) {
    // The escaped text goes into both the quoted href and the visible part, while the link kind is
    // tested on the raw link.
    const std::string text = Escape(link);
    if (!IsWebLink(link)) return text;
    return "<a href=\"" + text + "\">" + text + "</a>";
}

std::string Now() {
    const platform::LocalTime t = platform::GetLocalTime();
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

}  // namespace

std::string MakeUploadLogEntry(const std::string& pageLink, const std::string& movieLink,
                               const std::string& when) {
    std::string entry = "<div class=\"entry\">\n<p class=\"time\">" + Escape(when) + "</p>\n";
    entry +=
        "<p style=\"font-family: Verdana, Arial, Helvetica, sans-serif;color: #006633;"
        "font-weight: bold;\">upload successfully! </p>\n";
    entry +=
        "<p style=\"font-family: Verdana, Arial, Helvetica, sans-serif;color: #006699;"
        "font-weight: bold;\">html link: " +
        Anchor(pageLink) + " </p>\n";
    entry +=
        "<p style=\"font-family: Verdana, Arial, Helvetica, sans-serif;color: #006699;"
        "font-weight: bold;\">Flash .SWF  link: " +
        Anchor(movieLink) + " </p>\n";
    entry += "</div>\n";
    return entry;
}

bool AppendUploadLogEntry(const std::string& path, const std::string& pageLink,
                          const std::string& movieLink, std::string* error) {
    std::string page;
    if (platform::RegularFileExists(path)) {
        if (!platform::ReadWholeFile(path, page, error)) return false;
        if (page.find(kEntriesMarker) == std::string::npos) {
            if (error) *error = "\"" + path + "\" is not an upload log of this program.";
            return false;
        }
    } else {
        page = std::string(kPageHead) + "<h1>Upload Log</h1>\n" + std::string(kEntriesMarker) +
               std::string(kPageTail);
    }
    // The find cannot fail here: a loaded page was checked for the marker and a new one is built
    // with it.
    const std::size_t at = page.find(kEntriesMarker) + kEntriesMarker.size();
    page.insert(at, MakeUploadLogEntry(pageLink, movieLink, Now()));
    return platform::WriteFileAtomically(path, page, error);
}

}  // namespace web
