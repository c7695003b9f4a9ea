/*
 * Hands out a file in pieces through one descriptor that the object owns from Open until Close or
 * destruction. Open first drops any earlier file and restarts the byte count; Read retries
 * interrupted calls and adds every piece to that count, which enforces the size limit.
 */
#include "platform/FileReader.h"

#include "platform/AtomicFile.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace platform {

FileReader::~FileReader() {
    Close();
}

bool FileReader::Open(const std::string& path, std::uint64_t maxBytes, std::string* error) {
    Close();
    fd_ = OpenRegularFile(path, maxBytes, error);
    if (fd_ < 0) return false;
    path_ = path;
    maxBytes_ = maxBytes;
    read_ = 0;
    return true;
}

long FileReader::Read(void* buffer, std::size_t size, std::string* error) {
    if (fd_ < 0) {
        if (error) *error = "cannot read " + path_ + ": the file is not open";
        return -1;
    }
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (error) *error = "cannot read " + path_ + ": " + std::strerror(errno);
            return -1;
        }
        // Counted after the read, so growth since Open is caught: with a limit of 100, a total of
        // 100 passes and 101 fails.
        read_ += static_cast<std::uint64_t>(n);
        if (read_ > maxBytes_) {
            if (error) *error = "cannot read " + path_ + ": the file is too large";
            return -1;
        }
        return static_cast<long>(n);
    }
}

void FileReader::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace platform
