// The words a strip's picture draws on each button: the button's caption, which names it in
// the accessibility tree.
#include "widgets/controls/PictureCaptions.h"

#include <gtest/gtest.h>

#include "platform/AppFolder.h"

namespace {

// The root has no viewBox, so coordinates in body are in the same units as the areas below.
QByteArray Svg(const char* body) {
    return QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="50">)") +
           body + "</svg>";
}

TEST(PictureCaptions, TheWordsDrawnInsideAnAreaInReadingOrder) {
    // A text belongs to an area if its x and y lie inside once the transforms of its groups are
    // applied. Nested moves add up: 100 + 20 + 15 = 135 across and 5 + 3 + 12 = 20 down, inside
    // the area from 120 to 180. Under scale(2) the point (70, 10) becomes (140, 20).
    struct Case {
        const char* what;
        const char* body;
        QRectF area;
        QString caption;
    };
    // Reading order is not document order: Basic Theme at y 18 comes before the subtitle at 31,
    // though written after it. The numeral 1 at x 23 leads the two rows at x 42, although its y of
    // 28 lies between theirs. Font size counts too, because by y alone Small at 20 would come
    // before Tall at 40.
    const Case cases[] = {
        {"one word", R"(<text x="55" y="20" font-size="12">Add</text>)", {10, 0, 90, 31}, "Add"},
        {"a text anchored outside",
         R"(<text x="135" y="20">Add Folder</text>)",
         {10, 0, 90, 31},
         ""},
        {"placed by its groups",
         R"svg(<g transform="translate(100,5)"><g transform="translate(20 3)">)svg"
         R"(<text x="15" y="12">Remove</text></g></g>)",
         {120, 0, 60, 31},
         "Remove"},
        {"a scaled group",
         R"svg(<g transform="scale(2)"><text x="70" y="10">Left</text></g>)svg",
         {120, 0, 60, 31},
         "Left"},
        {"title above subtitle",
         R"(<text x="78" y="31" font-size="9" text-anchor="middle">photos inside the movie</text>)"
         R"(<text x="78" y="18" font-size="12" text-anchor="middle">Basic Theme</text>)",
         {0, 0, 156, 38},
         "Basic Theme photos inside the movie"},
        {"a numeral beside two rows",
         R"(<text x="42" y="21" font-size="13.5">Photos</text>)"
         R"(<text x="42" y="35" font-size="9.5">Organize and edit</text>)"
         R"(<text x="23" y="28" font-size="13" text-anchor="middle">1</text>)",
         {0, 0, 178, 47},
         "1 Photos Organize and edit"},
        {"words in spans, spaces folded",
         R"(<text x="10" y="20">  Get <tspan font-weight="bold">From</tspan>
            CD </text>)",
         {0, 0, 100, 30},
         "Get From CD"},
        {"font size from a style",
         R"(<text x="10" y="40" style="fill:#000; font-size: 30px">Tall</text>)"
         R"(<text x="60" y="20" font-size="10">Small</text>)",
         {0, 0, 200, 50},
         "Tall Small"},
        {"nothing drawn from definitions or hidden texts",
         R"(<defs><text id="t" x="10" y="20">Hidden</text></defs>)"
         R"(<text x="10" y="20" display="none">Gone</text>)"
         R"(<g visibility="hidden"><text x="10" y="20">Away</text></g>)"
         R"(<text x="20" y="20">Shown</text>)",
         {0, 0, 100, 30},
         "Shown"},
        {"a picture without words",
         R"(<rect x="0" y="0" width="40" height="40"/>)",
         {0, 0, 400, 50},
         ""},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure, and the loop goes on with the remaining cases.
        SCOPED_TRACE(c.what);
        // Reading and choosing are separate steps: the texts of a picture are collected once, and
        // CaptionIn then picks those of one area.
        EXPECT_EQ(app::CaptionIn(app::ReadPictureTexts(Svg(c.body)), c.area), c.caption);
    }
}

TEST(PictureCaptions, ABrokenPictureDrawsNoWords) {
    // The word before the break is dropped as well, so a damaged picture gives no partial caption.
    EXPECT_TRUE(app::ReadPictureTexts("<svg><text x='1' y='2'>Half").isEmpty());
    EXPECT_TRUE(app::ReadPictureTexts("").isEmpty());
    // A file that cannot be opened gives the same empty list as an empty document; callers get no
    // separate error.
    EXPECT_TRUE(app::ReadPictureTextsOfFile(QStringLiteral("/nonexistent/1.svg")).isEmpty());
}

TEST(PictureCaptions, ThePhotoStepStripReadsItsThreeTabs) {
    // Reads the real skin picture, so the skin folder must lie in the folder that GetAppFolder
    // returns.
    const auto texts = app::ReadPictureTextsOfFile(QString::fromStdString(GetAppFolder()) +
                                                   QStringLiteral("/skin/319.svg"));
    // The three tabs cover columns 0 to 167, 169 to 337 and 341 to 503, and each must give its own
    // words only.
    EXPECT_EQ(app::CaptionIn(texts, QRectF(0, 0, 168, 38)), QStringLiteral("Photo Explorer"));
    EXPECT_EQ(app::CaptionIn(texts, QRectF(169, 0, 169, 38)), QStringLiteral("Transitions"));
    EXPECT_EQ(app::CaptionIn(texts, QRectF(341, 0, 163, 38)), QStringLiteral("Properties"));
}

}  // namespace
