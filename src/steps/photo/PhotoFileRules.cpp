#include "steps/photo/PhotoFileRules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace steps {

namespace fs = std::filesystem;

namespace {
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

bool HasPhotoExtension(const std::string& path) {
    static constexpr std::array<const char*, 7> kExtensions = {".jpg", ".jpeg", ".tif", ".tiff",
                                                               ".bmp", ".pcx",  ".png"};
    const std::string name = Lower(FileName(path));
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    const std::string ext = name.substr(dot);
    return std::find(kExtensions.begin(), kExtensions.end(), ext) != kExtensions.end();
}

PhotoFileCheck CheckPhotoFile(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return PhotoFileCheck::Missing;
    if (fs::is_directory(st)) return PhotoFileCheck::Folder;
    if (!fs::is_regular_file(st)) return PhotoFileCheck::NotRegular;
    const auto size = fs::file_size(path, ec);
    if (ec) return PhotoFileCheck::Missing;
    if (size == 0) return PhotoFileCheck::Empty;
    return PhotoFileCheck::Ok;
}

std::string DescribeRefusal(const std::string& path, PhotoFileCheck check) {
    const std::string name = FileName(path);
    switch (check) {
        case PhotoFileCheck::Ok:
            return {};
        case PhotoFileCheck::Missing:
            return name + " cannot be found.";
        case PhotoFileCheck::Folder:
            return name + " is a folder, not a photo.";
        case PhotoFileCheck::NotRegular:
            return name + " is not a regular file.";
        case PhotoFileCheck::Empty:
            return name + " is empty (0 bytes).";
    }
    return {};
}

namespace {
// Compares the digit runs a[i, iEnd) and b[j, jEnd) by their value: leading zeros skipped,
// then the longer run is the larger number, then digit by digit. 0 when equal.
int CompareNumbers(const std::string& a, std::size_t i, std::size_t iEnd, const std::string& b,
                   std::size_t j, std::size_t jEnd) {
    while (i + 1 < iEnd && a[i] == '0') ++i;
    while (j + 1 < jEnd && b[j] == '0') ++j;
    if (iEnd - i != jEnd - j) return iEnd - i < jEnd - j ? -1 : 1;
    for (; i < iEnd; ++i, ++j) {
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
    }
    return 0;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

bool NaturalNameLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            std::size_t iEnd = i, jEnd = j;
            while (iEnd < a.size() && IsDigit(a[iEnd])) ++iEnd;
            while (jEnd < b.size() && IsDigit(b[jEnd])) ++jEnd;
            if (const int order = CompareNumbers(a, i, iEnd, b, j, jEnd)) return order < 0;
            i = iEnd;
            j = jEnd;
            continue;
        }
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[j]));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    if ((i < a.size()) != (j < b.size())) return j < b.size();
    return a < b;
}

std::vector<std::string> ListFolderPhotos(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) return paths;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string path = it->path().string();
        if (HasPhotoExtension(path)) paths.push_back(path);
    }
    // The file system lists a folder in no particular order.
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return NaturalNameLess(FileName(a), FileName(b));
    });
    return paths;
}

std::string PhotoLabel(const std::string& path) {
    std::string name = FileName(path);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace steps
