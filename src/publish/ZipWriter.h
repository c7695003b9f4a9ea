#pragma once

// A small writer of zip archives (deflate at the default level) on minizip, for the archive
// of a template slide show that the upload sends.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/FileTime.h"

namespace publish {

// (bytes done, bytes in all) of a long zip; false stops it.
using ZipProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

class CZipWriter {
public:
    CZipWriter() = default;
    // Opens at once when a path is given.
    CZipWriter(const std::string& path, const std::string& baseFolder, bool append);
    virtual ~CZipWriter();
    CZipWriter(const CZipWriter&) = delete;
    CZipWriter& operator=(const CZipWriter&) = delete;

    // Closes any open archive, then opens `path` (appending when `append` and the file
    // exists, else creating it). The base folder, against which relative sources are taken,
    // is the given one or else the archive's own folder. True when an archive is open.
    bool Open(const std::string& path, const std::string& baseFolder, bool append);
    // Adds the file as the entry `folder` + "/" + its file name (a top-level entry when the
    // folder is empty), with its modification time and permissions. False when no archive is
    // open, the folder is not a plain relative folder, the source cannot be read, or minizip
    // reports an error.
    bool AddFile(const std::string& sourcePath, const std::string& folderInArchive);
    // Writes the central directory and closes; true when minizip reported no error.
    bool Close();
    // Called after each block read, with the bytes read by this writer so far; once it returns
    // false the entry under way ends early and AddFile fails, and so does every later AddFile.
    void SetReadCheck(std::function<bool(std::uint64_t bytesRead)> check) {
        check_ = std::move(check);
    }
    bool Stopped() const { return stopped_; }

    bool IsOpen() const { return zip_ != nullptr; }
    int GetEntryCount() const { return entries_; }
    std::uint64_t GetBytesRead() const { return bytes_; }

private:
    void* zip_ = nullptr;
    std::string base_;
    int entries_ = 0;
    std::uint64_t bytes_ = 0;
    bool failed_ = false;
    std::function<bool(std::uint64_t)> check_;
    bool stopped_ = false;
};

// The file's modification time, in local time when `local` (else UTC). False when the file
// does not exist.
bool GetFileWriteTime(const std::string& path, platform::LocalDateTime& out, bool local);

}  // namespace publish
