/*
 * Finds out where a button draws its icon by grabbing the button as an image and measuring the red
 * area. The fixture writes a solid red 16 x 16 picture to a temporary folder before each test;
 * SetIcon loads it and RedBox locates it in the grab. The focus inset is plain arithmetic and
 * needs no drawing.
 */
#include "widgets/controls/IconButton.h"

#include "../../support/ScopedTemp.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using app::CIconButton;

// The bounding box of the pure red pixels.
QRect RedBox(const QImage& shot) {
    // A null rectangle united with a pixel gives just that pixel, so the box grows from the first
    // match and stays null if there is none.
    QRect box;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixelColor(x, y) == QColor(255, 0, 0)) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

class IconButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        QImage icon(16, 16, QImage::Format_RGB32);
        icon.fill(QColor(255, 0, 0));
        // PNG is lossless, which keeps the red exact for RedBox. If saving fails, the test body
        // does not run.
        ASSERT_TRUE(icon.save(QString::fromStdString(iconPath_)));
    }
    testsupport::ScopedTempFolder temp_{"iconbutton"};
    // Built from temp_, which must stay declared above it because members are initialised in that
    // order.
    std::string iconPath_ = temp_ / "red.png";
};

TEST_F(IconButtonTest, IconWithoutTextIsCentredAndMovesWhenPushed) {
    QWidget page;
    CIconButton button(QString(), &page);
    button.resize(41, 30);
    ASSERT_TRUE(button.SetIcon(QString::fromStdString(iconPath_), 16, 16));
    EXPECT_EQ(button.IconSize(), QSize(16, 16));
    page.show();
    const QRect up = RedBox(button.grab().toImage());
    // (41 - 16) >> 1 is 12, with the odd pixel left over on the right, and (30 - 16) >> 1 is 7.
    EXPECT_EQ(up, QRect((41 - 16) >> 1, (30 - 16) >> 1, 16, 16));
    button.setDown(true);
    const QRect down = RedBox(button.grab().toImage());
    EXPECT_EQ(down, up.translated(1, 1));
}

TEST_F(IconButtonTest, IconWithTextSitsAtTheLeftGap) {
    QWidget page;
    CIconButton button(QStringLiteral("&Play"), &page);
    button.resize(120, 30);
    ASSERT_TRUE(button.SetIcon(QString::fromStdString(iconPath_), 16, 16));
    page.show();
    EXPECT_EQ(RedBox(button.grab().toImage()).left(), button.nIconGap);
}

TEST_F(IconButtonTest, MissingIconIsRefusedAndSmallButtonsInsetTheFocusByAQuarter) {
    CIconButton button;
    EXPECT_FALSE(button.SetIcon(QString::fromStdString(temp_ / "missing.ico"), 16, 16));
    EXPECT_EQ(button.IconSize(), QSize(0, 0));
    // The inset is a quarter of the shorter side, rounded down: 12 gives 3, 11 gives 2, and a
    // width of 7 gives 1.
    EXPECT_EQ(CIconButton::FocusInset(QRect(0, 0, 40, 12)), 3);
    EXPECT_EQ(CIconButton::FocusInset(QRect(0, 0, 40, 11)), 2);
    EXPECT_EQ(CIconButton::FocusInset(QRect(0, 0, 7, 40)), 1);
}

}  // namespace
