/*
 * Picks a decoder for a picture by its leading bytes and runs it. DecodeImage takes a file already
 * in memory, while DecodeImageFrom pulls one through a read callback and gathers it in memory
 * unless it is a JPEG. Both count the call and rely on the same signature test, so a file name
 * plays no part. The call counter is the one piece of state shared between calls.
 */
#include "image/Decoders.h"

#include <atomic>
#include <cstring>

namespace image {
namespace {

// Atomic so that calls from several threads are counted without a lock. Relaxed order is enough
// because no other data depends on the count.
std::atomic<std::uint64_t> decodeCalls{0};

// The length is tested first, so memcmp does not read past a short input. It also compares zero
// bytes, which some signatures contain.
bool StartsWith(Bytes data, const void* magic, std::size_t n) {
    return data.size() >= n && std::memcmp(data.data(), magic, n) == 0;
}

}  // namespace

ImageType DetectImageType(Bytes data) {
    // These arrays have no ending zero, so sizeof gives the exact signature length. The string
    // literals below do have one and pass their length by hand.
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    static constexpr std::uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    static constexpr std::uint8_t kJp2[] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10};
    static constexpr std::uint8_t kJ2k[] = {0xFF, 0x4F, 0xFF, 0x51};
    static constexpr std::uint8_t kTiffLe[] = {'I', 'I', 42, 0};
    static constexpr std::uint8_t kTiffBe[] = {'M', 'M', 0, 42};
    static constexpr std::uint8_t kBigTiffLe[] = {'I', 'I', 43, 0};
    static constexpr std::uint8_t kBigTiffBe[] = {'M', 'M', 0, 43};
    if (StartsWith(data, kJpeg, sizeof kJpeg)) return ImageType::Jpeg;
    if (StartsWith(data, kPng, sizeof kPng)) return ImageType::Png;
    if (StartsWith(data, "GIF87a", 6) || StartsWith(data, "GIF89a", 6)) return ImageType::Gif;
    if (StartsWith(data, kTiffLe, 4) || StartsWith(data, kTiffBe, 4) ||
        StartsWith(data, kBigTiffLe, 4) || StartsWith(data, kBigTiffBe, 4))
        return ImageType::Tiff;
    if (StartsWith(data, kJp2, sizeof kJp2) || StartsWith(data, kJ2k, sizeof kJ2k))
        return ImageType::Jpeg2000;
    // Two letters match too easily, so a length of at least 26 is asked for as well; a 10-byte
    // text starting "BM" ends up as Unknown.
    if (StartsWith(data, "BM", 2) && data.size() >= 26) return ImageType::Bmp;
    // PCX has only a weak signature: maker byte 10, a known version, encoding 0 or 1, and a
    // plausible depth.
    if (data.size() >= 128 && data[0] == 0x0A && (data[1] <= 5 && data[1] != 1) && data[2] <= 1 &&
        (data[3] == 1 || data[3] == 2 || data[3] == 4 || data[3] == 8))
        return ImageType::Pcx;
    return ImageType::Unknown;
}

namespace {

bool DecodeByContent(Bytes data, const DecodeRequest& request, Image& out, std::string& error) {
    switch (DetectImageType(data)) {
        case ImageType::Jpeg:
            return DecodeJpeg(data, request, out, error);
        case ImageType::Png:
            return DecodePng(data, request, out, error);
        case ImageType::Gif:
            return DecodeGif(data, request, out, error);
        case ImageType::Tiff:
            return DecodeTiff(data, request, out, error);
        case ImageType::Bmp:
            return DecodeBmp(data, request, out, error);
        case ImageType::Pcx:
            return DecodePcx(data, request, out, error);
        case ImageType::Jpeg2000:
            return DecodeJpeg2000(data, request, out, error);
        case ImageType::Unknown:
            break;
    }
    // No decoder ran in this case, so the image has to be emptied here to keep the rule that a
    // failure leaves it empty.
    out.Clear();
    error = "the file is not an image of a supported format";
    return false;
}

}  // namespace

bool DecodeImage(Bytes data, const DecodeRequest& request, Image& out, std::string& error) {
    decodeCalls.fetch_add(1, std::memory_order_relaxed);
    return DecodeByContent(data, request, out, error);
}

bool DecodeImageFrom(const ReadMore& read, const DecodeRequest& request, Image& out,
                     std::string& error, std::string& whole) {
    decodeCalls.fetch_add(1, std::memory_order_relaxed);
    out.Clear();
    whole.clear();
    // Enough of the start to tell the format.
    std::uint8_t head[4096];
    std::size_t got = 0;
    // The callback may give fewer bytes than asked, so the loop goes on until the buffer is full
    // or the end is reported. Reads of 3000 and then 1096 bytes bring `got` to 4096.
    while (got < sizeof head) {
        const long n = read(head + got, sizeof head - got, error);
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    const Bytes first(head, got);
    // The head has already been taken from the reader, so it is handed on together with it;
    // `whole` stays empty on this path.
    if (DetectImageType(first) == ImageType::Jpeg)
        return DecodeJpegFrom(first, read, request, out, error);
    whole.assign(reinterpret_cast<const char*>(head), got);
    // A head that is not full means the end was already reported. A file of exactly 4096 bytes
    // does enter, and its first read here returns 0.
    if (got == sizeof head) {
        std::uint8_t buffer[65536];
        for (;;) {
            const long n = read(buffer, sizeof buffer, error);
            if (n < 0) {
                whole.clear();
                return false;
            }
            if (n == 0) break;
            whole.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        }
    }
    return DecodeByContent(Bytes(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size()),
                           request, out, error);
}

std::uint64_t DecodeImageCalls() {
    return decodeCalls.load(std::memory_order_relaxed);
}

const char* ImageTypeName(ImageType type) {
    // With no default label, a compiler can warn when a new type is added without a name. A value
    // outside the enumerators still gets "unknown".
    switch (type) {
        case ImageType::Bmp:
            return "BMP";
        case ImageType::Gif:
            return "GIF";
        case ImageType::Jpeg:
            return "JPEG";
        case ImageType::Png:
            return "PNG";
        case ImageType::Tiff:
            return "TIFF";
        case ImageType::Pcx:
            return "PCX";
        case ImageType::Jpeg2000:
            return "JPEG-2000";
        case ImageType::Unknown:
            break;
    }
    return "unknown";
}

}  // namespace image
