#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "swf/Units.h"

namespace swf {

using Bytes = std::vector<std::uint8_t>;

enum class Signedness { kUnsigned, kSigned };

// The one place that decides how many bits a bit-packed field needs: the width that holds
// every value given (two's complement when signed). Zero values need no bits.
unsigned BitWidth(std::initializer_list<std::int64_t> values, Signedness signedness);

// Little-endian byte writer with SWF's most-significant-first bit fields. Byte writes
// first finish a partly written bit byte.
class BitWriter {
public:
    void WriteU8(std::uint8_t v);
    void WriteU16(std::uint16_t v);
    void WriteS16(std::int16_t v);
    void WriteU32(std::uint32_t v);
    void WriteBytes(std::span<const std::uint8_t> bytes);
    // A NUL-terminated string (UTF-8 from version 6 on).
    void WriteString(std::string_view text);
    void WriteRgb(Rgb c);
    void WriteRgba(Rgba c);

    void WriteUBits(std::uint32_t value, unsigned bits);
    void WriteSBits(std::int32_t value, unsigned bits);
    void WriteFBits(Fixed16 value, unsigned bits) { WriteSBits(value.raw, bits); }
    void Align();

    const Bytes& bytes() const { return bytes_; }
    Bytes Take();

private:
    Bytes bytes_;
    unsigned bitPos_ = 0;  // bits already used in the last byte; 0 when aligned
};

}  // namespace swf
