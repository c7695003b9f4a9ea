/*
 * Clicks, hovers over and grabs a strip whose buttons are areas of shared pictures. The strip
 * finds the button under the pointer, keeps a hover and a pressed index, and posts the id of the
 * button where the mouse is released. Posted messages wait in the queue until Receiver::Take
 * delivers them and empties its list, so a test can check one click at a time. The drawing tests
 * compare grabbed pixels with the same pixels of the skin pictures for the normal, hover, pressed
 * and disabled states.
 */
#include "widgets/controls/ImageButtonStrip.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <vector>

#include <gtest/gtest.h>

#include "widgets/core/Skin.h"
#include "widgets/core/WindowMessage.h"

namespace {

constexpr std::uint32_t kMsg = 3225;

class Receiver : public QObject {
public:
    std::vector<std::uintptr_t> ids;
    bool event(QEvent* e) override {
        if (e->type() == app::WindowMessageEvent::EventType()) {
            auto* m = static_cast<app::WindowMessageEvent*>(e);
            // A message with another number is swallowed without being recorded.
            if (m->Msg() == kMsg) ids.push_back(m->WParam());
            return true;
        }
        return QObject::event(e);
    }
    std::vector<std::uintptr_t> Take() {
        // Delivers what is queued for this object, so ids is complete before it is copied and
        // cleared.
        QCoreApplication::sendPostedEvents(this);
        auto out = ids;
        ids.clear();
        return out;
    }
};

// Pointer motion without a button, delivered straight to the strip.
void Hover(QWidget* w, QPoint pos) {
    // Built and sent by hand, so neither the real pointer nor mouse tracking plays a part. The
    // event carries no button even when a test has pressed one.
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

// The main window's step bar: ids 0, 1, 3 over the step pictures.
const app::_STRIP_BUTTON_INFO kButtons[] = {
    {1, 0, 0, 0, 178, 47, 57486}, {1, 1, 178, 0, 170, 47, 57487}, {1, 3, 346, 0, 178, 47, 57488}};
// The order is normal, hover, pressed, disabled; the drawing tests load the same numbers to
// compare with.
const app::_STRIP_BITMAP_IDS kBitmaps = {325, 327, 322, 326};

struct StripFixture : ::testing::Test {
    app::CImageButtonStrip strip;
    Receiver receiver;
    void SetUp() override {
        // Keeps a picture cached by an earlier test from being used in this one.
        app::ClearSkinCache();
        strip.SetButtons(3, kButtons, kBitmaps);
        strip.SetNotify(&receiver, kMsg);
        // This is the width of the normal picture, so strip and picture columns coincide. The last
        // button ends at 346 + 178 - 1 = 523, which leaves columns 524 to 528 without a button.
        strip.resize(529, 47);
        strip.show();
    }
};

TEST_F(StripFixture, ClickOnAnEnabledButtonPostsItsId) {
    // Column 400 belongs to the third entry. Its id 3 is posted, not its index 2.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(400, 20));
    EXPECT_EQ(receiver.Take(), std::vector<std::uintptr_t>{3});
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(receiver.Take(), std::vector<std::uintptr_t>{0});
}

TEST_F(StripFixture, OverlappingButtonsTheFirstInArrayOrderWins) {
    // Columns 346 and 347 belong to both button 1 (178..347) and button 3 (346..523).
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(346, 20));
    EXPECT_EQ(receiver.Take(), std::vector<std::uintptr_t>{1});
}

TEST_F(StripFixture, PressOutsideDraggedOntoAButtonPostsThatButton) {
    // Widened so that column 560 is on the strip but beyond the last button.
    strip.resize(600, 47);
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(560, 20));
    EXPECT_EQ(strip.PressedIndex(), -1);
    Hover(&strip, QPoint(200, 20));
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(200, 20));
    // The press hit no button, so the place of release decides: column 200 lies in button 1, which
    // spans 178 to 347.
    EXPECT_EQ(receiver.Take(), std::vector<std::uintptr_t>{1});
}

TEST_F(StripFixture, PressOnAButtonReleasedOutsidePostsNothingAndClearsState) {
    strip.resize(600, 47);
    Hover(&strip, QPoint(20, 20));
    EXPECT_EQ(strip.HoverIndex(), 0);
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(strip.PressedIndex(), 0);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(580, 20));
    EXPECT_TRUE(receiver.Take().empty());
    // A release on empty strip posts nothing but must still put both indices back to -1, or the
    // button would go on being drawn as pressed.
    EXPECT_EQ(strip.PressedIndex(), -1);
    EXPECT_EQ(strip.HoverIndex(), -1);
}

