/*
 * Renders the two label widgets into images and checks single pixels, so what counts is the
 * painted result and not the stored text. The status label is grabbed through a coloured parent
 * page, which shows where it lets the page through; the gradient label is grabbed alone.
 */
#include "app/controls/GradientLabel.h"
#include "app/controls/StatusLabel.h"

#include <gtest/gtest.h>

namespace {

QWidget* MakePage(QColor colour) {
    auto* page = new QWidget;
    page->resize(300, 80);
    page->setAutoFillBackground(true);
    QPalette p = page->palette();
    p.setColor(QPalette::Window, colour);
    page->setPalette(p);
    return page;
}

TEST(StatusLabelTest, EmptyTextShowsThePageAndTextIsDrawnWithItsShadow) {
    std::unique_ptr<QWidget> page(MakePage(QColor(40, 60, 90)));
    // The page is the label's parent and deletes it.
    auto* label = new app::CStatusLabel(page.get());
    label->setGeometry(0, 0, 300, 80);
    page->show();
    QImage shot = page->grab().toImage();
    for (int y = 0; y < 80; y += 5) {
        for (int x = 0; x < 300; x += 7) ASSERT_EQ(shot.pixelColor(x, y), QColor(40, 60, 90));
    }
    label->SetText(QStringLiteral("Ready to publish"));
    shot = page->grab().toImage();
    bool text = false, shadow = false;
    // Only the band in which the text is drawn is searched. One pixel of each exact colour is
    // enough, so font differences do not matter.
    for (int y = 80 - 41; y < 80 - 20; ++y) {
        for (int x = 30; x < 200; ++x) {
            const QColor c = shot.pixelColor(x, y);
            text |= c == QColor::fromRgb(app::CStatusLabel::kText);
            shadow |= c == QColor::fromRgb(app::CStatusLabel::kShadow);
        }
    }
    EXPECT_TRUE(text);
    EXPECT_TRUE(shadow);
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(40, 60, 90));
}

TEST(GradientLabelTest, RunsFromSteelBlueToWhiteUnderItsText) {
    app::CGradientLabel label;
    label.resize(400, 24);
    label.SetText(QStringLiteral("Caption"));
    const QImage shot = label.grab().toImage();
    const QColor left = shot.pixelColor(0, 22);
    const QColor right = shot.pixelColor(399, 22);
    EXPECT_NEAR(left.red(), 0xAC, 2);
    EXPECT_NEAR(left.green(), 0xC4, 2);
    EXPECT_NEAR(left.blue(), 0xDD, 2);
    EXPECT_GE(right.red(), 0xFB);
    // The search stays at the left, where the gradient is still blue and white can come only from
    // the letters.
    bool white = false;
    for (int x = 17; x < 90; ++x) {
        for (int y = 3; y < 20; ++y) white |= shot.pixelColor(x, y) == QColor(Qt::white);
    }
    EXPECT_TRUE(white) << "the caption's white text";
}

}  // namespace
