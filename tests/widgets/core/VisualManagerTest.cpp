/*
 * Checks the colour arithmetic of the visual manager and the palette it installs. One face colour
 * is the base, and the shades of a bar are that colour scaled by fixed percentages; with few
 * colours the face comes from the application's style instead. Apply changes the palette and style
 * of the whole process, so its test puts the previous palette back.
 */
#include "widgets/core/VisualManager.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

#include <gtest/gtest.h>

#include "widgets/core/ColorConvert.h"
#include "widgets/core/Palette.h"

namespace {

using app::CPCTVVisualManager;

TEST(VisualManagerTest, ColorrefAndQColorKeepTheirChannels) {
    const COLORREF c = platform::MakeColorref(0x12, 0x34, 0x56);
    // A COLORREF keeps red in its low byte and blue in the third, the reverse of the usual RRGGBB
    // notation.
    EXPECT_EQ(c, 0x563412U);
    const QColor q = app::ToQColor(c);
    EXPECT_EQ(q, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(app::ToColorref(q), c);
}

TEST(VisualManagerTest, ScaleTruncatesAndCapsEachChannel) {
    struct Case {
        COLORREF in;
        int percent;
        COLORREF out;
    };
    // 0xD8BDA8 is red 168, green 189, blue 216. At 50 % that gives 84, 94.5 -> 94 and 108; at 110
    // % it gives 184.8 -> 184, 207.9 -> 207 and 237.6 -> 237.
    const Case cases[] = {
        // 0xA8 * 70 / 100 = 117.6 -> 117 (0x75); 0xBD -> 132.3 -> 132; 0xD8 -> 151.2 -> 151.
        {0xD8BDA8, 70, platform::MakeColorref(117, 132, 151)},
        // 130 %: 218.4, 245.7, 280.8 -> 218, 245, capped 255.
        {0xD8BDA8, 130, platform::MakeColorref(218, 245, 255)},
        {0xD8BDA8, 50, platform::MakeColorref(84, 94, 108)},
        {0xD8BDA8, 110, platform::MakeColorref(184, 207, 237)},
        {0xFFFFFF, 200, 0xFFFFFF},
        {0x000000, 150, 0x000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CPCTVVisualManager::ScaleColor(c.in, c.percent), c.out)
            << std::hex << c.in << " at " << std::dec << c.percent;
    }
}

TEST(VisualManagerTest, BarColoursComeFromTheFaceWithTheirPercentages) {
    const auto bar = CPCTVVisualManager::GetBarColors(false);
    EXPECT_EQ(bar.face, 0xD8BDA8U);
    EXPECT_EQ(bar.shadow, CPCTVVisualManager::ScaleColor(0xD8BDA8, 70));
    EXPECT_EQ(bar.highlight, CPCTVVisualManager::ScaleColor(0xD8BDA8, 130));
    EXPECT_EQ(bar.darkShadow, CPCTVVisualManager::ScaleColor(0xD8BDA8, 50));
    EXPECT_EQ(bar.light, CPCTVVisualManager::ScaleColor(0xD8BDA8, 110));
    // This equals the face at 110 %: 237, 207 and 184 are 0xED, 0xCF and 0xB8.
    EXPECT_EQ(CPCTVVisualManager::TabFrameColor(), 0xEDCFB8U);
}

TEST(VisualManagerTest, FewColoursFallBackToTheStyleColours) {
    const auto system = CPCTVVisualManager::GetBarColors(true);
    // Taken from the style and not from QApplication::palette(), which Apply replaces.
    const QPalette standard = QApplication::style()->standardPalette();
    EXPECT_EQ(system.face, app::ToColorref(standard.color(QPalette::Button)));
    EXPECT_NE(system, CPCTVVisualManager::GetBarColors(false));
}

// The weighted sum is divided by the sum of the weights, then multiplied by the lightness: 0xFE /
// 2 = 127 = 0x7F; (2 * 90 + 0) / 3 = 60 = 0x3C; 240 * 1.5 = 360, capped at 255.
TEST(VisualManagerTest, MixWeighsAndScales) {
    // Equal weights, lightness 1: the average.
    EXPECT_EQ(CPCTVVisualManager::MixColors(0x000000, 0xFEFEFE, 1.0, 1, 1), 0x7F7F7FU);
    // 2 : 1 towards the first.
    EXPECT_EQ(CPCTVVisualManager::MixColors(0x5A5A5A, 0x000000, 1.0, 2, 1), 0x3C3C3CU);
    // Lightness above 1 brightens and caps.
    EXPECT_EQ(CPCTVVisualManager::MixColors(0xF0F0F0, 0xF0F0F0, 1.5, 1, 1), 0xFFFFFFU);
}

TEST(VisualManagerTest, AppliedPaletteUsesTheSchemeColours) {
    QPalette before = QApplication::palette();
    CPCTVVisualManager::Apply(*qApp);
    const QPalette p = QApplication::palette();
    EXPECT_EQ(p.color(QPalette::Window), app::ToQColor(app::palette::kWindow));
    EXPECT_EQ(p.color(QPalette::Highlight), app::ToQColor(app::palette::kHighlight));
    // The Shadow role takes the 50 % shade, which GetBarColors returns as darkShadow, not the 70 %
    // one it returns as shadow.
    EXPECT_EQ(p.color(QPalette::Shadow),
              app::ToQColor(CPCTVVisualManager::ScaleColor(0xD8BDA8, 50)));
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    QApplication::setPalette(before);
}

}  // namespace
