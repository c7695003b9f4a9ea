// The timeline editor: adding, removing, reordering, rotating photos, keeping the project's
// list, the imaging list and the timeline in one order, and refusing unreadable files.
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "../../widgets/options/ModalAnswer.h"
#include "ImageFixtures.h"
#include "PhotoStepFixtures.h"
#include "image/ImageCache.h"
#include "platform/AppFolder.h"
#include "steps/photo/CDlgEditor.h"
#include "steps/photo/CTimelineListCtrl.h"
#include "steps/photo/CTimelineModel.h"
#include "steps/photo/PhotoFileRules.h"
#include "steps/photo/PhotoMessages.h"
#include "steps/photo/ThumbnailLoader.h"
#include "steps/photo/TimelineGeometry.h"
#include "widgets/controls/ImageButtonStrip.h"
#include "widgets/core/WindowMessage.h"

namespace {

using namespace photofixtures;
using steps::CDlgEditor;

// Runs a real, shown CDlgEditor on a fresh project and temporary folder for each test. Tests write
// small picture files, pass them to the editor by path, dialog, drop or menu, and then read the
// results from the project, the model and the widgets. The project's nodes are the shared state:
// the imaging list and the timeline model must hold the same node pointers in the same sequence,
// which Order() checks each time it is called. Work that finishes later, such as thumbnails and
// model signals, is awaited with WaitUntil before it is checked.
class TimelineEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor_ = std::make_unique<CDlgEditor>(project_);
        // The fixed size keeps the layout predictable for the tests that click or read pixels at
        // set positions and for the one that needs a scroll range.
        editor_->resize(1000, 420);
        // The editor must be on screen because a child widget reports isVisible() only while its
        // parents are shown, and the refusal notice is checked that way.
        editor_->show();
    }

    // Writes the file at once and returns its path without adding it to the show. A failed write
    // is recorded with EXPECT, since ASSERT cannot be used in a function that returns a value.
    std::string Photo(const std::string& name, QColor colour = QColor(200, 60, 40), int w = 64,
                      int h = 48) {
        const std::string path = temp_ / name;
        EXPECT_TRUE(WriteFlatJpeg(path, w, h, colour));
        return path;
    }
    // Adds photos a..e (or the given names) and returns nothing; checks each add.
    void AddNamed(const std::string& names) {
        // Each character becomes its own file, so "abc" adds a.jpg, b.jpg and c.jpg in that order.
        // A failed ASSERT leaves only this helper; the calling test carries on.
        for (char c : names) ASSERT_GE(editor_->AddPhotoFile(Photo(std::string(1, c) + ".jpg")), 0);
    }
    // Labels in timeline order, after checking the three lists agree.
    std::string Order() {
        // Nodes are compared as pointers, so equal copies in two lists would not pass. Labels are
        // joined without a separator, which is why most tests use one-letter names: each position
        // in the result is then a row number.
        const CImageObj* obj = project_.GetImageObj();
        steps::CTimelineModel* model = editor_->Model();
        EXPECT_EQ(obj->GetCount(), project_.GetPhotoCount());
        EXPECT_EQ(model->rowCount(), project_.GetPhotoCount());
        std::string labels;
        for (int i = 0; i < project_.GetPhotoCount(); ++i) {
            EXPECT_EQ(obj->GetNode(i), project_.GetPhoto(i)) << "index " << i;
            EXPECT_EQ(model->NodeAt(i), project_.GetPhoto(i)) << "index " << i;
            labels += model->index(i, 0).data().toString().toStdString();
        }
        return labels;
    }
    void Select(const QList<int>& rows) { editor_->SelectRows(rows); }

    TestHome home_;
    testsupport::ScopedTempFolder temp_{"timeline"};
    CAlbumProject project_;
    // Declared last so that it is destroyed first, while the project it was built on and the
    // temporary files still exist.
    std::unique_ptr<CDlgEditor> editor_;
};

