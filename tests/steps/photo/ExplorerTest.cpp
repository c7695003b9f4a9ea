// The explorer bar and its file list: listing, thumbnails from worker threads, view modes.
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "PhotoStepFixtures.h"
#include "document/AppSettings.h"
#include "steps/photo/CExplorerBar.h"
#include "steps/photo/CExplorerFileListCtrl.h"
#include "widgets/controls/SizerBar.h"

namespace {

using namespace photofixtures;
using steps::CExplorerFileListCtrl;

// Reduces entries to their last path component, keeping the order of the list. This relies on
// folder entries having no trailing slash, since their file name would then be empty.
std::vector<std::string> Names(const std::vector<CExplorerFileListCtrl::Entry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(std::filesystem::path(e.path).filename().string());
    return names;
}

// Gives each test a fresh photo folder with one subfolder, "sub", which therefore turns up in the
// expected listings. The home is declared first, so it is in place before the project is built and
// outlives it.
class ExplorerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(temp_ / "photos/sub");
        // The trailing slash matters: tests append file names directly, and the list reports its
        // current folder in the same form.
        folder_ = (temp_ / "photos") + "/";
    }
    TestHome home_;
    testsupport::ScopedTempFolder temp_{"explorer"};
    std::string folder_;
    CAlbumProject project_;
};

// Endings are matched without regard to case, while a GIF and an MP3 are left out. Folders come
// before photos, with ".." at the top.
TEST_F(ExplorerTest, ListsFoldersAndPhotoFilesOnly) {
    for (const char* name : {"a.jpeg", "b.JPEG", "c.Tiff"}) {
        ASSERT_TRUE(WriteFlatJpeg(folder_ + name, 40, 30, Qt::darkCyan));
    }
    WriteBytes(folder_ + "d.gif", "GIF89a");
    WriteBytes(folder_ + "e.mp3", "ID3");
    CExplorerFileListCtrl list(project_);
    list.resize(600, 300);
    list.show();
    list.FillFolder(folder_);
    // Listing and thumbnails finish separately, so the test waits first for the entries and then
    // for the pictures.
    ASSERT_TRUE(WaitUntil([&] { return list.IsListed(); }));
    EXPECT_EQ(Names(list.Entries()),
              (std::vector<std::string>{"..", "sub", "a.jpeg", "b.JPEG", "c.Tiff"}));
    // Filling the list also records the folder in the project as the last one used.
    EXPECT_EQ(project_.GetLastFolder(), folder_);
    ASSERT_TRUE(WaitUntil([&] { return list.LoadedThumbnailCount() == 3; }));
    EXPECT_TRUE(list.ThumbnailOf(folder_ + "a.jpeg")->IsValid());
}

TEST_F(ExplorerTest, EntriesStartingWithADotAreHidden) {
    std::filesystem::create_directories(temp_ / "photos/.cache");
    ASSERT_TRUE(WriteFlatJpeg(folder_ + ".hidden.jpg", 40, 30, Qt::darkCyan));
    ASSERT_TRUE(WriteFlatJpeg(folder_ + "shown.jpg", 40, 30, Qt::darkCyan));
    CExplorerFileListCtrl list(project_);
    list.resize(600, 300);
    list.show();
    list.FillFolder(folder_);
    ASSERT_TRUE(WaitUntil([&] { return list.IsListed(); }));
    // The parent entry ".." is the one name with a leading dot that stays.
    EXPECT_EQ(Names(list.Entries()), (std::vector<std::string>{"..", "sub", "shown.jpg"}));
}

TEST_F(ExplorerTest, ADragOutOfTheExplorerOffersACopyOnly) {
    ASSERT_TRUE(WriteFlatJpeg(folder_ + "a.jpg", 40, 30, Qt::darkCyan));
    CExplorerFileListCtrl list(project_);
    list.resize(600, 300);
    list.show();
    list.FillFolder(folder_);
    ASSERT_TRUE(WaitUntil([&] { return list.IsListed(); }));
    // Both views start their drags with the actions their model supports.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(list.IconView()),
                                    static_cast<QAbstractItemView*>(list.DetailsView())}) {
        // With copy as the sole action, a drop target cannot ask for a move, which would take the
        // photo out of the user's folder.
        EXPECT_EQ(view->model()->supportedDragActions(), Qt::CopyAction);
        // Row 2 is the photo because ".." and "sub" take rows 0 and 1.
        const QModelIndex photo = view->model()->index(2, 0, view->rootIndex());
        ASSERT_EQ(photo.data().toString(), QStringLiteral("a.jpg"));
        // The caller owns the data that mimeData returns, hence the unique_ptr.
        std::unique_ptr<QMimeData> data(view->model()->mimeData({photo}));
        ASSERT_TRUE(data && data->hasUrls());
        EXPECT_EQ(data->urls().front().toLocalFile().toStdString(), folder_ + "a.jpg");
    }
}

