/*
 * Puts a transparent check box on a coloured page and checks that the page shows through beside
 * its caption, before and after a move.
 */
#include "widgets/controls/TransparentCheckBox.h"

#include <gtest/gtest.h>

namespace {

TEST(TransparentCheckBoxTest, ParentBackgroundShowsAroundTheBox) {
    QWidget page;
    page.resize(300, 100);
    page.setAutoFillBackground(true);
    QPalette p = page.palette();
    p.setColor(QPalette::Window, QColor(90, 20, 40));
    page.setPalette(p);
    auto* box = new app::CTransparentCheckBox(QStringLiteral("Test burn"), &page);
    box->setGeometry(10, 10, 200, 30);
    page.show();
    QImage shot = page.grab().toImage();
    EXPECT_EQ(shot.pixelColor(190, 12), QColor(90, 20, 40));
    box->move(40, 50);
    shot = page.grab().toImage();
    // The same spot of the box as before, 180 across and 2 down.
    EXPECT_EQ(shot.pixelColor(220, 52), QColor(90, 20, 40));
    box->setChecked(true);
    EXPECT_TRUE(box->isChecked());
}

}  // namespace
