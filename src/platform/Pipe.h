#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// An anonymous pipe joining one producer thread to one consumer thread. Writes to a pipe
// whose reader has gone fail with an error, never a signal, whether or not the process ignores
// SIGPIPE.
class Pipe {
public:
    static constexpr std::size_t kDefaultSize = 1 << 20;

    // Creates the pipe and tries to grow its buffer to `size` bytes; a refusal to grow is
    // not an error. Returns nullopt (with `error` set) when the pipe cannot be created.
    static std::optional<Pipe> Create(std::size_t size = kDefaultSize, std::string* error = nullptr);

    Pipe(Pipe&& other) noexcept;
    Pipe& operator=(Pipe&& other) noexcept;
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe();

    // Writes all bytes; false when the reader has closed or on any other error.
    bool WriteAll(const void* data, std::size_t size);
    // Reads up to `size` bytes; returns the count, 0 at end of stream, -1 on error.
    std::ptrdiff_t Read(void* data, std::size_t size);
    // Reads exactly `size` bytes unless the stream ends first; returns the count read.
    std::size_t ReadFull(void* data, std::size_t size);

    void CloseWrite();
    void CloseRead();
    bool WriteOpen() const { return writeFd_ >= 0; }
    bool ReadOpen() const { return readFd_ >= 0; }
    std::size_t Capacity() const { return capacity_; }

private:
    Pipe(int readFd, int writeFd, std::size_t capacity)
        : readFd_(readFd), writeFd_(writeFd), capacity_(capacity) {}

    int readFd_ = -1;
    int writeFd_ = -1;
    std::size_t capacity_ = 0;
};

}  // namespace platform
