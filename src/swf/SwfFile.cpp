/*
 * Assembles a complete movie file from a header and encoded tags, and takes one apart again. The
 * first eight bytes stay uncompressed and say how the rest is stored; the frame size, frame rate,
 * frame count and tags after them form one body, which is a single zlib stream when the signature
 * is CWS. Failures return false or an empty optional, with a message if the caller passed
 * somewhere to put it.
 */
#include "swf/SwfFile.h"

#include <zlib.h>

#include <cstring>

namespace swf {
namespace {

constexpr std::size_t kFixedHeaderSize = 8;  // signature, version, length

// Returns false so that a failing function can report and return in one statement; a null `error`
// drops the message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

bool Deflate(std::span<const std::uint8_t> in, int level, Bytes& out, std::string* error) {
    // compressBound gives the worst-case size, so one compress2 call is enough. That call sets
    // `size` to the real length, and the result is appended after the header already in `out`.
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    Bytes buffer(size);
    int rc = compress2(buffer.data(), &size, in.data(), static_cast<uLong>(in.size()), level);
    if (rc != Z_OK) return Fail(error, "zlib compression failed (" + std::to_string(rc) + ")");
    buffer.resize(size);
    out.insert(out.end(), buffer.begin(), buffer.end());
    return true;
}

bool Inflate(std::span<const std::uint8_t> in, Bytes& out, std::string* error) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return Fail(error, "zlib cannot be initialised");
    zs.next_in = const_cast<Bytef*>(in.data());  // zlib's input pointer is not const
    zs.avail_in = static_cast<uInt>(in.size());
    std::uint8_t chunk[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;  // input ended early
    }
    inflateEnd(&zs);
    // Only Z_STREAM_END proves that the stream was complete and its checksum matched. Input that
    // stops early ends the loop with another code and fails here; `out` may already hold part of
    // the data.
    if (rc != Z_STREAM_END) return Fail(error, "the compressed movie body is damaged");
    return true;
}

}  // namespace

bool WriteSwfFile(const SwfHeader& header, std::span<const std::uint8_t> tags, int compressionLevel,
                  Bytes& file, std::string* error) {
    if (compressionLevel < kNoCompression || compressionLevel > 9) {
        return Fail(error,
                    "compression level " + std::to_string(compressionLevel) + " is not -1..9");
    }
    BitWriter frame;
    WriteRect(frame, header.frameSize);
    frame.WriteU16(static_cast<std::uint16_t>(header.frameRate.raw));
    frame.WriteU16(header.frameCount);
    BitWriter end;
    WriteEnd(end);
    const std::size_t bodySize = frame.bytes().size() + tags.size() + end.bytes().size();

    BitWriter head;
    const bool compress = compressionLevel != kNoCompression;
    head.WriteU8(compress ? 'C' : 'F');
    head.WriteU8('W');
    head.WriteU8('S');
    head.WriteU8(header.version);
    // The length counts the header and the uncompressed body, even in a CWS file. With 13 bytes of
    // frame data, 100 of tags and 2 for End it is 8 + 115 = 123.
    head.WriteU32(static_cast<std::uint32_t>(kFixedHeaderSize + bodySize));
    file = head.Take();
    const auto append = [](Bytes& to, std::span<const std::uint8_t> bytes) {
        to.insert(to.end(), bytes.begin(), bytes.end());
    };
    if (!compress) {
        // The tags go into the file once, without a copy of the whole body on the way.
        file.reserve(kFixedHeaderSize + bodySize);
        append(file, frame.bytes());
        append(file, tags);
        append(file, end.bytes());
        return true;
    }
    Bytes body;
    body.reserve(bodySize);
    append(body, frame.bytes());
    append(body, tags);
    append(body, end.bytes());
    return Deflate(body, compressionLevel, file, error);
}

std::optional<SwfFile> ReadSwfFile(std::span<const std::uint8_t> file, std::string* error) {
    if (file.size() < kFixedHeaderSize) {
        Fail(error, "too short for a SWF header");
        return std::nullopt;
    }
    SwfFile swf;
    if (std::memcmp(file.data(), "FWS", 3) == 0) {
        swf.compressed = false;
    } else if (std::memcmp(file.data(), "CWS", 3) == 0) {
        swf.compressed = true;
    } else {
        Fail(error, "not a SWF file (signature is neither FWS nor CWS)");
        return std::nullopt;
    }
    BitReader fixed(file.first(kFixedHeaderSize));
    fixed.ReadBytes(3);
    swf.header.version = fixed.ReadU8();
    swf.declaredLength = fixed.ReadU32();

    // Declared outside the branch because `body` points into it after decompression, and the tag
    // reading below still uses it.
    Bytes inflated;
    std::span<const std::uint8_t> body = file.subspan(kFixedHeaderSize);
    if (swf.compressed) {
        std::string why;
        if (!Inflate(body, inflated, &why)) {
            Fail(error, why);
            return std::nullopt;
        }
        body = inflated;
    }
    BitReader in(body);
    swf.header.frameSize = ReadRect(in);
    swf.header.frameRate = Fixed8::FromRaw(in.ReadU16());
    swf.header.frameCount = in.ReadU16();
    if (in.failed()) {
        Fail(error, "truncated SWF header");
        return std::nullopt;
    }
    if (!ReadTags(in.Rest(), swf.tags, error)) return std::nullopt;
    return swf;
}

}  // namespace swf
