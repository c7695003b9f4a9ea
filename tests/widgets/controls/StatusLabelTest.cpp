/*
 * Checks two labels by their pixels. The first lets the page behind it show through and draws its
 * text with a shadow; the second writes a white caption on a gradient that runs from a deep colour
 * to white. For the first, exact colours are looked up in the grabbed image. For the second, the
 * contrast of white against the background is computed for the columns the caption reaches,
 * because the gradient has to stay dark as far as the letters go.
 */
#include "widgets/controls/GradientLabel.h"
#include "widgets/controls/StatusLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The page has no parent, so the caller owns it and must delete it; labels created on it are
// deleted with it.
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
    // Searches rows 39 to 59, the band where the text is expected near the bottom of the 80-pixel
    // label. One pixel of the pure colour is enough, since smoothed letter edges have mixed
    // colours that match neither constant.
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

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted, giving 0
// for black and 1 for white.
double Luminance(QColor c) {
    auto lin = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
}

// Contrast of white text over c, 1 (none) to 21.
double WhiteContrast(QColor c) {
    // White has luminance 1, so the numerator is 1 + 0.05. Over white this gives 1.05 / 1.05 = 1,
    // over black 1.05 / 0.05 = 21.
    return 1.05 / (Luminance(c) + 0.05);
}

TEST(GradientLabelTest, WhiteTextStaysReadableOnItsSteelBlueToWhiteGradient) {
    struct Case {
        const char* text;
        int width;
    };
    const Case cases[] = {{"Gerneral options", 470},
                          {"Background Music options", 470},
                          {"A caption far longer than the label that shows it", 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        app::CGradientLabel label;
        label.resize(c.width, 24);
        label.SetText(QString::fromUtf8(c.text));
        const QImage shot = label.grab().toImage();
        // Row 22 lies below the rows searched for letters, 3 to 19, so it gives the bare
        // background of each column.
        const QColor left = shot.pixelColor(0, 22);
        EXPECT_EQ(left, QColor::fromRgb(app::CGradientLabel::kDeep));
        bool white = false;
        int lastWhite = 0;
        for (int x = 17; x < c.width; ++x) {
            for (int y = 3; y < 20; ++y) {
                // A letter, not the gradient's own white end.
                if (shot.pixelColor(x, y) == QColor(Qt::white) &&
                    shot.pixelColor(x, 22) != QColor(Qt::white)) {
                    white = true;
                    // Columns are scanned from left to right, so the last hit is the rightmost
                    // letter pixel.
                    lastWhite = x;
                }
            }
        }
        EXPECT_TRUE(white) << "the caption's white text";
        // Under every letter, the background below the text keeps white readable.
        for (int x = 0; x <= std::min(lastWhite, c.width - 1); ++x) {
            // 4.5 is the WCAG AA minimum for text of normal size.
            ASSERT_GE(WhiteContrast(shot.pixelColor(x, 22)), 4.5) << "at x " << x;
        }
        // The fade to white is checked only where more than 40 columns follow the last letter; a
        // caption that fills its label leaves no room for it.
        if (lastWhite + 40 < c.width) {
            const QColor right = shot.pixelColor(c.width - 1, 22);
            EXPECT_GE(right.red(), 0xF0) << "fades to white at the right";
            EXPECT_GE(right.blue(), 0xF0);
        }
    }
}

}  // namespace
