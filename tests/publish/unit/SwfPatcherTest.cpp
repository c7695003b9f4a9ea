/*
 * Tests setting the network flag in a finished SWF movie, on disk and in memory. Movie() builds a
 * small file around given tags, and Compress() and Inflate() convert between the FWS and CWS forms
 * with zlib, so the tests can compare files byte for byte. AddNetworkPrivileges does the whole
 * job, while CSwfPatcher shows its steps: read, check the header, set the flag, write. The shared
 * rules are that the length field follows the uncompressed size, bytes outside the change stay the
 * same, and a failure leaves the file on disk as it was.
 */
#include "publish/SwfPatcher.h"

#include "../TempFolder.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Least significant byte first, as SWF stores its numbers. The vector must already hold four bytes
// from the given position.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetU32(const Bytes& b, std::size_t at) {
    // The top byte is made unsigned before the shift, because a uint8_t is promoted to int and a
    // value from 0x80 up would run into the sign bit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// A movie: header, a rectangle of `nbits` bits per field, rate, count, then the tags given.
Bytes Movie(const Bytes& tags, int nbits = 15) {
    Bytes b = {'F', 'W', 'S', 6, 0, 0, 0, 0};
    // Five bits give the field width and four fields follow, rounded up to whole bytes: 15 makes
    // 65 bits and 9 bytes, 3 makes 17 bits and 3 bytes. The position of the first tag therefore
    // depends on nbits.
    const int bits = 5 + 4 * nbits;
    Bytes rect(static_cast<std::size_t>((bits + 7) / 8), 0);
    // The width sits in the top five bits of the first byte, so it may be at most 31. The four
    // fields stay zero.
    rect[0] = static_cast<std::uint8_t>(nbits << 3);
    b.insert(b.end(), rect.begin(), rect.end());
    b.insert(b.end(), {0x00, 0x19, 0x01, 0x00});  // 25 fps, 1 frame
    b.insert(b.end(), tags.begin(), tags.end());
    // Written last, when the size is final; the field counts the whole file, header included.
    PutU32(b, 4, static_cast<std::uint32_t>(b.size()));
    return b;
}

const Bytes kBackgroundThenEnd = {0x43, 0x02, 0x10, 0x20, 0x30, 0x40, 0x00, 0x00, 0x00};

Bytes Compress(const Bytes& fws) {
    Bytes out(8 + compressBound(fws.size()));
    // The first eight bytes stay uncompressed in a CWS file. Only the first letter changes, and
    // the length field goes on giving the uncompressed size.
    std::copy(fws.begin(), fws.begin() + 8, out.begin());
    out[0] = 'C';
    // Goes in as the room available and comes back as the size used, which then trims the buffer.
    uLongf len = out.size() - 8;
    EXPECT_EQ(compress2(out.data() + 8, &len, fws.data() + 8, fws.size() - 8, 9), Z_OK);
    out.resize(8 + len);
    return out;
}

Bytes Inflate(const Bytes& cws) {
    // The buffer is sized from the length field, so a field that is too small makes uncompress
    // fail and one that is too large fails the length check below.
    Bytes out(GetU32(cws, 4));
    std::copy(cws.begin(), cws.begin() + 8, out.begin());
    uLongf len = out.size() - 8;
    EXPECT_EQ(uncompress(out.data() + 8, &len, cws.data() + 8, cws.size() - 8), Z_OK);
    EXPECT_EQ(len, out.size() - 8);
    return out;
}

void Write(const std::string& path, const Bytes& b) {
    // A fatal assertion needs a function returning void, and it ends only this helper, not the
    // test that called it. Read returns a value and so uses EXPECT_TRUE.
    ASSERT_TRUE(platform::WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(b.data()), b.size())));
}

Bytes Read(const std::string& path) {
    std::string s;
    EXPECT_TRUE(platform::ReadWholeFile(path, s));
    return Bytes(s.begin(), s.end());
}

// Two bytes of tag header followed by four bytes of flags, with the lowest flag bit set.
const Bytes kInsertedTag = {0x44, 0x11, 0x01, 0x00, 0x00, 0x00};

}  // namespace

