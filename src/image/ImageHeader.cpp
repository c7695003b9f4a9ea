/*
 * Finds a picture's size without decoding it. ReadFileHead loads the start of a file into a
 * string, and ReadHeaderSize detects the format from such bytes and picks the size fields at that
 * format's fixed offsets, or scans for them in a JPEG. Each fixed-offset case checks the length
 * before it reads.
 */
#include "image/ImageHeader.h"

#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/AtomicFile.h"

namespace image {
namespace {

constexpr std::size_t kHeadBytes = 256 * 1024;

std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}
std::uint32_t Le16(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8);
}
std::int32_t Le32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(Le16(p) | (Le16(p + 2) << 16));
}

// Takes 64-bit values so that an unsigned field above 0x7FFFFFFF is refused instead of turning
// negative as an int. On failure the outputs keep their old values.
bool Positive(std::int64_t w, std::int64_t h, int& width, int& height) {
    if (w <= 0 || h <= 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

bool ReadHeaderSize(Bytes head, int& width, int& height) {
    const std::uint8_t* p = head.data();
    const std::size_t n = head.size();
    switch (DetectImageType(head)) {
        case ImageType::Png:
            if (n < 24 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
            return Positive(Be32(p + 16), Be32(p + 20), width, height);
        case ImageType::Gif:
            if (n < 10) return false;
            return Positive(Le16(p + 6), Le16(p + 8), width, height);
        case ImageType::Bmp: {
            if (n < 26) return false;
            // A header length of 12 marks the old BMP core header, whose sizes are 16-bit.
            if (Le32(p + 14) == 12) return Positive(Le16(p + 18), Le16(p + 20), width, height);
            // A negative height means rows stored top to bottom, so -480 gives 480. Widening first
            // lets even the lowest 32-bit value be negated without overflow; Positive then refuses
            // it.
            const std::int64_t h = Le32(p + 22);
            return Positive(Le32(p + 18), h < 0 ? -h : h, width, height);
        }
        case ImageType::Pcx:
            if (n < 12) return false;
            // PCX stores inclusive corners: 0 and 639 give a width of 640. The signed 64-bit
            // subtraction keeps reversed corners from wrapping to a huge size.
            return Positive(std::int64_t{Le16(p + 8)} - Le16(p + 4) + 1,
                            std::int64_t{Le16(p + 10)} - Le16(p + 6) + 1, width, height);
        case ImageType::Jpeg: {
            std::string ignored;
            return ReadJpegSize(head, width, height, ignored) && width > 0 && height > 0;
        }
        default:
            return false;
    }
}

bool ReadFileHead(const std::string& path, std::string& head, std::string* error) {
    head.clear();
    const int fd = platform::OpenRegularFile(path, platform::kPhotoFileLimit, error);
    if (fd < 0) return false;
    head.resize(kHeadBytes);
    std::size_t got = 0;
    // One read may return fewer bytes than asked, so it repeats until the buffer is full or the
    // file ends.
    while (got < head.size()) {
        const ssize_t r = ::read(fd, head.data() + got, head.size() - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            if (error) *error = "cannot read " + path + ": " + std::strerror(errno);
            ::close(fd);
            head.clear();
            return false;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    ::close(fd);
    // Drops the unread tail; an empty file therefore succeeds with an empty head.
    head.resize(got);
    return true;
}

}  // namespace image
