/*
 * Checks how theme and decoration numbers are turned into table rows. Each raw number goes to the
 * normalising function, whose row must lie inside the table, and to the lookup, whose entry must
 * match the expected values. Theme numbers wrap in both directions, while a negative decoration
 * number falls back to the entry with id 0.
 */
#include "publish/ThemeTables.h"

#include <gtest/gtest.h>

#include <climits>

TEST(ThemeTables, ThemeNumbersWrapIntoTheTable) {
    struct Case {
        int themeId;
        int frameId;
        int pageColor;
    } cases[] = {
        {0, 157, 0xC2CECE},  {56, 278, 0x000000},  {57, 157, 0xC2CECE},      {59, 159, 0xFFFFFF},
        {-1, 278, 0x000000}, {-57, 157, 0xC2CECE}, {INT_MIN, 222, 0xFFFFFF},  // -41 wraps to row 16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.themeId);
        // 57 and -57 both land on row 0 and -1 on row 56. A C++ remainder keeps the sign of the
        // dividend, so a negative one has to be shifted up before it can index.
        int row = publish::NormalizeThemeIndex(c.themeId);
        EXPECT_GE(row, 0);
        EXPECT_LT(row, kFrameThemeCount);
        EXPECT_EQ(publish::FrameThemeFor(c.themeId).nFrameId, c.frameId);
        EXPECT_EQ(publish::FrameThemeFor(c.themeId).nPageColor, c.pageColor);
    }
}

TEST(ThemeTables, FrameIdsAreTheThemeClipsInCatalogueOrder) {
    // Every theme clip id is distinct and none is one of the two clips every movie gets.
    for (int i = 0; i < kFrameThemeCount; ++i) {
        EXPECT_NE(g_FrameThemeInfo[i].nFrameId, kFrameBaseClipId);
        EXPECT_NE(g_FrameThemeInfo[i].nFrameId, kFrameLoaderClipId);
        // Starting j at i + 1 compares each pair once and keeps a row from meeting itself.
        for (int j = i + 1; j < kFrameThemeCount; ++j)
            EXPECT_NE(g_FrameThemeInfo[i].nFrameId, g_FrameThemeInfo[j].nFrameId);
    }
    EXPECT_STREQ(g_FrameThemeInfo[20].szName, "Thumbnail at bottom");
    EXPECT_EQ(g_FrameThemeInfo[20].nPageColor, 0xE6DAA6);
}

TEST(ThemeTables, DecorationNumbersWrapAndNegativeMeansNone) {
    struct Case {
        int number;
        int decorateId;
        double alpha;
    } cases[] = {{0, 0, 0.0},  {10, 0, 0.0},  {13, 180, 1.0},    {1, 184, 0.25},     {6, 183, 0.6},
                 {-3, 0, 0.0}, {-10, 0, 0.0}, {INT_MIN, 0, 0.0}, {INT_MAX, 186, 0.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Negating the number first is no way out, because INT_MIN has no positive counterpart.
        int row = publish::NormalizeDecorationIndex(c.number);
        EXPECT_GE(row, 0);
        EXPECT_LT(row, kDecorationCount);
        EXPECT_EQ(publish::DecorationFor(c.number).nDecorateId, c.decorateId);
        EXPECT_DOUBLE_EQ(publish::DecorationFor(c.number).dAlpha, c.alpha);
    }
}
