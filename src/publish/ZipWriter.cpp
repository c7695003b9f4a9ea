/*
 * Writes files from disk into a zip archive through minizip, one deflated entry per file. Open
 * sets the archive and the base folder for relative sources, AddFile streams a file into a new
 * entry, and Close finishes the archive. A failure once an entry is being opened or written is
 * remembered in a flag, so that Close reports it even when later files succeed. A stop asked for
 * by the progress check lasts until the next Open.
 */
#include "publish/ZipWriter.h"

#include "document/template/TemplatePaths.h"

#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

namespace publish {
namespace fs = std::filesystem;

namespace {

// Unix "version made by" (so the attributes are read as a mode), version 2.0.
constexpr uLong kMadeByUnix = (3u << 8) | 20u;
// The entry name is UTF-8.
constexpr uLong kUtf8NameFlag = 1u << 11;
constexpr std::size_t kBlockSize = 2048;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// Leaves `out` untouched on failure. The C library counts years from 1900 and months from 0, so
// 124 and 0 become 2024 and 1.
bool GetFileWriteTime(const std::string& path, platform::LocalDateTime& out, bool local) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    std::tm parts{};
    const std::time_t t = st.st_mtime;
    if (!(local ? localtime_r(&t, &parts) : gmtime_r(&t, &parts))) return false;
    out.year = parts.tm_year + 1900;
    out.month = parts.tm_mon + 1;
    out.day = parts.tm_mday;
    out.hour = parts.tm_hour;
    out.minute = parts.tm_min;
    out.second = parts.tm_sec;
    return true;
}

CZipWriter::CZipWriter(const std::string& path, const std::string& baseFolder, bool append) {
    if (!path.empty()) Open(path, baseFolder, append);
}

CZipWriter::~CZipWriter() {
    Close();
}

bool CZipWriter::Open(const std::string& path, const std::string& baseFolder, bool append) {
    Close();
    if (path.empty()) return false;
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    if (ec) return false;
    // Adding to an archive needs one to exist, so a missing file is created instead.
    if (append && !fs::exists(full, ec)) append = false;
    zip_ = zipOpen64(full.c_str(), append ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
    base_ = WithTrailingSlash(baseFolder.empty() ? full.parent_path().string() : baseFolder);
    failed_ = false;
    stopped_ = false;
    return zip_ != nullptr;
}

bool CZipWriter::AddFile(const std::string& sourcePath, const std::string& folderInArchive) {
    if (!zip_ || stopped_) return false;
    std::string folder;
    if (!folderInArchive.empty()) {
        // Entry names are relative and use '/', whatever the caller wrote.
        const std::optional<std::string> clean = CleanRelativePath(folderInArchive);
        if (!clean || folderInArchive.find(':') != std::string::npos) return false;
        folder = *clean;
    }
    // A source that starts with '/' is taken as it is; any other is joined to the base folder,
    // which ends in a slash.
    const std::string source =
        !sourcePath.empty() && sourcePath.front() == '/' ? sourcePath : base_ + sourcePath;
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(source.c_str(), "rb"));
    if (!in) return false;

    zip_fileinfo info{};
    platform::LocalDateTime when;
    if (GetFileWriteTime(source, when, true)) {
        info.tmz_date.tm_year = static_cast<uInt>(when.year);
        // Minizip counts months from 0, which undoes the 1 added by GetFileWriteTime.
        info.tmz_date.tm_mon = static_cast<uInt>(when.month - 1);
        info.tmz_date.tm_mday = static_cast<uInt>(when.day);
        info.tmz_date.tm_hour = static_cast<uInt>(when.hour);
        info.tmz_date.tm_min = static_cast<uInt>(when.minute);
        info.tmz_date.tm_sec = static_cast<uInt>(when.second);
    }
    // The Unix mode sits in the upper 16 bits: a regular file with mode 0644 is 0x81A4 and gives
    // 0x81A40000.
    info.external_fa = static_cast<uLong>(st.st_mode & 0xFFFF) << 16;

    // Only the last part of the source path is kept: "a/b.txt" put into "x" becomes "x/b.txt".
    const std::string name = (folder.empty() ? std::string() : folder + "/") + FileNameOf(source);
    bool ascii = true;
    for (const char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (zipOpenNewFileInZip4_64(
            zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
            Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
            kMadeByUnix, ascii ? 0 : kUtf8NameFlag, st.st_size >= 0xFFFFFFFFLL ? 1 : 0) != ZIP_OK) {
        failed_ = true;
        return false;
    }
    bool ok = true;
    char block[kBlockSize];
    for (;;) {
        const std::size_t n = std::fread(block, 1, sizeof block, in.get());
        if (n > 0) {
            bytes_ += n;
            if (zipWriteInFileInZip(zip_, block, static_cast<unsigned>(n)) != ZIP_OK) {
                ok = false;
                break;
            }
            // The check sees the bytes read for the whole archive, not just this file, after each
            // block is written.
            if (check_ && !check_(bytes_)) {
                stopped_ = true;
                ok = false;
                break;
            }
        }
        // A short read means the end or an error, and ferror tells them apart. A file of exactly
        // 2048 bytes takes a second, empty read to end.
        if (n < sizeof block) {
            ok = ok && !std::ferror(in.get());
            break;
        }
    }
    if (zipCloseFileInZip(zip_) != ZIP_OK) ok = false;
    if (!ok) failed_ = true;
    ++entries_;
    return ok;
}

bool CZipWriter::Close() {
    if (!zip_) return !failed_;
    // zipClose stands first so that it runs, and frees the handle, even after a failed entry.
    const bool ok = zipClose(zip_, nullptr) == ZIP_OK && !failed_;
    zip_ = nullptr;
    base_.clear();
    entries_ = 0;
    bytes_ = 0;
    failed_ = false;
    return ok;
}

}  // namespace publish