TEST_F(TimelineEditorTest, MixedFormatFolderKeepsTheThreeListsInOneOrder) {
    const fixtures::Image img = fixtures::Quadrants(40, 30);
    const std::string folder = temp_ / "Holiday";
    std::filesystem::create_directory(folder);
    // The upper-case endings of b.PNG and i.TIF check that letter case does not keep a photo out,
    // and notes.txt checks that other files are left behind.
    const std::map<std::string, std::string> files = {
        {"a.jpg", fixtures::Jpeg(img)},         {"b.PNG", fixtures::PalettePng(img)},
        {"c.bmp", fixtures::Bmp24(img)},        {"d.gif", fixtures::PaletteGif(img, false)},
        {"e.tiff", fixtures::PaletteTiff(img)}, {"f.pcx", fixtures::Pcx24(img)},
        {"g.jp2", fixtures::Jp2(img)},          {"h.jpeg", fixtures::Jpeg(img)},
        {"i.TIF", fixtures::PaletteTiff(img)},  {"notes.txt", "not a photo"}};
    for (const auto& [name, bytes] : files) WriteBytes(folder + "/" + name, bytes);

    EXPECT_GE(editor_->AddPhotosFromFolder(folder), 0);
    // GIF and JPEG 2000 come in only one by one (the file dialog), never with a folder.
    const std::string order = Order();
    // Ten files are written; the text file, the GIF and the JPEG 2000 stay out, which leaves
    // seven. The test stops here on another count because substr(7) below throws on a shorter
    // string.
    ASSERT_EQ(order.size(), 7u) << order;
    for (char c : std::string("abcefhi")) EXPECT_NE(order.find(c), std::string::npos) << c;

    // One by one, the other formats are added at the end, still in step.
    EXPECT_EQ(editor_->AddPhotoFile(folder + "/d.gif"), 7);
    EXPECT_EQ(editor_->AddPhotoFile(folder + "/g.jp2"), 8);
    EXPECT_EQ(Order().substr(7), "dg");
    EXPECT_EQ(project_.GetTitle(), "Holiday");  // the folder names a still-default show
    EXPECT_TRUE(project_.IsModified());

    // Every format gives a thumbnail.
    for (int i = 0; i < project_.GetPhotoCount(); ++i) {
        // Decodes directly in this thread, so the check does not depend on when the editor's own
        // loader gets to each file.
        const auto thumb = steps::LoadThumbnail(project_.GetPhoto(i)->szPath);
        ASSERT_TRUE(thumb);
        EXPECT_TRUE(thumb->IsValid()) << project_.GetPhoto(i)->szPath;
    }
}

TEST_F(TimelineEditorTest, AddFolderAddsThePhotosInNameOrder) {
    const std::string folder = temp_ / "Numbered";
    std::filesystem::create_directory(folder);
    // The files are created in a shuffled order, so neither creation order nor a lucky directory
    // listing can give the expected result.
    for (int i : {9, 3, 0, 7, 10, 1, 12, 2, 11, 8, 4, 6, 5}) {
        ASSERT_TRUE(WriteFlatJpeg(folder + "/IMG_" + std::to_string(i) + ".jpg", 16, 12, Qt::gray));
    }
    // Thirteen files go in and 12 comes back: the index of the last photo, not a count.
    ASSERT_EQ(editor_->AddPhotosFromFolder(folder), 12);
    std::vector<std::string> labels;
    for (int i = 0; i < project_.GetPhotoCount(); ++i) {
        labels.push_back(editor_->Model()->index(i, 0).data().toString().toStdString());
    }
    std::vector<std::string> expected;
    // Numbers inside names are ordered by value. Plain text order would put IMG_10 between IMG_1
    // and IMG_2 and fail here.
    for (int i = 0; i <= 12; ++i) expected.push_back("IMG_" + std::to_string(i));
    EXPECT_EQ(labels, expected);
}