TEST_F(ExplorerTest, UnreadableEntriesAreListedWithoutBlockingTheWindow) {
    WriteBytes(folder_ + "empty.jpg", "");
    std::filesystem::create_directory(folder_ + "x.jpg");
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a loader that simply opened it would hang.
    ASSERT_EQ(::mkfifo((folder_ + "pipe.jpg").c_str(), 0600), 0);
    // The length is given because the bytes contain a zero; without it the string would end after
    // the first four. What remains is the start of a JPEG header with no picture behind it.
    WriteBytes(folder_ + "truncated.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10));
    ASSERT_TRUE(WriteFlatJpeg(folder_ + "ok.jpg", 40, 30, Qt::darkYellow));
    CExplorerFileListCtrl list(project_);
    list.resize(600, 300);
    list.show();
    list.FillFolder(folder_);
    ASSERT_TRUE(WaitUntil([&] { return list.IsListed(); }, 5000));
    const auto entries = list.Entries();
    const auto names = Names(entries);
    for (const char* n : {"empty.jpg", "x.jpg", "pipe.jpg", "truncated.jpg", "ok.jpg"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    }
    // The folder named x.jpg is a folder entry.
    for (const auto& e : entries) {
        if (std::filesystem::path(e.path).filename() == "x.jpg") {
            EXPECT_TRUE(e.isFolder);
        }
    }
    // Every photo entry gets an answer, readable or not, and the window keeps dispatching.
    ASSERT_TRUE(WaitUntil([&] { return list.LoadedThumbnailCount() == list.PhotoCount(); }, 5000));
    // A failed photo has a thumbnail object that is not valid, as opposed to a null pointer, and
    // it counts as loaded. Otherwise the wait above would never end.
    EXPECT_FALSE(list.ThumbnailOf(folder_ + "pipe.jpg")->IsValid());
    EXPECT_FALSE(list.ThumbnailOf(folder_ + "empty.jpg")->IsValid());
    EXPECT_FALSE(list.ThumbnailOf(folder_ + "truncated.jpg")->IsValid());
    EXPECT_TRUE(list.ThumbnailOf(folder_ + "ok.jpg")->IsValid());
    list.grab();  // draws failed entries with their icon
}

TEST_F(ExplorerTest, RefillingWhileLoadingDropsTheOldListingsResults) {
    // Forty large pictures give the workers enough to do that decoding is likely still under way
    // when the second folder is opened.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(WriteSceneJpeg(folder_ + "big" + std::to_string(i) + ".jpg", 1200, 900, i));
    }
    ASSERT_TRUE(WriteFlatJpeg(folder_ + "sub/only.jpg", 40, 30, Qt::red));
    CExplorerFileListCtrl list(project_);
    list.show();
    list.FillFolder(folder_);
    ASSERT_TRUE(WaitUntil([&] { return list.IsListed(); }));
    list.FillFolder(folder_ + "sub/");
    ASSERT_TRUE(WaitUntil([&] { return list.LoadedThumbnailCount() == 1; }));
    // The count of one has to come from the new listing, which holds a single photo, and not from
    // an early result of the old one.
    EXPECT_EQ(list.PhotoCount(), 1);
    QTest::qWait(200);  // late results of the first folder arrive and are ignored
    EXPECT_EQ(list.LoadedThumbnailCount(), 1);
    // A path outside the current listing yields a null pointer, so nothing of the first folder is
    // kept here.
    EXPECT_EQ(list.ThumbnailOf(folder_ + "big0.jpg"), nullptr);
}

TEST_F(ExplorerTest, ViewModesAndThumbnailSizesKeepTheLoadedThumbnails) {
    ASSERT_TRUE(WriteFlatJpeg(folder_ + "a.jpg", 300, 200, Qt::magenta));
    steps::CExplorerBar bar(project_);
    bar.resize(900, 400);
    bar.show();
    CExplorerFileListCtrl* list = bar.FileList();
    list->FillFolder(folder_);
    ASSERT_TRUE(WaitUntil([&] { return list->LoadedThumbnailCount() == 1; }));
    // Kept for comparison after the view changes below.
    const auto thumb = list->ThumbnailOf(folder_ + "a.jpg");
    list->SetViewMode(CExplorerFileListCtrl::Details);
    EXPECT_EQ(list->ViewModeValue(), CExplorerFileListCtrl::Details);
    // Choosing a thumbnail size also leaves the details view, without a separate call to
    // SetViewMode.
    list->SetThumbnailSize(160, 120);
    EXPECT_EQ(list->ViewModeValue(), CExplorerFileListCtrl::Thumbnails);
    EXPECT_EQ(list->ThumbnailWidth(), 160);
    // This compares the pointers, not the pictures: a thumbnail decoded again would be a different
    // object even if it looked the same.
    EXPECT_EQ(list->ThumbnailOf(folder_ + "a.jpg"), thumb);  // no new decode
    // The check marks are brought up to date on request, so this must come before the actions are
    // read.
    bar.UpdateMenuChecks();
    int checked = 0;
    for (QAction* a : bar.ContextMenu()->actions()) {
        if (a->isChecked()) {
            ++checked;
            EXPECT_EQ(a->text(), QStringLiteral("160x120"));
        }
    }
    // The view modes and the sizes share one mark: with 160x120 chosen, no other action in the
    // menu may be checked.
    EXPECT_EQ(checked, 1);
    list->SetThumbnailSize(100, 100);  // not one of the three boxes: the box stays
    EXPECT_EQ(list->ThumbnailWidth(), 160);
}

TEST_F(ExplorerTest, DoubleClickOnAFolderListsItAndSelectsItInTheTree) {
    ASSERT_TRUE(WriteFlatJpeg(folder_ + "sub/inner.jpg", 40, 30, Qt::red));
    steps::CExplorerBar bar(project_);
    bar.resize(900, 400);
    bar.show();
    CExplorerFileListCtrl* list = bar.FileList();
    list->FillFolder(folder_);
    ASSERT_TRUE(WaitUntil([&] { return list->IsListed(); }));
    list->SetViewMode(CExplorerFileListCtrl::Details);
    QSignalSpy opened(list, &CExplorerFileListCtrl::folderOpened);
    const auto entries = list->Entries();
    // The row stays -1 if the folder is not found, which the assertion after the loop catches
    // before it is used as a model row.
    int subRow = -1;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        if (entries[static_cast<std::size_t>(i)].path == folder_ + "sub") subRow = i;
    }
    ASSERT_GE(subRow, 0);
    QTreeView* view = list->DetailsView();
    // Entries and model rows have the same order, so the position found in one serves as the row
    // in the other.
    const QModelIndex index = view->model()->index(subRow, 0, view->rootIndex());
    // The view's signal is emitted directly, which spares the test from working out where the row
    // is drawn.
    emit view->doubleClicked(index);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(list->CurrentFolder(), folder_ + "sub/");
    // The list changes folder at once, but the tree may follow later, so its selection is waited
    // for.
    ASSERT_TRUE(WaitUntil([&] { return bar.GetCurrentFolder() == folder_ + "sub/"; }, 3000));
    ASSERT_TRUE(WaitUntil([&] { return list->LoadedThumbnailCount() == 1; }));

    // ".." leads back to the parent.
    ASSERT_TRUE(WaitUntil([&] { return list->IsListed(); }));
    const QModelIndex up = view->model()->index(0, 0, view->rootIndex());
    ASSERT_EQ(up.data().toString(), QStringLiteral(".."));
    emit view->doubleClicked(up);
    // Going up gives the plain parent path, not "sub/..", so it can be compared with the folder
    // the test began in.
    EXPECT_EQ(list->CurrentFolder(), folder_);
}

