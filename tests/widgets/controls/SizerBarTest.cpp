/*
 * Drives a splitter bar between two panes with synthetic mouse and key events and checks the
 * distance it reports. A press starts the drag and takes the focus, a move shows a tracking bar at
 * the limited position, and the release removes it and emits sizerMoved, while Escape ends the
 * drag without a report. The limits come from the panes' minimum and maximum sizes. The bar's
 * first size fixes its orientation, which decides the axis that is reported.
 */
#include "widgets/controls/SizerBar.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using app::CSizerBar;
using app::SizerMove;

// A page 600 x 300 with two panes left and right of an 8-pixel vertical bar.
struct Page {
    // Must stay the first member: members are built in declaration order and the initialisers
    // below pass its address as parent. It owns those widgets, so the raw pointers need no delete.
    QWidget page;
    QWidget* left = new QWidget(&page);
    QWidget* right = new QWidget(&page);
    CSizerBar* bar = new CSizerBar(&page, 1234);
    QLineEdit* edit = new QLineEdit(&page);
    // Stays empty until sizerMoved arrives, which tells "no report" apart from a reported distance
    // of zero.
    std::optional<SizerMove> moved;

    Page() {
        page.resize(600, 300);
        left->setGeometry(0, 0, 200, 300);
        bar->setGeometry(200, 0, 8, 300);
        right->setGeometry(208, 0, 392, 300);
        edit->setGeometry(0, 0, 10, 10);
        left->setMinimumWidth(100);
        right->setMinimumWidth(150);
        bar->SetPanes(left, right);
        QObject::connect(bar, &CSizerBar::sizerMoved, [this](const SizerMove& m) { moved = m; });
        page.show();
        page.activateWindow();
        // The focus checks need an active window. EXPECT is used because the ASSERT macros return
        // from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
        edit->setFocus();
    }
};

