// Reading files whole: special files and files beyond the limit of their kind are refused
// before anything is read, with the file and the reason in the message.
#include "platform/AtomicFile.h"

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
