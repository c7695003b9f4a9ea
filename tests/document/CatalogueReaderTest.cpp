// The transition and theme catalogues as the pages read them, and the movie limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../support/ScopedTemp.h"
#include "document/CatalogueText.h"
#include "document/MovieLimits.h"
#include "document/ThemeCatalogue.h"
#include "document/TransitionCatalogue.h"

namespace {

// Creates the parent folders first because an ofstream makes no directories. The stream is a
// temporary that closes at the end of its statement, so a reader called next finds the whole text
// on disk. Opening it this way also truncates, so a second call on the same path replaces the
// earlier catalogue.
void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Googletest builds a fresh fixture for each test, so a test has a catalogue in app_ only after it
// calls Transitions or Themes. The tests for a missing file depend on that.
class CatalogueReaderTest : public ::testing::Test {
protected:
    testsupport::ScopedTempFolder app_{"catalogue"};
    void Transitions(const std::string& xml) {
        Write(app_ / "transition_effect/transition.xml", xml);
    }
    void Themes(const std::string& xml) { Write(app_ / "theme/theme.xml", xml); }
};

// The declared count sets the length of the list and the id sets the position, whatever the order
// of the elements: id 2 stands first in the XML but lands in entries[2].
TEST_F(CatalogueReaderTest, TransitionEntriesComeById) {
    Transitions(R"(<Pictavo_Transition Transition_count="3">
      <transition_data id="2" name="Third" description="c" thumbnail_image="3.png"/>
      <transition_data id="0" name="First" description="a" thumbnail_image="sub\1.png"/>
    </Pictavo_Transition>)");
    const TransitionCatalogue c = ReadTransitionCatalogue(app_.Path());
    EXPECT_TRUE(c.problem.empty()) << c.problem;
    ASSERT_EQ(c.entries.size(), 3u);
    EXPECT_EQ(c.entries[0].name, "First");
    // The backslash of the XML value comes back as a forward slash, and the path is rooted in the
    // folder that holds the catalogue.
    EXPECT_EQ(c.entries[0].picturePath, app_ / "transition_effect/sub/1.png");
    // An id without an element still has its entry, without a picture.
    EXPECT_EQ(c.entries[1].name, "");
    EXPECT_EQ(c.entries[1].picturePath, "");
    EXPECT_EQ(c.entries[2].description, "c");
}

TEST_F(CatalogueReaderTest, BadTransitionCataloguesGiveAnEmptyListAndAReason) {
    struct Case {
        const char* what;
        const char* xml;  // null: no file at all
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"damaged", "<Pictavo_Transition Transition_count=\"3\"><transition_data"},
        {"no count",
         "<Pictavo_Transition><transition_data id=\"0\" name=\"A\"/></Pictavo_Transition>"},
        {"negative", "<Pictavo_Transition Transition_count=\"-4\"/>"},
        {"not a number", "<Pictavo_Transition Transition_count=\"many\"/>"},
    };
    for (const Case& k : cases) {
        // Clears what the previous row wrote; without it the row with a null xml could read a
        // stale file. Write makes the folder again when a row has text.
        std::filesystem::remove_all(app_ / "transition_effect");
        if (k.xml) Transitions(k.xml);
        const TransitionCatalogue c = ReadTransitionCatalogue(app_.Path());
        EXPECT_TRUE(c.entries.empty()) << k.what;
        EXPECT_FALSE(c.problem.empty()) << k.what;
        // The reason has to stay on a single line, even when the XML is broken.
        EXPECT_EQ(c.problem.find('\n'), std::string::npos) << k.what;
    }
}