TEST_F(TimelineEditorTest, AddBlankImageOffersTheBlankImagesShippedWithTheProgram) {
    const std::string folder = GetAppFolder() + "/blank_images";
    const std::vector<std::string> images = steps::ListFolderPhotos(folder);
    // The test must stop on a short list, because images.back() is used below and is undefined on
    // an empty vector.
    ASSERT_GE(images.size(), 6u) << folder;
    for (const std::string& path : images) {
        const QImage image(QString::fromStdString(path));
        EXPECT_EQ(image.size(), QSize(1024, 768)) << path;
    }
    // The dialog opens in that folder; the picture chosen there joins the show.
    QString shownFolder;
    bool answered = false;
    // The answer has to be set up before AddBlankImages() is called, since a modal dialog holds
    // that call until it is closed.
    AnswerNextModal(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // Some other modal window is closed rather than left open, so the test fails on its
            // checks instead of hanging.
            if (!dialog) {
                modal->close();
                return;
            }
            shownFolder = dialog->directory().absolutePath();
            // Typed, as a user would: selecting by name needs the folder listed first, and a
            // loaded machine may not have listed it yet.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) {
                ADD_FAILURE() << "the file dialog has no file name field";
                dialog->reject();
                return;
            }
            name->setText(QString::fromStdString(images.back()));
            // QFileDialog makes accept() protected while QDialog has it public, so the call goes
            // through the base class. It is virtual, so the file dialog's own handling of the
            // typed name still runs.
            static_cast<QDialog*>(dialog)->accept();
        },
        &answered);
    editor_->AddBlankImages();
    EXPECT_TRUE(answered);
    EXPECT_EQ(shownFolder.toStdString(), folder);
    ASSERT_EQ(project_.GetPhotoCount(), 1);
    EXPECT_EQ(std::string(project_.GetPhoto(0)->szPath), images.back());
}

TEST_F(TimelineEditorTest, TitleFollowsTheFirstFolderOnlyWhileItIsTheDefault) {
    // This title counts as the default one, so the first photo's folder may replace it. Once it
    // reads "Rome" it is no longer the default, and the second folder leaves it alone.
    project_.SetTitle("my album");
    std::filesystem::create_directories(temp_ / "Trips/Rome");
    std::filesystem::create_directories(temp_ / "Trips/Paris");
    const std::string rome = temp_ / "Trips/Rome/a.jpg";
    const std::string paris = temp_ / "Trips/Paris/b.jpg";
    ASSERT_TRUE(WriteFlatJpeg(rome, 32, 24, Qt::red));
    ASSERT_TRUE(WriteFlatJpeg(paris, 32, 24, Qt::blue));
    ASSERT_EQ(editor_->AddPhotoFile(rome), 0);
    EXPECT_EQ(project_.GetTitle(), "Rome");
    ASSERT_EQ(editor_->AddPhotoFile(paris), 1);
    EXPECT_EQ(project_.GetTitle(), "Rome");
    // Unlike the title, the current folder follows the latest photo added, and it is kept with a
    // closing slash in both the editor and the project.
    EXPECT_EQ(editor_->CurrentFolder(), (temp_ / "Trips/Paris") + "/");
    EXPECT_EQ(project_.GetLastFolder(), (temp_ / "Trips/Paris") + "/");
}

