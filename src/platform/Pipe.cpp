/*
 * Wraps the two descriptors of a pipe, each owned by the object and set to -1 once closed or moved
 * away. WriteAll and ReadFull loop over partial transfers, and closing the write end is what lets
 * the reader see the end of the stream. Each WriteAll call holds SIGPIPE blocked in its own
 * thread, so a vanished reader shows up as a false result.
 */
#include "platform/Pipe.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <utility>

namespace platform {

std::optional<Pipe> Pipe::Create(std::size_t size, std::string* error) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        if (error) *error = std::string("pipe2: ") + std::strerror(errno);
        return std::nullopt;
    }
    // Growing the buffer is best effort: an unprivileged process may be capped below 1 MiB.
    std::size_t capacity = 0;
#ifdef F_SETPIPE_SZ
    if (size > 0) fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(size));
    // The size is read back because the kernel may round the request up or refuse it; capacity
    // stays 0 when it cannot be learned.
    int got = fcntl(fds[1], F_GETPIPE_SZ);
    if (got > 0) capacity = static_cast<std::size_t>(got);
#else
    (void)size;
#endif
    return Pipe(fds[0], fds[1], capacity);
}

Pipe::Pipe(Pipe&& other) noexcept
    : readFd_(std::exchange(other.readFd_, -1)),
      writeFd_(std::exchange(other.writeFd_, -1)),
      capacity_(other.capacity_) {}

Pipe& Pipe::operator=(Pipe&& other) noexcept {
    // Without this test a self-move would close the pipe's own descriptors.
    if (this != &other) {
        CloseRead();
        CloseWrite();
        readFd_ = std::exchange(other.readFd_, -1);
        writeFd_ = std::exchange(other.writeFd_, -1);
        capacity_ = other.capacity_;
    }
    return *this;
}

Pipe::~Pipe() {
    CloseRead();
    CloseWrite();
}

namespace {

// Keeps SIGPIPE from the calling thread while it writes, so that a reader that has gone is an
// EPIPE error even in a process that did not ignore the signal; a SIGPIPE the write raised is
// taken back before the mask is restored.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigemptyset(&pipeOnly_);
        sigaddset(&pipeOnly_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeOnly_, &old_);
        sigset_t pending;
        sigemptyset(&pending);
        // A SIGPIPE already pending belongs to someone else and must still be delivered, so the
        // destructor leaves it alone.
        wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeBlock() {
        if (raised_ && !wasPending_) {
            // The zero timeout makes sigtimedwait a poll: it takes the signal if pending and
            // otherwise fails at once, so this cannot hang.
            const timespec now{0, 0};
            while (sigtimedwait(&pipeOnly_, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;
    void Raised() { raised_ = true; }

private:
    sigset_t pipeOnly_{};
    sigset_t old_{};
    bool wasPending_ = false;
    bool raised_ = false;
};

}  // namespace

bool Pipe::WriteAll(const void* data, std::size_t size) {
    if (writeFd_ < 0) return false;
    SigpipeBlock block;
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        // write may accept only part of the data, so the pointer and the remaining size advance by
        // what was taken.
        ssize_t n = ::write(writeFd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EPIPE) block.Raised();  // the reader has gone
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::ptrdiff_t Pipe::Read(void* data, std::size_t size) {
    if (readFd_ < 0) return -1;
    for (;;) {
        ssize_t n = ::read(readFd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

std::size_t Pipe::ReadFull(void* data, std::size_t size) {
    auto* p = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        std::ptrdiff_t n = Read(p + done, size - done);
        // End of stream and an error both stop here, so a short count does not tell the caller
        // which it was.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void Pipe::CloseWrite() {
    // The member becomes -1 before the close, so closing again, also from the destructor, does
    // nothing.
    if (writeFd_ >= 0) ::close(std::exchange(writeFd_, -1));
}

void Pipe::CloseRead() {
    if (readFd_ >= 0) ::close(std::exchange(readFd_, -1));
}

}  // namespace platform
