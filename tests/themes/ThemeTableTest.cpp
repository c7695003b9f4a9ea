/*
 * Tests the theme table reader in two ways: on the project's own themes.txt, whose catalogue rows
 * must line up with the publisher's compiled table, and on small temporary files that hold one
 * chosen row or fault. CatalogueThemes supplies the rows for the first kind, and a row's position
 * there serves as its index into the compiled table. TempTable supplies the files for the second
 * kind and removes them when the test ends.
 */
#include "ThemeResources.h"
#include "ThemeTable.h"
#include "document/ThemeStrips.h"
#include "publish/ThemeTables.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kTable = std::string(PICTAVO_TEST_SOURCE_DIR) + "/resources/theme/themes.txt";

// Keeps file order, which the index comparisons rely on. A failed read is recorded with EXPECT
// because ASSERT cannot be used in a function that returns a value; the function then goes on and
// returns whatever was read, so callers that index the result check its size first.
std::vector<resgen::ThemeEntry> CatalogueThemes() {
    std::vector<resgen::ThemeEntry> all, listed;
    std::string error;
    EXPECT_TRUE(resgen::ReadThemeTable(kTable, all, error)) << error;
    for (const auto& e : all) {
        if (e.inCatalogue) listed.push_back(e);
    }
    return listed;
}

TEST(ThemeTable, RowsFollowThePublishersThemeTable) {
    const auto themes = CatalogueThemes();
    ASSERT_EQ(themes.size(), static_cast<std::size_t>(kFrameThemeCount));
    for (int i = 0; i < kFrameThemeCount; ++i) {
        // Compares by position, so two swapped rows fail even when both are present.
        EXPECT_EQ(themes[static_cast<std::size_t>(i)].frameId, g_FrameThemeInfo[i].nFrameId) << i;
        EXPECT_EQ(themes[static_cast<std::size_t>(i)].name, g_FrameThemeInfo[i].szName) << i;
    }
}

// Projects take their strip flag from the theme; the catalogue and the clips must agree.
TEST(ThemeTable, ProjectsStripFlagAgreesWithTheCatalogue) {
    const auto themes = CatalogueThemes();
    ASSERT_EQ(themes.size(), static_cast<std::size_t>(kFrameThemeCount));
    for (int i = 0; i < kFrameThemeCount; ++i)
        EXPECT_EQ(ClassicThemeHasThumbnails(i), themes[static_cast<std::size_t>(i)].thumbnails)
            << i;
}

TEST(ThemeTable, ThePlainThemeIsAClipButNotACatalogueEntry) {
    std::vector<resgen::ThemeEntry> all;
    std::string error;
    ASSERT_TRUE(resgen::ReadThemeTable(kTable, all, error)) << error;
    // Searches the unfiltered rows, because CatalogueThemes would have dropped this one.
    auto it = std::find_if(all.begin(), all.end(), [](const auto& e) { return e.frameId == 363; });
    ASSERT_NE(it, all.end());
    EXPECT_FALSE(it->inCatalogue);
}

TEST(ThemeTable, EveryThemeLooksDifferent) {
    // Holds the pixels of the previews drawn so far; insert reports false when an identical
    // picture is already there. All are drawn at the same requested size, so one differing pixel
    // makes a theme distinct.
    std::set<std::vector<std::uint32_t>> seen;
    for (const auto& theme : CatalogueThemes()) {
        const resgen::Raster r = resgen::DrawThemePreview(theme, 160, 120);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < r.Height(); ++y)
            for (int x = 0; x < r.Width(); ++x) pixels.push_back(r.At(x, y));
        EXPECT_TRUE(seen.insert(pixels).second) << theme.name << " looks like another theme";
    }
}