TEST_F(TimelineEditorTest, UnreadableFilesAreRefusedWithAReasonAndNeverBlock) {
    const std::string empty = temp_ / "empty.jpg";
    WriteBytes(empty, "");
    const std::string dir = temp_ / "x.jpg";
    std::filesystem::create_directory(dir);
    const std::string fifo = temp_ / "pipe.jpg";
    // Opening a FIFO for reading waits until something opens it for writing. Nothing does here, so
    // code that opened it without checking the file type first would block the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A truncated JPEG is a real file: it is added and simply draws no thumbnail.
    const std::string good = Photo("good.jpg");
    std::string bytes = fixtures::Jpeg(fixtures::Quadrants(64, 48));
    const std::string truncated = temp_ / "truncated.jpg";
    // The first third keeps the start of the JPEG, so the file is recognised although its picture
    // data breaks off.
    WriteBytes(truncated, bytes.substr(0, bytes.size() / 3));

    editor_->AddDroppedFiles({QString::fromStdString(empty), QString::fromStdString(dir),
                              QString::fromStdString(fifo), QString::fromStdString(good),
                              QString::fromStdString(truncated),
                              QString::fromStdString(temp_ / "missing.jpg"),
                              QString::fromStdString(temp_ / "notes.txt")});
    // Of the seven dropped paths two are added, and refusals in between do not disturb their
    // order.
    EXPECT_EQ(Order(), "goodtruncated");
    const QStringList reasons = editor_->LastRefusals();
    // The empty file, the folder and the FIFO each give a reason, in the order they were dropped.
    // The missing file and the text file are passed over without one. The size must be right
    // before the list is indexed.
    ASSERT_EQ(reasons.size(), 3) << reasons.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(reasons[0].contains(QLatin1String("empty.jpg is empty")));
    EXPECT_TRUE(reasons[1].contains(QLatin1String("x.jpg is a folder")));
    EXPECT_TRUE(reasons[2].contains(QLatin1String("pipe.jpg is not a regular file")));
    auto* notice = editor_->findChild<QLabel*>(QStringLiteral("refusalNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());

    // The loader gives the truncated file whatever it can decode, without hanging.
    ASSERT_TRUE(WaitUntil([&] { return steps::CachedThumbnail(truncated) != nullptr; }));
    // The FIFO is never opened by the thumbnail rules either.
    const auto fifoThumb = steps::LoadThumbnail(fifo);
    ASSERT_TRUE(fifoThumb);
    // A file that cannot be shown gives a thumbnail object marked invalid, not a null pointer, so
    // callers have to ask IsValid() as well.
    EXPECT_FALSE(fifoThumb->IsValid());
    SaveScreenshot(*editor_, QStringLiteral("timeline-refused-files.png"));
}

TEST_F(TimelineEditorTest, RotateWrapsRedrawsTheCellAndRerendersTheSlide) {
    // A wide red-left / blue-right photo: turned a quarter, the slide's left edge is background.
    QImage wide(160, 90, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 80; ++x) wide.setPixel(x, y, qRgb(255, 0, 0));
    const std::string path = temp_ / "wide.jpg";
    ASSERT_TRUE(wide.save(QString::fromStdString(path), "JPG", 95));
    ASSERT_EQ(editor_->AddPhotoFile(path), 0);
    _PHOTO_LIST_NODE* node = project_.GetPhoto(0);
    node->crBackground = 0;  // black

    image::Image before;
    // Rendered at the photo's own 160 x 90, so x 5 at mid-height falls in the red half, which
    // covers x 0 to 79.
    ASSERT_GE(project_.GetImageObj()->RenderNode(0, 160, 90, before), 0);
    EXPECT_GT(before.Pixel(5, 45).r, 200);  // the photo fills the slide

    Select({0});
    project_.SetModified(0);
    // Starting at 270 brings the wrap into play at once: clockwise gives 0 instead of 360,
    // counterclockwise returns to 270 instead of going below zero, and two more clockwise turns
    // pass 0 and end at 90.
    node->nRotateAngle = 270;
    // The spy must exist before the first turn, as it records only signals sent after it is made.
    QSignalSpy changed(editor_->Model(), &QAbstractItemModel::dataChanged);
    editor_->RotateSelectedClockwise();
    EXPECT_EQ(node->nRotateAngle, 0);
    editor_->RotateSelectedCounterclockwise();
    EXPECT_EQ(node->nRotateAngle, 270);
    editor_->RotateSelectedClockwise();
    editor_->RotateSelectedClockwise();
    EXPECT_EQ(node->nRotateAngle, 90);
    EXPECT_EQ(node->bBackgroundChanged, 1);
    EXPECT_TRUE(project_.IsModified());
    // Waits because the redraw signal need not arrive within the rotate call itself.
    ASSERT_TRUE(WaitUntil([&] { return changed.count() > 0; }, 2000));
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 0);

    image::Image after;
    ASSERT_GE(project_.GetImageObj()->RenderNode(0, 160, 90, after), 0);
    const image::Rgb edge = after.Pixel(5, 45);
    // Turned, the photo is 90 x 160; fitted to a height of 90 it is about 51 wide, leaving some 54
    // pixels of black on each side. The pixel at x 5 is therefore background.
    EXPECT_LT(edge.r + edge.g + edge.b, 60);  // the turned photo stands in the middle
    // The cached thumbnail stays as decoded.
    ASSERT_TRUE(WaitUntil([&] { return steps::CachedThumbnail(path) != nullptr; }));
    // The turn lives in the node's angle alone, so the cached picture is still wider than it is
    // high.
    EXPECT_GT(steps::CachedThumbnail(path)->Width(), steps::CachedThumbnail(path)->Height());
}

TEST_F(TimelineEditorTest, RemoveTakesPhotosOutOfEveryListAndUnbindsTheProperties) {
    AddNamed("abcde");
    QList<_PHOTO_LIST_NODE*> bound;
    QObject::connect(editor_.get(), &CDlgEditor::photoBound,
                     [&](_PHOTO_LIST_NODE* n) { bound.append(n); });
    QString status;
    QObject::connect(editor_.get(), &CDlgEditor::statusTextChanged,
                     [&](const QString& s) { status = s; });
    Select({2});
    // Selecting a single photo announces that very node through photoBound.
    ASSERT_EQ(bound.last(), project_.GetPhoto(2));
    Select({0, 2, 4});
    // Cleared after the selection is made, so the list holds only what is announced while the
    // photos are being removed.
    bound.clear();
    project_.SetModified(0);
    editor_->RemoveSelectedPhotos();
    EXPECT_EQ(Order(), "bd");
    EXPECT_TRUE(project_.IsModified());
    EXPECT_EQ(status, QStringLiteral("Total Images : 2"));
    // Nothing still points at a removed record.
    for (_PHOTO_LIST_NODE* n : bound) {
        // A null means the properties were unbound; any other pointer must still be found in the
        // project, because a removed node would leave the receiver holding a dead record.
        EXPECT_TRUE(n == nullptr || project_.IndexOfPhoto(n) >= 0);
    }
    EXPECT_FALSE(editor_->Strip()->IsButtonEnabled(CDlgEditor::BtnRemove));
    EXPECT_TRUE(editor_->Strip()->IsButtonEnabled(CDlgEditor::BtnAdd));
}

TEST_F(TimelineEditorTest, RemoveByTheStripAndTheDeleteKeyGoTheSameWay) {
    AddNamed("abc");
    Select({1});
    EXPECT_TRUE(editor_->Strip()->IsButtonEnabled(CDlgEditor::BtnRemove));
    // A click on the strip's Remove button (x 218, width 83).
    QTest::mouseClick(editor_->Strip(), Qt::LeftButton, Qt::NoModifier, QPoint(218 + 40, 15));
    // The click may reach the editor through the event loop, so the count is awaited before the
    // order is read.
    ASSERT_TRUE(WaitUntil([&] { return project_.GetPhotoCount() == 2; }, 2000));
    EXPECT_EQ(Order(), "ac");
}

TEST_F(TimelineEditorTest, ReorderPutsTheSelectionBeforeTheTarget) {
    AddNamed("12345");
    Select({0, 2});
    project_.SetModified(0);
    // The target row is counted before anything moves. Photos 1 and 3 are taken out of 12345,
    // leaving 245, and go in before photo 5, which was row 4: 24135.
    EXPECT_TRUE(editor_->MoveSelectedTo(4));
    EXPECT_EQ(Order(), "24135");
    EXPECT_TRUE(project_.IsModified());
    EXPECT_EQ(editor_->SelectedRows(), (QList<int>{2, 3}));  // the moved photos stay selected

    Select({0, 1});  // 2 and 4, to the empty area
    // A target of -1 means the end of the list: 2 and 4 leave 24135 and follow 135, giving 13524.
    EXPECT_TRUE(editor_->MoveSelectedTo(-1));
    EXPECT_EQ(Order(), "13524");

    // Released on one of the dragged photos: nowhere to go, nothing changes.
    Select({1, 2});
    // Row 2 is itself selected, so there is no fixed photo to insert before; the call returns
    // false and leaves the order alone.
    EXPECT_FALSE(editor_->MoveSelectedTo(2));
    EXPECT_EQ(Order(), "13524");
}

TEST_F(TimelineEditorTest, ExplorerDropInsertsBeforeTheTargetAndSelectsTheNewPhotos) {
    AddNamed("abcde");
    const QStringList dropped = {QString::fromStdString(Photo("x.jpg")),
                                 QString::fromStdString(Photo("y.jpg"))};
    project_.SetModified(0);
    // Both files go in before row 1 and keep their own order, so they take rows 1 and 2 and b
    // moves to row 3.
    editor_->DropExplorerItems(dropped, 1);
    EXPECT_EQ(Order(), "axybcde");
    EXPECT_EQ(editor_->SelectedRows(), (QList<int>{1, 2}));
    EXPECT_TRUE(project_.IsModified());
    editor_->DropExplorerItems({QString::fromStdString(Photo("z.jpg"))}, -1);
    EXPECT_EQ(Order(), "axybcdez");
}

TEST_F(TimelineEditorTest, DesktopDropOfAFileListAppendsPhotos) {
    AddNamed("ab");
    // The drag events only borrow this object, so it has to outlive both of them and is deleted by
    // hand at the end of the test.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(Photo("c.jpg"))),
                   QUrl::fromLocalFile(QString::fromStdString(temp_ / "readme.txt"))});
    steps::CTimelineListCtrl* list = editor_->List();
    const QPoint onFirst = list->visualRect(editor_->Model()->index(0, 0)).center();
    QDragEnterEvent enter(onFirst, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    // Sent to the viewport, since that is the widget of an item view that receives drag events;
    // the position is in its coordinates too.
    QCoreApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(list->DropHighlight(), 0);
    QDropEvent drop(QPointF(onFirst), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
    EXPECT_EQ(Order(), "abc");  // another program's files go to the end
    // The drop must clear the highlight that the drag put on row 0, or the cell would stay marked.
    EXPECT_EQ(list->DropHighlight(), -1);
    delete mime;
}

TEST_F(TimelineEditorTest, DraggingNearTheBottomScrollsOneLineEvery50ms) {
    // Thirty photos need more rows than the window can show; without a scroll range the bar's
    // value could not rise.
    for (int i = 0; i < 30; ++i)
        ASSERT_GE(editor_->AddPhotoFile(Photo("p" + std::to_string(i) + ".jpg")), 0);
    steps::CTimelineListCtrl* list = editor_->List();
    // Lets the pending layout run, so the scroll bar has its final range before the start value is
    // read.
    QCoreApplication::processEvents();
    const int start = list->verticalScrollBar()->value();
    // Two pixels above the bottom edge lies in the scrolling zone. Direction 2 is downwards, and
    // 0, expected at mid-height below, means that scrolling has stopped.
    list->UpdateAutoScroll(QPoint(10, list->viewport()->height() - 2), true);
    EXPECT_EQ(list->AutoScrollDirection(), 2);
    ASSERT_TRUE(WaitUntil([&] { return list->verticalScrollBar()->value() > start; }, 1000));
    list->UpdateAutoScroll(QPoint(10, list->viewport()->height() / 2), true);
    EXPECT_EQ(list->AutoScrollDirection(), 0);
}

TEST_F(TimelineEditorTest, TransitionsAndLinksReachTheSelectedPhotos) {
    AddNamed("abc");
    // Differs from the value 4 applied later, so the test can tell that the transition menu leaves
    // the show duration alone.
    project_.GetPhoto(0)->nShowDuration = 5;
    Select({0, 2});
    project_.SetModified(0);
    editor_->OnTransitionMenu(CDlgEditor::kTransitionMenuFirst + 0);
    EXPECT_EQ(project_.GetPhoto(0)->nTransitionEffect, 0);
    // Menu commands run on from the first one, so the offset is the effect number; 51 is the last
    // of the 52.
    editor_->OnTransitionMenu(CDlgEditor::kTransitionMenuFirst + 51);
    EXPECT_EQ(project_.GetPhoto(0)->nTransitionEffect, 51);
    EXPECT_EQ(project_.GetPhoto(2)->nTransitionEffect, 51);
    EXPECT_EQ(project_.GetPhoto(1)->nTransitionEffect, 0);
    EXPECT_EQ(project_.GetPhoto(0)->nShowDuration, 5);  // durations stay
    EXPECT_TRUE(project_.IsModified());

    // The arguments are effect, transition duration and show duration, in that order, and 0
    // reports success.
    EXPECT_EQ(editor_->ApplyTransitionToSelected(7, 3, 4), 0);
    EXPECT_EQ(project_.GetPhoto(2)->nTransitionDuration, 3);
    EXPECT_EQ(project_.GetPhoto(2)->nShowDuration, 4);
    editor_->ApplyUrlToSelected(std::string(300, 'u'));
    // A link of 300 characters is cut to 255 in the node instead of being refused.
    EXPECT_EQ(std::string(image::NodeText(project_.GetPhoto(0)->szUrl)).size(), 255u);
    EXPECT_EQ(std::string(image::NodeText(project_.GetPhoto(1)->szUrl)), "");
    editor_->ApplyUrlToAll("");
    EXPECT_EQ(std::string(image::NodeText(project_.GetPhoto(0)->szUrl)), "");

    editor_->SelectRows({});
    // With nothing selected there is no photo to change, and the call reports -1.
    EXPECT_EQ(editor_->ApplyTransitionToSelected(1, 1, 1), -1);
}

TEST_F(TimelineEditorTest, EveryChangeMarksTheProjectModified) {
    AddNamed("abc");
    // The map runs its entries in order of name, not as written here: add, drop, durations, link,
    // move, remove, rotate, transition. Each works on the photos left by the one before, and row 0
    // exists throughout.
    const std::map<std::string, std::function<void()>> changes = {
        {"add", [&] { editor_->AddPhotoFile(Photo("n.jpg")); }},
        {"remove",
         [&] {
             Select({0});
             editor_->RemoveSelectedPhotos();
         }},
        {"move",
         [&] {
             Select({0});
             editor_->MoveSelectedTo(-1);
         }},
        {"rotate",
         [&] {
             Select({0});
             editor_->RotateSelectedClockwise();
         }},
        {"transition",
         [&] {
             Select({0});
             editor_->OnTransitionMenu(60003);
         }},
        {"durations", [&] { editor_->ApplyTransitionToAll(2, 4, 6); }},
        {"link", [&] { editor_->ApplyUrlToAll("https://example.org/"); }},
        {"drop", [&] { editor_->DropExplorerItems({QString::fromStdString(Photo("m.jpg"))}, 0); }},
    };
    for (const auto& [name, change] : changes) {
        // Reset before each change, so the mark left by one cannot hide that the next fails to set
        // it.
        project_.SetModified(0);
        change();
        EXPECT_TRUE(project_.IsModified()) << name;
    }
}

TEST_F(TimelineEditorTest, CellsShowTheThumbnailFittedAndTheDurations) {
    project_.SetDurations(3, 2);
    const std::string path = Photo("green.jpg", QColor(30, 200, 60), 1600, 1200);
    ASSERT_EQ(editor_->AddPhotoFile(path), 0);
    project_.GetPhoto(0)->nShowDuration = 5;
    steps::CTimelineListCtrl* list = editor_->List();
    // The first paint asks for the thumbnail; it arrives from the loader and is drawn.
    ASSERT_TRUE(WaitUntil([&] {
        list->viewport()->repaint();
        return steps::CachedThumbnail(path) != nullptr;
    }));
    // Lets any repaint still waiting after the thumbnail's arrival run before the picture is
    // taken.
    QCoreApplication::processEvents();
    const QRect cell = list->visualRect(editor_->Model()->index(0, 0));
    const QImage shot = list->viewport()->grab().toImage();
    // A 1600 x 1200 photo fills the 160 x 120 box.
    const QColor inBox = shot.pixelColor(cell.topLeft() + QPoint(60 + 5, 4 + 5));
    EXPECT_GT(inBox.green(), 150);
    EXPECT_LT(inBox.red(), 90);
    const QColor centre = shot.pixelColor(cell.topLeft() + QPoint(60 + 80, 4 + 60));
    EXPECT_GT(centre.green(), 150);
}

TEST_F(TimelineEditorTest, EmptyTimelineShowsTheHint) {
    steps::CTimelineListCtrl* list = editor_->List();
    const QImage empty = list->viewport()->grab().toImage();
    const QPoint mid(empty.width() / 2, empty.height() / 2);
    bool grey = false;
    // Looks along 301 pixels through the centre for one mid-grey point. A range is used because
    // the smoothed edges of text blend with the background.
    for (int dx = -150; dx <= 150 && !grey; ++dx) {
        const QColor c = empty.pixelColor(mid + QPoint(dx, 0));
        grey = c.red() < 200 && c.red() > 100;
    }
    EXPECT_TRUE(grey) << "the hint text is drawn across the middle";
    AddNamed("a");
    const QImage filled = list->viewport()->grab().toImage();
    bool anyGreyInMiddleRow = false;
    // Starts to the right of the thumbnail box, which ends at 60 + 160 = 220 in the first cell, so
    // the photo's own colours are not searched.
    for (int x = 260; x < filled.width(); ++x) {
        const QColor c = filled.pixelColor(x, filled.height() / 2);
        anyGreyInMiddleRow |= c.red() == 153 && c.green() == 153 && c.blue() == 153;
    }
    EXPECT_FALSE(anyGreyInMiddleRow);
}

}  // namespace

