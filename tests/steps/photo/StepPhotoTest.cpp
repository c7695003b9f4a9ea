// The photo step page: strip, top panel pages, sizer, and how it looks with real photos.
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

#include "PhotoStepFixtures.h"
#include "steps/photo/CDialogAlbumPhoto.h"
#include "steps/photo/CDialogPhotoProperties.h"
#include "steps/photo/CDialogStepPhoto.h"
#include "steps/photo/CDlgEditor.h"
#include "steps/photo/CExplorerBar.h"
#include "steps/photo/CExplorerFileListCtrl.h"
#include "steps/photo/CPanelPhotoInfo.h"
#include "steps/photo/CPanelStep1Top.h"
#include "steps/photo/CPhotoEditDialog.h"
#include "steps/photo/CTimelineListCtrl.h"
#include "steps/photo/CTimelineModel.h"
#include "steps/photo/PhotoMessages.h"
#include "steps/photo/ThumbnailLoader.h"
#include "steps/photo/TimelineGeometry.h"
#include "widgets/controls/ImageButtonStrip.h"
#include "widgets/controls/SizerBar.h"
#include "widgets/core/WindowMessage.h"

namespace {

using namespace photofixtures;
using steps::CPanelStep1Top;

// Gives each test its own folder with two empty subfolders and a fresh project. There are no
// photos until WritePhotos is called, and each test builds the page itself, because the settings
// it reads must be in place first.
class StepPhotoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The closing slash is needed: WritePhotos and the subfolder names below are simply
        // appended to it.
        folder_ = (temp_ / "Lakeside") + "/";
        std::filesystem::create_directories(folder_ + "Autumn");
        std::filesystem::create_directories(folder_ + "Winter");
    }
    // Names run from IMG_2040.jpg upwards. Every fifth photo is upright, starting with the fourth:
    // of 14 photos those are i = 3, 8 and 13. A failed assertion leaves only this helper, not the
    // calling test.
    void WritePhotos(int count) {
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%04d.jpg", 2040 + i);
            ASSERT_TRUE(WriteSceneJpeg(folder_ + name, i % 5 == 3 ? 900 : 1200,
                                       i % 5 == 3 ? 1200 : 900, i));
        }
    }
    TestHome home_;
    testsupport::ScopedTempFolder temp_{"step"};
    std::string folder_;
    CAlbumProject project_;
};

// The button of the page on show is disabled and the others are enabled, so the strip also tells
// which page is current.
TEST_F(StepPhotoTest, StripChoosesTheTopPageAndDisablesItsButton) {
    project_.SetLastFolder(folder_);
    steps::CDialogStepPhoto page(project_);
    page.resize(1100, 800);
    page.show();
    CPanelStep1Top* top = page.TopPanel();
    EXPECT_EQ(top->CurrentPage(), CPanelStep1Top::ExplorerPage);
    EXPECT_FALSE(page.Strip()->IsButtonEnabled(0));

    // Strip buttons: x 0, 169 and 341 in the strip.
    QTest::mouseClick(page.Strip(), Qt::LeftButton, Qt::NoModifier, QPoint(341 + 80, 20));
    // The page changes only once the strip's message has been dispatched, so the test waits
    // instead of checking straight after the click.
    ASSERT_TRUE(
        WaitUntil([&] { return top->CurrentPage() == CPanelStep1Top::PhotoInfoPage; }, 2000));
    EXPECT_FALSE(page.Strip()->IsButtonEnabled(2));
    EXPECT_TRUE(page.Strip()->IsButtonEnabled(0));

    QTest::mouseClick(page.Strip(), Qt::LeftButton, Qt::NoModifier, QPoint(169 + 80, 20));
    ASSERT_TRUE(
        WaitUntil([&] { return top->CurrentPage() == CPanelStep1Top::TransitionPage; }, 2000));
    EXPECT_FALSE(page.Strip()->IsButtonEnabled(1));

    // Other values of the strip message do nothing.
    QCoreApplication::postEvent(
        &page, new app::WindowMessageEvent(steps::WM_PHOTOSTEP_STRIP_COMMAND, 7, 0));
    // Delivers the posted message. Without it the next check would hold simply because nothing had
    // happened yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(top->CurrentPage(), CPanelStep1Top::TransitionPage);

    // The theme step's transition page takes the placeholder's place.
    auto* transitions = new QWidget;
    // The transition page is current at this moment, so the new widget must both replace the old
    // one and appear at once, without a call to show().
    top->SetTransitionPage(transitions);
    EXPECT_EQ(top->TransitionPageWidget(), transitions);
    EXPECT_EQ(top->CurrentPage(), CPanelStep1Top::TransitionPage);
    EXPECT_TRUE(transitions->isVisible());
}

