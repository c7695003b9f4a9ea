/*
 * Paints overlapping layers through an off-screen buffer and checks the pixels that reach the
 * target. The widget notes the buffer's size and clip on each paint, so one test can check a full
 * repaint and the other a narrow strip.
 */
#include "widgets/controls/BufferedPaintDC.h"

#include <QImage>
#include <QPaintEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Paints three layers through the buffer and records the buffer it used.
class Layered : public QWidget {
public:
    QSize lastBuffer;
    QRect lastClip;

protected:
    void paintEvent(QPaintEvent* event) override {
        // The buffer is sized by the event's rectangle, yet the fills below use widget
        // coordinates, and later fills cover earlier ones.
        app::CBufferedPaintDC dc(this, event->rect());
        lastBuffer = dc.OffscreenSize();
        lastClip = dc.ClipRect();
        dc.painter().fillRect(rect(), Qt::red);
        dc.painter().fillRect(QRect(10, 10, 30, 30), Qt::green);
        dc.painter().fillRect(QRect(20, 20, 5, 5), Qt::blue);
    }
};

TEST(BufferedPaintDCTest, LayersArriveInTargetCoordinates) {
    Layered w;
    w.resize(60, 50);
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(12, 12)), QColor(Qt::green));
    EXPECT_EQ(QColor(shot.pixel(22, 22)), QColor(Qt::blue));
    EXPECT_EQ(w.lastBuffer, QSize(60, 50));
}

TEST(BufferedPaintDCTest, BufferCoversOnlyTheRepaintedStrip) {
    Layered w;
    w.resize(60, 50);
    QImage target(60, 50, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    // The region's top-left lands at the target offset.
    w.render(&target, QPoint(15, 18), QRegion(QRect(15, 18, 40, 4)));
    // The strip covers x 15 to 54 and y 18 to 21, so x 22 meets blue, x 50 is past the green
    // square, and y 30 stays untouched.
    EXPECT_EQ(w.lastBuffer, QSize(40, 4));
    EXPECT_EQ(w.lastClip, QRect(15, 18, 40, 4));
    EXPECT_EQ(QColor(target.pixel(22, 20)), QColor(Qt::blue));
    EXPECT_EQ(QColor(target.pixel(50, 20)), QColor(Qt::red));
    EXPECT_EQ(QColor(target.pixel(22, 30)), QColor(Qt::black)) << "outside the strip";
}

}  // namespace
