/*
 * Checks how the user's base folders are worked out from environment variables and user-dirs.dirs,
 * how missing folders are created, and how the program's data folder is found. Each lookup test
 * sets or unsets its variables first, because the answers follow the environment at the time of
 * the call. Only the search for the data folder is remembered; its override variable is looked at
 * again on later calls.
 */
#include "platform/SpecialFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/ScopedTemp.h"
#include "platform/AppFolder.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::ScopedTempFolder;

TEST(SpecialFolders, XdgVariablesRedirectTheFolders) {
    ScopedTempFolder temp("folders");
    ScopedEnv env;
    env.Set("HOME", temp / "home");
    // The trailing slash is there on purpose: the folder comes back without it, so callers can
    // append "/name".
    env.Set("XDG_CONFIG_HOME", temp / "cfg/");
    env.Set("XDG_DATA_HOME", temp / "data");
    env.Set("XDG_CACHE_HOME", temp / "cache");
    env.Set("XDG_DOCUMENTS_DIR", temp / "docs");
    EXPECT_EQ(platform::GetHomeFolder(), temp / "home");
    EXPECT_EQ(platform::GetConfigFolder(), temp / "cfg");
    EXPECT_EQ(platform::GetDataFolder(), temp / "data");
    EXPECT_EQ(platform::GetCacheFolder(), temp / "cache");
    EXPECT_EQ(platform::GetDocumentsFolder(), temp / "docs");
}

TEST(SpecialFolders, UnsetOrRelativeVariablesFallBackToHome) {
    ScopedTempFolder temp("folders");
    ScopedEnv env;
    env.Set("HOME", temp.Path());
    env.Unset("XDG_CONFIG_HOME");
    // A relative path and an empty value both count as unset, so the result does not depend on the
    // current directory.
    env.Set("XDG_DATA_HOME", "relative/data");
    env.Set("XDG_CACHE_HOME", "");
    env.Unset("XDG_DOCUMENTS_DIR");
    EXPECT_EQ(platform::GetConfigFolder(), temp / ".config");
    EXPECT_EQ(platform::GetDataFolder(), temp / ".local/share");
    EXPECT_EQ(platform::GetCacheFolder(), temp / ".cache");
    EXPECT_EQ(platform::GetDocumentsFolder(), temp / "Documents");
}

TEST(SpecialFolders, DocumentsFolderComesFromUserDirs) {
    struct Case {
        const char* line;
        std::string expected;  // relative to HOME; empty: the default
    };
    // A value counts only if it is absolute or starts with $HOME as a whole word: $HOMEWORK/x is
    // not read as $HOME followed by WORK/x. Comment lines and other folders' entries are passed
    // over, which leaves the default.
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", "/Dokumente"},
        {"XDG_DOCUMENTS_DIR=\"/srv/docs/\"", "/srv/docs"},
        {"# XDG_DOCUMENTS_DIR=\"$HOME/Commented\"", ""},
        {"XDG_DOCUMENTS_DIR=relative", ""},
        {"XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"", ""},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"", ""},
    };
    for (const Case& c : cases) {
        ScopedTempFolder temp("folders");
        ScopedEnv env;
        env.Set("HOME", temp.Path());
        env.Set("XDG_CONFIG_HOME", temp / "cfg");
        // With the variable unset, the answer can come only from the file or the default.
        env.Unset("XDG_DOCUMENTS_DIR");
        std::filesystem::create_directories(temp / "cfg");
        std::ofstream(temp / "cfg/user-dirs.dirs") << c.line << "\n";
        // An empty expectation means Documents below HOME, a /srv path is compared as it stands,
        // and the rest get HOME in front: "/Dokumente" becomes the temporary folder plus
        // "/Dokumente".
        std::string expected = c.expected.empty() ? temp / "Documents" : c.expected;
        if (c.expected.rfind("/srv", 0) != 0 && !c.expected.empty())
            expected = temp.Path() + c.expected;
        EXPECT_EQ(platform::GetDocumentsFolder(), expected) << c.line;
    }
}

TEST(SpecialFolders, CreateDirectoriesMakesEveryMissingLevel) {
    ScopedTempFolder temp("folders");
    const std::string deep = temp / "a/b/c d/e";
    EXPECT_TRUE(platform::CreateDirectories(deep));
    EXPECT_TRUE(platform::FolderExists(deep));
    EXPECT_TRUE(platform::CreateDirectories(deep + "/"));  // already there
    std::ofstream(temp / "file") << "x";
    std::string error;
    // A regular file in the middle of the path and one at its very end both make the call fail;
    // only an existing folder counts as already there.
    EXPECT_FALSE(platform::CreateDirectories(temp / "file/sub", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(platform::CreateDirectories(temp / "file", &error));
    EXPECT_FALSE(platform::CreateDirectories("", &error));
    EXPECT_TRUE(platform::RegularFileExists(temp / "file"));
    EXPECT_FALSE(platform::RegularFileExists(deep));
}

TEST(AppFolder, EnvironmentOverrideWins) {
    ScopedEnv env;
    env.Set("PICTAVO_APP_FOLDER", "/opt/pictavo/data/");
    EXPECT_EQ(GetAppFolder(), "/opt/pictavo/data");
}

TEST(AppFolder, BuildTreeDataFolderBesideTheProgramFolder) {
    // The test binary lives in build/tests/, so without the override the build tree's
    // data folder (build/data) is found beside it.
    ScopedEnv env;
    env.Unset("PICTAVO_APP_FOLDER");
    const std::string expected =
        std::filesystem::weakly_canonical(std::string(PICTAVO_TEST_BINARY_DIR) + "/data").string();
    // Both sides are made canonical, so a symbolic link or ".." in one of them does not make the
    // same folder look different.
    EXPECT_EQ(std::filesystem::weakly_canonical(GetAppFolder()).string(), expected);
}

TEST(AppFolder, IsSearchedOnceWhileTheOverrideIsStillRead) {
    // Asked for with every painted item: the program's path and the candidate folders are
    // looked at once, from any thread.
    ScopedEnv env;
    env.Unset("PICTAVO_APP_FOLDER");
    const std::string first = GetAppFolder();
    std::vector<std::thread> painters;
    for (int t = 0; t < 4; ++t) {
        // first is captured by reference and only read by the threads, which are joined before it
        // goes out of scope.
        painters.emplace_back([&first] {
            for (int i = 0; i < 500; ++i) EXPECT_EQ(GetAppFolder(), first);
        });
    }
    for (std::thread& painter : painters) painter.join();
    EXPECT_EQ(platform::FindAppFolder().folder, first);
    // One search serves the 2001 calls above and FindAppFolder. The count also holds if an earlier
    // test in the same process already caused the search.
    EXPECT_EQ(platform::AppFolderSearches(), 1);
    // A folder set for this run afterwards still wins.
    env.Set("PICTAVO_APP_FOLDER", "/opt/later/data");
    EXPECT_EQ(GetAppFolder(), "/opt/later/data");
    env.Unset("PICTAVO_APP_FOLDER");
    // The override was not stored over the remembered folder, so unsetting it brings the first
    // answer back.
    EXPECT_EQ(GetAppFolder(), first);
}

TEST(ExecutablePath, NamesThisTestProgram) {
    const std::string exe = platform::GetExecutablePath();
    // This is the file name of the test binary, so renaming the binary in the build means changing
    // it here too.
    EXPECT_EQ(std::filesystem::path(exe).filename(), "platform_tests");
}

}  // namespace
