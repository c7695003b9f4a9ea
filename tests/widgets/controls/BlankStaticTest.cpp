/*
 * Checks that a blank control on a coloured page neither paints over the page nor takes the mouse.
 */
#include "widgets/controls/BlankStatic.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

TEST(BlankStaticTest, ParentBackgroundShowsThroughAndClicksPassToTheParent) {
    QWidget page;
    page.resize(60, 40);
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, QColor(12, 34, 56));
    page.setPalette(palette);
    auto* blank = new app::CBlankStatic(&page);
    blank->setGeometry(10, 10, 30, 20);
    page.show();

    const QImage shot = page.grab().toImage();
    // The point (20, 15) lies inside the control, which covers x 10 to 39 and y 10 to 29.
    EXPECT_EQ(shot.pixelColor(20, 15), QColor(12, 34, 56));
    EXPECT_EQ(page.childAt(20, 15), nullptr) << "a placeholder must not take mouse clicks";
}