TEST(SwfPatcher, InsertsFileAttributesBeforeTheFirstTag) {
    TempFolder dir;
    const std::string path = dir / "m.swf";
    const Bytes before = Movie(kBackgroundThenEnd);
    Write(path, before);
    ASSERT_EQ(publish::AddNetworkPrivileges(path), publish::NetworkPatchResult::Patched);
    const Bytes after = Read(path);
    // The sample is 8 + 9 + 4 + 9 = 30 bytes, so the result is 36 and the length field must say so
    // too.
    ASSERT_EQ(after.size(), before.size() + 6);
    EXPECT_EQ(GetU32(after, 4), after.size());
    // nbits 15: 65 bits, 9 rectangle bytes, first tag at 8 + 9 + 4 = 21.
    EXPECT_EQ(Bytes(after.begin() + 21, after.begin() + 27), kInsertedTag);
    EXPECT_EQ(Bytes(after.begin() + 27, after.end()), Bytes(before.begin() + 21, before.end()));
    EXPECT_EQ(Bytes(after.begin() + 8, after.begin() + 21),
              Bytes(before.begin() + 8, before.begin() + 21));
    // Patching again changes nothing.
    EXPECT_EQ(publish::AddNetworkPrivileges(path), publish::NetworkPatchResult::AlreadyAllowed);
    EXPECT_EQ(Read(path), after);
}

// With the tag already present nothing is inserted: the flags go from 0x08 to 0x09 and the size
// stays. The narrow rectangle puts the first tag at 15 instead of 21, so a fixed offset would not
// find it.
TEST(SwfPatcher, SetsTheBitInAnExistingFileAttributesTag) {
    TempFolder dir;
    const std::string path = dir / "m.swf";
    Bytes tags = {0x44, 0x11, 0x08, 0x00, 0x00, 0x00};
    tags.insert(tags.end(), kBackgroundThenEnd.begin(), kBackgroundThenEnd.end());
    const Bytes before = Movie(tags, 3);
    Write(path, before);
    ASSERT_EQ(publish::AddNetworkPrivileges(path), publish::NetworkPatchResult::Patched);
    Bytes after = Read(path);
    ASSERT_EQ(after.size(), before.size());
    const std::size_t first = 8 + 3 + 4;  // 17 bits: 3 rectangle bytes
    EXPECT_EQ(GetU32(after, first + 2), 0x09u);
    // Takes the new bit out again; equality with the original then proves that no other byte was
    // touched.
    after[first + 2] = 0x08;
    EXPECT_EQ(after, before);
}

TEST(SwfPatcher, CompressedMovieStaysCompressedWithTheUncompressedLength) {
    TempFolder dir;
    const std::string path = dir / "m.swf";
    const Bytes plain = Movie(kBackgroundThenEnd);
    Write(path, Compress(plain));
    ASSERT_EQ(publish::AddNetworkPrivileges(path), publish::NetworkPatchResult::Patched);
    const Bytes after = Read(path);
    ASSERT_EQ(after[0], 'C');
    // Here the field differs from the size of the file on disk: it is 36, the length after
    // decompression, which Inflate relies on.
    EXPECT_EQ(GetU32(after, 4), plain.size() + 6);
    const Bytes inflated = Inflate(after);
    EXPECT_EQ(Bytes(inflated.begin() + 21, inflated.begin() + 27), kInsertedTag);
    EXPECT_EQ(Bytes(inflated.begin() + 27, inflated.end()), Bytes(plain.begin() + 21, plain.end()));
}

