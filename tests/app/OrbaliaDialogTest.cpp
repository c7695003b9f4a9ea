/*
 * Runs the main window inside a started shell and drives it as a user would, by menu command
 * numbers, clicks on the step bar, keys and closing. The prompts are scripted: a test fills in
 * answers and paths before the command that uses them, and afterwards reads which questions were
 * asked, which messages were told and how often a path was requested. The project comes from
 * GetAlbumProject(), so tests prepare photos, path and modified flag directly and the window's
 * commands work on that same state. Messages posted to the window must be delivered with
 * sendPostedEvents before their effect can be checked.
 */
#include "app/OrbaliaDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "app/PanelWorkspace.h"
#include "document/AlbumProject.h"
#include "steps/photo/CDlgEditor.h"
#include "steps/photo/CTimelineModel.h"
#include "widgets/controls/ImageButtonStrip.h"
#include "widgets/core/ColorConvert.h"
#include "widgets/core/Palette.h"
#include "widgets/core/Skin.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"
#include "widgets/options/DlgOptions.h"

namespace {

using shelltest::ShellFixture;

constexpr auto Yes = QMessageBox::Yes;
constexpr auto No = QMessageBox::No;
constexpr auto Cancel = QMessageBox::Cancel;

// Compared in full, because this question and the exit question both take Yes and No, and only the
// text shows which one was put.
const QString kSaveQuestion =
    QStringLiteral("Project file was modified, do you want to save current project file?");
const QString kExitQuestion = QStringLiteral("Do you really want to exit the program?");

// Starts a new shell for each test and fails in SetUp when there is no main window, so the test
// bodies can use the pointer unchecked.
struct WindowFixture : ::testing::Test {
    ShellFixture f;
    app::COrbaliaDialog* window = nullptr;
    void SetUp() override {
        f.Start();
        window = f.app->MainWindow();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // Several tests close the window themselves; the shell is shut down here only if the
        // window is still there.
        if (f.app->MainWindow()) {
            f.app->ExitInstance();
        }
    }
    app::StepPage Shown() const { return window->Workspace()->CurrentStep(); }
    QString PhotoTitle(int i) const {
        return QString::fromUtf8(GetAlbumProject().GetPhoto(i)->szTitle);
    }
    // The point is relative to the step bar, not to the window. The bar's message reaches the
    // window through the event queue, so it is delivered here; otherwise Shown() would still
    // report the old step.
    void ClickStep(QPoint at) {
        QTest::mouseClick(window->StepBar(), Qt::LeftButton, {}, at);
        QCoreApplication::sendPostedEvents(window);
    }
};

// Checks after each click that the step changed and that the button of the current step is the
// disabled one. The publish button has index 3 while theme has 1, so the index of a button is not
// the position of its step.
TEST_F(WindowFixture, StepBarSwitchesTheThreeSteps) {
    auto* bar = window->StepBar();
    EXPECT_EQ(bar->geometry(), QRect(174, 8, 529, 47));
    EXPECT_FALSE(bar->IsButtonEnabled(0));
    EXPECT_EQ(Shown(), app::StepPage::Photo);
    ClickStep(QPoint(260, 20));
    EXPECT_EQ(Shown(), app::StepPage::Theme);
    EXPECT_EQ(window->CurrentStepId(), 1);
    EXPECT_FALSE(bar->IsButtonEnabled(1));
    EXPECT_TRUE(bar->IsButtonEnabled(0));
    ClickStep(QPoint(450, 20));
    EXPECT_EQ(Shown(), app::StepPage::Publish);
    EXPECT_FALSE(bar->IsButtonEnabled(3));
    // The current step's button is disabled: clicking it changes nothing.
    ClickStep(QPoint(450, 20));
    EXPECT_EQ(Shown(), app::StepPage::Publish);
    ClickStep(QPoint(60, 20));
    EXPECT_EQ(Shown(), app::StepPage::Photo);
    // Only the visible page shows.
    EXPECT_TRUE(window->Workspace()->Page(app::StepPage::Photo)->isVisible());
    EXPECT_FALSE(window->Workspace()->Page(app::StepPage::Theme)->isVisible());
    EXPECT_FALSE(window->Workspace()->Page(app::StepPage::Publish)->isVisible());
}

TEST_F(WindowFixture, ViewCommandsAndUnknownStepIdsSwitchAsTheyShould) {
    struct Case {
        int command;
        app::StepPage step;
    };
    // Each command leads to a step other than the one before it, starting from Photo, so a command
    // that did nothing would be noticed. Two of the numbers, 32829 and 32836, lead to the theme
    // step.
    for (const Case c : {Case{32829, app::StepPage::Theme}, Case{32830, app::StepPage::Publish},
                         Case{32836, app::StepPage::Theme}, Case{32831, app::StepPage::Photo}}) {
        EXPECT_TRUE(window->OnCommand(c.command));
        EXPECT_EQ(Shown(), c.step) << c.command;
    }
    // A step-bar message with an id no button has changes nothing.
    QCoreApplication::postEvent(window, new app::WindowMessageEvent(3225, 2, 0));
    QCoreApplication::sendPostedEvents(window);
    EXPECT_EQ(Shown(), app::StepPage::Photo);
    // A number the window does not handle returns false, while the four above return true.
    EXPECT_FALSE(window->OnCommand(12345));
}

// The keys must not even begin an exit: besides the window staying visible, no question may have
// been asked.
TEST_F(WindowFixture, EscapeAndEnterLeaveTheWindowOpen) {
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(window, key);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->isVisible()) << key;
    }
    EXPECT_TRUE(f.prompts->asked.empty());
}