namespace {

TEST_F(TimelineEditorTest, DeleteKeyRemovesTheSelection) {
    AddNamed("abc");
    Select({0, 2});
    editor_->List()->setFocus();
    // The key goes straight to the list. Rows 0 and 2 are removed together, so taking out the
    // first must not shift which photo the second one means.
    QTest::keyClick(editor_->List(), Qt::Key_Delete);
    EXPECT_EQ(Order(), "b");
}

TEST_F(TimelineEditorTest, ContextMenuHoldsTheCommandsAndFiftyTwoTransitions) {
    QStringList texts;
    QMenu* transitions = nullptr;
    for (QAction* a : editor_->ContextMenu()->actions()) {
        if (a->isSeparator()) continue;
        texts.append(a->text());
        if (a->menu()) transitions = a->menu();
    }
    // The texts are compared letter by letter and in order, separators left out, so a reworded or
    // moved command fails here.
    EXPECT_EQ(
        texts,
        (QStringList{"Add Photos...", "Remove Selected Photos", "Rotate 90 Degrees Clockwise",
                     "Rotate 90 Degree Counterclockwise", "Transiton", "View Image Options..."}));
    ASSERT_NE(transitions, nullptr);
    ASSERT_EQ(transitions->actions().size(), CDlgEditor::kTransitionCount);
    // Labels count from 01 while effects count from 0, so the entry at position 4 applies effect 4
    // in the check below.
    EXPECT_TRUE(transitions->actions().front()->text().startsWith(QLatin1String("[01] ")));
    EXPECT_TRUE(transitions->actions().back()->text().startsWith(QLatin1String("[52] ")));
    AddNamed("ab");
    Select({1});
    transitions->actions().at(4)->trigger();
    EXPECT_EQ(project_.GetPhoto(1)->nTransitionEffect, 4);
    EXPECT_EQ(project_.GetPhoto(0)->nTransitionEffect, 0);
}

TEST_F(TimelineEditorTest, DragOverFromAnotherListHighlightsTheCellUnderThePointer) {
    AddNamed("abc");
    Select({0});
    steps::CTimelineListCtrl* list = editor_->List();
    const QRect cell = list->visualRect(editor_->Model()->index(2, 0));
    // The message carries screen coordinates, so the cell's centre is converted from the viewport
    // before it is posted.
    const QPoint screen = list->viewport()->mapToGlobal(cell.center());
    // The event queue takes ownership of a posted event, which is why it is made with new and not
    // deleted here. It has no effect until processEvents() delivers it.
    QCoreApplication::postEvent(
        editor_.get(),
        new app::WindowMessageEvent(steps::WM_TRANSITION_DRAG_OVER,
                                    static_cast<std::uintptr_t>(screen.x()), screen.y()));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->DropHighlight(), 2);
    EXPECT_TRUE(list->TransitionDropLook());
    // A transition dragged over the timeline clears the selection made earlier, so the highlighted
    // cell alone shows where the effect would land.
    EXPECT_TRUE(editor_->SelectedRows().isEmpty());
    // The drop applies effect 9 to row 2, takes away the highlight and the special look, and
    // leaves that photo as the only one selected.
    editor_->DropTransitionEffect(2, 9);
    EXPECT_EQ(project_.GetPhoto(2)->nTransitionEffect, 9);
    EXPECT_EQ(list->DropHighlight(), -1);
    EXPECT_FALSE(list->TransitionDropLook());
    EXPECT_EQ(editor_->SelectedRows(), (QList<int>{2}));
}

}  // namespace
