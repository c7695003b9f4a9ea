// Reading files whole: special files and files beyond the limit of their kind are refused
// before anything is read, with the file and the reason in the message.
#include "platform/AtomicFile.h"
#include "platform/FileReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>

#include "../support/ScopedTemp.h"

namespace {

testsupport::ScopedTempFolder& Folder() {
    static testsupport::ScopedTempFolder folder("read-limit");
    return folder;
}

}  // namespace

// Fault: /dev/zero, a FIFO or a multi-GB file was read until memory ran out (or forever).
TEST(ReadLimits, DevZeroFifoAndOversizedFilesAreRefusedWithTheReason) {
    const std::string fifo = Folder() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = Folder() / "sparse.jpg";
    std::ofstream(sparse) << "x";
    std::filesystem::resize_file(sparse, platform::kPhotoFileLimit + 1);

    struct Case {
        std::string path;
        std::uint64_t limit;
        std::string reason;
    };
    const Case cases[] = {
        {"/dev/zero", platform::kDefaultReadLimit, "/dev/zero: not a regular file"},
        {fifo, platform::kDefaultReadLimit, fifo + ": not a regular file"},
        {Folder().Path(), platform::kDefaultReadLimit, ": not a regular file"},
        {sparse, platform::kPhotoFileLimit, sparse + ": the file is too large (512 MiB, at most"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string bytes = "old", error;
        EXPECT_FALSE(platform::ReadWholeFile(c.path, bytes, &error, c.limit));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(bytes.empty());
    }
    // The same file within a larger limit is read.
    std::string bytes;
    const std::string small = Folder() / "small";
    std::ofstream(small) << "12345";
    EXPECT_TRUE(platform::ReadWholeFile(small, bytes, nullptr, 5));
    EXPECT_EQ(bytes, "12345");
    std::string error;
    EXPECT_FALSE(platform::ReadWholeFile(small, bytes, &error, 4));
    EXPECT_NE(error.find("too large (5 bytes, at most 4 bytes"), std::string::npos) << error;
}

// The piece-by-piece reader keeps the same limits and reads the file to its end.
TEST(ReadLimits, PieceReaderRefusesSpecialAndOversizedFilesAndReadsToTheEnd) {
    const std::string small = Folder() / "pieces";
    std::ofstream(small) << "0123456789";
    struct Case {
        std::string path;
        std::uint64_t limit;
        const char* reason;
    };
    const Case refused[] = {
        {"/dev/zero", platform::kDefaultReadLimit, "not a regular file"},
        {Folder().Path(), platform::kDefaultReadLimit, "not a regular file"},
        {small, 9, "too large"},
        {Folder() / "absent", platform::kDefaultReadLimit, "cannot open"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.path);
        platform::FileReader reader;
        std::string error;
        EXPECT_FALSE(reader.Open(c.path, c.limit, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        char buffer[4];
        EXPECT_EQ(reader.Read(buffer, sizeof buffer, &error), -1);
    }
    platform::FileReader reader;
    ASSERT_TRUE(reader.Open(small, 10));
    std::string got;
    char buffer[4];
    for (long n; (n = reader.Read(buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    EXPECT_EQ(got, "0123456789");
    EXPECT_EQ(reader.Read(buffer, sizeof buffer), 0);
}