TEST_F(WindowFixture, CannotBeMadeSmallerThan900By700) {
    EXPECT_EQ(window->minimumSize(), QSize(900, 700));
    // Leaves any maximised state first, so that the resize below is a real request for a smaller
    // size.
    window->showNormal();
    window->resize(500, 400);
    // At least and not exactly, since the window system may give the window more room than its
    // minimum.
    EXPECT_GE(window->width(), 900);
    EXPECT_GE(window->height(), 700);
}

// Compares single pixels of the drawn window with the pixels of the skin picture they should come
// from. The window is made larger than the skin's 1015 columns, so that the stretched parts really
// are stretched and differ in position from their source.
TEST_F(WindowFixture, SkinIsDrawnInPiecesAroundTheWorkspace) {
    window->showNormal();
    window->resize(1300, 900);
    QCoreApplication::processEvents();
    QWidget* client = window->Workspace()->parentWidget();
    const QImage shot = client->grab().toImage();
    const QImage skin = app::LoadSkinPixmap(345).toImage();
    const int W = shot.width();
    const int H = shot.height();
    // Top left as drawn, top middle stretched from column 400, top right from column 400 on.
    EXPECT_EQ(shot.pixel(10, 30), skin.pixel(10, 30));
    // Column 700 of the window lies in the stretched middle, and each column there repeats column
    // 400 of the skin.
    EXPECT_EQ(shot.pixel(700, 30), skin.pixel(400, 30));
    // The right piece keeps its distance from the right edge: 20 columns in from the window's edge
    // matches column 995, 20 in from the skin's edge at 1015.
    EXPECT_EQ(shot.pixel(W - 20, 30), skin.pixel(1015 - 20, 30));
    // Left margin of the middle rows: row 300 stretched.
    EXPECT_EQ(shot.pixel(14, H / 2), skin.pixel(14, 300));
    // Bottom rows come from rows 300 on; the last six rows keep the fill colour.
    EXPECT_EQ(shot.pixel(10, H - 30), skin.pixel(10, 300 + 394 - 30));
    EXPECT_EQ(QColor(shot.pixel(10, H - 3)), app::ToQColor(app::palette::kSkinFill));
    // The workspace takes the rest, inside the margins of the layout.
    const QRect ws = window->Workspace()->geometry();
    EXPECT_EQ(ws.left(), 15);
    // QRect::right() is the last column inside the rectangle, hence the extra 1. In a client area
    // 1300 wide the workspace ends at column 1285, and 1300 - 1285 - 1 = 14.
    EXPECT_EQ(W - ws.right() - 1, 14);
    EXPECT_EQ(ws.top(), 67);
    // The same sum for the bottom, where 34 more rows are kept free below the workspace: 48 in
    // all.
    EXPECT_EQ(H - ws.bottom() - 1, 14 + 34);
}

TEST_F(WindowFixture, StatusTextChanges) {
    window->SetStatusText(QStringLiteral("12 photos"));
    EXPECT_EQ(window->StatusText(), QStringLiteral("12 photos"));
}

