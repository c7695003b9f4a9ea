/*
 * Checks and completes the names of a publish run and asks the overwrite questions. The problem
 * functions answer with a sentence to show, or an empty string when there is nothing to object to.
 * NormalizeFileNames should run before the overwrite checks, because those join folder and file
 * name directly and rely on the closing '/'. All questions go through PublishPrompt, so nothing
 * here depends on a window.
 */
#include "publish/OutputNames.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/Utf8.h"

namespace publish {
namespace {

constexpr std::string_view kOverwriteText =
    "One or more files existed:\n\n%s\n\nDo you want to overwrite current file(s)?\n\nPress No "
    "to change file name, press Yes to overwrite current file.";

// Compares without regard to ASCII case, so "SHOW.SWF" counts as ending with ".swf". The length
// check must come first, or the iterator below would point before the start of the text.
bool EndsWithNoCase(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    return std::equal(tail.begin(), tail.end(),
                      text.end() - static_cast<std::ptrdiff_t>(tail.size()), [](char a, char b) {
                          // The cast matters: std::tolower is undefined for negative values, which
                          // bytes of UTF-8 names can be where char is signed.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

std::string OverwriteText(const std::string& list) {
    std::string text(kOverwriteText);
    // The list is put in as plain text, not through a printf-style call, so a percent sign in a
    // path stays as it is.
    text.replace(text.find("%s"), 2, list);
    return text;
}

bool Exists(const std::string& path) {
    // With the error code overload a path that cannot be examined counts as not existing instead
    // of throwing.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Sanitizes first and then adds the extension, so "a/b" becomes "a-b.swf" while "a.SWF" is kept.
// An empty name takes the fallback whole. The result tells whether the name differs from what was
// passed in.
bool CompleteName(std::string& name, std::string_view fallback, std::string_view extension) {
    const std::string before = name;
    name = SanitizeOutputFileName(name);
    if (name.empty())
        name = fallback;
    else if (!EndsWithNoCase(name, extension))
        name += extension;
    return name != before;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Only the part before the first dot counts, so "nul.html" and "COM1.old.swf" are reserved. "com0"
// and "com10" are not: the digit must be 1 to 9 and the stem exactly four characters long.
bool IsReservedDeviceName(std::string_view name) {
    const std::string stem = Lower(name.substr(0, name.find('.')));
    static constexpr std::string_view kDevices[] = {"con", "prn", "aux", "nul"};
    for (std::string_view device : kDevices)
        if (stem == device) return true;
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

std::string OutputFileNameProblem(std::string_view name) {
    if (name.empty()) return {};
    const std::string shown = "\"" + std::string(name) + "\"";
    if (SanitizeOutputFileName(name) != name)
        return "The file name " + shown +
               " cannot be used: a file name may not hold a path separator (/ or \\), a control "
               "character or any of : * ? \" < > |.";
    // The empty name has already returned above, which back() needs.
    if (name.find_first_not_of('.') == std::string_view::npos || name.back() == ' ' ||
        name.back() == '.')
        return "The file name " + shown +
               " cannot be used: it may not be only dots or end with "
               "a dot or a blank.";
    if (IsReservedDeviceName(name))
        return "The file name " + shown +
               " cannot be used: it is a device name that discs and other systems reserve.";
    return {};
}

std::string OutputFolderProblem(const std::string& folder) {
    if (folder.empty()) return "No output folder was given.";
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir(folder);
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec))
        return "The output folder " + folder + " cannot be used: it is a file, not a folder.";
    // create_directories also returns false for a folder that already exists, so the folder is
    // tested first and only a real failure is reported.
    if (!fs::is_directory(dir, ec) && !fs::create_directories(dir, ec))
        return "The output folder " + folder + " cannot be created: " + ec.message() + ".";
    // Names already taken are skipped rather than reused, so a file the user has there is neither
    // overwritten nor removed.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path probe = dir / (".pictavo-write-test-" + std::to_string(attempt));
        if (fs::exists(probe, ec)) continue;
        // The "x" mode makes fopen fail when the file appeared after the check above, instead of
        // emptying it.
        std::FILE* file = std::fopen(probe.c_str(), "wx");
        if (file == nullptr) {
            // errno is read right away, before the message is put together, since later library
            // calls may change it.
            const std::string why = std::error_code(errno, std::generic_category()).message();
            return "The output folder " + folder + " cannot be written: " + why + ".";
        }
        std::fclose(file);
        fs::remove(probe, ec);
        return {};
    }
    // Reached only when all 100 probe names were taken.
    return "The output folder " + folder + " cannot be written.";
}

std::string SanitizeOutputFileName(std::string_view name) {
    std::string out(name);
    // Invisible controls that reorder or hide text are replaced like the ASCII ones.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (const std::size_t n = platform::HiddenControlLength(out, i)) out.replace(i, n, 1, '-');
    // Works on single bytes: those of a multi-byte UTF-8 character are all above 0x7F and pass
    // unchanged. "a/b?.swf" becomes "a-b-.swf".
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
    // When the project has no folder either, the name stays empty; a '/' added to it would mean
    // the root folder.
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