TEST_F(ExplorerTest, EnterOpensTheCurrentFolderInEitherView) {
    ASSERT_TRUE(WriteFlatJpeg(folder_ + "sub/inner.jpg", 40, 30, Qt::red));
    steps::CExplorerBar bar(project_);
    bar.resize(900, 400);
    bar.show();
    CExplorerFileListCtrl* list = bar.FileList();
    // Details comes first and thumbnails second; the trace tells which of the two a failure
    // belongs to.
    for (const auto mode : {CExplorerFileListCtrl::Details, CExplorerFileListCtrl::Thumbnails}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // The previous round ended inside "sub", so each round starts again from the parent
        // folder.
        list->FillFolder(folder_);
        ASSERT_TRUE(WaitUntil([&] { return list->IsListed(); }));
        list->SetViewMode(mode);
        QAbstractItemView* view = mode == CExplorerFileListCtrl::Details
                                      ? static_cast<QAbstractItemView*>(list->DetailsView())
                                      : list->IconView();
        // Searched by its text through the view's own model, so the test does not depend on the
        // row. It stays invalid if nothing matches, and the assertion below then stops the test.
        QModelIndex sub;
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            const QModelIndex i = view->model()->index(row, 0, view->rootIndex());
            if (i.data().toString() == QStringLiteral("sub")) sub = i;
        }
        ASSERT_TRUE(sub.isValid());
        view->setCurrentIndex(sub);
        // Made anew in each round, so the count starts at zero and one key press must give exactly
        // one signal.
        QSignalSpy opened(list, &CExplorerFileListCtrl::folderOpened);
        QTest::keyClick(view, Qt::Key_Return);
        EXPECT_EQ(opened.count(), 1);
        EXPECT_EQ(list->CurrentFolder(), folder_ + "sub/");
    }
}

