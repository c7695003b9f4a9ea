#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to `path` through a temporary file in the same folder, flushed and then
// renamed over the target, so readers see either the old file or the whole new one. On
// failure the old file is untouched, the temporary is removed, and `error` says why.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error = nullptr);

// The same for a working file that its writer reads back and deletes itself: readers still
// see the old file or the whole new one, but nothing waits for the disk.
bool WriteScratchFileAtomically(const std::string& path, std::string_view bytes,
                                std::string* error = nullptr);

// How large a file of each kind may be before it is refused unread: far above any real
// file of the kind, far below what would exhaust memory.
constexpr std::uint64_t kProjectFileLimit = 64ull << 20;
constexpr std::uint64_t kPhotoFileLimit = 512ull << 20;
constexpr std::uint64_t kMusicFileLimit = 1ull << 30;
constexpr std::uint64_t kDefaultReadLimit = 2ull << 30;

// Opens a file for reading, refusing anything but a regular file (a FIFO, a device or a
// folder) without waiting on it, and a file larger than `maxBytes`. The descriptor is in
// blocking mode; -1 with `error` (which names the file and the reason).
int OpenRegularFile(const std::string& path, std::uint64_t maxBytes, std::string* error = nullptr);

// Reads a whole regular file of at most `maxBytes`; false (with `error`) when it cannot be
// opened or read, is not a regular file or is larger.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error = nullptr,
                   std::uint64_t maxBytes = kDefaultReadLimit);

}  // namespace platform
