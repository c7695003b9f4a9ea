/*
 * Renders the icon list into an image and searches it for known colours to learn where icons,
 * selection picture and background end up. MakeStrip supplies the icons, LoadIcons cuts them
 * apart, and FirstRowOf finds the top of an icon by its colour. Items are 60 pixels high, so the
 * second one starts at row 60.
 */
#include "widgets/controls/IconListBox.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

using app::CIconListBox;

// A strip of two 32 x 32 icons: a solid blue square inset on magenta, and green.
QPixmap MakeStrip() {
    QImage strip(64, 32, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    QPainter p(&strip);
    // The block touches row 0 of its cell, so the first blue row in a grab is the row where the
    // icon itself starts. The corner (0, 0) stays magenta for the transparency check.
    p.fillRect(8, 0, 16, 16, QColor(0, 0, 200));
    p.fillRect(32 + 8, 0, 16, 16, QColor(0, 150, 0));
    p.end();
    return QPixmap::fromImage(strip);
}

// Searches rows top to bottom - 1 and gives -1 if the colour does not occur there.
int FirstRowOf(const QImage& shot, QColor colour, int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixelColor(x, y) == colour) return y;
        }
    }
    return -1;
}

TEST(IconListBoxTest, UnselectedIconSitsOnePixelLowerAndMagentaIsTransparent) {
    CIconListBox list;
    list.resize(104, 200);
    list.LoadIcons(MakeStrip());
    ASSERT_EQ(list.IconCount(), 2);
    EXPECT_EQ(list.Icon(0).toImage().pixelColor(0, 0).alpha(), 0);
    QPixmap selected(99, 60);
    selected.fill(QColor(200, 220, 240));
    list.SetSelectedBitmap(selected);
    list.AddString(QStringLiteral("One"), 0);
    // Uses icon 0 as well, so the same blue marks both items and only the row range tells them
    // apart.
    list.AddString(QStringLiteral("Two"), 0);
    list.setCurrentRow(0);
    list.show();
    const QImage shot = list.viewport()->grab().toImage();
    const int selectedTop = FirstRowOf(shot, QColor(0, 0, 200), 0, 60);
    const int unselectedTop = FirstRowOf(shot, QColor(0, 0, 200), 60, 120);
    ASSERT_GE(selectedTop, 0);
    EXPECT_EQ(selectedTop, 4);
    // Row 60 starts the second item, 4 is the offset seen in the selected one, and 1 is the extra
    // drop: 65.
    EXPECT_EQ(unselectedTop, 60 + 4 + 1);
    EXPECT_EQ(shot.pixelColor(2, 100), QColor::fromRgb(CIconListBox::kBackground));
}

TEST(IconListBoxTest, NarrowSelectionPictureLeavesTheRestOfTheItemAsErased) {
    CIconListBox list;
    list.resize(104, 100);
    list.LoadIcons(MakeStrip());
    QPixmap narrow(40, 60);
    narrow.fill(QColor(200, 220, 240));
    list.SetSelectedBitmap(narrow);
    list.AddString(QStringLiteral("Only"), 1);
    list.setCurrentRow(0);
    list.show();
    const QImage shot = list.viewport()->grab().toImage();
    // Column 10 lies on the 40 pixel wide picture and column 80 beside it, where a stretched or
    // repeated picture would show up.
    EXPECT_EQ(shot.pixelColor(10, 2), QColor(200, 220, 240));
    EXPECT_EQ(shot.pixelColor(80, 2), QColor::fromRgb(CIconListBox::kBackground));
    EXPECT_NE(FirstRowOf(shot, QColor(0, 150, 0), 0, 60), -1) << "the item's own icon";
}

}  // namespace
