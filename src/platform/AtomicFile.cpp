/*
 * Replaces files by renaming a finished temporary over them, and reads regular files under a size
 * limit. Both public writers share one routine and differ only in whether it calls fsync before
 * the rename. Reading starts in OpenRegularFile, which checks type and size on the open descriptor
 * and hands it to the caller to close; ReadWholeFile checks the limit again as bytes arrive.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// Takes the reason from errno, so it must run before any other call can change that. It returns
// false so that callers can return its result directly.
bool Fail(std::string* error, const std::string& what, const std::string& path) {
    if (error) *error = what + " " + path + ": " + std::strerror(errno);
    return false;
}

// Whole MiB are rounded down: 1572864 bytes give "1 MiB", while 1048575 stay "1048575 bytes".
std::string SizeText(std::uint64_t bytes) {
    if (bytes >= (1ull << 20)) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

bool WriteThroughTemporary(const std::string& path, std::string_view bytes, bool flush,
                           std::string* error) {
    // The temporary sits beside the target because rename cannot cross file systems.
    std::string tmp = path + ".tmpXXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return Fail(error, "cannot create a temporary file for", path);
    // mkstemp creates the file readable by its owner only; the target should be readable by others
    // too.
    fchmod(fd, 0644);
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. Empty
    // input skips it and produces an empty file.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close and unlink may overwrite errno, which Fail still needs.
            int saved = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = saved;
            return Fail(error, "cannot write", path);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if ((flush && ::fsync(fd) != 0) || ::close(fd) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return Fail(error, "cannot write", path);
    }
    // Until this succeeds, `path` still names the old file, so a failure only costs the temporary.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return Fail(error, "cannot replace", path);
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    return WriteThroughTemporary(path, bytes, true, error);
}

bool WriteScratchFileAtomically(const std::string& path, std::string_view bytes,
                                std::string* error) {
    return WriteThroughTemporary(path, bytes, false, error);
}

int OpenRegularFile(const std::string& path, std::uint64_t maxBytes, std::string* error) {
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting forever; the type is
    // checked on the descriptor itself so nothing can be swapped in between.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        Fail(error, "cannot open", path);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        Fail(error, "cannot read", path);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        if (error) *error = "cannot read " + path + ": not a regular file";
        ::close(fd);
        return -1;
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        if (error)
            *error = "cannot read " + path + ": the file is too large (" +
                     SizeText(static_cast<std::uint64_t>(st.st_size)) + ", at most " +
                     SizeText(maxBytes) + " are read)";
        ::close(fd);
        return -1;
    }
    // Non-blocking mode was needed only for the open. The other status flags are kept by reading
    // them first.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error,
                   std::uint64_t maxBytes) {
    bytes.clear();
    int fd = OpenRegularFile(path, maxBytes, error);
    if (fd < 0) return false;
    // One allocation of the file's size: growing the string as it fills would copy a photo's
    // bytes many times over.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), maxBytes) + 1));
    char buf[65536];
    for (;;) {
        // Tested before every read, including the one that reports the end, so the last chunk is
        // checked as well. With a limit of 100, exactly 100 bytes pass and 120 are refused.
        if (bytes.size() > maxBytes) {
            // Grew while being read.
            ::close(fd);
            bytes.clear();
            if (error) *error = "cannot read " + path + ": the file is too large";
            return false;
        }
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int saved = errno;
            ::close(fd);
            errno = saved;
            return Fail(error, "cannot read", path);
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace platform