TEST_F(ExplorerTest, SizerWidthIsStored) {
    // Set before the bar is built, because the bar takes its starting width from the project.
    project_.SetSplitExplorer(300);
    steps::CExplorerBar bar(project_);
    bar.resize(1000, 400);
    bar.show();
    // The layout has to be carried out before the widths can be measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.Tree()->width(), 300);
    // Dragging the bar 80 pixels to the left.
    app::CSizerBar* sizer = bar.Sizer();
    const QPoint grab(4, sizer->height() / 2);
    QTest::mousePress(sizer, Qt::LeftButton, Qt::NoModifier, grab);
    // The move is built by hand so that it carries the held left button: a move event names no
    // button of its own, and the pressed one belongs in the buttons argument.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab - QPoint(80, 0)),
                     QPointF(sizer->mapToGlobal(grab - QPoint(80, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sizer, &move);
    QTest::mouseRelease(sizer, Qt::LeftButton, Qt::NoModifier, grab - QPoint(80, 0));
    // 300 - 80 = 220, both on screen and in the project.
    EXPECT_EQ(bar.Tree()->width(), 220);
    EXPECT_EQ(project_.GetSplitExplorer(), 220);
}

// The steps build on one another: each adds a folder or a setting to the same home and asks again,
// so their order matters. StartFolder looks at the disk on each call, as its answer changes
// without any reset.
TEST_F(ExplorerTest, StartsAtTheLastFolderElseThePicturesFolderElseHome) {
    const std::string home = home_.Path() + "/";
    const std::string pictures = home + "Pictures/";
    const std::string fotos = home + "Fotos/";
    // No pictures folder yet: home.
    EXPECT_EQ(steps::CExplorerBar::StartFolder(""), home);
    // A last folder that no longer exists counts as none.
    EXPECT_EQ(steps::CExplorerBar::StartFolder(home + "gone/"), home);
    std::filesystem::create_directories(pictures);
    EXPECT_EQ(steps::CExplorerBar::StartFolder(""), pictures);
    EXPECT_EQ(steps::CExplorerBar::StartFolder(home + "gone/"), pictures);
    // The settings' default, the root, means no folder was chosen yet.
    EXPECT_EQ(steps::CExplorerBar::StartFolder(CAppSettings::kDefaultLastFolder), pictures);
    // A last folder that exists wins, even though there is a pictures folder by now.
    EXPECT_EQ(steps::CExplorerBar::StartFolder(folder_), folder_);
    // The desktop's own name for the pictures folder counts.
    std::filesystem::create_directories(fotos);
    std::filesystem::create_directories(home + "config");
    // Pictures still exists at this point, so the folder named in the desktop's configuration must
    // take precedence over it.
    WriteBytes(home + "config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    EXPECT_EQ(steps::CExplorerBar::StartFolder(""), fotos);
}

TEST_F(ExplorerTest, WithoutALastFolderTheBarListsThePicturesFolderAndKeepsItOnFocus) {
    const std::string pictures = home_.Path() + "/Pictures/";
    std::filesystem::create_directories(pictures);
    // This has to precede the bar, which chooses its folder by itself; the test never calls
    // FillFolder.
    project_.SetLastFolder(CAppSettings::kDefaultLastFolder);
    ASSERT_TRUE(WriteFlatJpeg(pictures + "beach.jpg", 40, 30, Qt::blue));
    steps::CExplorerBar bar(project_);
    bar.resize(900, 400);
    bar.show();
    CExplorerFileListCtrl* list = bar.FileList();
    ASSERT_TRUE(WaitUntil([&] { return list->IsListed(); }));
    EXPECT_EQ(list->CurrentFolder(), pictures);
    EXPECT_EQ(Names(list->Entries()), (std::vector<std::string>{"..", "beach.jpg"}));
    // The tree getting the focus must not move the listing to the tree's first folder.
    bar.Tree()->setFocus();
    // The event is also sent by hand, because setFocus alone delivers none when the window is not
    // active.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(bar.Tree(), &focus);
    ASSERT_TRUE(WaitUntil([&] { return bar.GetCurrentFolder() == pictures; }, 3000));
    // Leaves time for a delayed change of folder to show itself before both sides are checked
    // again.
    QTest::qWait(50);
    EXPECT_EQ(list->CurrentFolder(), pictures);
    EXPECT_EQ(bar.GetCurrentFolder(), pictures);
}

}  // namespace