// A table file that exists as long as the object does, so the object must outlive the read.
class TempTable {
public:
    explicit TempTable(const std::string& text) {
        // The process id keeps test processes that run side by side apart, and the counter keeps
        // several tables of one process apart, as in themes_table_4321_0.txt and
        // themes_table_4321_1.txt.
        path_ =
            std::filesystem::temp_directory_path() / ("themes_table_" + std::to_string(::getpid()) +
                                                      "_" + std::to_string(counter_++) + ".txt");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the reader opens the file.
        std::ofstream(path_) << text;
    }
    ~TempTable() { std::filesystem::remove(path_); }
    std::string Path() const { return path_.string(); }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

// A faulty row and a piece of the message the reader must give for it.
struct BadLine {
    const char* line;
    const char* reason;
};

// GoogleTest finds this by its name and signature and prints the reason for a failing case instead
// of the raw bytes of the struct.
void PrintTo(const BadLine& bad, std::ostream* os) {
    *os << bad.reason;
}

// Test names must be unique and free of spaces. The reasons are neither, since "fixed size" occurs
// twice, so the index is used: Case0, Case1 and so on.
std::string CaseName(const testing::TestParamInfo<BadLine>& param) {
    return "Case" + std::to_string(param.index);
}

class ThemeTableErrors : public testing::TestWithParam<BadLine> {};

TEST_P(ThemeTableErrors, NameTheLineAndTheFault) {
    const std::string good =
        "157|Page|framed|C2CECE|9AAAAA|FFFFFF|4A5A6A|202830|corners|round|no|-|ok\n";
    TempTable table("# comment\n" + good + GetParam().line + "\n");
    std::vector<resgen::ThemeEntry> out;
    std::string error;
    EXPECT_FALSE(resgen::ReadThemeTable(table.Path(), out, error));
    EXPECT_NE(error.find(":3: "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// The cases spoil one part of the same row at a time: a dropped last field that leaves 12, a
// letter as the id, a G in a colour, an unknown layout, "maybe" as a flag, a size without its
// photo part, and a width of zero.
INSTANTIATE_TEST_SUITE_P(
    Lines, ThemeTableErrors,
    testing::Values(
        BadLine{"158|Paper|card|F4EEDC|E0D6BC|FFFFFF|8A7A5A|3A3020|none|tab|no|-", "13 fields"},
        BadLine{"x|Paper|card|F4EEDC|E0D6BC|FFFFFF|8A7A5A|3A3020|none|tab|no|-|d", "clip id"},
        BadLine{"158|Paper|card|F4EEDG|E0D6BC|FFFFFF|8A7A5A|3A3020|none|tab|no|-|d", "colours"},
        BadLine{"158|Paper|oval|F4EEDC|E0D6BC|FFFFFF|8A7A5A|3A3020|none|tab|no|-|d", "layout"},
        BadLine{"158|Paper|card|F4EEDC|E0D6BC|FFFFFF|8A7A5A|3A3020|none|tab|maybe|-|d",
                "yes or no"},
        BadLine{"158|Paper|card|F4EEDC|E0D6BC|FFFFFF|8A7A5A|3A3020|none|tab|no|640x480|d",
                "fixed size"},
        BadLine{"158|Paper|card|F4EEDC|E0D6BC|FFFFFF|8A7A5A|3A3020|none|tab|no|0x480:1x1|d",
                "fixed size"}),
    CaseName);

TEST(ThemeTable, ReadsFixedSizesAndFlags) {
    // The leading plus marks a row that is not in the catalogue. In the size field the movie's
    // size comes before the colon and the photo's after it.
    TempTable table(
        "+363|Plain|full|000000|000000|000000|808080|FFFFFF|none|plain|yes|640x480:262x312|d\n");
    std::vector<resgen::ThemeEntry> out;
    std::string error;
    ASSERT_TRUE(resgen::ReadThemeTable(table.Path(), out, error)) << error;
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].inCatalogue);
    EXPECT_TRUE(out[0].thumbnails);
    EXPECT_TRUE(out[0].fixedSize);
    EXPECT_EQ(out[0].width, 640);
    EXPECT_EQ(out[0].height, 480);
    EXPECT_EQ(out[0].photoWidth, 262);
    EXPECT_EQ(out[0].photoHeight, 312);
    // The accent is the only 808080 in the row, so reading a neighbouring colour field by mistake
    // would show.
    EXPECT_EQ(out[0].accent, 0x808080u);
}

}  // namespace