// A count above the limit shortens the list instead of rejecting it: of ids 0 to 59 the first 52
// survive, so the last name is E51. The reason must quote the declared 60.
TEST_F(CatalogueReaderTest, MoreThanFiftyTwoEffectsAreCutWithAReason) {
    std::string xml = "<Pictavo_Transition Transition_count=\"60\">";
    for (int i = 0; i < 60; ++i)
        xml += "<transition_data id=\"" + std::to_string(i) + "\" name=\"E" + std::to_string(i) +
               "\"/>";
    Transitions(xml + "</Pictavo_Transition>");
    const TransitionCatalogue c = ReadTransitionCatalogue(app_.Path());
    ASSERT_EQ(c.entries.size(), 52u);
    EXPECT_EQ(c.entries[51].name, "E51");
    EXPECT_NE(c.problem.find("60"), std::string::npos) << c.problem;
}

// The limit counts bytes, not characters. The x's fill 253 of the 254 usable bytes, the one left
// cannot hold a two-byte é, so both é go and the result ends one byte short of the limit.
TEST_F(CatalogueReaderTest, LongTextsAreCutAtTheFieldSizeOnACharacterBoundary) {
    std::string name(253, 'x');
    name += "\xC3\xA9\xC3\xA9";  // 253 + 4 bytes: the cut at 254 would split the first é
    Transitions("<Pictavo_Transition Transition_count=\"1\"><transition_data id=\"0\" name=\"" +
                name + "\"/></Pictavo_Transition>");
    const TransitionCatalogue c = ReadTransitionCatalogue(app_.Path());
    ASSERT_EQ(c.entries.size(), 1u);
    EXPECT_EQ(c.entries[0].name, std::string(253, 'x'));
}

// A refusal is an empty string, the same value an entry without a picture has. The second case
// climbs out with backslashes, so they must count as separators even where the platform treats
// them as ordinary name characters. The test creates none of these folders, so the accepted path
// does not depend on the picture existing.
TEST(CatalogueText, PicturesOutsideTheFolderAreRefused) {
    EXPECT_EQ(catalogue::PicturePath("/app/theme", "a.png"), "/app/theme/a.png");
    EXPECT_EQ(catalogue::PicturePath("/app/theme", "..\\..\\etc\\passwd"), "");
    EXPECT_EQ(catalogue::PicturePath("/app/theme", "/etc/passwd"), "");
    EXPECT_EQ(catalogue::PicturePath("/app/theme", ""), "");
}

// The index starts at 0 and the label at 1, padded to two digits: index 0 gives [01] and 51 gives
// [52]. Index 52 is the first one past the end and, like -1, gives an empty text instead of
// reading outside the table.
TEST(TransitionNames, ListTextIsNumberedFromOne) {
    EXPECT_EQ(TransitionListText(0), "[01] Random");
    EXPECT_EQ(TransitionListText(12), "[13] mosaic");
    EXPECT_EQ(TransitionListText(29), "[30] Fade in");
    EXPECT_EQ(TransitionListText(51), "[52] Stretch from center with fade");
    EXPECT_EQ(TransitionListText(52), "");
    EXPECT_EQ(TransitionListText(-1), "");
}

// Flags are read without regard to case, as "TRUE" and "True" both give 1. Id 1 has no element, so
// its entry stays blank while ids 0 and 2 keep their places.
TEST_F(CatalogueReaderTest, ThemeEntriesWithFlagsAndFixedSizes) {
    Themes(R"(<Pictavo_Theme Theme_count="3" category_count="1">
      <theme_data id="2" name="Album" preview_image="p2.png" thumbnail="TRUE" fixedSize="True"
                  width="700" height="500" photo_width="262" photo_height="312"/>
      <theme_data id="0" name="Page" preview_image="p0.png" thumbnail="false" fixedSize="false"
                  width="9" height="9"/>
    </Pictavo_Theme>)");
    const ThemeCatalogue c = ReadThemeCatalogue(app_.Path());
    ASSERT_EQ(c.entries.size(), 3u);
    EXPECT_EQ(c.entries[0].name, "Page");
    EXPECT_EQ(c.entries[0].bFixedSize, 0);
    EXPECT_EQ(c.entries[1].name, "");
    EXPECT_EQ(c.entries[1].previewPath, "");
    EXPECT_EQ(c.entries[2].bThumbnails, 1);
    EXPECT_EQ(c.entries[2].bFixedSize, 1);
    EXPECT_EQ(c.entries[2].nWidth, 700);
    EXPECT_EQ(c.entries[2].nHeight, 500);
    EXPECT_EQ(c.entries[2].nPhotoWidth, 262);
    EXPECT_EQ(c.entries[2].nPhotoHeight, 312);
    EXPECT_EQ(c.entries[2].previewPath, app_ / "theme/p2.png");
}

