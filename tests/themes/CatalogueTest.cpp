/*
 * Checks the theme and transition catalogues in the program folder against the compiled theme
 * table and against the pictures the catalogues name. The catalogue tests build a path from
 * AppFolder, parse the XML into an XmlDoc and assert that it loaded before they query it through
 * Attr. Attr returns an optional, so a missing element or attribute shows up as a failed
 * comparison instead of a crash. The icon test at the end leaves the XML aside and compares the
 * icon pixels with freshly drawn sample pictures.
 */
#include "Raster.h"
#include "publish/ThemeTables.h"

#include "Picture.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The environment variable wins over the build tree's data folder. Only an unset variable falls
// back: one set to an empty string is used as it is.
std::string AppFolder() {
    const char* folder = std::getenv("PICTAVO_APP_FOLDER");
    return folder != nullptr ? folder : std::string(PICTAVO_TEST_BINARY_DIR) + "/data";
}

struct XmlDoc {
    // Owns the parsed tree. It stays null when parsing fails, so tests must check doc before
    // calling Attr.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc{nullptr, xmlFreeDoc};

    explicit XmlDoc(const std::string& path) {
        // xmlReadFile returns null for an unreadable or malformed file. XML_PARSE_NONET keeps the
        // parser from fetching anything over the network.
        doc.reset(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET));
    }

    // The attribute of the one element the XPath selects, or nothing.
    std::optional<std::string> Attr(const std::string& xpath, const char* name) const {
        // Declared before the result object so that it is destroyed after it.
        std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContextPtr)> ctx(
            xmlXPathNewContext(doc.get()), xmlXPathFreeContext);
        std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObjectPtr)> found(
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), ctx.get()),
            xmlXPathFreeObject);
        // Exactly one match is required. A duplicated id therefore gives nothing, just as an
        // absent one does, and the comparison in the test fails for both.
        if (!found || found->nodesetval == nullptr || found->nodesetval->nodeNr != 1)
            return std::nullopt;
        // xmlGetProp hands back a copy that the caller must release, hence the std::string made
        // before xmlFree. An attribute that is present but empty yields an empty string, not
        // nullopt.
        xmlChar* v =
            xmlGetProp(found->nodesetval->nodeTab[0], reinterpret_cast<const xmlChar*>(name));
        if (v == nullptr) return std::nullopt;
        std::string s(reinterpret_cast<const char*>(v));
        xmlFree(v);
        return s;
    }
};

TEST(ThemeCatalogue, ListsEveryClassicThemeInTableOrder) {
    const std::string folder = AppFolder() + "/theme";
    XmlDoc xml(folder + "/theme.xml");
    ASSERT_NE(xml.doc, nullptr);
    EXPECT_EQ(xml.Attr("//Pictavo_Theme", "Theme_count"), std::to_string(kFrameThemeCount));
    for (int i = 0; i < kFrameThemeCount; ++i) {
        // The lookup goes by id, so id i must carry the data of table row i; where the element
        // stands within the file does not matter.
        const std::string entry = "//Pictavo_Theme/theme_data[@id=\"" + std::to_string(i) + "\"]";
        EXPECT_EQ(xml.Attr(entry, "name"), std::string(g_FrameThemeInfo[i].szName)) << i;
        // value_or folds a missing description into an empty one, so both fail here.
        EXPECT_FALSE(xml.Attr(entry, "description").value_or("").empty()) << i;
        const auto picture = xml.Attr(entry, "preview_image");
        ASSERT_TRUE(picture.has_value()) << i;
        const auto png = player::ReadPicture(folder + "/" + *picture);
        ASSERT_TRUE(png.has_value()) << *picture;
        // Cross-multiplied to test 4:3 without division: 160x120 gives 480 on both sides, while
        // 160x100 gives 480 against 400.
        EXPECT_EQ(png->width * 3, png->height * 4) << *picture << " is not 4:3";
        const auto fixed = xml.Attr(entry, "fixedSize");
        // A missing attribute equals neither string, so it stops the test as well.
        ASSERT_TRUE(fixed == "true" || fixed == "false") << i;
        if (fixed == "true") {
            for (const char* a : {"width", "height", "photo_width", "photo_height"}) {
                // atoi turns text that is not a number into 0 and a missing attribute is read as
                // "0", so both fail the check for a positive size.
                EXPECT_GT(std::atoi(xml.Attr(entry, a).value_or("0").c_str()), 0) << i << " " << a;
            }
        }
    }
}