// The only path given for Save must end up in the project and at the top of the recent list, and
// the modified flag must be cleared. That last point is what lets New run without a question,
// although photos are present.
TEST_F(WindowFixture, SaveAskedForAPathThenNewOpenRoundTripsTheFile) {
    f.AddPhotos(3);
    const QString path = QString::fromStdString(f.temp / "album.ptv");
    f.prompts->paths.push_back(path);
    ASSERT_TRUE(window->OnCommand(32773));  // Save
    ASSERT_TRUE(std::filesystem::exists(path.toStdString()));
    EXPECT_EQ(GetAlbumProject().GetProjectPath(), path.toStdString());
    EXPECT_FALSE(GetAlbumProject().IsModified());
    // value(0) gives an empty string for an empty list, so a missing entry fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(f.app->RecentFiles().Files().value(0), path);

    window->OnCommand(32771);  // New: nothing to ask, the project is saved
    EXPECT_TRUE(f.prompts->asked.empty());
    EXPECT_EQ(GetAlbumProject().GetPhotoCount(), 0);

    f.prompts->paths.push_back(path);
    window->OnCommand(32772);  // Open
    ASSERT_EQ(GetAlbumProject().GetPhotoCount(), 3);
    // Titles count from 0, so the third photo is "photo2"; it shows that the order survived the
    // file too.
    EXPECT_EQ(PhotoTitle(2), QStringLiteral("photo2"));
    EXPECT_TRUE(f.prompts->told.isEmpty());
}

// Three saves but two path requests: the first Save asks because the project has no file, Save As
// asks by its nature, and the last Save writes to the path that Save As set.
TEST_F(WindowFixture, SaveAsWritesTheNewFileAndLaterSavesGoThere) {
    f.AddPhotos(2);
    const QString first = QString::fromStdString(f.temp / "first.ptv");
    const QString second = QString::fromStdString(f.temp / "second.ptv");
    f.prompts->paths.push_back(first);
    window->OnCommand(32773);
    f.prompts->paths.push_back(second);
    window->OnCommand(32774);  // Save As
    ASSERT_TRUE(std::filesystem::exists(second.toStdString()));
    f.AddPhotos(1);
    window->OnCommand(32773);
    // The third photo reached the new file only.
    GetAlbumProject().LoadFromFile(second.toStdString());
    EXPECT_EQ(GetAlbumProject().GetPhotoCount(), 3);
    GetAlbumProject().LoadFromFile(first.toStdString());
    EXPECT_EQ(GetAlbumProject().GetPhotoCount(), 2);
    EXPECT_EQ(f.app->RecentFiles().Files(), (QStringList{second, first}));
    EXPECT_EQ(f.prompts->pathRequests, 2);
}

// Runs three commands with three answers each. The project holds 2 photos and other.ptv holds 1,
// so the count afterwards tells the outcomes apart: 2 means the command was dropped, 0 that New
// ran, 1 that other.ptv was loaded.
TEST_F(WindowFixture, SaveQuestionBeforeNewOpenAndRecent) {
    // Yes saves, No drops, Cancel stays: for each of the three commands.
    const QString saved = QString::fromStdString(f.temp / "saved.ptv");
    const QString other = QString::fromStdString(f.temp / "other.ptv");
    f.AddPhotos(1);
    f.prompts->paths.push_back(other);
    window->OnCommand(32773);
    GetAlbumProject().NewProject();

    struct Case {
        int command;
        QMessageBox::StandardButton answer;
        bool savedExpected;
        int photosAfter;  // photos of the project afterwards
    };
    const Case cases[] = {
        {32771, Cancel, false, 2}, {32771, No, false, 0}, {32771, Yes, true, 0},
        {32772, Cancel, false, 2}, {32772, No, false, 1}, {32772, Yes, true, 1},
        {57616, Cancel, false, 2}, {57616, No, false, 1}, {57616, Yes, true, 1},
    };
    for (const auto& c : cases) {
        // A file left by an earlier Yes would make the next No look as if it had saved.
        std::filesystem::remove(saved.toStdString());
        // Also takes away the path of the previous round, so that a Yes has to ask where to save.
        GetAlbumProject().NewProject();
        // Puts other.ptv back at the front. A save in an earlier round adds saved.ptv to the list,
        // and 57616 opens the first entry.
        f.app->RecentFiles().Add(other);
        f.AddPhotos(2);
        f.prompts->asked.clear();
        f.prompts->answers = {c.answer};
        f.prompts->paths.clear();
        if (c.answer == Yes) {
            // Has to be queued before the file to open: for Open with Yes the save comes first and
            // takes the first path.
            f.prompts->paths.push_back(saved);  // where the unnamed project goes
        }
        if (c.command == 32772) {
            f.prompts->paths.push_back(other);  // the file to open
        }
        window->OnCommand(c.command);
        ASSERT_EQ(f.prompts->asked.size(), 1U) << c.command;
        EXPECT_EQ(f.prompts->asked[0].text, kSaveQuestion);
        EXPECT_EQ(f.prompts->asked[0].caption, QStringLiteral("Save project File"));
        EXPECT_EQ(std::filesystem::exists(saved.toStdString()), c.savedExpected)
            << c.command << " " << c.answer;
        EXPECT_EQ(GetAlbumProject().GetPhotoCount(), c.photosAfter) << c.command << " " << c.answer;
    }
    // A modified project without photos is not asked about.
    GetAlbumProject().NewProject();
    // Set by hand, because NewProject() leaves nothing to save. The question needs both the flag
    // and at least one photo.
    GetAlbumProject().SetModified(1);
    f.prompts->asked.clear();
    window->OnCommand(32771);
    EXPECT_TRUE(f.prompts->asked.empty());
}

