/*
 * Checks that writing a file replaces its content as a whole or leaves the old content in place,
 * for both the ordinary and the scratch writer. Each test works in a folder of its own, and
 * failures are provoked by a missing parent folder or a folder without write permission.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests running in parallel out of each other's
        // folders.
        dir_ = fs::temp_directory_path() /
               ("atomic-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // A test may have taken write permission from the folder, and without it the entries
        // inside could not be removed.
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesContentAndLeavesNoTemporary) {
    std::string path = (dir_ / "a.xml").string();
    ASSERT_TRUE(platform::WriteFileAtomically(path, "old"));
    ASSERT_TRUE(platform::WriteFileAtomically(path, "new content"));
    std::string got;
    ASSERT_TRUE(platform::ReadWholeFile(path, got));
    EXPECT_EQ(got, "new content");
    // Counts the folder's entries: only the target may be there, so a leftover temporary file
    // would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFileAndSaysWhy) {
    std::string path = (dir_ / "a.xml").string();
    ASSERT_TRUE(platform::WriteFileAtomically(path, "old"));
    if (::geteuid() == 0) {
        // root ignores folder permissions: make the target a folder's name instead.
        std::string error;
        EXPECT_FALSE(platform::WriteFileAtomically((dir_ / "missing" / "b").string(), "x", &error));
        EXPECT_NE(error.find("missing"), std::string::npos);
    } else {
        // Without write permission no new file can be created in the folder, while the existing
        // one can still be read for the check below.
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
        std::string error;
        EXPECT_FALSE(platform::WriteFileAtomically(path, "new", &error));
        EXPECT_FALSE(error.empty());
    }
    std::string got;
    ASSERT_TRUE(platform::ReadWholeFile(path, got));
    EXPECT_EQ(got, "old");
}

// Working files skip only the wait for the disk: same replacement, same failure.
TEST_F(AtomicFileTest, ScratchFilesAreReplacedAndFailLikeOthers) {
    const std::string path = (dir_ / "scratch.jpg").string();
    ASSERT_TRUE(platform::WriteScratchFileAtomically(path, "old"));
    ASSERT_TRUE(platform::WriteScratchFileAtomically(path, "new content"));
    std::string got;
    ASSERT_TRUE(platform::ReadWholeFile(path, got));
    EXPECT_EQ(got, "new content");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    std::string error;
    // The parent folder does not exist, and the message must name the path that failed.
    EXPECT_FALSE(
        platform::WriteScratchFileAtomically((dir_ / "missing" / "b").string(), "x", &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST_F(AtomicFileTest, ReadingAMissingFileFails) {
    std::string got = "untouched", error;
    EXPECT_FALSE(platform::ReadWholeFile((dir_ / "none").string(), got, &error));
    EXPECT_FALSE(error.empty());
}