TEST(ThemeCatalogue, ThumbnailStripThemesAskForThumbnails) {
    XmlDoc xml(AppFolder() + "/theme/theme.xml");
    ASSERT_NE(xml.doc, nullptr);
    for (int i = 0; i < kFrameThemeCount; ++i) {
        const std::string name = g_FrameThemeInfo[i].szName;
        const auto flag =
            xml.Attr("//Pictavo_Theme/theme_data[@id=\"" + std::to_string(i) + "\"]", "thumbnail");
        // The first letter is left out so that "Thumbnail" and "thumbnail" both match.
        if (name.find("humbnail") != std::string::npos && name != "Navigator Icon") {
            EXPECT_EQ(flag, "true") << name;
        }
        // These themes must say "false" outright; a missing flag does not pass. Themes that match
        // neither condition are not checked here.
        if (name == "Photo Only" || name == "(none)" || name == "Simple") {
            EXPECT_EQ(flag, "false") << name;
        }
    }
}

TEST(TransitionCatalogue, HasFiftyTwoEffectsWithIcons) {
    const std::string folder = AppFolder() + "/transition_effect";
    XmlDoc xml(folder + "/transition.xml");
    ASSERT_NE(xml.doc, nullptr);
    EXPECT_EQ(xml.Attr("//Pictavo_Transition", "Transition_count"), "52");
    // A sample of ids, including the first and the last, which catches a list that has shifted
    // even though its count is still right.
    const std::vector<std::pair<int, std::string>> names = {{0, "Random"},
                                                            {1, "Wipe from top left corner"},
                                                            {12, "mosaic"},
                                                            {28, "Wipe heart"},
                                                            {29, "Fade in"},
                                                            {31, "Move from left with fade"},
                                                            {51, "Stretch from center with fade"}};
    for (const auto& [id, name] : names) {
        EXPECT_EQ(
            xml.Attr("//Pictavo_Transition/transition_data[@id=\"" + std::to_string(id) + "\"]",
                     "name"),
            name);
    }
    for (int i = 0; i < 52; ++i) {
        const auto icon =
            xml.Attr("//Pictavo_Transition/transition_data[@id=\"" + std::to_string(i) + "\"]",
                     "thumbnail_image");
        // The timeline draws the icon named after the effect number plus one.
        EXPECT_EQ(icon, std::to_string(i + 1) + ".png");
        // The catalogue entry alone proves nothing about the file, so its presence is checked too:
        // effect 0 needs 1.png and effect 51 needs 52.png.
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + std::to_string(i + 1) + ".png")) << i;
    }
}

TEST(TransitionCatalogue, EveryIconShowsItsEffectHalfway) {
    const std::string folder = AppFolder() + "/transition_effect";
    std::vector<std::vector<std::uint8_t>> seen;
    // Starts at 1 because effect 0 is "Random", which has no look of its own to compare. The first
    // icon read is thus 2.png.
    for (int id = 1; id < 52; ++id) {
        const auto icon = player::ReadPicture(folder + "/" + std::to_string(id + 1) + ".png");
        ASSERT_TRUE(icon.has_value()) << id;
        // Both samples are drawn at the icon's own size so that pixels can be compared position by
        // position.
        const resgen::Raster before = resgen::SampleLandscape(icon->width, icon->height);
        const resgen::Raster after = resgen::SampleSunset(icon->width, icon->height);
        int fromBefore = 0, fromAfter = 0;
        for (int y = 0; y < icon->height; ++y) {
            for (int x = 0; x < icon->width; ++x) {
                const player::Pixel c = icon->At(x, y);
                // Packs the channels as 0xRRGGBB to compare them with the raster's pixels.
                const auto p = static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
                // Each comparison adds 0 or 1. A pixel that is the same in both samples counts for
                // both.
                fromBefore += p == before.At(x, y);
                fromAfter += p == after.At(x, y);
            }
        }
        const int all = icon->width * icon->height;
        // Fails only when the whole icon equals one sample; a single differing pixel is enough to
        // pass. An icon without pixels fails too, since 0 is not less than 0.
        EXPECT_LT(fromBefore, all) << "icon of effect " << id << " shows only the old picture";
        EXPECT_LT(fromAfter, all) << "icon of effect " << id << " shows only the new picture";
        // Comparing with the icons already seen covers each pair once.
        for (const auto& other : seen) {
            EXPECT_NE(other, icon->rgb) << "icon of effect " << id << " repeats another";
        }
        seen.push_back(icon->rgb);
    }
}

}  // namespace
