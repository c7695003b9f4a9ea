// PCX (ZSoft) pictures: 1-bit monochrome, 2- and 4-bit and 1-bit-by-planes palette images,
// 8-bit palette or grey images and 24/32-bit images stored as three or four colour planes.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "image/Decoders.h"

namespace image {
namespace {

// Turns a PCX file held in memory into an image of three bytes per pixel. DecodePcx checks the
// 128-byte header first, then settles on one pixel layout and fills a palette if that layout needs
// one. RleReader then unpacks the data one line at a time, all planes of a line together, and the
// pixel loop turns each unpacked line into red, green and blue. The reader keeps its position and
// any unfinished run between calls, so lines must be read in order from the top. The picture grows
// in a separate image that reaches the caller only when every line was read.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool Fail(std::string& error, const std::string& what) {
    error = "PCX: " + what;
    return false;
}

// Run-length data; a run may continue from one line into the next.
class RleReader {
public:
    RleReader(Bytes data, std::size_t pos, std::size_t end, bool compressed)
        : data_(data), pos_(pos), end_(end), compressed_(compressed) {}

    // Fills exactly count bytes or returns false when the data ends first, leaving out partly
    // written. The end is checked only when a new byte is needed, so a run already begun can still
    // fill a line after the last byte was consumed.
    bool ReadLine(std::uint8_t* out, std::size_t count) {
        std::size_t n = 0;
        while (n < count) {
            if (runLeft_ > 0) {
                const std::size_t take = std::min<std::size_t>(runLeft_, count - n);
                std::memset(out + n, runValue_, take);
                runLeft_ -= take;
                n += take;
                continue;
            }
            if (pos_ >= end_) return false;
            const std::uint8_t b = data_[pos_++];
            // Two set top bits mark a run: C5 20 gives five bytes of 20. A literal of C0 or above
            // must therefore be stored as a run of one, such as C1 FF. A run of length zero writes
            // nothing and the loop moves on to the next byte.
            if (compressed_ && (b & 0xC0) == 0xC0) {
                if (pos_ >= end_) return false;
                runLeft_ = b & 0x3Fu;
                runValue_ = data_[pos_++];
            } else {
                out[n++] = b;
            }
        }
        return true;
    }

private:
    Bytes data_;
    std::size_t pos_, end_;
    bool compressed_;
    std::size_t runLeft_ = 0;
    std::uint8_t runValue_ = 0;
};

}  // namespace