TEST(SizerBarTest, DragStopsAtEachPanesMinimumAndReportsTheLimitedDistance) {
    struct Case {
        int to;        // pointer x in the bar's coordinates
        int expected;  // reported distance
    };
    // Grab at x = 4: the left pane keeps 100 pixels, the right pane 150.
    for (const Case& c : {Case{-500, -100}, Case{900, 242}, Case{-30, -34}, Case{4, 0}}) {
        Page p;
        QTest::mousePress(p.bar, Qt::LeftButton, {}, QPoint(4, 150));
        ASSERT_TRUE(p.bar->IsDragging());
        // A move names no button of its own but lists the left one as held. Its y goes from 150 to
        // 170 so that the check of moved->y shows the cross movement being dropped.
        QMouseEvent move(QEvent::MouseMove, QPointF(c.to, 170),
                         p.bar->mapToGlobal(QPointF(c.to, 170)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(p.bar, &move);
        ASSERT_NE(p.bar->TrackingBar(), nullptr);
        // The tracking bar lies in the page's coordinates. At the right limit it starts at 200 +
        // 242 = 442, and 442 + 8 + 150 fills the page's 600 pixels.
        EXPECT_EQ(p.bar->TrackingBar()->geometry(), QRect(200 + c.expected, 0, 8, 300)) << c.to;
        QTest::mouseRelease(p.bar, Qt::LeftButton, {}, QPoint(c.to, 170));
        ASSERT_TRUE(p.moved.has_value()) << c.to;
        EXPECT_EQ(p.moved->x, c.expected) << c.to;
        EXPECT_EQ(p.moved->y, 0) << "a vertical bar moves only across";
        EXPECT_EQ(p.moved->controlId, 1234);
        EXPECT_EQ(p.moved->code, SizerMove::kMovedCode);
        EXPECT_EQ(p.bar->TrackingBar(), nullptr);
        EXPECT_FALSE(p.bar->IsDragging());
    }
}

// A click without movement still emits the signal, so a receiver must accept a distance of zero.
TEST(SizerBarTest, PressAndReleaseInPlaceReportsZero) {
    Page p;
    QTest::mousePress(p.bar, Qt::LeftButton, {}, QPoint(3, 10));
    QTest::mouseRelease(p.bar, Qt::LeftButton, {}, QPoint(3, 10));
    ASSERT_TRUE(p.moved.has_value());
    EXPECT_EQ(p.moved->x, 0);
    EXPECT_EQ(p.moved->y, 0);
}

TEST(SizerBarTest, EscapeCancelsWithoutReportAndGivesTheFocusBack) {
    Page p;
    ASSERT_EQ(QApplication::focusWidget(), p.edit);
    QTest::mousePress(p.bar, Qt::LeftButton, {}, QPoint(4, 150));
    EXPECT_EQ(QApplication::focusWidget(), p.bar);
    QTest::keyClick(p.bar, Qt::Key_Escape);
    EXPECT_FALSE(p.bar->IsDragging());
    EXPECT_EQ(p.bar->TrackingBar(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), p.edit);
    // The button comes up 56 pixels from where it went down, so a drag that had outlived Escape
    // would report 56 here.
    QTest::mouseRelease(p.bar, Qt::LeftButton, {}, QPoint(60, 150));
    EXPECT_FALSE(p.moved.has_value());
    EXPECT_EQ(p.left->width(), 200);
}

TEST(SizerBarTest, OrientationComesFromTheFirstSizeAndSquareIsVertical) {
    QWidget page;
    CSizerBar square(&page);
    square.setGeometry(0, 0, 20, 20);
    EXPECT_FALSE(square.IsHorizontal());
    CSizerBar wide(&page);
    wide.setGeometry(0, 0, 300, 6);
    EXPECT_TRUE(wide.IsHorizontal());
    // A horizontal bar is dragged up and down, hence the vertical resize cursor.
    EXPECT_EQ(wide.cursor().shape(), Qt::SizeVerCursor);
    wide.setGeometry(0, 0, 6, 300);
    EXPECT_TRUE(wide.IsHorizontal()) << "fixed once known";
}

TEST(SizerBarTest, HorizontalBarMovesOnlyDownAndUpWithinThePaneMaximum) {
    QWidget page;
    page.resize(300, 400);
    auto* top = new QWidget(&page);
    auto* bar = new CSizerBar(&page, 7);
    auto* bottom = new QWidget(&page);
    top->setGeometry(0, 0, 300, 150);
    bar->setGeometry(0, 150, 300, 6);
    bottom->setGeometry(0, 156, 300, 244);
    top->setMaximumHeight(180);
    bar->SetPanes(top, bottom);
    std::optional<SizerMove> moved;
    QObject::connect(bar, &CSizerBar::sizerMoved, [&](const SizerMove& m) { moved = m; });
    page.show();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 2));
    // No move event comes in between, so the release alone must compute and limit the distance:
    // 200 - 2 = 198 down is cut to 24, and the 60 pixels to the left are ignored.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(40, 200));
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->x, 0);
    // The pane's maximum limits where the bar's far edge may go: 180 - 6 - 150.
    EXPECT_EQ(moved->y, 24);
}

TEST(SizerBarTest, PaintsItsFaceAndACentredGrip) {
    QWidget page;
    CSizerBar horizontal(&page);
    horizontal.setGeometry(0, 0, 200, 9);
    const QImage h = horizontal.grab().toImage();
    EXPECT_EQ(h.pixelColor(0, 0), QColor::fromRgb(CSizerBar::kHorizontalFill));
    // The sample is at x = 80, 20 pixels left of the bar's middle at 100.
    EXPECT_NE(h.pixelColor(100 - 25 + 5, 3), QColor::fromRgb(CSizerBar::kHorizontalFill))
        << "the grip's first dot sits in the middle";

    CSizerBar vertical(&page);
    vertical.setGeometry(0, 0, 9, 400);
    const QImage v = vertical.grab().toImage();
    const QColor topColour = v.pixelColor(0, 0);
    const QColor bottomColour = v.pixelColor(0, 399);
    // The vertical bar is shaded from top to bottom; the tolerance of 2 leaves room for rounding
    // in the gradient.
    EXPECT_NEAR(topColour.red(), 0xF7, 2);
    EXPECT_NEAR(bottomColour.red(), 0xE0, 2);
    EXPECT_NEAR(bottomColour.blue(), 0xF3, 2);
}

}  // namespace
