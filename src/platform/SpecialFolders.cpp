/*
 * Finds the user's folders and the program's own path, and tests and creates folders. The folder
 * lookups try an environment variable first and fall back to a path below the home folder; the
 * documents folder also consults user-dirs.dirs, which is itself found through the configuration
 * folder. Nothing is cached, so a changed environment shows at the next call. Paths taken from the
 * environment or the password database lose their trailing slashes, so callers append "/" and a
 * name.
 */
#include "platform/SpecialFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace platform {
namespace {

// Stops at one character so that the root survives: "/home/a//" becomes "/home/a" but "///"
// becomes "/".
std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// An XDG variable counts only when set to an absolute path.
bool ReadAbsoluteEnv(const char* name, std::string& value) {
    const char* v = std::getenv(name);
    if (!v || v[0] != '/') return false;
    value = StripTrailingSlashes(v);
    return true;
}

std::string FolderFromEnv(const char* name, const char* underHome) {
    std::string value;
    if (ReadAbsoluteEnv(name, value)) return value;
    return GetHomeFolder() + "/" + underHome;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" or ="/absolute/path" in user-dirs.dirs.
bool ReadUserDirsEntry(const std::string& file, const std::string& key, std::string& value) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        if (line.compare(start, key.size(), key) != 0) continue;
        std::size_t eq = start + key.size();
        // The comparison above matches only a prefix, so the '=' must follow at once; otherwise a
        // longer key that begins with the same letters would be taken for this one.
        if (eq >= line.size() || line[eq] != '=') continue;
        std::string raw = line.substr(eq + 1);
        if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') continue;
        raw = raw.substr(1, raw.size() - 2);
        std::string path;
        // "$HOME" must be the whole value or end at a '/': "$HOME/Docs" is expanded, while
        // "$HOMES/Docs" fits neither form and the line is skipped.
        if (raw.rfind("$HOME", 0) == 0 && (raw.size() == 5 || raw[5] == '/')) {
            path = GetHomeFolder() + raw.substr(5);
        } else if (!raw.empty() && raw[0] == '/') {
            path = raw;
        } else {
            continue;
        }
        value = StripTrailingSlashes(path);
        found = true;  // the last valid line wins
    }
    return found;
}

}  // namespace

std::string GetHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return StripTrailingSlashes(home);
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* result = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, leaving result null, so both are
    // tested. pw_dir points into buf and has to be copied into a string before buf goes.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
        result->pw_dir && result->pw_dir[0] == '/') {
        return StripTrailingSlashes(result->pw_dir);
    }
    return "/tmp";
}

std::string GetConfigFolder() {
    return FolderFromEnv("XDG_CONFIG_HOME", ".config");
}

std::string GetDataFolder() {
    return FolderFromEnv("XDG_DATA_HOME", ".local/share");
}

std::string GetCacheFolder() {
    return FolderFromEnv("XDG_CACHE_HOME", ".cache");
}

std::string GetDocumentsFolder() {
    std::string value;
    if (ReadAbsoluteEnv("XDG_DOCUMENTS_DIR", value)) return value;
    if (ReadUserDirsEntry(GetConfigFolder() + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR", value)) {
        return value;
    }
    return GetHomeFolder() + "/Documents";
}

std::string GetExecutablePath() {
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        // readlink adds no terminator and cuts a long path without an error. A result that fills
        // the buffer may be cut, so it is read again with twice the room.
        if (static_cast<std::size_t>(n) < buf.size())
            return std::string(buf.data(), static_cast<std::size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RegularFileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CreateDirectories(const std::string& path, std::string* error) {
    if (path.empty()) {
        if (error) *error = "cannot create a folder with an empty path";
        return false;
    }
    std::string current;
    std::size_t pos = 0;
    // Each round takes the prefix up to the next '/': "/a/b" gives "", "/a" and "/a/b". The last
    // round sets pos to size + 1, which ends the loop.
    while (pos <= path.size()) {
        std::size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        current = path.substr(0, next);
        pos = next + 1;
        if (current.empty() || current == "/") continue;  // the root
        if (::mkdir(current.c_str(), 0777) != 0 && errno != EEXIST) {
            if (error) *error = "cannot create folder " + current + ": " + std::strerror(errno);
            return false;
        }
    }
    // EEXIST is accepted above even when a plain file has the name, so only this check proves that
    // the full path is a folder.
    if (!FolderExists(path)) {
        if (error) *error = "not a folder: " + path;
        return false;
    }
    return true;
}

}  // namespace platform