// The user answers Yes, so New depends on the save. When writing fails, the command has to stop
// there: the 2 photos and the modified flag stay, one message is told, and the path does not enter
// the recent list.
TEST_F(WindowFixture, AFailedSaveSaysSoAndStopsTheCommand) {
    f.AddPhotos(2);
    // A folder that does not exist cannot take the file.
    const QString bad = QString::fromStdString(f.temp / "missing/folder/x.ptv");
    f.prompts->answers = {Yes};
    f.prompts->paths = {bad};
    window->OnCommand(32771);  // New
    EXPECT_EQ(GetAlbumProject().GetPhotoCount(), 2) << "the project stays";
    EXPECT_TRUE(GetAlbumProject().IsModified());
    ASSERT_EQ(f.prompts->told.size(), 1);
    EXPECT_TRUE(f.prompts->told[0].contains(QStringLiteral("could not be saved")));
    EXPECT_TRUE(f.app->RecentFiles().Files().isEmpty());
}

// Three tries on one window, each starting from what the last one left. The refused and the failed
// try must leave the photo and the modified flag in place, or the third would have nothing to
// save.
TEST_F(WindowFixture, ExitAsksAndOnlyClosesWhenAllowed) {
    f.AddPhotos(1);
    // No: stays, nothing else asked.
    f.prompts->answers = {No};
    window->OnCommand(32805);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(f.prompts->asked.size(), 1u);
    EXPECT_EQ(f.prompts->pathRequests, 0);
    // Yes with a failing save: told, stays, project intact.
    f.prompts->paths = {QString::fromStdString(f.temp / "no/such/dir/x.ptv")};
    f.prompts->answers = {Yes};
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(f.prompts->told.size(), 1);
    EXPECT_EQ(GetAlbumProject().GetPhotoCount(), 1);
    // Yes with a good path: saved, closed.
    const QString good = QString::fromStdString(f.temp / "exit.ptv");
    f.prompts->answers = {Yes};
    f.prompts->paths = {good};
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(std::filesystem::exists(good.toStdString()));
    // One question for each try.
    ASSERT_EQ(f.prompts->asked.size(), 3u);
    for (const auto& q : f.prompts->asked) {
        EXPECT_EQ(q.text, kExitQuestion);
        EXPECT_EQ(q.caption, QStringLiteral("Question?"));
    }
}

