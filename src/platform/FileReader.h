#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Reads a regular file front to back in pieces, so a large file passes through a small buffer
// instead of being held whole. The same checks as ReadWholeFile: anything but a regular file
// is refused, and so is a file larger than `maxBytes` (also one that grows past it while
// being read).
class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // False with `error` (naming the file and the reason).
    bool Open(const std::string& path, std::uint64_t maxBytes, std::string* error = nullptr);
    // Up to `size` next bytes into `buffer`: the count, 0 at the end of the file, -1 on
    // failure with `error`.
    long Read(void* buffer, std::size_t size, std::string* error = nullptr);
    void Close();

private:
    int fd_ = -1;
    std::string path_;
    std::uint64_t maxBytes_ = 0;
    std::uint64_t read_ = 0;
};

}  // namespace platform
