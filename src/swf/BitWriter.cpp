/*
 * Builds a byte buffer from little-endian numbers and bit fields packed from the top bit down. A
 * bit field opens a new zero byte when it needs one, and any byte-wise write starts after that
 * byte. Callers typically get a common width from BitWidth, then write the values with that width.
 */
#include "swf/BitWriter.h"

#include <cassert>
#include <utility>

namespace swf {

unsigned BitWidth(std::initializer_list<std::int64_t> values, Signedness signedness) {
    unsigned width = 0;
    for (std::int64_t v : values) {
        if (v == 0) continue;
        std::uint64_t magnitude;
        unsigned extra = 0;
        if (signedness == Signedness::kSigned) {
            // Inverting a negative value gives the bits it needs besides the sign: -4 becomes 3,
            // two bits, so three in all. For 5 and -3 the widths are 4 and 3, and the result is 4.
            magnitude = static_cast<std::uint64_t>(v < 0 ? ~v : v);
            extra = 1;  // sign bit
        } else {
            assert(v > 0);
            magnitude = static_cast<std::uint64_t>(v);
        }
        unsigned bits = 0;
        while (magnitude != 0) {
            ++bits;
            magnitude >>= 1;
        }
        if (bits + extra > width) width = bits + extra;
    }
    return width;
}

void BitWriter::WriteU8(std::uint8_t v) {
    Align();
    bytes_.push_back(v);
}

void BitWriter::WriteU16(std::uint16_t v) {
    Align();
    bytes_.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void BitWriter::WriteS16(std::int16_t v) {
    WriteU16(static_cast<std::uint16_t>(v));
}

void BitWriter::WriteU32(std::uint32_t v) {
    Align();
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

void BitWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
    Align();
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void BitWriter::WriteString(std::string_view text) {
    Align();
    for (char c : text) {
        // An embedded NUL would end the string early for a reader.
        assert(c != '\0');
        bytes_.push_back(static_cast<std::uint8_t>(c));
    }
    bytes_.push_back(0);
}

void BitWriter::WriteRgb(Rgb c) {
    WriteU8(c.red);
    WriteU8(c.green);
    WriteU8(c.blue);
}

void BitWriter::WriteRgba(Rgba c) {
    WriteRgb(Rgb{c.red, c.green, c.blue});
    WriteU8(c.alpha);
}

void BitWriter::WriteUBits(std::uint32_t value, unsigned bits) {
    assert(bits <= 32);
    for (unsigned i = bits; i-- > 0;) {
        // The byte is added as zero, so only set bits need writing. Writing 5 in three bits to an
        // aligned writer appends 0xA0 and leaves bitPos_ at 3.
        if (bitPos_ == 0) bytes_.push_back(0);
        if ((value >> i) & 1u) bytes_.back() |= static_cast<std::uint8_t>(0x80u >> bitPos_);
        bitPos_ = (bitPos_ + 1) % 8;
    }
}

void BitWriter::WriteSBits(std::int32_t value, unsigned bits) {
    // The value must fit in two's complement, for example -16 to 15 in five bits; width 0 is only
    // for the value 0.
    assert(bits == 32 ||
           (bits > 0 && value >= -(std::int64_t{1} << (bits - 1)) &&
            value < (std::int64_t{1} << (bits - 1))) ||
           (bits == 0 && value == 0));
    WriteUBits(static_cast<std::uint32_t>(value), bits);
}

void BitWriter::Align() {
    // The partly filled byte is already in the buffer with zeros in its unused bits, so nothing
    // has to be appended.
    bitPos_ = 0;
}

Bytes BitWriter::Take() {
    bitPos_ = 0;
    return std::exchange(bytes_, {});
}

}  // namespace swf