// Exit with unsaved changes asks one question and does what the answer says: the menu command
// and the close box alike, for a project with and without a file.
TEST(ExitTest, WithUnsavedChangesOneQuestionAndTheAnswerIsFollowed) {
    struct Case {
        const char* name;
        bool byCloseBox;
        bool named;      // the project already has a file
        bool giveAPath;  // the file chooser (asked for an unnamed project) gets a path
        bool closes;
        bool saved;
    };
    // A cancelled chooser differs from a failed save: the exit goes on and nothing is written,
    // while in the test above a write that fails keeps the window open.
    for (const Case c :
         {Case{"menu, named", false, true, false, true, true},
          Case{"close box, named", true, true, false, true, true},
          Case{"menu, unnamed, path given", false, false, true, true, true},
          Case{"close box, unnamed, chooser cancelled", true, false, false, true, false},
          Case{"menu, unnamed, chooser cancelled", false, false, false, true, false}}) {
        SCOPED_TRACE(c.name);
        shelltest::ShellFixture f;
        f.Start();
        app::COrbaliaDialog* window = f.app->MainWindow();
        ASSERT_NE(window, nullptr);
        f.AddPhotos(2);
        const std::string file = f.temp / "show.ptv";
        // The project is saved once to get a valid file and path, then the file is deleted. If it
        // exists at the end, the exit has written it. The modified flag is set again last, because
        // there has to be something to save.
        if (c.named) {
            ASSERT_TRUE(GetAlbumProject().SaveToFile(file));
            GetAlbumProject().SetProjectPath(file);
            std::filesystem::remove(file);
            GetAlbumProject().SetModified(1);
        } else if (c.giveAPath) {
            // In the cancelled cases paths stays empty, which the scripted prompts treat as the
            // chooser being cancelled.
            f.prompts->paths = {QString::fromStdString(file)};
        }
        f.prompts->answers = {Yes};
        if (c.byCloseBox) {
            window->close();
        } else {
            window->OnCommand(32805);
        }
        EXPECT_EQ(f.prompts->asked.size(), 1u);
        EXPECT_EQ(f.prompts->asked.front().text, kExitQuestion);
        // A named project is saved to its own path without a chooser; an unnamed one asks once,
        // even when that is cancelled.
        EXPECT_EQ(f.prompts->pathRequests, c.named ? 0 : 1);
        EXPECT_TRUE(f.prompts->told.isEmpty());
        EXPECT_EQ(!window->isVisible(), c.closes);
        EXPECT_EQ(std::filesystem::exists(file), c.saved);
        // The shell belongs to this round of the loop and is shut down here if the exit left a
        // window, as the next round starts a new one.
        if (f.app->MainWindow()) f.app->ExitInstance();
    }
}

TEST_F(WindowFixture, ExitWithoutChangesAsksOnlyTheExitQuestion) {
    f.prompts->answers = {Yes};
    window->OnCommand(32805);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(f.prompts->asked.size(), 1U);
}

TEST_F(WindowFixture, DamagedOrUnreadableProjectIsReportedAndTheProjectKept) {
    f.AddPhotos(2);
    // Without this Open would first ask whether to save, and no answer is scripted.
    GetAlbumProject().SetModified(0);
    const std::string damaged = f.temp / "damaged.ptv";
    // Cut off inside its first tag, and it announces 3 photos while the open project has 2. Had
    // any part of it been taken over, the count below would show it.
    std::ofstream(damaged) << "<?xml version=\"1.0\"?><Pictavo_Project Photo_count=\"3\"";
    for (const std::string& path : {damaged, f.temp / "nothing-here.ptv"}) {
        f.prompts->told.clear();
        f.prompts->paths = {QString::fromStdString(path)};
        window->OnCommand(32772);
        ASSERT_EQ(f.prompts->told.size(), 1) << path;
        EXPECT_TRUE(f.prompts->told[0].contains(QStringLiteral("could not be opened")));
        EXPECT_EQ(GetAlbumProject().GetPhotoCount(), 2);
        // The count alone could match by chance, so a title is checked as well to show that these
        // are still the old photos.
        EXPECT_EQ(PhotoTitle(0), QStringLiteral("photo0"));
    }
    // A cancelled chooser does nothing.
    f.prompts->told.clear();
    window->OnCommand(32772);
    EXPECT_TRUE(f.prompts->told.isEmpty());
}

