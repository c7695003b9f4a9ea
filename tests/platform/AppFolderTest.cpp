// Where the program finds its data folder: the build tree, an install under any prefix, the
// prefix the build was configured for; and a lookup that finds none says where it looked.
#include "platform/AppFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/ScopedTemp.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::ScopedTempFolder;

// A data folder: what the program reads first (its theme catalogue) is there.
void MakeDataFolder(const std::string& folder) {
    std::filesystem::create_directories(folder + "/theme");
    std::ofstream(folder + "/theme/theme.xml") << "<Pictavo_Theme Theme_count=\"1\"/>";
}

TEST(AppFolderLookup, InstalledUnderAnotherPrefixFindsTheDataBesideTheProgram) {
    // The regression: an install under a prefix other than the configured one opened with no
    // pictures and no themes, as the data was looked for at the configured prefix only.
    struct Case {
        const char* what;
        std::vector<std::string> dataAt;  // relative to the temporary folder
        std::string found;                // relative; empty: none
    };
    const Case cases[] = {
        {"build tree", {"build/data"}, "build/data"},
        {"installed beside the program",
         {"build/share/pictavo-professional"},
         "build/share/pictavo-professional"},
        {"configured prefix", {"configured"}, "configured"},
        {"the build tree before an install in the same place",
         {"build/data", "build/share/pictavo-professional", "configured"},
         "build/data"},
        {"beside the program before the configured prefix",
         {"build/share/pictavo-professional", "configured"},
         "build/share/pictavo-professional"},
        {"nowhere", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempFolder temp("appfolder");
        for (const std::string& at : c.dataAt) MakeDataFolder(temp / at);
        const platform::AppFolderLookup lookup =
            platform::FindAppFolderFor(temp / "build/bin/pictavo", temp / "configured/");
        EXPECT_EQ(lookup.folder, c.found.empty() ? std::string() : temp / c.found);
        const std::vector<std::string> tried = {
            temp / "build/data", temp / "build/share/pictavo-professional", temp / "configured"};
        EXPECT_EQ(lookup.tried, tried);
    }
}

TEST(AppFolderLookup, AFolderWithoutTheProgramDataDoesNotCount) {
    // An unrelated "data" folder beside bin/ (an install under /srv, say) is passed over.
    ScopedTempFolder temp("appfolder");
    std::filesystem::create_directories(temp / "prefix/data/photos");
    MakeDataFolder(temp / "prefix/share/pictavo-professional");
    const platform::AppFolderLookup lookup =
        platform::FindAppFolderFor(temp / "prefix/bin/pictavo", temp / "configured");
    EXPECT_EQ(lookup.folder, temp / "prefix/share/pictavo-professional");
    EXPECT_FALSE(platform::IsAppFolder(temp / "prefix/data"));
}

TEST(AppFolderLookup, TheConfiguredFolderIsNotListedTwice) {
    const std::vector<std::string> folders =
        platform::AppFolderCandidates("/usr/bin/pictavo", "/usr/share/pictavo-professional");
    EXPECT_EQ(folders, (std::vector<std::string>{"/usr/data", "/usr/share/pictavo-professional"}));
    // A program in the root folder's bin/.
    EXPECT_EQ(platform::AppFolderCandidates("/bin/pictavo", "/opt/p"),
              (std::vector<std::string>{"/data", "/share/pictavo-professional", "/opt/p"}));
}

TEST(AppFolderLookup, TheEnvironmentOverrideIsTakenAsItIs) {
    ScopedEnv env;
    env.Set("PICTAVO_APP_FOLDER", "/nowhere/data/");
    const platform::AppFolderLookup lookup = platform::FindAppFolder();
    EXPECT_EQ(lookup.folder, "/nowhere/data");
    EXPECT_EQ(lookup.tried, std::vector<std::string>{"/nowhere/data"});
}

}  // namespace
