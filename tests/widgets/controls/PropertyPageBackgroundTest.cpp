/*
 * Renders a property page off screen and reads single pixels to check what lies behind its
 * controls. A page can hold a colour and a tiled picture; the picture is painted over the colour,
 * and with neither the page shows its palette's Window colour. The picture test writes its own
 * skin file, so it redirects the application folder and clears the skin cache before the first
 * load, and clears it again at the end so that no later test meets the cached tile.
 */
#include "widgets/controls/PropertyPageBackground.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <fstream>

#include <gtest/gtest.h>

#include "../../support/ScopedTemp.h"
#include "widgets/core/Skin.h"

namespace {

// Each call grabs the widget anew, so a pixel read after a change shows that change without
// running the event loop.
QColor At(QWidget& w, int x, int y) {
    return QColor(w.grab().toImage().pixel(x, y));
}

TEST(PropertyPageBackgroundTest, WithoutBackgroundItPaintsLikeAPlainPage) {
    app::CPropertyPageBackground page;
    page.resize(50, 40);
    QPalette p = page.palette();
    p.setColor(QPalette::Window, QColor(10, 200, 30));
    page.setPalette(p);
    page.show();
    EXPECT_FALSE(page.HasBackground());
    EXPECT_EQ(At(page, 25, 20), QColor(10, 200, 30));
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    EXPECT_FALSE(page.DrawBackground(painter));
}

TEST(PropertyPageBackgroundTest, ColourFillsThePageAndShowsThroughALabel) {
    app::CPropertyPageBackground page;
    page.resize(80, 60);
    auto* label = new QLabel(QStringLiteral(" "), &page);
    label->setGeometry(10, 10, 40, 20);
    // The colour has red in its low byte: 0x563412 is red 0x12, green 0x34, blue 0x56.
    page.SetBackgroundColor(0x563412, false);
    page.show();
    EXPECT_EQ(At(page, 70, 50), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(At(page, 30, 20), QColor(0x12, 0x34, 0x56)) << "the label's area shows the page";
    // -1 removes the colour: the page erases by default again.
    page.SetBackgroundColor(app::CPropertyPageBackground::kNoColor, true);
    EXPECT_FALSE(page.HasBackground());
    EXPECT_EQ(At(page, 70, 50), page.palette().color(QPalette::Window));
}

TEST(PropertyPageBackgroundTest, BitmapIsTiledFromTheTopLeftAndWinsOverTheColour) {
    testsupport::ScopedTempFolder folder;
    testsupport::ScopedEnv env;
    env.Set("PICTAVO_APP_FOLDER", folder.Path());
    app::ClearSkinCache();
    std::filesystem::create_directories(folder / "skin");
    // A 20 x 10 tile: left half red, right half blue.
    std::ofstream(folder / "skin/903.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
           "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/>"
           "<rect x=\"10\" width=\"10\" height=\"10\" fill=\"#0000ff\"/></svg>";
    app::CPropertyPageBackground page;
    page.resize(45, 25);
    page.SetBackgroundColor(0x00FF00, false);
    ASSERT_TRUE(page.SetBackgroundBitmap(903, false));
    EXPECT_EQ(page.BackgroundBitmapSize(), QSize(20, 10));
    auto* check = new QCheckBox(&page);
    // One pixel in the corner keeps the check box clear of the sampled points, which start at x =
    // 2, y = 2.
    check->setGeometry(0, 0, 1, 1);
    page.show();
    const QImage shot = page.grab().toImage();
    // Tiles start at x 0, 20, 40 and y 0, 10, 20, so x = 2, 22, 42 each fall two pixels into a red
    // half and 12 and 32 into a blue one. 42 + 10 is past the 45-pixel page, so that step reads
    // the red pixel again.
    for (int x : {2, 22, 42}) {
        for (int y : {2, 12, 22}) {
            EXPECT_EQ(QColor(shot.pixel(x, y)), QColor(255, 0, 0)) << x << "," << y;
            EXPECT_EQ(QColor(shot.pixel(x + 10 < 45 ? x + 10 : x, y)),
                      x + 10 < 45 ? QColor(0, 0, 255) : QColor(255, 0, 0));
        }
    }
    // An unknown picture changes nothing.
    EXPECT_FALSE(page.SetBackgroundBitmap(904, true));
    EXPECT_EQ(page.BackgroundBitmapSize(), QSize(20, 10));
    // 0 removes the picture; the colour shows again.
    EXPECT_TRUE(page.SetBackgroundBitmap(0, true));
    // This point was blue under the picture (30 - 20 = 10, the start of the right half), so green
    // shows the picture is gone.
    EXPECT_EQ(At(page, 30, 20), QColor(0, 255, 0));
    app::ClearSkinCache();
}

}  // namespace