// The entries take the command numbers from 57616 up, newest first, and there is no action for a
// number past the end of the list. The menu shows a change in the list after RebuildRecentMenu().
TEST_F(WindowFixture, RecentFilesInTheFileMenuNewestFirstAndAMissingOneIsDropped) {
    f.AddPhotos(1);
    const QString a = QString::fromStdString(f.temp / "a.ptv");
    const QString b = QString::fromStdString(f.temp / "b.ptv");
    f.prompts->paths = {a};
    window->OnCommand(32773);
    f.AddPhotos(1);
    f.prompts->paths = {b};
    window->OnCommand(32774);
    window->RebuildRecentMenu();
    ASSERT_NE(window->Action(57616), nullptr);
    EXPECT_TRUE(window->Action(57616)->text().endsWith(QStringLiteral("b.ptv")));
    EXPECT_TRUE(window->Action(57617)->text().endsWith(QStringLiteral("a.ptv")));
    EXPECT_EQ(window->Action(57618), nullptr);

    // Opening the second entry loads it and shows the photo step.
    window->OnCommand(32829);
    GetAlbumProject().SetModified(0);
    window->OnCommand(57617);
    EXPECT_EQ(GetAlbumProject().GetPhotoCount(), 1);
    EXPECT_EQ(GetAlbumProject().GetProjectPath(), a.toStdString());
    EXPECT_EQ(Shown(), app::StepPage::Photo);

    // A deleted file is reported and leaves the list.
    std::filesystem::remove(b.toStdString());
    window->OnCommand(57616);
    ASSERT_EQ(f.prompts->told.size(), 1);
    EXPECT_TRUE(f.prompts->told[0].contains(QStringLiteral("b.ptv")));
    EXPECT_EQ(f.app->RecentFiles().Files(), QStringList{a});
    // The failed attempt must not touch the open project, which still belongs to a.ptv.
    EXPECT_EQ(GetAlbumProject().GetProjectPath(), a.toStdString());
    window->RebuildRecentMenu();
    EXPECT_EQ(window->Action(57617), nullptr);
}

// The menu commands act on the timeline of the editor and not on the project alone, so the test
// compares the two after each step.
TEST_F(WindowFixture, PhotoCommandsReachTheEditorOfThePhotoStep) {
    auto* editor = app::GetUIDataManager().Lookup<steps::CDlgEditor>("CDlgEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(app::GetUIDataManager().LookupWindow("CDialogStepPhoto"), nullptr);
    f.AddPhotos(3);
    // The reload after New, Open or a recent file rebuilds the timeline.
    QCoreApplication::postEvent(window, new app::WindowMessageEvent(2031, 0, 0));
    QCoreApplication::sendPostedEvents(window);
    ASSERT_EQ(editor->Model()->rowCount(), 3);

    // An action's parent is the menu that holds it, which gives the Photo menu without searching
    // for its title.
    auto* photo = qobject_cast<QMenu*>(window->Action(32780)->parent());
    ASSERT_NE(photo, nullptr);
    // Refreshes the enabled states without opening the menu. It is called again after Select All,
    // because the states depend on the selection.
    window->UpdateMenu(photo);
    EXPECT_FALSE(window->Action(32780)->isEnabled()) << "nothing selected";
    EXPECT_FALSE(window->Action(32781)->isEnabled());
    EXPECT_TRUE(window->Action(32835)->isEnabled());

    // Select All works on any step and does not switch.
    window->OnCommand(32829);
    // Run while the theme step is shown, to prove that the command reaches the editor on a hidden
    // page.
    window->OnCommand(32835);
    EXPECT_EQ(Shown(), app::StepPage::Theme);
    EXPECT_EQ(editor->GetSelectedCount(), 3);
    window->UpdateMenu(photo);
    EXPECT_TRUE(window->Action(32780)->isEnabled());

    // Remove switches to the photo step and removes the selection.
    window->OnCommand(32780);
    EXPECT_EQ(Shown(), app::StepPage::Photo);
    EXPECT_EQ(GetAlbumProject().GetPhotoCount(), 0);
    EXPECT_EQ(editor->Model()->rowCount(), 0);
    // The editor's photo count reaches the status line.
    EXPECT_EQ(window->StatusText(), QStringLiteral("Total Images : 0"));
}

// Fault: the Photo menu opened without photos greyed Select All, and nothing woke it again,
// so Ctrl+A did nothing once photos were added.
TEST_F(WindowFixture, CtrlAAfterThePhotoMenuWasOpenedEmptySelectsAll) {
    auto* editor = app::GetUIDataManager().Lookup<steps::CDlgEditor>("CDlgEditor");
    ASSERT_NE(editor, nullptr);
    window->show();
    window->activateWindow();
    // Keyboard shortcuts work in the active window only, and activation comes from the window
    // system some time after the request.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* photo = qobject_cast<QMenu*>(window->Action(32835)->parent());
    ASSERT_NE(photo, nullptr);
    // Opens the real menu instead of calling UpdateMenu(), so the greying happens on the path a
    // user would take.
    window->MenuBar()->setActiveAction(photo->menuAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return photo->isVisible(); }, 10000));
    EXPECT_FALSE(window->Action(32835)->isEnabled()) << "greyed while the menu shows no photos";
    QTest::keyClick(photo, Qt::Key_Escape);
    window->MenuBar()->setActiveAction(nullptr);
    // An open popup would receive the keys, so the test waits until it has gone before it goes on
    // to Ctrl+A.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !photo->isVisible(); }, 10000));

    f.AddPhotos(3);
    QCoreApplication::postEvent(window, new app::WindowMessageEvent(2031, 0, 0));
    QCoreApplication::sendPostedEvents(window);
    ASSERT_EQ(editor->Model()->rowCount(), 3);
    // Rules out that adding or reloading the photos selected them already, which would make the
    // last check pass without the shortcut.
    ASSERT_EQ(editor->GetSelectedCount(), 0);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->GetSelectedCount(), 3);
}

