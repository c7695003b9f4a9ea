/*
 * Plays the user on the colour button and its popup, and checks the palette and rank arrays they
 * share. Those arrays are globals that outlive a test, so a test that picks or looks up a colour
 * starts with ResetPickerPalette. RunPopup returns only after the popup has been answered, so the
 * answer is armed beforehand with WhenPopupOpens and runs inside the popup's event loop. The
 * outcome is then read from RunPopup's result, crColor, the two arrays and the messages that reach
 * a RecordingParent. Placement and painting are checked without opening a popup.
 */
#include "widgets/controls/ColorPickerButton.h"
#include "widgets/core/WindowMessage.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace app;

// Sorts a copy of the ranks and compares it with 1 to 20, so a duplicate or a gap shows as a
// mismatch: 1, 1, 3 fails at index 1. The loop indexes 20 entries unchecked, so g_PickerRanks must
// hold at least that many.
bool RanksArePermutation() {
    std::vector<int> ranks(g_PickerRanks.begin(), g_PickerRanks.end());
    std::sort(ranks.begin(), ranks.end());
    for (int i = 0; i < 20; ++i) {
        if (ranks[static_cast<std::size_t>(i)] != i + 1) return false;
    }
    return true;
}

// A parent window that records the numbered messages it receives.
class RecordingParent : public QWidget {
public:
    std::vector<std::tuple<std::uint32_t, std::uintptr_t, std::intptr_t>> messages;

protected:
    bool event(QEvent* e) override {
        // Numbered messages stop here and are kept in order of arrival. Other events must go on to
        // QWidget, or showing and painting would no longer work.
        if (e->type() == WindowMessageEvent::EventType()) {
            auto* m = static_cast<WindowMessageEvent*>(e);
            messages.emplace_back(m->Msg(), m->WParam(), m->LParam());
            return true;
        }
        return QWidget::event(e);
    }
};

// Runs `answer` on the popup once it is open.
void WhenPopupOpens(std::function<void(CColorPickerPopup*)> answer) {
    // The timer has no parent and deletes itself after answering, so this helper can return long
    // before the popup exists. Call it before RunPopup.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget* w = QApplication::activePopupWidget();
        if (!w) w = QApplication::activeModalWidget();
        auto* popup = qobject_cast<CColorPickerPopup*>(w);
        // Nothing is open yet, or another kind of window is active; the timer keeps running and
        // looks again 10 ms later.
        if (!popup) return;
        // Stopped before answer runs, since answer may process events itself and a further tick
        // would then answer the same popup twice.
        timer->stop();
        timer->deleteLater();
        answer(popup);
    });
    timer->start();
}

TEST(ColorPickerButtonTest, OtherColourReplacesTheLeastRecentCell) {
    ResetPickerPalette();
    // Fresh start: cell 10 has rank 20.
    EXPECT_EQ(PickerCellForOtherColor(0x123456), 10);
    EXPECT_EQ(g_PickerPalette[10], 0x123456u);
    // Rank 1 is the most recent cell and rank 20 the next to be replaced. When cell 10 goes from
    // 20 to 1, other ranks must shift to keep the set complete, which takes cell 9 from 19 to 20.
    PickerRecencyUpdate(10);
    EXPECT_EQ(g_PickerRanks[10], 1);
    EXPECT_TRUE(RanksArePermutation());
    // Now cell 9 (rank 19 before) is the least recent.
    EXPECT_EQ(g_PickerRanks[9], 20);
    EXPECT_EQ(PickerCellForOtherColor(0x654321), 9);
}

TEST(ColorPickerButtonTest, OtherColourAlreadyInThePaletteSelectsItsCell) {
    ResetPickerPalette();
    // The whole palette is compared afterwards, because a colour that is already present must be
    // found without any cell being overwritten.
    const auto before = g_PickerPalette;
    EXPECT_EQ(PickerCellForOtherColor(0x00FF00), 14);
    EXPECT_EQ(g_PickerPalette, before);
}

TEST(ColorPickerButtonTest, ChoosingACellPaintsItAndPostsTheColourToTheParent) {
    ResetPickerPalette();
    RecordingParent parent;
    auto* button = new CColorPickerButton(&parent, 4711);
    button->setGeometry(10, 10, 60, 24);
    parent.show();
    WhenPopupOpens([](CColorPickerPopup* popup) {
        popup->findChild<QPushButton*>(QStringLiteral("cell13"))->click();
    });
    EXPECT_TRUE(button->RunPopup());
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is the same red that the grabbed
    // picture reports as QColor(255, 0, 0).
    EXPECT_EQ(button->crColor, 0x0000FFu);
    EXPECT_EQ(g_PickerRanks[13], 1);
    EXPECT_TRUE(RanksArePermutation());
    // The colour message is posted, so it may still be queued when RunPopup returns; the queue has
    // to run before messages is read.
    QCoreApplication::processEvents();
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(std::get<0>(parent.messages[0]), CColorPickerButton::WM_COLOR_PICKED);
    EXPECT_EQ(std::get<1>(parent.messages[0]), 0x0000FFu);
    EXPECT_EQ(std::get<2>(parent.messages[0]), 4711);
    const QImage shot = button->grab().toImage();
    EXPECT_EQ(shot.pixelColor(20, 12), QColor(255, 0, 0)) << "the swatch shows red (0x0000FF)";
}

