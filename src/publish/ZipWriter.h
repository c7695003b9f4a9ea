#pragma once

// A small writer of zip archives (deflate at the default level) on minizip, for the archive
// of a template slide show that the upload sends.

#include <cstdint>
#include <string>

#include "platform/FileTime.h"

namespace publish {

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

    bool IsOpen() const { return zip_ != nullptr; }
    int GetEntryCount() const { return entries_; }
    std::uint64_t GetBytesRead() const { return bytes_; }

private:
    void* zip_ = nullptr;
    std::string base_;
    int entries_ = 0;
    std::uint64_t bytes_ = 0;
    bool failed_ = false;
};

// The file's modification time, in local time when `local` (else UTC). False when the file
// does not exist.
bool GetFileWriteTime(const std::string& path, platform::LocalDateTime& out, bool local);

}  // namespace publish
