#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "swf/BitWriter.h"
#include "swf/Records.h"
#include "swf/Tags.h"

namespace swf {

// No zlib compression: the file starts with "FWS". Levels 0-9 give a "CWS" file.
constexpr int kNoCompression = -1;

struct SwfHeader {
    std::uint8_t version = 6;
    Rect frameSize;
    Fixed8 frameRate = Fixed8::FromRaw(12 * 256);
    std::uint16_t frameCount = 1;
};

// Writes a whole file: the header, then `tags` (encoded, without End), then End.
// `compressionLevel` is kNoCompression or a zlib level 0-9.
bool WriteSwfFile(const SwfHeader& header, std::span<const std::uint8_t> tags, int compressionLevel,
                  Bytes& file, std::string* error = nullptr);

struct SwfFile {
    bool compressed = false;
    std::uint32_t declaredLength = 0;  // the header's length field
    SwfHeader header;
    std::vector<Tag> tags;  // top-level tags, without End
};

// Reads an "FWS" or "CWS" file (any version) and splits it into tags.
std::optional<SwfFile> ReadSwfFile(std::span<const std::uint8_t> file,
                                   std::string* error = nullptr);

}  // namespace swf
