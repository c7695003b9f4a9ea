/*
 * Checks a progress bar that writes its percentage, or a text given by the caller, across itself.
 * One test counts paint events to show that a change too small to move the bar's edge by a pixel
 * causes no repaint. The others read back the text or grab the widget and compare pixels of the
 * frame, the filled part and the rest with the bar's colours.
 */
#include "widgets/controls/TextProgressCtrl.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

using app::CTextProgressCtrl;

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // The base class returns false, so the event goes on to the widget, which still paints.
        return QObject::eventFilter(watched, event);
    }
};

QColor Rgb(COLORREF c) {
    return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

TEST(TextProgressCtrlTest, SubPixelChangeDoesNotRepaint) {
    CTextProgressCtrl bar;
    bar.resize(50, 20);  // one percent is half a pixel
    bar.show();
    QApplication::processEvents();
    PaintCounter counter;
    bar.installEventFilter(&counter);
    // SetPos returns the previous position. The event loop does not run before the count is read,
    // so the paint must happen inside SetPos.
    EXPECT_EQ(bar.SetPos(10), 0);
    const int afterFirst = counter.paints;
    EXPECT_GE(afterFirst, 1);
    EXPECT_EQ(bar.SetPos(11), 10);  // 5.5 pixels: still 5
    EXPECT_EQ(counter.paints, afterFirst);
    bar.SetPos(12);  // 6 pixels
    EXPECT_GT(counter.paints, afterFirst);
    EXPECT_EQ(bar.GetPos(), 12);
}

TEST(TextProgressCtrlTest, ShowsPercentOrItsOwnText) {
    CTextProgressCtrl bar;
    bar.resize(200, 20);
    bar.SetPos(37);
    EXPECT_EQ(bar.DisplayText(), QStringLiteral("37%"));
    bar.SetText(QStringLiteral("Encoding music"));
    EXPECT_EQ(bar.DisplayText(), QStringLiteral("Encoding music"));
    // A null string gives up the caller's text and brings the percentage back.
    bar.SetText(QString());
    EXPECT_EQ(bar.DisplayText(), QStringLiteral("37%"));
}

TEST(TextProgressCtrlTest, GetWindowTextFillsAShortBufferWithATerminator) {
    CTextProgressCtrl bar;
    bar.SetText(QStringLiteral("abcdef"));
    // Filled with x so that a missing terminator would show. The size includes the terminator: 4
    // bytes hold "abc" and the zero, and the result counts the 3 letters.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(bar.GetWindowText(buffer, 4), 3);
    EXPECT_STREQ(buffer, "abc");
}

TEST(TextProgressCtrlTest, PaintsFrameBarAndBackgroundInTheirColours) {
    CTextProgressCtrl bar;
    // A one-pixel frame leaves 100 pixels inside, so 50 % fills x = 1 to 50 and the background
    // starts at 51.
    bar.resize(102, 20);
    bar.SetShowText(false);
    bar.SetPos(50);
    const QImage shot = bar.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), Rgb(CTextProgressCtrl::kFrame));
    EXPECT_EQ(shot.pixelColor(10, 10), Rgb(bar.crBar));
    EXPECT_EQ(shot.pixelColor(50, 10), Rgb(bar.crBar));
    EXPECT_EQ(shot.pixelColor(51, 10), Rgb(bar.crBack));
    EXPECT_EQ(shot.pixelColor(90, 10), Rgb(bar.crBack));
}

TEST(TextProgressCtrlTest, TextTakesTheOtherColourWhereItCrossesTheBar) {
    CTextProgressCtrl bar;
    bar.resize(200, 24);
    bar.SetText(QStringLiteral("MMMMMMMMMM"));
    bar.SetPos(50);
    const QImage shot = bar.grab().toImage();
    bool textOnBar = false, textOnBack = false;
    // The bar's edge lies near x = 100. The scans stop at 98 and resume at 101, which leaves out
    // the columns at the edge.
    for (int y = 2; y < 22; ++y) {
        for (int x = 2; x < 99; ++x) textOnBar |= shot.pixelColor(x, y) == Rgb(bar.crTextOnBar);
        for (int x = 101; x < 198; ++x)
            textOnBack |= shot.pixelColor(x, y) == Rgb(bar.crTextOnBack);
    }
    EXPECT_TRUE(textOnBar);
    EXPECT_TRUE(textOnBack);
}

}  // namespace
