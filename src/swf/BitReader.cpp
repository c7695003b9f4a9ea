/*
 * Reads little-endian numbers and most-significant-first bit fields from a byte range. The
 * position is a byte index plus the count of bits already used in that byte; the byte-wise reads
 * first skip to the next whole byte. Failure is sticky: reads go on returning values, and the flag
 * stays set.
 */
#include "swf/BitReader.h"

namespace swf {

std::uint8_t BitReader::ReadU8() {
    Align();
    if (pos_ >= data_.size()) {
        failed_ = true;
        return 0;
    }
    return data_[pos_++];
}

std::uint16_t BitReader::ReadU16() {
    std::uint16_t lo = ReadU8();
    std::uint16_t hi = ReadU8();
    return static_cast<std::uint16_t>(lo | (hi << 8));
}

std::int16_t BitReader::ReadS16() {
    return static_cast<std::int16_t>(ReadU16());
}

std::uint32_t BitReader::ReadU32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(ReadU8()) << (8 * i);
    return v;
}

std::span<const std::uint8_t> BitReader::ReadBytes(std::size_t count) {
    Align();
    // Comparing with what is left avoids the overflow that `pos_ + count` could have. pos_ does
    // not pass the size, so the subtraction cannot wrap.
    if (count > data_.size() - pos_) {
        failed_ = true;
        pos_ = data_.size();
        return {};
    }
    auto out = data_.subspan(pos_, count);
    pos_ += count;
    return out;
}

std::string BitReader::ReadString() {
    Align();
    std::string text;
    while (true) {
        if (pos_ >= data_.size()) {
            // A missing terminator counts as failure, though the text read so far is still
            // returned.
            failed_ = true;
            return text;
        }
        char c = static_cast<char>(data_[pos_++]);
        if (c == '\0') return text;
        text.push_back(c);
    }
}

Rgb BitReader::ReadRgb() {
    Rgb c;
    c.red = ReadU8();
    c.green = ReadU8();
    c.blue = ReadU8();
    return c;
}

Rgba BitReader::ReadRgba() {
    Rgba c;
    c.red = ReadU8();
    c.green = ReadU8();
    c.blue = ReadU8();
    c.alpha = ReadU8();
    return c;
}

std::uint32_t BitReader::ReadUBits(unsigned bits) {
    std::uint32_t v = 0;
    for (unsigned i = 0; i < bits; ++i) {
        if (pos_ >= data_.size()) {
            failed_ = true;
            return 0;
        }
        // With the byte 0xB4 (10110100) at bit 0, reading three bits takes 1, 0, 1 and returns 5.
        unsigned bit = (data_[pos_] >> (7 - bitPos_)) & 1u;
        v = (v << 1) | bit;
        if (++bitPos_ == 8) {
            bitPos_ = 0;
            ++pos_;
        }
    }
    return v;
}

std::int32_t BitReader::ReadSBits(unsigned bits) {
    if (bits == 0) return 0;
    std::uint32_t v = ReadUBits(bits);
    // Copies the sign bit upwards: the five bits 11101 are 29, bit 4 is set, and filling the bits
    // above gives -3. A width of 32 needs no filling, and shifting by 32 would be undefined.
    if (bits < 32 && (v & (1u << (bits - 1)))) v |= ~((1u << bits) - 1u);
    return static_cast<std::int32_t>(v);
}

void BitReader::Align() {
    if (bitPos_ != 0) {
        bitPos_ = 0;
        ++pos_;
    }
}

}  // namespace swf