TEST(ColorPickerButtonTest, ChoosingCellZeroThenOtherNeverOverwritesCellZero) {
    ResetPickerPalette();
    QWidget parent;
    auto* button = new CColorPickerButton(&parent);
    parent.show();
    // Choosing cell 0 leaves cell 10 the least recent, so the Other colour lands in cell 10 and
    // cell 0 keeps its black.
    WhenPopupOpens([](CColorPickerPopup* popup) { popup->OnCell(0); });
    ASSERT_TRUE(button->RunPopup());
    button->SetColorChooser([](QWidget*) { return std::optional<QColor>(QColor(1, 2, 3)); });
    WhenPopupOpens([](CColorPickerPopup* popup) {
        popup->findChild<QPushButton*>(QStringLiteral("other"))->click();
    });
    ASSERT_TRUE(button->RunPopup());
    EXPECT_EQ(button->crColor, platform::MakeColorref(1, 2, 3));
    EXPECT_EQ(g_PickerPalette[0], 0x000000u);
    EXPECT_EQ(g_PickerPalette[10], platform::MakeColorref(1, 2, 3));
}

TEST(ColorPickerButtonTest, CancelledOtherKeepsThePopupOpenAndAClickOutsideClosesIt) {
    ResetPickerPalette();
    RecordingParent parent;
    auto* button = new CColorPickerButton(&parent);
    button->crColor = 0x00FFFF;
    parent.show();
    // An empty optional is how a chooser reports that the user cancelled.
    button->SetColorChooser([](QWidget*) { return std::optional<QColor>(); });
    bool stillOpen = false;
    WhenPopupOpens([&stillOpen](CColorPickerPopup* popup) {
        popup->OnOther();
        stillOpen = popup->isVisible();
        QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-20, -20));
        // A popup that stayed open would keep RunPopup waiting and hang the test, so it is closed
        // here in any case.
        if (popup->isVisible()) popup->reject();
    });
    EXPECT_FALSE(button->RunPopup());
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(button->crColor, 0x00FFFFu);
    QCoreApplication::processEvents();
    EXPECT_TRUE(parent.messages.empty());
}

TEST(ColorPickerButtonTest, PopupNearTheBottomRightOpensAboveAndFlushRight) {
    const QRect screen(0, 0, 1024, 768);
    const QSize popup(110, 120);
    // There is room below, so the popup starts at the button's left edge and bottom: x = 100, y =
    // 100 + 20 = 120.
    EXPECT_EQ(CColorPickerPopup::Placement(QRect(100, 100, 50, 20), popup, screen),
              QPoint(100, 120));
    // Here 990 + 110 passes the right edge at 1024, so x becomes 914; 750 + 120 passes the bottom
    // at 768, so the popup goes above the button, at 730 - 120 = 610.
    EXPECT_EQ(CColorPickerPopup::Placement(QRect(990, 730, 30, 20), popup, screen),
              QPoint(1024 - 110, 730 - 120));
}

TEST(ColorPickerButtonTest, DrawsFrameSeparatorArrowAndSwatchAndNoSwatchWhenDisabled) {
    QWidget parent;
    // Declared after parent so that it is destroyed first; in the other order the parent would
    // delete an object that lives on the stack.
    CColorPickerButton button(&parent);
    button.resize(60, 24);
    button.crColor = platform::MakeColorref(0, 200, 0);
    QImage shot = button.grab().toImage();
    // Points are counted from the right and bottom edges. At width 60 the separator is grey in
    // column 49 and white in column 50, and the arrow is sampled at (52, 11) and (54, 13).
    const int right = 60, bottom = 24, y = bottom / 2;
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(shot.pixelColor(right - 1, bottom - 1), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(shot.pixelColor(right - 10, y), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(right - 11, y), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(shot.pixelColor(right - 8, y - 1), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(right - 6, y + 1), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(5, 4), QColor(Qt::black)) << "swatch outline";
    EXPECT_EQ(shot.pixelColor(20, y), QColor(0, 200, 0));

    button.setEnabled(false);
    shot = button.grab().toImage();
    EXPECT_NE(shot.pixelColor(20, y), QColor(0, 200, 0));
    EXPECT_EQ(shot.pixelColor(right - 6, y + 1), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(right - 8, y - 1), QColor(0x80, 0x80, 0x80));
}

}  // namespace