TEST(SwfPatcher, DamagedFilesAreRejectedAndLeftAsTheyWere) {
    Bytes badCompression = Compress(Movie(kBackgroundThenEnd));
    // Cuts off the last four bytes, which hold the zlib checksum, so the stream cannot be
    // completed.
    badCompression.resize(badCompression.size() - 4);
    Bytes wrongLength = Compress(Movie(kBackgroundThenEnd));
    // The stream itself is intact, but the header promises ten bytes more than it yields.
    PutU32(wrongLength, 4, GetU32(wrongLength, 4) + 10);
    // This movie and the next have a correct header and length, since Movie() writes them; the
    // fault lies in the tag, so it shows only when the tags are read.
    Bytes tagPastEnd = Movie({0x7F, 0x00, 0xFF, 0xFF, 0x00, 0x00});
    Bytes shortAttributes = Movie({0x42, 0x11, 0x00, 0x00, 0x00, 0x00});
    struct Case {
        const char* name;
        Bytes bytes;
        const char* diagnostic;
    } cases[] = {
        {"short", {'F', 'W', 'S', 6, 8}, "too short"},
        {"header only", {'F', 'W', 'S', 6, 8, 0, 0, 0}, "too short"},
        {"signature",
         {'Z', 'W', 'S', 6, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "bad signature"},
        {"second letter",
         {'F', 'X', 'S', 6, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "bad signature"},
        {"no tags", Movie({}), "too short"},
        {"truncated stream", badCompression, "bad compression"},
        {"wrong length", wrongLength, "bad compression"},
        {"tag past end", tagPastEnd, "unexpected eof"},
        {"short attributes", shortAttributes, "unexpected eof"},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / (std::string(c.name) + ".swf");
        Write(path, c.bytes);
        std::string error;
        EXPECT_EQ(publish::AddNetworkPrivileges(path, &error), publish::NetworkPatchResult::Failed);
        EXPECT_NE(error.find(c.diagnostic), std::string::npos) << error;
        EXPECT_EQ(Read(path), c.bytes);
        // The same movie in memory fails the same way.
        Bytes inMemory = c.bytes;
        // Emptied so that the message from the file version cannot satisfy the check for the
        // memory version.
        error.clear();
        EXPECT_EQ(publish::AddNetworkPrivileges(inMemory, path, &error),
                  publish::NetworkPatchResult::Failed);
        EXPECT_NE(error.find(c.diagnostic), std::string::npos) << error;
        // In memory a failure empties the vector, while the file version leaves its file alone. A
        // caller that still needs the movie has to keep a copy.
        EXPECT_TRUE(inMemory.empty());
    }
    std::string error;
    EXPECT_EQ(publish::AddNetworkPrivileges(dir / "absent.swf", &error),
              publish::NetworkPatchResult::Failed);
    EXPECT_FALSE(error.empty());
}

TEST(SwfPatcher, FailedWriteLeavesTheOldFile) {
    TempFolder dir;
    const std::string path = dir / "m.swf";
    const Bytes before = Movie(kBackgroundThenEnd);
    Write(path, before);
    // Runs the steps one by one so that only the write fails, after the flag has been set in the
    // patcher's own data.
    CSwfPatcher patcher;
    ASSERT_TRUE(patcher.ReadFile(path));
    ASSERT_TRUE(patcher.CheckHeader());
    ASSERT_TRUE(patcher.SetNetworkFlag());
    // The target's folder is gone: the temporary file cannot be made.
    EXPECT_FALSE(patcher.WriteFile(dir / "gone/m.swf"));
    EXPECT_EQ(Read(path), before);
    // Counts the entries in the folder: only m.swf may be left, with no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Folder()),
                            std::filesystem::directory_iterator()),
              1);
}

// A movie patched in memory before it is written is the file that patching it on disk gives.
TEST(SwfPatcher, PatchingInMemoryGivesTheSameFileAsOnDisk) {
    const Bytes allowed = Movie({0x44, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00});
    const struct {
        const char* name;
        Bytes movie;
        publish::NetworkPatchResult result;
    } cases[] = {
        {"plain", Movie(kBackgroundThenEnd), publish::NetworkPatchResult::Patched},
        {"compressed", Compress(Movie(kBackgroundThenEnd)), publish::NetworkPatchResult::Patched},
        {"already allowed", allowed, publish::NetworkPatchResult::AlreadyAllowed},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / (std::string(c.name) + ".swf");
        Write(path, c.movie);
        EXPECT_EQ(publish::AddNetworkPrivileges(path), c.result);
        Bytes inMemory = c.movie;
        std::string error;
        EXPECT_EQ(publish::AddNetworkPrivileges(inMemory, path, &error), c.result) << error;
        // Holds for the already allowed movie too: it is neither rewritten nor emptied, and both
        // versions keep the original bytes.
        EXPECT_EQ(inMemory, Read(path));
    }
}
