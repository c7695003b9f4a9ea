#include "publish/OutputNames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/Utf8.h"

namespace publish {
namespace {

constexpr std::string_view kOverwriteText =
    "One or more files existed:\n\n%s\n\nDo you want to overwrite current file(s)?\n\nPress No "
    "to change file name, press Yes to overwrite current file.";

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    return std::equal(tail.begin(), tail.end(),
                      text.end() - static_cast<std::ptrdiff_t>(tail.size()), [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

std::string OverwriteText(const std::string& list) {
    std::string text(kOverwriteText);
    text.replace(text.find("%s"), 2, list);
    return text;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool CompleteName(std::string& name, std::string_view fallback, std::string_view extension) {
    const std::string before = name;
    name = SanitizeOutputFileName(name);
    if (name.empty())
        name = fallback;
    else if (!EndsWithNoCase(name, extension))
        name += extension;
    return name != before;
}

}  // namespace

std::string SanitizeOutputFileName(std::string_view name) {
    std::string out(name);
    // Invisible controls that reorder or hide text are replaced like the ASCII ones.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (const std::size_t n = platform::HiddenControlLength(out, i)) out.replace(i, n, 1, '-');
    for (char& c : out) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F ||
            std::string_view(":/\\*?\"<>|").find(c) != std::string_view::npos)
            c = '-';
    }
    return out;
}

bool NormalizeFileNames(OutputNames& names, const std::string& projectOutputFolder) {
    bool changed = false;
    if (names.outputFolder.empty()) {
        names.outputFolder = projectOutputFolder;
        changed = true;
    }
    if (!names.outputFolder.empty() && names.outputFolder.back() != '/') {
        names.outputFolder += '/';
        changed = true;
    }
    changed |= CompleteName(names.swfFileName, kDefaultSwfFileName, ".swf");
    changed |= CompleteName(names.htmlFileName, kDefaultHtmlFileName, ".html");
    return changed;
}

bool RefuseEmptyProject(int photoCount, PublishPrompt& prompt) {
    if (photoCount > 0) return false;
    prompt.ShowMessage(std::string(kNoPhotosText), std::string(kNoPhotosCaption));
    return true;
}

std::vector<std::string> ExistingOutputFiles(const OutputNames& names) {
    std::vector<std::string> existing;
    for (const std::string* name : {&names.swfFileName, &names.htmlFileName}) {
        std::string path = names.outputFolder + *name;
        if (Exists(path)) existing.push_back(std::move(path));
    }
    return existing;
}

int ConfirmOverwriteFiles(const OutputNames& names, PublishPrompt& prompt) {
    const std::vector<std::string> existing = ExistingOutputFiles(names);
    if (existing.empty()) return 0;
    std::string list;
    for (const std::string& path : existing) {
        if (!list.empty()) list += '\n';
        list += path;
    }
    return prompt.AskYesNo(OverwriteText(list), "File Existed") ? 0 : 1;
}

int ConfirmOverwriteFolder(const std::string& albumFolder, PublishPrompt& prompt) {
    std::error_code ec;
    if (albumFolder.empty() || !std::filesystem::is_directory(albumFolder, ec)) return 0;
    return prompt.AskYesNo(OverwriteText(albumFolder), "Folder Existed") ? 0 : 1;
}

}  // namespace publish