// Drawn over black with no window background, as a window system paints an opaque parent:
// every pixel of the page, its margins included, comes from the page and its panels.
TEST_F(StepPhotoTest, ThePagePaintsItsWholeAreaWithNoBlackBand) {
    project_.SetLastFolder(folder_);
    steps::CDialogStepPhoto page(project_);
    page.resize(1100, 800);
    page.show();
    QCoreApplication::processEvents();
    for (int which : {CPanelStep1Top::ExplorerPage, CPanelStep1Top::TransitionPage,
                      CPanelStep1Top::PhotoInfoPage}) {
        SCOPED_TRACE(which);
        if (which == CPanelStep1Top::ExplorerPage) page.ShowExplorerPanel();
        if (which == CPanelStep1Top::TransitionPage) page.ShowTransitionPage();
        if (which == CPanelStep1Top::PhotoInfoPage) page.ShowPhotoInfoPanel();
        QCoreApplication::processEvents();
        QImage shot(page.size(), QImage::Format_RGB32);
        // Whatever nobody paints stays black, which is what gets counted below.
        shot.fill(Qt::black);
        page.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        // What the panel on show leaves to its background: its area less its child windows.
        QWidget* shown = nullptr;
        // The pages are direct children of the top panel, and the visible one is the page on show.
        for (QWidget* w : page.TopPanel()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible()) shown = w;
        }
        ASSERT_NE(shown, nullptr);
        // Starts from the whole area of the panel and takes away each visible child, leaving the
        // margins and gaps. Everything is mapped to the page's coordinates, because the picture
        // was taken of the page.
        QRegion gaps(QRect(shown->mapTo(&page, QPoint(0, 0)), shown->size()));
        for (QWidget* w : shown->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible()) gaps -= QRect(w->mapTo(&page, QPoint(0, 0)), w->size());
        }
        // With no gaps there would be no pixels to count and the test would pass without checking
        // anything.
        ASSERT_FALSE(gaps.isEmpty());
        int black = 0;
        for (const QRect& r : gaps) {
            // bottom() and right() of a QRect are the last pixels inside it, hence the <= in both
            // loops.
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    black += shot.pixelColor(x, y) == QColor(Qt::black);
                }
            }
        }
        EXPECT_EQ(black, 0);
    }
}

