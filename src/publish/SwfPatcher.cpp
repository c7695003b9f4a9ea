/*
 * Sets the use-network bit in an SWF movie, working on an uncompressed copy in buffer_. The calls
 * have a fixed order: ReadFile or SetData loads the bytes, CheckHeader inflates them and leaves
 * position_ at the first tag, SetNetworkFlag edits or inserts the tag there, and Serialize or
 * WriteFile produces the result. The two AddNetworkPrivileges functions run this sequence for a
 * file and for a movie in memory.
 */
#include "publish/SwfPatcher.h"

#include "platform/AtomicFile.h"

#include <zlib.h>

#include <cstdio>
#include <limits>
#include <new>

namespace {

constexpr std::uint32_t kHeaderBytes = 8;
constexpr std::uint32_t kFileAttributesCode = 69;
// The tag code sits above six length bits: 69 * 64 + 4 is 4420, or 0x1144.
constexpr std::uint16_t kFileAttributesHeader = 0x1144;  // code 69, length 4
constexpr std::uint32_t kUseNetwork = 1;
// Larger declared lengths are taken as damage rather than allocated.
constexpr std::uint32_t kMaxInflatedLength = 1u << 30;

}  // namespace

bool CSwfPatcher::Fail(const std::string& what) {
    error_ = what;
    std::fprintf(stderr, "%s\n", what.c_str());
    return false;
}

bool CSwfPatcher::ReadFile(const std::string& path) {
    name_ = path;
    std::string bytes, why;
    if (!platform::ReadWholeFile(path, bytes, &why)) return Fail("error: short read: " + why);
    // The 6 leaves room for the tag that SetNetworkFlag may insert, so that length_ cannot wrap
    // around.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max() - 6)
        return Fail(name_ + ": bad file: too long");
    buffer_.assign(bytes.begin(), bytes.end());
    length_ = static_cast<std::uint32_t>(buffer_.size());
    return true;
}

void CSwfPatcher::SetData(std::vector<std::uint8_t> bytes, std::string name) {
    name_ = std::move(name);
    buffer_ = std::move(bytes);
    length_ = static_cast<std::uint32_t>(buffer_.size());
    position_ = 0;
    modified_ = alreadyAllowed_ = compressed_ = false;
}

// Reads the low byte first, so 44 11 gives 0x1144. The read and write helpers do not check bounds;
// their callers make sure that the bytes exist.
std::uint16_t CSwfPatcher::ReadU16() {
    std::uint16_t v =
        static_cast<std::uint16_t>(buffer_[position_] | (buffer_[position_ + 1] << 8));
    position_ += 2;
    return v;
}

std::uint32_t CSwfPatcher::ReadU32() {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | buffer_[position_ + static_cast<std::uint32_t>(i)];
    position_ += 4;
    return v;
}

void CSwfPatcher::WriteU16(std::uint16_t value) {
    buffer_[position_++] = static_cast<std::uint8_t>(value & 0xFF);
    buffer_[position_++] = static_cast<std::uint8_t>(value >> 8);
}

void CSwfPatcher::WriteU32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) buffer_[position_++] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool CSwfPatcher::CheckHeader() {
    if (length_ < kHeaderBytes) return Fail(name_ + ": bad file: too short");
    if (buffer_[0] == 'C')
        compressed_ = true;
    else if (buffer_[0] == 'F')
        compressed_ = false;
    else
        return Fail(name_ + ": bad file: bad signature");
    if (buffer_[1] != 'W' || buffer_[2] != 'S') return Fail(name_ + ": bad file: bad signature");

    if (compressed_) {
        position_ = 4;
        // The length in the header counts the whole uncompressed file, its 8 header bytes
        // included, which is why they are subtracted for zlib below.
        const std::uint32_t declared = ReadU32();
        if (declared < kHeaderBytes || declared > kMaxInflatedLength)
            return Fail(name_ + ": bad file: bad compression");
        std::vector<std::uint8_t> inflated;
        try {
            inflated.resize(declared);
        } catch (const std::bad_alloc&) {
            return Fail(name_ + ": bad file: bad compression");
        }
        // The first 8 bytes of a CWS file are stored plain. They are copied unchanged, so buffer_
        // still begins with 'C' after inflating and Serialize can reuse them.
        std::copy(buffer_.begin(), buffer_.begin() + kHeaderBytes, inflated.begin());
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK) return Fail(name_ + ": bad file: bad compression");
        zs.next_in = buffer_.data() + kHeaderBytes;
        zs.avail_in = length_ - kHeaderBytes;
        zs.next_out = inflated.data() + kHeaderBytes;
        zs.avail_out = declared - kHeaderBytes;
        int rc = inflate(&zs, Z_FINISH);
        const uLong produced = zs.total_out;
        inflateEnd(&zs);
        // The output space is exactly the declared size, so a stream that holds more, less or is
        // cut short ends up here.
        if (rc != Z_STREAM_END || produced != declared - kHeaderBytes)
            return Fail(name_ + ": bad file: bad compression");
        buffer_ = std::move(inflated);
        length_ = declared;
    }

    if (length_ <= kHeaderBytes) return Fail(name_ + ": bad file: too short");
    // The frame rectangle starts with a 5-bit field width followed by four fields of that width. A
    // width of 15 makes 65 bits, rounded up to 9 bytes; with the 4 bytes of frame rate and frame
    // count the first tag is then at 8 + 9 + 4 = 21.
    const std::uint32_t nbits = buffer_[8] >> 3;
    const std::uint32_t bits = 5 + 4 * nbits;
    const std::uint32_t rectBytes = (bits + 7) / 8;
    position_ = kHeaderBytes + rectBytes + 4;
    if (position_ >= length_) return Fail(name_ + ": bad file: too short");
    return true;
}

