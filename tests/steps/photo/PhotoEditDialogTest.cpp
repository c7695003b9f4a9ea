// The photo editing dialog: its edits reach the imaging list, the ".info" file and the slide.
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "PhotoStepFixtures.h"
#include "widgets/core/WindowMessage.h"
#include "steps/photo/CDlgEditor.h"
#include "steps/photo/CPhotoEditDialog.h"
#include "steps/photo/CTimelineModel.h"
#include "steps/photo/PhotoMessages.h"

namespace {

using namespace photofixtures;

// Records the numbered messages a window receives.
class MessageRecorder : public QWidget {
public:
    // Takes in only app::WindowMessageEvent and hands every other event to QWidget, so painting
    // and showing still work. Returning true marks the message as handled.
    bool event(QEvent* e) override {
        if (e->type() != app::WindowMessageEvent::EventType()) return QWidget::event(e);
        const auto* m = static_cast<app::WindowMessageEvent*>(e);
        messages.append({m->Msg(), static_cast<int>(m->WParam())});
        return true;
    }
    // One pair per message in order of arrival: the message number, then its WParam as an int.
    // LParam is not kept.
    QList<QPair<std::uint32_t, int>> messages;
};

// Adds up all three channels of every pixel and divides by three times the pixel count, so a
// single pixel of 30, 60, 90 gives 180 / 3 = 60. An image of zero size gives 0 / 0, which is NaN,
// and any greater-than check on it fails.
double MeanLevel(const image::Image& img) {
    double sum = 0;
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            const image::Rgb c = img.Pixel(x, y);
            sum += c.r + c.g + c.b;
        }
    }
    return sum / (3.0 * img.Width() * img.Height());
}

// Starts each test with two different 800x600 scenes at indexes 0 and 1. The member order matters:
// home_ redirects the home folder before project_ is built, and editor_, which is built from
// project_, is destroyed before it.
class PhotoEditDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            const std::string path = temp_ / ("scene" + std::to_string(i) + ".jpg");
            ASSERT_TRUE(WriteSceneJpeg(path, 800, 600, i));
            ASSERT_EQ(editor_.AddPhotoFile(path), i);
        }
    }
    TestHome home_;
    testsupport::ScopedTempFolder temp_{"edit"};
    CAlbumProject project_;
    steps::CDlgEditor editor_{project_};
};

// Follows one edit of photo 1 through the preview, the owner's message, the stored values, the
// rendered slide and a save and reload. The "before" picture has to be rendered first, because
// accept() changes what RenderNode gives.
TEST_F(PhotoEditDialogTest, AnEditReachesTheInfoFileAndTheRenderedSlide) {
    image::Image before;
    ASSERT_GE(project_.GetImageObj()->RenderNode(1, 320, 240, before), 0);

    MessageRecorder owner;
    steps::CPhotoEditDialog dialog(project_, 1, &owner, steps::WM_PHOTO_EDITED);
    dialog.Brightness()->setValue(60);
    dialog.CropLeft()->setValue(10);
    dialog.CropBottom()->setValue(20);
    ASSERT_FALSE(dialog.PreviewImage().isNull());
    const QImage preview = dialog.PreviewImage();
    // Cropping 10 percent from the left and 20 from the bottom leaves 720x480, a ratio of 1.5. The
    // uncropped photo has 1.33, so a tolerance of 0.05 still tells the two apart while allowing
    // for whole-pixel rounding.
    EXPECT_NEAR(static_cast<double>(preview.width()) / preview.height(), (0.9 * 800) / (0.8 * 600),
                0.05);
    // Adding the photos may have set the flag already, so it is cleared here to make sure that
    // accept() is what sets it.
    project_.SetModified(0);
    dialog.accept();
    EXPECT_TRUE(project_.IsModified());
    // The reply goes to the owner (the editor in the program, a recorder here).
    ASSERT_TRUE(WaitUntil([&] { return !owner.messages.isEmpty(); }, 2000));
    // The second value is the index of the edited photo, which is how the owner knows what to
    // refresh.
    EXPECT_EQ(owner.messages.front(), qMakePair(steps::WM_PHOTO_EDITED, 1));
    image::PhotoEdits stored;
    ASSERT_GE(project_.GetImageObj()->GetPhotoEdits(1, &stored), 0);
    EXPECT_EQ(stored.brightness, 60);
    EXPECT_NEAR(stored.cropLeft, 0.1, 1e-9);
    // Crop edges are stored as positions from the top left, in fractions of the size. The left
    // value 10 becomes 0.1, but the bottom value 20 becomes 1 - 0.2 = 0.8.
    EXPECT_NEAR(stored.cropBottom, 0.8, 1e-9);
    image::PhotoEdits other;
    project_.GetImageObj()->GetPhotoEdits(0, &other);
    EXPECT_TRUE(other.IsIdentity());

    image::Image after;
    ASSERT_GE(project_.GetImageObj()->RenderNode(1, 320, 240, after), 0);
    EXPECT_GT(MeanLevel(after), MeanLevel(before) + 20);

    const std::string ptv = temp_ / "show.ptv";
    std::string error;
    ASSERT_EQ(project_.SaveToFile(ptv, &error), 1) << error;
    std::ifstream info(temp_ / "show.info");
    ASSERT_TRUE(info.good());
    std::stringstream text;
    text << info.rdbuf();
    EXPECT_NE(text.str().find("brightness=\"60\""), std::string::npos) << text.str();

    // And back: a fresh project reads the edit from the file.
    CAlbumProject reloaded;
    ASSERT_EQ(reloaded.LoadFromFile(ptv, &error), 1) << error;
    image::PhotoEdits read;
    ASSERT_GE(reloaded.GetImageObj()->GetPhotoEdits(1, &read), 0);
    EXPECT_EQ(read.brightness, 60);
}