// Each side is clamped on its own: 99999 drops to the maximum, -5 and 0 rise to the minimum, and
// 300 passes unchanged beside a corrected neighbour.
TEST_F(CatalogueReaderTest, FixedSizesOutsideTheMovieLimitsAreBroughtInside) {
    Themes(R"(<Pictavo_Theme Theme_count="1"><theme_data id="0" name="Huge" fixedSize="true"
               width="99999" height="-5" photo_width="0" photo_height="300"/></Pictavo_Theme>)");
    const ThemeCatalogue c = ReadThemeCatalogue(app_.Path());
    ASSERT_EQ(c.entries.size(), 1u);
    EXPECT_EQ(c.entries[0].nWidth, movielimits::kMaxSide);
    EXPECT_EQ(c.entries[0].nHeight, movielimits::kMinSide);
    EXPECT_EQ(c.entries[0].nPhotoWidth, movielimits::kMinSide);
    EXPECT_EQ(c.entries[0].nPhotoHeight, 300);
}

TEST_F(CatalogueReaderTest, BadThemeCataloguesGiveAnEmptyListAndAReason) {
    // Must run before the first call to Themes, while the folder still has no theme file.
    EXPECT_FALSE(ReadThemeCatalogue(app_.Path()).problem.empty());
    Themes("<Pictavo_Theme Theme_count=\"2\"><theme_data id=\"0\"");
    const ThemeCatalogue damaged = ReadThemeCatalogue(app_.Path());
    EXPECT_TRUE(damaged.entries.empty());
    EXPECT_FALSE(damaged.problem.empty());
    // An oversized count differs from damaged XML: the list is filled up to the limit with entries
    // that have no element, and a reason is given as well. The limit keeps a number in the file
    // from deciding how much is allocated.
    Themes("<Pictavo_Theme Theme_count=\"2000000000\"/>");
    const ThemeCatalogue huge = ReadThemeCatalogue(app_.Path());
    EXPECT_EQ(huge.entries.size(), static_cast<std::size_t>(kMaxThemeEntries));
    EXPECT_FALSE(huge.problem.empty());
}

// An empty string means the value is accepted. Both ends of each range belong to it: 18, 2880, 1
// and 120 pass, while 17, 2881, 0 and 121 fail. The limits are spelled out in the expected
// wording, so changing them means changing these texts too.
TEST(MovieLimits, RangesAreNamedInTheReason) {
    struct Case {
        int width, height, rate;
        bool sizeOk, rateOk;
    };
    const Case cases[] = {
        {640, 480, 25, true, true},     {18, 2880, 1, true, true},     {17, 480, 0, false, false},
        {640, 2881, 121, false, false}, {-640, 480, 120, false, true},
    };
    for (const Case& k : cases) {
        const std::string size = movielimits::CheckMovieSize(k.width, k.height);
        const std::string rate = movielimits::CheckFrameRate(k.rate);
        EXPECT_EQ(size.empty(), k.sizeOk) << k.width << "x" << k.height;
        EXPECT_EQ(rate.empty(), k.rateOk) << k.rate;
        if (!k.sizeOk) {
            EXPECT_NE(size.find("between 18 and 2880"), std::string::npos) << size;
        }
        if (!k.rateOk) {
            EXPECT_NE(rate.find("between 1 and 120"), std::string::npos) << rate;
        }
    }
}

}  // namespace