TEST_F(StepPhotoTest, APressOnTheTransitionSpotShowsTheTransitionPage) {
    WritePhotos(2);
    project_.SetLastFolder(folder_);
    steps::CDialogStepPhoto page(project_);
    page.resize(1100, 800);
    page.show();
    // The transition page is built by the theme step; a page of one colour stands in for it,
    // so the picture tells whether it is the page on show.
    auto* transitions = new QWidget;
    // A plain child widget does not fill its own background, so without this the palette colour
    // would never appear in the picture.
    transitions->setAutoFillBackground(true);
    QPalette colours = transitions->palette();
    colours.setColor(QPalette::Window, QColor(20, 160, 90));
    transitions->setPalette(colours);
    page.TopPanel()->SetTransitionPage(transitions);
    // Being visible is not enough, so the pixel at the page's centre must have its colour as well.
    // geometry() is relative to the parent, so this point fits the grabbed picture as long as the
    // page is a direct child of the top panel.
    const auto transitionsShown = [&] {
        if (!transitions->isVisible()) return false;
        const QImage shot = page.TopPanel()->grab().toImage();
        const QPoint middle = transitions->geometry().center();
        return shot.pixelColor(middle) == QColor(20, 160, 90);
    };
    steps::CDlgEditor* editor = page.Editor();
    // The result is the index of the last photo added, not the number: two photos give 1.
    ASSERT_EQ(editor->AddPhotosFromFolder(folder_), 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(transitionsShown());
    steps::CTimelineListCtrl* list = editor->List();
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
    // list. The spot's rectangle is relative to the cell, so the cell's corner is added to it.
    const QRect cell = list->visualRect(editor->Model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      cell.topLeft() + steps::timeline::kTransitionSpot.center());
    // The press is handled within the click itself, so no waiting is needed before these checks.
    EXPECT_TRUE(list->TransitionSpotFlag());
    EXPECT_EQ(page.TopPanel()->CurrentPage(), CPanelStep1Top::TransitionPage);
    EXPECT_TRUE(transitionsShown());
    EXPECT_FALSE(page.Strip()->IsButtonEnabled(1));

    // A press elsewhere in a cell clears the flag.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      cell.topLeft() + steps::timeline::kThumbnailBox.center());
    EXPECT_FALSE(list->TransitionSpotFlag());
}

// The stored height is applied when a page opens, kept when the window is resized, and written
// back when the sizer bar is dragged.
TEST_F(StepPhotoTest, TopPanelHeightComesFromAndGoesToTheSettings) {
    // Must come before the page is built, as the page takes its height from the project.
    project_.SetSplitPhotoStep(300);
    steps::CDialogStepPhoto page(project_);
    page.resize(1100, 800);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.TopPanel()->height(), 300);
    const int bottomBefore = page.BottomPanel()->height();
    page.resize(1100, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.TopPanel()->height(), 300);  // only the bottom panel grows
    EXPECT_EQ(page.BottomPanel()->height(), bottomBefore + 100);
    // Dragging the sizer bar 60 pixels down.
    app::CSizerBar* sizer = page.Sizer();
    const QPoint grab(sizer->width() / 2, 5);
    QTest::mousePress(sizer, Qt::LeftButton, Qt::NoModifier, grab);
    // Built by hand to state that the left button is held during the move. A move has no button of
    // its own, so NoButton comes first and the held button goes into the second field, which tells
    // a drag from mere hovering.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(0, 60)),
                     QPointF(sizer->mapToGlobal(grab + QPoint(0, 60))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // Delivered at once, so the bar has moved before the release below ends the drag.
    QCoreApplication::sendEvent(sizer, &move);
    QTest::mouseRelease(sizer, Qt::LeftButton, Qt::NoModifier, grab + QPoint(0, 60));
    EXPECT_EQ(page.TopPanel()->height(), 360);
    // 300 plus the 60 pixels dragged, stored in the project without any further step.
    EXPECT_EQ(project_.GetSplitPhotoStep(), 360);

    // The next start uses it.
    steps::CDialogStepPhoto again(project_);
    again.resize(1100, 800);
    again.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(again.TopPanel()->height(), 360);
}

// Fills the step with real photos and saves pictures of it. SaveScreenshot does nothing unless its
// variable is set, so in an ordinary run the checks in between are what is tested.
TEST_F(StepPhotoTest, ScreenshotsOfTheStepWithPhotos) {
    WritePhotos(14);
    project_.SetLastFolder(folder_);
    project_.SetSplitExplorer(240);
    steps::CDialogStepPhoto page(project_);
    page.resize(1280, 860);
    page.show();
    steps::CExplorerFileListCtrl* files = page.TopPanel()->ExplorerBar()->FileList();
    // Thumbnails arrive over time, so the wait needs both the finished listing and all 14
    // pictures. Otherwise the screenshot could show empty cells.
    ASSERT_TRUE(
        WaitUntil([&] { return files->IsListed() && files->LoadedThumbnailCount() == 14; }));
    files->SetThumbnailSize(120, 90);
    steps::CDlgEditor* editor = page.Editor();
    ASSERT_EQ(editor->AddPhotosFromFolder(folder_), 13);
    // A photo step that has been worked on: some photos turned, durations and effects set.
    project_.GetPhoto(2)->nRotateAngle = 90;
    // These fields are written straight into the records, which sends no signal. The list shows
    // them when it is next painted.
    project_.GetPhoto(4)->nShowDuration = 5;
    project_.GetPhoto(5)->nTransitionEffect = 12;
    editor->SelectRows({1});
    QCoreApplication::processEvents();
    // Repaints the list on each pass instead of relying on a paint event, then looks for the first
    // five photos in the thumbnail cache. The wait ends only when all five are there.
    ASSERT_TRUE(WaitUntil([&] {
        editor->List()->viewport()->repaint();
        for (int i = 0; i < 5; ++i) {
            if (!steps::CachedThumbnail(project_.GetPhoto(i)->szPath)) return false;
        }
        return true;
    }));
    QCoreApplication::processEvents();
    SaveScreenshot(page, QStringLiteral("photo-step-explorer.png"));

    page.ShowPhotoInfoPanel();
    auto* props = page.TopPanel()->PhotoInfo()->Properties();
    props->LinkEdit()->setText(QStringLiteral("https://example.org/lakeside"));
    props->DescriptionEdit()->setPlainText(QStringLiteral("Morning mist over the lake."));
    QCoreApplication::processEvents();
    SaveScreenshot(page, QStringLiteral("photo-step-properties.png"));
    // Photo 1 was selected above, so it is the one bound to the page and the text must have gone
    // there.
    EXPECT_EQ(std::string(image::NodeText(project_.GetPhoto(1)->szDescription)),
              "Morning mist over the lake.");

    // This dialog is never accepted, so its values affect only the preview and the screenshot, not
    // the photo.
    steps::CPhotoEditDialog dialog(project_, 1, editor, steps::WM_PHOTO_EDITED);
    dialog.Brightness()->setValue(25);
    dialog.Contrast()->setValue(15);
    dialog.show();
    QCoreApplication::processEvents();
    SaveScreenshot(dialog, QStringLiteral("photo-edit-dialog.png"));
    EXPECT_FALSE(dialog.PreviewImage().isNull());
}

}  // namespace
