// Windows and OS/2 bitmaps: 1, 4 and 8 bits with a palette (also RLE4 and RLE8 compressed),
// 16 and 32 bits with or without bit fields, and 24 bits. Every read is checked against the
// end of the data.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "image/Decoders.h"

namespace image {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// One colour channel packed in a pixel word.
struct Channel {
    // The mask selects the channel's bits, shift moves the lowest of them to bit 0, and max is the
    // largest value the channel can then hold. For 0x03E0 the shift is 5 and max is 31.
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m) {
        // Without this return a zero mask would keep the loop below searching for a set bit
        // forever. Such a channel keeps max at 0, and Get answers 0 for it.
        if (!mask) return;
        while (!((mask >> shift) & 1u)) ++shift;
        max = mask >> shift;
    }
    std::uint8_t Get(std::uint32_t px) const {
        if (!max) return 0;
        // 64 bits are needed because a mask may cover the whole word, and multiplying such a value
        // by 255 would overflow 32 bits.
        const std::uint64_t v = (px & mask) >> shift;
        // Scales to 0..255 with rounding: for max 31, the value 16 gives (4080 + 15) / 31 = 132
        // and 31 gives 255. The value never exceeds max, so the result fits a byte.
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

// The result is always false, so that callers can set the message and leave in one statement.
bool Fail(std::string& error, const std::string& what) {
    error = "BMP: " + what;
    return false;
}

// Run-length decoding of 4- and 8-bit bitmaps into palette indices (rows bottom-up).
bool DecodeRle(Bytes data, std::size_t pos, int width, int height, int bits,
               std::vector<std::uint8_t>& indices, std::string& error) {
    // The position may run far outside the image through repeated skips, so it is kept in 64 bits
    // and compared with the size only when a pixel is stored.
    std::int64_t x = 0, y = 0;  // y counts rows from the bottom
    // Stores a pixel only inside the image but moves x on regardless, so the position keeps
    // following the data even when pixels are dropped.
    auto put = [&](int index) {
        if (x < width && y < height)
            indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(index);
        ++x;
    };
    for (;;) {
        if (pos + 2 > data.size()) {
            if (y >= height) return true;  // all rows there, only the end marker missing
            return Fail(error, "compressed data ends early");
        }
        // Data comes in byte pairs: a non-zero first byte repeats the second one that many times,
        // and a zero first byte makes the second an escape code.
        const int count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // Pixels beyond the right edge are dropped; only the position moves on.
            const int visible = static_cast<int>(std::clamp<std::int64_t>(width - x, 0, count));
            for (int i = 0; i < visible; ++i)
                put(bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 15));
            x += count - visible;
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // move right and up
            if (pos + 2 > data.size()) return Fail(error, "compressed data ends early");
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
        } else {  // a literal run of `value` pixels, padded to an even byte count
            // Five 4-bit pixels take 3 bytes, and pos then moves on by 4 because of the padding.
            // The padding byte is not part of the length check, so data may end without it.
            const std::size_t bytes = bits == 8 ? static_cast<std::size_t>(value)
                                                : (static_cast<std::size_t>(value) + 1) / 2;
            if (pos + bytes > data.size()) return Fail(error, "compressed data ends early");
            for (int i = 0; i < value; ++i) {
                const std::uint8_t b = data[pos + (bits == 8 ? static_cast<std::size_t>(i)
                                                             : static_cast<std::size_t>(i / 2))];
                put(bits == 8 ? b : (i % 2 == 0 ? b >> 4 : b & 15));
            }
            pos += bytes + (bytes & 1);
        }
        if (y >= height && x == 0) {
            // Past the top row: anything further would draw outside the image.
            return true;
        }
    }
}

}  // namespace

