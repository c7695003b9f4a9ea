/*
 * Cleans and joins path texts, and creates, copies and deletes files and folders for the template
 * library. The text helpers work on strings alone, while the three folder operations touch the
 * disk and report failure through Fail as false plus an optional message. Copying cleans the file
 * name first, then checks the source and the folder before it writes. Deleting compares the path
 * part by part with the allowed parents, then examines the remaining folders on disk before it
 * removes anything.
 */
#include "document/template/TemplatePaths.h"

#include "platform/Utf8.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// NUL is left out here, so callers that care about it test for it themselves. The unsigned cast
// keeps UTF-8 bytes from 0x80 up out of the control range.
bool IsControl(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 1 && u < 0x20) || u == 0x7F;
}

// Empty parts are dropped, so "//a///b/" gives "a" and "b". The result no longer tells whether the
// path was absolute; DeleteFolderTree tests that beforehand.
std::vector<std::string> SplitParts(std::string_view path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// Returns false so that a caller can report and leave in one statement; a null `error` just drops
// the text.
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

}  // namespace

int SanitizePath(std::string& path, char replacement, bool addRoot) {
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        } else if (std::strchr("*?\"<>|:", c) != nullptr || IsControl(c)) {
            // strchr also finds the terminating NUL of its list, so a NUL inside the path gets
            // here and has to be left alone explicitly.
            if (c != '\0') c = replacement;
        }
    }
    if (addRoot && (path.empty() || path.front() != '/')) path.insert(path.begin(), '/');
    return static_cast<int>(path.size());
}

void SanitizeFileName(std::string& name, char replacement) {
    // Invisible controls that reorder or hide text are replaced like the ASCII ones.
    for (std::size_t i = 0; i < name.size(); ++i)
        if (const std::size_t n = platform::HiddenControlLength(name, i))
            name.replace(i, n, 1, replacement);
    // Starts false for an empty name, which therefore stays empty; CopyFileIntoFolder refuses it
    // afterwards. With '-' as replacement, ".." becomes "--", while "a.b" keeps its dot.
    bool onlyDots = !name.empty();
    for (char& c : name) {
        if (std::strchr(":/\\*?\"<>|", c) != nullptr || IsControl(c)) {
            if (c != '\0') c = replacement;
        }
        if (c != '.') onlyDots = false;
    }
    if (onlyDots) {
        for (char& c : name) c = replacement;
    }
}

bool CreateFolderTree(const std::string& path, std::string* error) {
    if (path.empty()) return Fail(error, "no folder given");
    std::error_code ec;
    fs::create_directories(fs::path(path), ec);
    // create_directories returns false for a folder that was already there, so success is judged
    // by what exists now.
    if (fs::is_directory(fs::path(path), ec)) return true;
    return Fail(error, "cannot create folder " + path + (ec ? ": " + ec.message() : ""));
}

bool CopyFileIntoFolder(const std::string& source, const std::string& folder,
                        const std::string& name, bool allowLinkedSource, std::string* error) {
    std::string clean = name;
    SanitizeFileName(clean, '-');
    if (clean.empty() || folder.empty()) return Fail(error, "no file name or folder given");
    std::error_code ec;
    // symlink_status looks at the link itself, whereas status below follows it. An allowed link
    // must therefore still lead to a regular file.
    const fs::file_status src = fs::symlink_status(source, ec);
    if (fs::is_symlink(src) && !allowLinkedSource) {
        return Fail(error, "refused to copy the symbolic link " + source);
    }
    if (!fs::is_regular_file(fs::status(source, ec))) return Fail(error, "no file " + source);
    // A trailing '/' would make the link test follow the link instead of seeing it. "out/" has no
    // file name part, so its parent path "out" is used.
    const fs::path trimmed = fs::path(folder).lexically_normal();
    const fs::path dir = trimmed.has_filename() ? trimmed : trimmed.parent_path();
    if (fs::is_symlink(fs::symlink_status(dir, ec))) {
        return Fail(error, "refused to write into the symbolic link " + folder);
    }
    if (!fs::is_directory(fs::status(dir, ec))) return Fail(error, "no folder " + folder);
    const fs::path target = dir / clean;
    // The temporary file lies in the target folder so that the rename stays within one file system
    // and replaces the target in one step.
    const fs::path temp = dir / ("." + clean + ".part");
    // Clears a leftover from an earlier run. If a link stands there, the link itself goes and the
    // copy does not write through it.
    fs::remove(temp, ec);
    if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec)) {
        fs::remove(temp, ec);
        return Fail(error, "cannot copy " + source + ": " + ec.message());
    }
    fs::rename(temp, target, ec);
    if (ec) {
        // The reason is saved first because the remove below reuses ec.
        const std::string why = ec.message();
        fs::remove(temp, ec);
        return Fail(error, "cannot write " + target.string() + ": " + why);
    }
    return true;
}