TEST_F(WindowFixture, CreateCommandsChooseTheOutputAndShowThePublishStep) {
    for (int c : {0, 1, 2}) {
        // The numbers are not consecutive, so they are matched by hand: 32803 sets output type 0,
        // 32806 type 1, the disc, and 32807 type 2.
        window->OnCommand(c == 0 ? 32803 : c == 1 ? 32806 : 32807);
        EXPECT_EQ(GetAlbumProject().GetOutputType(), c);
        EXPECT_EQ(Shown(), app::StepPage::Publish);
        // The output type page follows, and the disc shows the burn page in place of the
        // publish page.
        auto* radio = app::GetUIDataManager()
                          .LookupWindow("CDlgOutputOption")
                          ->findChild<QRadioButton*>(QStringLiteral("OutputType%1").arg(c));
        ASSERT_NE(radio, nullptr);
        EXPECT_TRUE(radio->isChecked());
        // For type 1 the burn page shows and the publish page hides; for 0 and 2 it is the other
        // way round.
        EXPECT_EQ(app::GetUIDataManager().LookupWindow("CDlgBurnDisc")->isVisible(), c == 1);
        EXPECT_EQ(app::GetUIDataManager().LookupWindow("CDlgPublish")->isVisible(), c != 1);
        // Back to the photo step, so that the next round has to switch to the publish step again.
        window->OnCommand(32831);
    }
}

TEST(OptionsCommandTest, OptionsChangedInTheDialogSurviveARestart) {
    ShellFixture f;
    f.Start();
    GetAlbumProject().bTruncateMusic = 1;
    bool ran = false;
    // Takes the place of running the dialog, so the test can change and accept it without a user.
    // An ASSERT in here leaves only this function, which is why ran and the option itself are
    // checked again outside.
    f.app->runDialog = [&ran](QWidget* dialog) {
        ran = true;
        ASSERT_NE(qobject_cast<app::COptionsDlg*>(dialog), nullptr);
        auto* truncate = dialog->findChild<QCheckBox*>(QStringLiteral("truncateMusic"));
        ASSERT_NE(truncate, nullptr);
        ASSERT_TRUE(truncate->isChecked());
        truncate->setChecked(false);
        static_cast<QDialog*>(dialog)->accept();
    };
    f.app->MainWindow()->OnCommand(32797);
    ASSERT_TRUE(ran);
    EXPECT_EQ(GetAlbumProject().bTruncateMusic, 0);
    ASSERT_TRUE(f.app->ExitInstance());

    // The project is reached through a global function and could still hold the 0 set by the
    // dialog. Setting it back to 1 means that a 0 after the second start must have been read from
    // the stored settings.
    GetAlbumProject().bTruncateMusic = 1;
    // The new application object is made before the assignment destroys the old one, so
    // ExitInstance() above has to have finished with the first by then.
    f.app = std::make_unique<app::CPictavoApp>(std::make_unique<shelltest::ScriptedPrompts>());
    f.app->InitInstance();
    EXPECT_EQ(GetAlbumProject().bTruncateMusic, 0);
    f.app->ExitInstance();
}

}  // namespace