bool DecodeBmp(Bytes data, const DecodeRequest& request, Image& out, std::string& error) {
    out.Clear();
    const std::size_t size = data.size();
    const std::uint8_t* d = data.data();
    // 26 bytes are the 14-byte file header plus the smallest info header of 12, which covers every
    // fixed field read up to offset 25.
    if (size < 26 || d[0] != 'B' || d[1] != 'M') return Fail(error, "not a bitmap file");
    const std::uint32_t pixelOffset = U32(d + 10);
    const std::uint32_t headerSize = U32(d + 14);
    // The sum is formed in 64 bits because a huge headerSize would wrap around in 32 bits and pass
    // the check.
    if (headerSize < 12 || 14 + static_cast<std::uint64_t>(headerSize) > size)
        return Fail(error, "the header is cut short");

    std::int64_t width, height;
    int bits;
    std::uint32_t compression = kRgb, colorsUsed = 0;
    bool core = headerSize < 16;  // OS/2 1.x: 16-bit sizes, three-byte palette entries
    if (core) {
        width = U16(d + 18);
        height = U16(d + 20);
        bits = U16(d + 24);
    } else {
        if (headerSize < 16) return Fail(error, "the header is cut short");
        width = static_cast<std::int32_t>(U32(d + 18));
        height = static_cast<std::int32_t>(U32(d + 22));
        bits = U16(d + 28);
        // Shorter headers lack the later fields, so each is read only if the header reaches past
        // it: compression ends at byte 20 of the header and the colour count at byte 36. Otherwise
        // the defaults stay.
        if (headerSize >= 20) compression = U32(d + 30);
        if (headerSize >= 36) colorsUsed = U32(d + 46);
    }
    // A negative height marks rows stored from the top down. As height is held in 64 bits, even
    // the smallest 32-bit value can be negated.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (!SizeAcceptable(width, height, request.maxPixels))
        return Fail(error, "image size " + std::to_string(width) + "x" + std::to_string(height) +
                               " is not supported");
    if (topDown && (compression == kRle4 || compression == kRle8))
        return Fail(error, "a top-down bitmap cannot be compressed");

    const bool paletted = bits == 1 || bits == 4 || bits == 8;
    bool bitsOk = paletted || bits == 16 || bits == 24 || bits == 32;
    if (compression == kRle8 && bits != 8) bitsOk = false;
    if (compression == kRle4 && bits != 4) bitsOk = false;
    if ((compression == kBitFields || compression == kAlphaBitFields) && bits != 16 && bits != 32)
        bitsOk = false;
    // Tested ahead of bitsOk so that an unknown compression is named in the message instead of
    // being blamed on the bit depth.
    if (compression != kRgb && compression != kRle8 && compression != kRle4 &&
        compression != kBitFields && compression != kAlphaBitFields)
        return Fail(error, "compression " + std::to_string(compression) + " is not supported");
    if (!bitsOk)
        return Fail(error, std::to_string(bits) + " bits per pixel are not supported here");

    // Colour masks: in the header from version 2 on, else right after a 40-byte header.
    Channel red, green, blue;
    if (compression == kBitFields || compression == kAlphaBitFields) {
        // Both layouts put the masks at offset 54: a longer header has them as its own fields
        // there, and a 40-byte header ends exactly there. A header of 52 bytes or more has already
        // been checked to lie within the data, so only shorter ones need the size test.
        std::size_t at = 14 + 40;
        if (headerSize < 52 && at + 12 > size) return Fail(error, "the colour masks are missing");
        red = Channel(U32(d + at));
        green = Channel(U32(d + at + 4));
        blue = Channel(U32(d + at + 8));
    } else if (bits == 16) {
        // Without explicit masks a 16-bit pixel holds five bits per colour and its top bit is
        // ignored; a 32-bit pixel likewise has its top byte ignored.
        red = Channel(0x7C00);
        green = Channel(0x03E0);
        blue = Channel(0x001F);
    } else if (bits == 32) {
        red = Channel(0x00FF0000);
        green = Channel(0x0000FF00);
        blue = Channel(0x000000FF);
    }

    // Entries the file does not supply keep this default colour. With 256 slots, any 8-bit index
    // stays inside the array, however short the stored palette is.
    std::array<Rgb, 256> palette{};
    if (paletted) {
        std::size_t at = 14 + headerSize;
        if (headerSize == 40 && (compression == kBitFields || compression == kAlphaBitFields))
            at += compression == kBitFields ? 12 : 16;
        const std::size_t entry = core ? 3 : 4;
        // A colour count of 0 means the full palette for the depth, such as 16 entries for 4 bits.
        std::size_t count = colorsUsed ? colorsUsed : (std::size_t{1} << bits);
        count = std::min<std::size_t>(count, 256);
        if (at + count * entry > size) count = at < size ? (size - at) / entry : 0;
        // The palette may not run into the pixels: with entries starting at 54 and pixels at 118,
        // at most 64 / 4 = 16 entries are read.
        if (pixelOffset > at) count = std::min<std::size_t>(count, (pixelOffset - at) / entry);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = d + at + i * entry;
            // Colours are stored as blue, green, red, hence the reversed order.
            palette[i] = Rgb{p[2], p[1], p[0]};
        }
    }

    if (pixelOffset >= size) return Fail(error, "no pixel data");
    // The picture is built in a local image and handed to out only at the very end, so a failure
    // on the way leaves no half-decoded picture there.
    Image result;
    result.Info() = out.Info();
    if (!result.Create(static_cast<int>(width), static_cast<int>(height)))
        return Fail(error, "cannot hold the image");
    const int w = static_cast<int>(width), h = static_cast<int>(height);

    if (compression == kRle4 || compression == kRle8) {
        // Starts out as all zeros because runs can skip pixels; those left untouched show palette
        // entry 0.
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                                          0);
        if (!DecodeRle(data, pixelOffset, w, h, bits, indices, error)) return false;
        for (int row = 0; row < h; ++row) {
            std::uint8_t* o = result.Row(h - 1 - row);
            const std::uint8_t* s =
                indices.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x, o += 3) {
                const Rgb c = palette[s[x]];
                o[0] = c.r;
                o[1] = c.g;
                o[2] = c.b;
            }
        }
    } else {
        // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits need 15 bytes and occupy
        // 16.
        const std::uint64_t stride =
            ((static_cast<std::uint64_t>(w) * static_cast<unsigned>(bits) + 31) / 32) * 4;
        const std::uint64_t lastRow =
            (static_cast<std::uint64_t>(w) * static_cast<unsigned>(bits) + 7) / 8;
        // The last row is checked without its padding, since some files end right after the last
        // pixel. This one test covers all reads in the loop below.
        if (pixelOffset + stride * static_cast<std::uint64_t>(h - 1) + lastRow > size)
            return Fail(error, "the pixel data is cut short");
        for (int row = 0; row < h; ++row) {
            const std::uint8_t* s = d + pixelOffset + stride * static_cast<std::uint64_t>(row);
            std::uint8_t* o = result.Row(topDown ? row : h - 1 - row);
            for (int x = 0; x < w; ++x, o += 3) {
                Rgb c;
                switch (bits) {
                    case 1:
                        // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it
                        // by 5.
                        c = palette[(s[x >> 3] >> (7 - (x & 7))) & 1];
                        break;
                    case 4:
                        // An even x takes the high half of the byte and an odd x the low half.
                        c = palette[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
                        break;
                    case 8:
                        c = palette[s[x]];
                        break;
                    case 24:
                        c = Rgb{s[x * 3 + 2], s[x * 3 + 1], s[x * 3]};
                        break;
                    case 16: {
                        const std::uint32_t px = U16(s + x * 2);
                        c = Rgb{red.Get(px), green.Get(px), blue.Get(px)};
                        break;
                    }
                    // Only 32 bits can arrive here, as bitsOk has ruled out every other depth.
                    default: {
                        const std::uint32_t px = U32(s + static_cast<std::size_t>(x) * 4);
                        c = Rgb{red.Get(px), green.Get(px), blue.Get(px)};
                        break;
                    }
                }
                o[0] = c.r;
                o[1] = c.g;
                o[2] = c.b;
            }
        }
    }
    result.Info().nSourceWidth = w;
    result.Info().nSourceHeight = h;
    out.Transfer(result);
    return true;
}

}  // namespace image