TEST_F(PhotoEditDialogTest, OkReportsTheEditToTheEditorAndCancelChangesNothing) {
    // The spy watches the model, so it sees a change only after the editor has received the
    // dialog's message and passed it on.
    QSignalSpy changed(editor_.Model(), &QAbstractItemModel::dataChanged);
    {
        // The dialog is gone when this block ends, before the wait below, so the report must reach
        // the editor without the dialog being alive.
        steps::CPhotoEditDialog dialog(project_, 0, &editor_, steps::WM_PHOTO_EDITED);
        dialog.Contrast()->setValue(-30);
        dialog.RotateClockwise();
        dialog.accept();
    }
    EXPECT_EQ(project_.GetPhoto(0)->nRotateAngle, 90);
    ASSERT_TRUE(WaitUntil([&] { return changed.count() > 0; }, 2000));
    // The first argument of dataChanged is the top left index of the changed range, so its row is
    // the edited photo.
    EXPECT_EQ(changed.last().at(0).toModelIndex().row(), 0);

    project_.SetModified(0);
    {
        steps::CPhotoEditDialog dialog(project_, 1, &editor_, steps::WM_PHOTO_EDITED);
        dialog.Brightness()->setValue(90);
        dialog.reject();
    }
    image::PhotoEdits edits;
    project_.GetImageObj()->GetPhotoEdits(1, &edits);
    EXPECT_TRUE(edits.IsIdentity());
    EXPECT_FALSE(project_.IsModified());

    // OK without a change reports nothing and leaves the project unmodified.
    MessageRecorder owner;
    {
        steps::CPhotoEditDialog dialog(project_, 1, &owner, steps::WM_PHOTO_EDITED);
        dialog.accept();
    }
    // Gives a posted message the chance to arrive. Without this the list would be empty even if
    // accept() had sent one.
    QCoreApplication::processEvents();
    EXPECT_FALSE(project_.IsModified());
    EXPECT_TRUE(owner.messages.isEmpty());
}

TEST_F(PhotoEditDialogTest, AnUnreadablePhotoOpensWithoutAPreview) {
    const std::string broken = temp_ / "broken.jpg";
    // Begins like a JPEG but holds no picture, so adding it by name works and decoding it fails.
    WriteBytes(broken, "\xFF\xD8 not really");
    ASSERT_EQ(editor_.AddPhotoFile(broken), 2);
    // There is no owner here, so accept() must also manage with nobody to report to.
    steps::CPhotoEditDialog dialog(project_, 2, nullptr, steps::WM_PHOTO_EDITED);
    EXPECT_TRUE(dialog.PreviewImage().isNull());
    dialog.Brightness()->setValue(10);
    dialog.accept();  // the edit is still kept for when the file is fixed
    image::PhotoEdits edits;
    project_.GetImageObj()->GetPhotoEdits(2, &edits);
    EXPECT_EQ(edits.brightness, 10);
}

}  // namespace