bool DeleteFolderTree(const std::string& path, const std::vector<std::string>& allowedParents,
                      std::string* error) {
    if (path.empty() || path.front() != '/') {
        return Fail(error, "refusing to delete a folder that is not absolute: " + path);
    }
    const std::vector<std::string> parts = SplitParts(path);
    for (const std::string& p : parts) {
        if (p == "." || p == "..") return Fail(error, "refusing to delete " + path);
    }
    // Find the allowed parent that holds the folder.
    std::size_t parentDepth = 0;
    bool inside = false;
    for (const std::string& allowed : allowedParents) {
        if (allowed.empty() || allowed.front() != '/') continue;
        std::vector<std::string> ap = SplitParts(allowed);
        // The file-system root is never a folder the user chose for output.
        bool bad = ap.empty();
        for (const std::string& p : ap) bad = bad || p == "." || p == "..";
        // An equally long path is skipped too, so an allowed parent can never be deleted itself,
        // only something below it.
        if (bad || ap.size() >= parts.size()) continue;
        bool prefix = true;
        // Whole parts are compared, not characters: "/tmp/out" holds "/tmp/out/show" but not
        // "/tmp/output/show".
        for (std::size_t i = 0; i < ap.size() && prefix; ++i) prefix = ap[i] == parts[i];
        if (prefix) {
            inside = true;
            parentDepth = ap.size();
            break;
        }
    }
    if (!inside) {
        return Fail(
            error, "refusing to delete a folder outside the output and temporary folders: " + path);
    }
    // Nothing between the allowed parent and the folder may be a link.
    std::string walk;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        walk += "/" + parts[i];
        // The allowed parent and the folders above it may be links; checking begins just below it.
        // For parent "/tmp/out" and path "/tmp/out/a/b", the parts "a" and "b" are examined.
        if (i < parentDepth) continue;
        struct stat st {};
        if (::lstat(walk.c_str(), &st) != 0) {
            if (errno == ENOENT) return true;  // already gone
            return Fail(error, "cannot examine " + walk + ": " + std::strerror(errno));
        }
        if (S_ISLNK(st.st_mode)) return Fail(error, "refusing to follow the link " + walk);
        if (!S_ISDIR(st.st_mode)) return Fail(error, walk + " is not a folder");
    }
    // remove_all removes links themselves and never descends through them.
    std::error_code ec;
    // Uses the rebuilt path, the same text that lstat examined, without doubled or trailing
    // separators from the caller.
    fs::remove_all(fs::path(walk), ec);
    if (ec) return Fail(error, "cannot delete " + walk + ": " + ec.message());
    return true;
}

// A ".." is refused rather than resolved, even where it would stay inside, as in "a/../b".
// "/a//./b\c" gives "a/b/c", and a path of separators alone gives "".
std::optional<std::string> CleanRelativePath(std::string_view path) {
    std::string out;
    for (const std::string& p : SplitParts(path)) {
        if (p == ".") continue;
        if (p == "..") return std::nullopt;
        for (char c : p) {
            if (IsControl(c) || c == '\0') return std::nullopt;
        }
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

// A leading '/' in `relative` does not make it absolute: "x" and "/etc" give "x/etc". Parts such
// as ".." pass through unchanged, so paths read from files need CleanRelativePath first.
std::string JoinPath(std::string_view folder, std::string_view relative) {
    std::string out(folder);
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    if (relative.empty()) return out;
    if (!out.empty() && out.back() != '/') out += '/';
    out.append(relative);
    return out;
}

std::string TemplateFolderRelPath(const std::string& name, bool preset) {
    if (name.empty()) return {};
    return JoinPath(preset ? kTemplatePresetBase : kTemplateCustomBase, name);
}

std::string WithTrailingSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string FileNameOf(std::string_view path) {
    std::size_t pos = path.find_last_of("/\\");
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string FolderOf(std::string_view path) {
    std::size_t pos = path.find_last_of("/\\");
    if (pos == std::string_view::npos) return {};
    // A separator at the very start is kept: "/a" gives "/", while "a/b" gives "a".
    return std::string(path.substr(0, pos == 0 ? 1 : pos));
}
