/*
 * Reads a regular file's bytes through a file buffer that holds the current position. Open
 * measures the length once, and Seek and Skip check their targets against that figure. SkipId3v2
 * uses the reader to find where the data after a leading tag begins.
 */
#include "audio/AudioFile.h"

#include <unistd.h>
#include <cstring>

#include <ios>
#include "platform/AtomicFile.h"

namespace audio {

bool FileReader::Open(const std::string& path) {
    Close();
    // Only a regular file: opening a FIFO would wait for a writer forever.
    const int fd = platform::OpenRegularFile(path, ~std::uint64_t{0});
    if (fd < 0) return false;
    ::close(fd);
    if (!file_.open(path, std::ios::in | std::ios::binary)) return false;
    const auto end = file_.pubseekoff(0, std::ios::end, std::ios::in);
    // Measuring moved the position to the end, so it goes back to 0 for the first Read.
    if (end < 0 || file_.pubseekpos(0, std::ios::in) != 0) {
        Close();
        return false;
    }
    length_ = static_cast<std::uint64_t>(static_cast<std::streamoff>(end));
    return true;
}

void FileReader::Close() {
    if (file_.is_open()) file_.close();
    length_ = 0;
}

std::size_t FileReader::Read(void* buffer, std::size_t bytes) {
    if (!file_.is_open() || bytes == 0) return 0;
    // Fewer bytes than asked for means the data ended or the read failed; the two look the same to
    // the caller.
    const auto got = file_.sgetn(static_cast<char*>(buffer), static_cast<std::streamsize>(bytes));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool FileReader::Seek(std::uint64_t offset) {
    // An offset equal to the length is accepted; a Read there returns 0.
    if (!file_.is_open() || offset > length_) return false;
    const auto pos = static_cast<std::streamoff>(offset);
    return file_.pubseekpos(pos, std::ios::in) == pos;
}

bool FileReader::Skip(std::uint64_t bytes) {
    const std::uint64_t here = Tell();
    // Subtracting avoids overflow: at position 100, a skip of 2^64 - 1 would wrap the sum to 99
    // and pass as a valid offset.
    if (here > length_ || bytes > length_ - here) return false;
    return Seek(here + bytes);
}

// Returns 0 for a closed file or a failed query as well as at the start.
std::uint64_t FileReader::Tell() {
    if (!file_.is_open()) return 0;
    const auto pos = file_.pubseekoff(0, std::ios::cur, std::ios::in);
    return pos < 0 ? 0 : static_cast<std::uint64_t>(static_cast<std::streamoff>(pos));
}

// Returns the offset just past the tag, or 0 without one. It does not move there: the caller must
// Seek, which refuses an offset beyond the file.
std::uint64_t SkipId3v2(FileReader& file) {
    unsigned char head[10];
    if (!file.Seek(0) || file.Read(head, 10) != 10) return 0;
    if (std::memcmp(head, "ID3", 3) != 0) return 0;
    // Each size byte carries seven bits: 0, 0, 2, 1 gives 2 * 128 + 1 = 257, and the 10-byte
    // header makes the result 267.
    const std::uint64_t size = (static_cast<std::uint64_t>(head[6] & 0x7F) << 21) |
                               (static_cast<std::uint64_t>(head[7] & 0x7F) << 14) |
                               (static_cast<std::uint64_t>(head[8] & 0x7F) << 7) |
                               static_cast<std::uint64_t>(head[9] & 0x7F);
    return size + 10;
}

}  // namespace audio