TEST_F(StripFixture, DisabledButtonNeverPostsNorHoversButKeepsItsTooltip) {
    strip.CreateToolTips([](int id) { return QStringLiteral("tip %1").arg(id); });
    // Takes an id, whereas HoverIndex and PressedIndex give array positions; for this button both
    // happen to be 1.
    strip.DisableButton(1, true);
    EXPECT_FALSE(strip.IsButtonEnabled(1));
    Hover(&strip, QPoint(250, 20));
    EXPECT_EQ(strip.HoverIndex(), -1);
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(250, 20));
    EXPECT_EQ(strip.PressedIndex(), -1);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(250, 20));
    EXPECT_TRUE(receiver.Take().empty());
    // The callback receives the last field of the button's entry, here 57487, and being disabled
    // makes no difference. Column 525 is past the last button and has no tip.
    EXPECT_EQ(strip.ToolTipAt(QPoint(250, 20)), QStringLiteral("tip 57487"));
    EXPECT_TRUE(strip.ToolTipAt(QPoint(525, 20)).isEmpty());
    // A press that began on an enabled button and ends on the disabled one reports nothing.
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(250, 20));
    EXPECT_TRUE(receiver.Take().empty());
    strip.EnableAllButtons(true);
    EXPECT_TRUE(strip.IsButtonEnabled(1));
}

TEST_F(StripFixture, DisabledButtonIsDrawnFromTheDisabledPicture) {
    strip.DisableButton(0, true);
    const QImage shot = strip.grab().toImage();
    const QImage disabled = app::LoadSkinPixmap(326).toImage();
    const QImage normal = app::LoadSkinPixmap(325).toImage();
    EXPECT_EQ(shot.pixel(160, 39), disabled.pixel(160, 39));
    EXPECT_EQ(shot.pixel(400, 39), normal.pixel(400, 39));
    // Guards the comparison above: if both pictures had the same pixel here, a match would prove
    // nothing.
    EXPECT_NE(disabled.pixel(160, 39), normal.pixel(160, 39));
}

TEST_F(StripFixture, HoverAndPressedButtonsUseTheirPictures) {
    const QImage hover = app::LoadSkinPixmap(327).toImage();
    const QImage pressed = app::LoadSkinPixmap(322).toImage();
    const QImage normal = app::LoadSkinPixmap(325).toImage();
    // The sampled point has to differ between the pictures, or the checks below could not tell the
    // states apart.
    ASSERT_NE(hover.pixel(300, 8), normal.pixel(300, 8));
    ASSERT_NE(pressed.pixel(300, 8), hover.pixel(300, 8));
    EXPECT_EQ(strip.grab().toImage().pixel(300, 8), normal.pixel(300, 8));
    Hover(&strip, QPoint(250, 20));
    ASSERT_EQ(strip.HoverIndex(), 1);
    const QImage shot = strip.grab().toImage();
    // Asked again because grabbing repaints the strip, and that must not lose the hover.
    EXPECT_EQ(strip.HoverIndex(), 1);
    EXPECT_EQ(shot.pixel(300, 8), hover.pixel(300, 8));
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(250, 20));
    ASSERT_EQ(strip.PressedIndex(), 1);
    EXPECT_EQ(strip.grab().toImage().pixel(300, 8), pressed.pixel(300, 8));
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(250, 20));
}

TEST_F(StripFixture, WiderStripRepeatsOneColumnAndEndsWithThePictureEnd) {
    strip.resize(629, 47);
    const QImage shot = strip.grab().toImage();
    const QImage normal = app::LoadSkinPixmap(325).toImage();
    const int bw = 529;
    for (int y : {3, 23, 44}) {
        // The strip is 100 columns wider than the picture. From column 523 to 622 the strip
        // repeats picture column 523, sampled here at every 17th column.
        for (int x = bw - 6; x <= 629 - 7; x += 17) {
            ASSERT_EQ(shot.pixel(x, y), normal.pixel(bw - 6, y)) << x << "," << y;
        }
        for (int i = 0; i < 6; ++i) {
            // The last six strip columns, 623 to 628, show picture columns 519 to 524.
            ASSERT_EQ(shot.pixel(629 - 6 + i, y), normal.pixel(bw - 10 + i, y)) << i;
        }
        EXPECT_EQ(shot.pixel(100, y), normal.pixel(100, y));
    }
}

TEST(ImageButtonStripTest, WithoutNotifyClicksOnlyChangeTheDrawing) {
    app::CImageButtonStrip strip;
    strip.SetButtons(3, kButtons, kBitmaps);
    strip.resize(529, 47);
    strip.show();
    // SetNotify was not called, so a release has nowhere to post; the pressed index must be set
    // and cleared all the same.
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(strip.PressedIndex(), 0);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(strip.PressedIndex(), -1);
}

TEST(ImageButtonStripTest, MoreThanTheLimitKeepsTheFirstHundred) {
    std::vector<app::_STRIP_BUTTON_INFO> many(130);
    // Ids equal positions here, so 99 is the last one kept and 100 the first one dropped.
    // IsButtonEnabled gives false for an id the strip does not hold.
    for (int i = 0; i < 130; ++i) many[i] = {1, i, i * 2, 0, 2, 10, 0};
    app::CImageButtonStrip strip;
    strip.SetButtons(130, many.data(), kBitmaps);
    EXPECT_EQ(strip.ButtonCount(), app::CImageButtonStrip::kMaxButtons);
    EXPECT_TRUE(strip.IsButtonEnabled(99));
    EXPECT_FALSE(strip.IsButtonEnabled(100));
    strip.DisableButton(555, true);  // unknown id: nothing happens
    EXPECT_EQ(strip.ButtonCount(), 100);
}

}  // namespace