bool CSwfPatcher::ReadTagHeader(std::uint32_t& code, std::uint32_t& length) {
    if (!(position_ + 1 < length_)) return Fail(name_ + ": bad file: unexpected eof");
    const std::uint16_t header = ReadU16();
    code = header >> 6;
    length = header & 0x3F;
    // 0x3F marks the long form, where the real length follows in 32 bits.
    if (length == 0x3F) {
        if (!(position_ + 3 < length_)) return Fail(name_ + ": bad file: unexpected eof");
        length = ReadU32();
    }
    // Added in 64 bits, because a length near the 32-bit limit would wrap and pass the test.
    if (static_cast<std::uint64_t>(position_) + length > length_)
        return Fail(name_ + ": bad file: unexpected eof");
    return true;
}

bool CSwfPatcher::SetNetworkFlag() {
    const std::uint32_t tagStart = position_;
    std::uint32_t code = 0, length = 0;
    if (!ReadTagHeader(code, length)) return false;
    // Looks at the first tag and no further; if it is of another kind, a new tag is put in front
    // of it.
    if (code == kFileAttributesCode) {
        if (length < 4) return Fail(name_ + ": bad file: unexpected eof");
        const std::uint32_t flagsAt = position_;
        const std::uint32_t flags = ReadU32();
        if (flags & kUseNetwork) {
            std::printf("%s already has network privileges. Not modifying.\n", name_.c_str());
            alreadyAllowed_ = true;
            // False without a call to Fail: callers tell this case from an error by
            // AlreadyAllowed().
            return false;
        }
        // Goes back and rewrites the four bytes in place, so the other flag bits and the file's
        // length stay as they were.
        position_ = flagsAt;
        WriteU32(flags | kUseNetwork);
    } else {
        static constexpr std::uint8_t kTag[6] = {0x44, 0x11, 0x01, 0x00, 0x00, 0x00};
        buffer_.resize(length_);
        buffer_.insert(buffer_.begin() + tagStart, std::begin(kTag), std::end(kTag));
        length_ += 6;
        position_ = tagStart;
        WriteU16(kFileAttributesHeader);
        WriteU32(kUseNetwork);
    }
    modified_ = true;
    return true;
}

bool CSwfPatcher::Serialize(std::vector<std::uint8_t>& out) {
    // The header carries the uncompressed size for both kinds of file, so it is taken before
    // compression and written at bytes 4 to 7 below.
    const std::uint32_t uncompressedLength = length_;
    if (compressed_) {
        const uLong sourceLen = length_ - kHeaderBytes;
        // compressBound gives the largest size zlib may need; the surplus is cut off after
        // compress2 reports the real one.
        uLongf destLen = compressBound(sourceLen);
        out.assign(kHeaderBytes + destLen, 0);
        if (compress2(out.data() + kHeaderBytes, &destLen, buffer_.data() + kHeaderBytes, sourceLen,
                      Z_DEFAULT_COMPRESSION) != Z_OK)
            return Fail("error: failed to compress");
        out.resize(kHeaderBytes + destLen);
        std::copy(buffer_.begin(), buffer_.begin() + kHeaderBytes, out.begin());
    } else {
        out.assign(buffer_.begin(), buffer_.begin() + length_);
    }
    for (int i = 0; i < 4; ++i)
        out[4 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(uncompressedLength >> (8 * i));
    return true;
}

bool CSwfPatcher::WriteFile(const std::string& path) {
    std::vector<std::uint8_t> out;
    if (!Serialize(out)) return false;
    std::string why;
    if (!platform::WriteFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()), &why))
        return Fail("error: " + why);
    return true;
}

namespace publish {

NetworkPatchResult AddNetworkPrivileges(const std::string& path, std::string* error) {
    CSwfPatcher patcher;
    if (patcher.ReadFile(path) && patcher.CheckHeader()) {
        if (patcher.SetNetworkFlag()) {
            // The file is written on this path alone; an already permitted movie returns without
            // touching the disk.
            if (patcher.WriteFile(path)) return NetworkPatchResult::Patched;
        } else if (patcher.AlreadyAllowed()) {
            return NetworkPatchResult::AlreadyAllowed;
        }
    }
    if (error) *error = patcher.Error();
    return NetworkPatchResult::Failed;
}

NetworkPatchResult AddNetworkPrivileges(std::vector<std::uint8_t>& movie, const std::string& name,
                                        std::string* error) {
    CSwfPatcher patcher;
    patcher.SetData(std::move(movie), name);
    movie.clear();
    if (patcher.CheckHeader()) {
        if (patcher.SetNetworkFlag()) {
            if (patcher.Serialize(movie)) return NetworkPatchResult::Patched;
            movie.clear();
        } else if (patcher.AlreadyAllowed()) {
            // SetData took the caller's bytes, so even an unpatched movie has to be handed back. A
            // compressed one is compressed anew and may differ in its bytes.
            patcher.Serialize(movie);
            if (!movie.empty()) return NetworkPatchResult::AlreadyAllowed;
        }
    }
    if (error) *error = patcher.Error();
    return NetworkPatchResult::Failed;
}

}  // namespace publish