bool DecodePcx(Bytes data, const DecodeRequest& request, Image& out, std::string& error) {
    out.Clear();
    const std::uint8_t* d = data.data();
    const std::size_t size = data.size();
    if (size < 128 || d[0] != 0x0A || d[2] > 1) return Fail(error, "not a PCX file");
    const int bits = d[3];
    const int planes = d[65];
    const std::size_t bytesPerLine = U16(d + 66);
    const int xmin = U16(d + 4), ymin = U16(d + 6), xmax = U16(d + 8), ymax = U16(d + 10);
    if (xmax < xmin || ymax < ymin) return Fail(error, "the picture window is empty");
    // The window's corners are inclusive, hence the + 1: 0 to 639 is 640 pixels wide.
    const int w = xmax - xmin + 1, h = ymax - ymin + 1;
    if (!SizeAcceptable(w, h, request.maxPixels))
        return Fail(error, "image size " + std::to_string(w) + "x" + std::to_string(h) +
                               " is not supported");

    const bool mono = bits == 1 && planes == 1;
    const bool bitPlanes = bits == 1 && planes >= 2 && planes <= 4;
    const bool packed = (bits == 2 || bits == 4) && planes == 1;
    const bool indexed8 = bits == 8 && planes == 1;
    const bool trueColour = bits == 8 && (planes == 3 || planes == 4);
    if (!mono && !bitPlanes && !packed && !indexed8 && !trueColour)
        return Fail(error, std::to_string(bits) + " bits in " + std::to_string(planes) +
                               " planes are not supported");
    // Both sides are in bits for one plane: 10 pixels of 4 bits need 40 bits, so at least 5 bytes.
    // The pixel loop indexes the line without further checks and relies on this.
    if (bytesPerLine == 0 ||
        bytesPerLine * 8 < static_cast<std::size_t>(w) * static_cast<std::size_t>(bits))
        return Fail(error, "the line length is too short for the width");

    // Palette: 16 entries in the header; an 8-bit image keeps 256 at the end behind a 12.
    std::array<Rgb, 256> palette{};
    std::size_t dataEnd = size;
    if (indexed8) {
        // 769 is the marker byte plus 256 entries of 3 bytes. The size test keeps the marker from
        // being looked for inside the header.
        if (size >= 128 + 769 && d[size - 769] == 0x0C) {
            const std::uint8_t* p = d + size - 768;
            for (int i = 0; i < 256; ++i)
                palette[static_cast<std::size_t>(i)] = Rgb{p[i * 3], p[i * 3 + 1], p[i * 3 + 2]};
            // Stops the reader before the palette, so that short pixel data is reported instead of
            // palette bytes being shown as pixels.
            dataEnd = size - 769;
        } else {
            for (int i = 0; i < 256; ++i) {
                const auto v = static_cast<std::uint8_t>(i);
                palette[static_cast<std::size_t>(i)] = Rgb{v, v, v};
            }
        }
    } else if (mono) {
        palette[0] = Rgb{0, 0, 0};
        palette[1] = Rgb{255, 255, 255};
    } else {
        for (int i = 0; i < 16; ++i)
            palette[static_cast<std::size_t>(i)] = Rgb{d[16 + i * 3], d[17 + i * 3], d[18 + i * 3]};
    }

    Image result;
    result.Info() = out.Info();
    if (!result.Create(w, h)) return Fail(error, "cannot hold the image");
    // A line holds its planes one after another, each bytesPerLine long including any padding, so
    // plane p starts at p * bytesPerLine.
    const std::size_t lineBytes = bytesPerLine * static_cast<std::size_t>(planes);
    std::vector<std::uint8_t> line(lineBytes);
    RleReader reader(data, 128, dataEnd, d[2] == 1);
    for (int y = 0; y < h; ++y) {
        if (!reader.ReadLine(line.data(), lineBytes))
            return Fail(error, "the pixel data is cut short");
        std::uint8_t* o = result.Row(y);
        const std::uint8_t* l = line.data();
        for (int x = 0; x < w; ++x, o += 3) {
            Rgb c;
            if (trueColour) {
                // The first three planes are red, green and blue; a fourth is read with the line
                // but not used.
                c = Rgb{l[x], l[bytesPerLine + static_cast<std::size_t>(x)],
                        l[2 * bytesPerLine + static_cast<std::size_t>(x)]};
            } else if (indexed8) {
                c = palette[l[x]];
            } else if (packed) {
                const int perByte = 8 / bits;
                // The leftmost pixel sits in the highest bits. With 2 bits and x = 5, perByte is
                // 4, so the pixel is the second one in byte 1 and the shift is 8 - 2 * 2 = 4.
                const int shift = 8 - bits * (x % perByte + 1);
                c = palette[static_cast<std::size_t>((l[x / perByte] >> shift) &
                                                     ((1 << bits) - 1))];
            } else {  // one bit per plane, the planes give the bits of the index
                int index = 0;
                for (int p = 0; p < planes; ++p) {
                    const std::uint8_t byte = l[static_cast<std::size_t>(p) * bytesPerLine +
                                                static_cast<std::size_t>(x >> 3)];
                    // Plane p supplies bit p of the index. For x = 10 the bit is number 5 of byte
                    // 1 in each plane; set in planes 0 and 2 only, it gives index 5. At most four
                    // planes keep the index below 16, and a monochrome image passes through here
                    // with index 0 or 1.
                    index |= ((byte >> (7 - (x & 7))) & 1) << p;
                }
                c = palette[static_cast<std::size_t>(index)];
            }
            o[0] = c.r;
            o[1] = c.g;
            o[2] = c.b;
        }
    }
    result.Info().nSourceWidth = w;
    result.Info().nSourceHeight = h;
    out.Transfer(result);
    return true;
}

}  // namespace image
