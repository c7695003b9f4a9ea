#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "swf/Units.h"

namespace swf {

// Mirror of BitWriter over a byte range. Reading past the end yields zeros and sets
// failed(); callers check it once after parsing a structure.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::int16_t ReadS16();
    std::uint32_t ReadU32();
    std::span<const std::uint8_t> ReadBytes(std::size_t count);
    std::string ReadString();
    Rgb ReadRgb();
    Rgba ReadRgba();

    std::uint32_t ReadUBits(unsigned bits);
    std::int32_t ReadSBits(unsigned bits);
    Fixed16 ReadFBits(unsigned bits) { return Fixed16::FromRaw(ReadSBits(bits)); }
    void Align();

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return failed_ ? 0 : data_.size() - pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    bool failed() const { return failed_; }
    void Fail() { failed_ = true; }
    std::span<const std::uint8_t> Rest() const {
        return failed_ ? data_.last(0) : data_.subspan(pos_);
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    unsigned bitPos_ = 0;
    bool failed_ = false;
};

}  // namespace swf
