// Every way out of a project has each page store what it shows before the project is judged:
// edits made on the theme and publish steps reach the saved file whichever way the user leaves,
// an untouched project asks nothing, and a page that is missing is told, not skipped.
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/PropertyGridTyping.h"
#include "../support/RecordingProjectPage.h"
#include "../support/TemplateItemLookup.h"
#include "ShellTestSupport.h"
#include "app/OrbaliaDialog.h"
#include "app/PanelWorkspace.h"
#include "app/ShellIds.h"
#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "publish/ui/CDlgPublish.h"
#include "steps/music/CDialogThemeMusic.h"
#include "steps/template/CDialogStepThemeNewOper.h"
#include "steps/template/CThemeTemplateManagerUIWnd.h"
#include "steps/template/CThemeTemplatePropModel.h"
#include "steps/template/CThemeTemplatePropWnd.h"
#include "steps/theme/CDialogStepThemeContainer.h"
#include "steps/theme/CDialogThemeOption.h"
#include "steps/theme/CDialogThemeTemplate.h"
#include "steps/theme/CThumbnailListBox.h"
#include "widgets/controls/ImageButtonStrip.h"
#include "widgets/core/MessageBoxHook.h"
#include "widgets/core/ProjectPage.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"

namespace {

using shelltest::ReadSavedProject;
using shelltest::SavedProject;
using shelltest::ShellFixture;

constexpr auto Yes = QMessageBox::Yes;

// These texts are compared whole with what the shell asks or tells, so a reworded prompt in the
// program fails the tests here until the constant follows it.
const QString kSaveQuestion =
    QStringLiteral("Project file was modified, do you want to save current project file?");
const QString kExitQuestion = QStringLiteral("Do you really want to exit the program?");
const QString kMissingPage = QStringLiteral("Unexpected error with CUIDataManager!");

// Serves both as the row clicked in the theme list and as the id expected in the saved file, so
// the two have to stay equal for this theme.
constexpr int kFilm = 10;  // "Film" in the theme catalogue
const QString kTitle = QStringLiteral("Summer at the lake");

// Looks the page up in the registry at each call rather than keeping a pointer, because some tests
// delete a page halfway through. Callers that go on to use the page check it for null first.
template <typename T>
T* Page(const char* key) {
    return app::GetUIDataManager().Lookup<T>(QString::fromLatin1(key));
}

// A program on the theme step with a project of two photos saved in show.ptv (unmodified), and
// a second project, other.ptv, to open.
struct ThemeStepProject {
    ShellFixture f;
    app::COrbaliaDialog* window = nullptr;
    // Full paths of the two project files, filled in by Start and empty before it.
    std::string show;
    std::string other;

    // Builds the common starting state and returns false as soon as a part of it fails, so callers
    // wrap it in ASSERT_TRUE. The order matters: other.ptv is written after the first photo and
    // show.ptv after the second, so a photo count of 1, 2 or 0 tells the opened, the original and
    // a new project apart.
    bool Start() {
        // SDL's dummy driver needs no sound device. It is set before the program starts, so that
        // it is in place by the time audio is opened.
        f.env.Set("SDL_AUDIODRIVER", "dummy");
        f.Start();
        window = f.app->MainWindow();
        if (window == nullptr) return false;
        show = f.temp / "show.ptv";
        other = f.temp / "other.ptv";
        f.AddPhotos(1);
        if (!GetAlbumProject().SaveToFile(other)) return false;
        f.AddPhotos(1);
        // A new project starts on a theme of its own choosing: not the one the tests pick.
        GetAlbumProject().SetThemeId(0);
        // The theme was set directly on the project, past the pages. The refresh is delivered at
        // once so that the pages show it before the save below stores them; otherwise a page could
        // store the earlier theme again.
        QCoreApplication::postEvent(window,
                                    new app::WindowMessageEvent(app::WM_REFRESH_PAGES, 0, 0));
        QCoreApplication::sendPostedEvents(window);
        // The project has no file of its own yet, so this first save asks for a path and takes
        // this one.
        f.prompts->paths = {QString::fromStdString(show)};
        window->OnCommand(app::ID_FILE_SAVE);
        if (GetAlbumProject().IsModified() || !std::filesystem::exists(show)) return false;
        // The save above used the path prompt; counting restarts here so that a test sees just the
        // requests its own way out causes.
        f.prompts->pathRequests = 0;
        // The position is meant to hit the theme step on the bar. The return value below checks
        // that it did, so a changed bar layout shows up as a failed start.
        ClickStep(QPoint(260, 20));
        return window->Workspace()->CurrentStep() == app::StepPage::Theme;
    }
    void ClickStep(QPoint at) {
        QTest::mouseClick(window->StepBar(), Qt::LeftButton, {}, at);
        QCoreApplication::sendPostedEvents(window);
    }
    // Runs the command through its menu action, as a user's click would, where OnCommand calls the
    // window directly. A failed assertion leaves this method alone; the calling test runs on.
    void Trigger(int command) {
        QAction* action = window->Action(command);
        ASSERT_NE(action, nullptr) << command;
        action->trigger();
    }
    // Pending messages are delivered first so that the check sees the state the way out left
    // behind. After an exit the main window may already be gone, and the program is then not shut
    // down a second time.
    void Finish() {
        QCoreApplication::sendPostedEvents();
        if (f.app->MainWindow()) f.app->ExitInstance();
    }
};

enum class Edit { Title, Theme, Music };
// Open and Recent are kept apart because Open gets its path from the file prompt and Recent from
// the recent files list.
enum class Way { New, Open, Recent, Exit, Save, SaveAs };

const char* Name(Edit e) {
    switch (e) {
        case Edit::Title:
            return "album title typed";
        case Edit::Theme:
            return "classic theme picked";
        case Edit::Music:
            return "music file added";
    }
    return "";
}

const char* Name(Way w) {
    switch (w) {
        case Way::New:
            return "New";
        case Way::Open:
            return "Open";
        case Way::Recent:
            return "Open Recent";
        case Way::Exit:
            return "Exit";
        case Way::Save:
            return "Save";
        case Way::SaveAs:
            return "Save As";
    }
    return "";
}

// Makes one edit on the theme step the way a user does: typing, clicking a list cell, or the
// music pane's Add button and its file dialog.
void MakeEdit(ThemeStepProject& p, Edit edit) {
    switch (edit) {
        case Edit::Title: {
            auto* options = Page<steps::CDialogThemeOption>("CDialogThemeOption");
            ASSERT_NE(options, nullptr);
            QLineEdit* title = options->TitleEdit();
            title->setFocus();
            // Selecting everything first makes the typed title replace what the field held instead
            // of being added to it.
            title->selectAll();
            QTest::keyClicks(title, kTitle);
            // Just the widget is checked here. Whether the text gets from the page into the
            // project and the file is what the tests find out afterwards.
            ASSERT_EQ(title->text(), kTitle);
            break;
        }
        case Edit::Theme: {
            auto* themes = Page<steps::CDialogThemeTemplate>("CDialogThemeTemplate");
            ASSERT_NE(themes, nullptr);
            QListView* list = themes->List();
            const QModelIndex film = list->model()->index(kFilm, 0);
            // visualRect gives viewport coordinates, so a row scrolled out of sight would put the
            // click outside the list. Scrolling and letting the events run brings the cell into
            // view before its centre is taken.
            list->scrollTo(film);
            QCoreApplication::processEvents();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(film).center());
            ASSERT_EQ(list->currentIndex().row(), kFilm);
            break;
        }
        case Edit::Music: {
            auto* music = Page<steps::CDialogThemeMusic>("CDialogThemeMusic");
            ASSERT_NE(music, nullptr);
            const std::string song = p.f.temp / "song.wav";
            shelltest::WriteWav(song);
            // The answer is prepared before the click, since the click itself opens the file
            // dialog and the list is checked straight after it returns.
            shelltest::AnswerFileDialog(QString::fromStdString(song));
            QTest::mouseClick(music->AddButton(), Qt::LeftButton);
            // Exactly one entry also shows that the list was empty before, which the comparison of
            // the whole music list in Holds relies on.
            ASSERT_EQ(music->List()->topLevelItemCount(), 1);
            break;
        }
    }
}

// Compares the file's contents with what MakeEdit entered. Start sets theme 0, so finding theme 10
// can come only from the click; the music has to match as a whole list, so a doubled or extra
// entry fails too.
bool Holds(const SavedProject& saved, Edit edit, const ThemeStepProject& p) {
    switch (edit) {
        case Edit::Title:
            return saved.title == kTitle;
        case Edit::Theme:
            return saved.themeId == kFilm;
        case Edit::Music:
            return saved.music == QStringList{QString::fromStdString(p.f.temp / "song.wav")};
    }
    return false;
}

// Each edit, each way out: New, Open and Open Recent ask to save and Yes saves the edit; Exit
// asks its one question and saves; Save and Save As store the pages and save.
TEST(UnsavedEditsTest, EveryWayOutSavesWhatTheThemeStepShows) {
    for (Way way : {Way::New, Way::Open, Way::Recent, Way::Exit, Way::Save, Way::SaveAs}) {
        for (Edit edit : {Edit::Title, Edit::Theme, Edit::Music}) {
            SCOPED_TRACE(std::string(Name(edit)) + ", then " + Name(way));
            // Each of the 18 pairs gets its own program and its own files: Exit ends the program,
            // and an edit left over from one pair could make the next one pass.
            ThemeStepProject p;
            ASSERT_TRUE(p.Start());
            // An ASSERT inside MakeEdit returns from that function alone. This wrapper is what
            // stops the test when the edit could not be made.
            ASSERT_NO_FATAL_FAILURE(MakeEdit(p, edit));
            const std::string saveAs = p.f.temp / "copy.ptv";
            // What Start left in the prompts is dropped, so the question list and the paths below
            // belong to this way out alone.
            p.f.prompts->asked.clear();
            // One Yes serves two different questions: for New, Open and Open Recent it means save,
            // for Exit it means leave. Save and Save As clear it again because they should ask
            // nothing.
            p.f.prompts->answers = {Yes};
            p.f.prompts->paths.clear();
            switch (way) {
                case Way::New:
                    p.Trigger(app::ID_FILE_NEW);
                    break;
                case Way::Open:
                    p.f.prompts->paths = {QString::fromStdString(p.other)};
                    p.Trigger(app::ID_FILE_OPEN);
                    break;
                case Way::Recent:
                    p.f.app->RecentFiles().Add(QString::fromStdString(p.other));
                    // Trigger needs a menu action for the first recent entry, so the menu is
                    // rebuilt after the file is added to the list.
                    p.window->RebuildRecentMenu();
                    p.Trigger(app::ID_FILE_MRU_FIRST);
                    break;
                case Way::Exit:
                    p.Trigger(app::ID_APP_EXIT);
                    break;
                case Way::Save:
                    p.f.prompts->answers.clear();
                    p.Trigger(app::ID_FILE_SAVE);
                    break;
                case Way::SaveAs:
                    p.f.prompts->answers.clear();
                    p.f.prompts->paths = {QString::fromStdString(saveAs)};
                    p.Trigger(app::ID_FILE_SAVE_AS);
                    break;
            }
            QCoreApplication::sendPostedEvents();
            const bool asks = way == Way::New || way == Way::Open || way == Way::Recent;
            QStringList asked;
            for (const auto& q : p.f.prompts->asked) asked << q.text;
            if (asks) {
                EXPECT_EQ(asked, QStringList{kSaveQuestion});
            } else if (way == Way::Exit) {
                EXPECT_EQ(asked, QStringList{kExitQuestion});
                // The window is still read after the exit, so this has to come before Finish.
                EXPECT_FALSE(p.window->isVisible());
            } else {
                EXPECT_TRUE(asked.isEmpty());
            }
            EXPECT_TRUE(p.f.prompts->told.isEmpty()) << p.f.prompts->told.join('\n').toStdString();
            // New, Open and Open Recent have replaced the project in memory by now, so the file is
            // the one place where the edit can still be found. Save As writes to the copy, so that
            // is the file read for it.
            const SavedProject saved = ReadSavedProject(way == Way::SaveAs ? saveAs : p.show);
            ASSERT_TRUE(saved.read) << saved.error.toStdString();
            EXPECT_TRUE(Holds(saved, edit, p)) << saved.title.toStdString() << " " << saved.themeId
                                               << " " << saved.music.join(u',').toStdString();
            p.Finish();
        }
    }
}

// Walking through the steps of a saved project changes nothing in it: New then asks nothing.
TEST(UnsavedEditsTest, AnUntouchedProjectIsNotAskedAboutAfterVisitingEveryStep) {
    ThemeStepProject p;
    ASSERT_TRUE(p.Start());
    // The round leaves the theme, photo and publish steps again, so their pages are stored as well
    // as shown. A page that stored something other than what it had loaded would mark the project
    // as modified.
    for (int command : {app::ID_VIEW_PUBLISH, app::ID_VIEW_THEME, app::ID_VIEW_PHOTO,
                        app::ID_VIEW_NEW_THEME, app::ID_VIEW_PUBLISH}) {
        p.window->OnCommand(command);
    }
    // Has to be checked before New, which replaces the project and its modified state.
    EXPECT_FALSE(GetAlbumProject().IsModified());
    p.f.prompts->answers.clear();
    p.Trigger(app::ID_FILE_NEW);
    EXPECT_TRUE(p.f.prompts->asked.empty());
    // The count going from 2 to 0 proves that New really ran; an empty question list alone would
    // also fit a command that did nothing.
    EXPECT_EQ(GetAlbumProject().GetPhotoCount(), 0);
    p.Finish();
}

// A page the shell stores that has gone from the registry is told as an error, and the way out
// stops there (the program itself can still be left).
TEST(UnsavedEditsTest, AMissingPageIsToldAndStopsTheWayOut) {
    struct Case {
        Way way;
        // True where the way out must be refused and the project left as it was. Exit is the
        // exception, as a broken page must not lock the user in.
        bool stops;
    };
    for (const Case c : {Case{Way::New, true}, Case{Way::Open, true}, Case{Way::Save, true},
                         Case{Way::SaveAs, true}, Case{Way::Exit, false}}) {
        SCOPED_TRACE(Name(c.way));
        ThemeStepProject p;
        ASSERT_TRUE(p.Start());
        ASSERT_NO_FATAL_FAILURE(MakeEdit(p, Edit::Title));
        delete Page<steps::CDialogThemeOption>("CDialogThemeOption");
        // Save would write to this very file, so an unchanged write time shows that nothing was
        // saved.
        const auto before = std::filesystem::last_write_time(p.show);
        // Answers and a path are ready even for the ways that must stop. If one went on
        // regardless, it would run through and be caught by the question list, the path count, the
        // photo count or the write time.
        p.f.prompts->answers = {Yes};
        p.f.prompts->paths = {QString::fromStdString(c.way == Way::Open ? p.other : p.show)};
        p.Trigger(c.way == Way::New      ? app::ID_FILE_NEW
                  : c.way == Way::Open   ? app::ID_FILE_OPEN
                  : c.way == Way::Save   ? app::ID_FILE_SAVE
                  : c.way == Way::SaveAs ? app::ID_FILE_SAVE_AS
                                         : app::ID_APP_EXIT);
        QCoreApplication::sendPostedEvents();
        // The comparison with a one-entry list also checks that the error is told once, even
        // though several pages may be stored on the way.
        EXPECT_EQ(p.f.prompts->told, QStringList{kMissingPage});
        if (c.stops) {
            EXPECT_TRUE(p.f.prompts->asked.empty());
            EXPECT_EQ(p.f.prompts->pathRequests, 0);
            // Two photos means the original project is still loaded: New would leave none and
            // other.ptv holds one.
            EXPECT_EQ(GetAlbumProject().GetPhotoCount(), 2);
            EXPECT_EQ(std::filesystem::last_write_time(p.show), before);
            EXPECT_TRUE(p.window->isVisible());
        } else {
            EXPECT_FALSE(p.window->isVisible());
        }
        p.Finish();
    }
    // A step change stops too, with the same word.
    ThemeStepProject p;
    // The workspace must still be on the theme step afterwards: the pages are stored before the
    // step changes, so a failed store leaves the user where they were.
    ASSERT_TRUE(p.Start());
    delete Page<steps::CDialogThemeOption>("CDialogThemeOption");
    p.window->OnCommand(app::ID_VIEW_PUBLISH);
    EXPECT_EQ(p.f.prompts->told, QStringList{kMissingPage});
    EXPECT_EQ(p.window->Workspace()->CurrentStep(), app::StepPage::Theme);
    p.Finish();
}

// Save, Save As, Exit, New, a step change and Publish Now! end the property window's open edit
// before they store it (the template style stores that window).
TEST(UnsavedEditsTest, WaysOutEndTheOpenEditBeforeStoring) {
    ThemeStepProject p;
    ASSERT_TRUE(p.Start());
    // Set directly on the project, because the property window is among the stored pages only in
    // this style.
    GetAlbumProject().SetThemeStyle(1);
    // Takes the property window's part and notes each call made on it as a word, so the order of
    // ending and storing can be read back.
    auto* probe = new testsupport::RecordingProjectPage(p.window);
    QStringList told;
    // Answering Ok here keeps a message box from waiting for a user. The hook refers to the local
    // list of texts, so it is taken out again before the test returns.
    app::SetMessageBoxHook([&told](QWidget*, QMessageBox::Icon, const QString&, const QString& text,
                                   QMessageBox::StandardButtons) {
        told << text;
        return QMessageBox::Ok;
    });
    const QStringList endThenStore = {QStringLiteral("end"), QStringLiteral("store")};
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    // One program goes through these in turn, so their order counts: the step change leads to the
    // publish step, Publish Now! empties the project, and Exit comes last because it closes the
    // program.
    const Case cases[] = {
        {"Save", [&] { p.Trigger(app::ID_FILE_SAVE); }},
        {"Save As",
         [&] {
             p.f.prompts->paths = {QString::fromStdString(p.f.temp / "copy.ptv")};
             p.Trigger(app::ID_FILE_SAVE_AS);
         }},
        {"a step change", [&] { p.window->OnCommand(app::ID_VIEW_PUBLISH); }},
        {"Publish Now!",
         [&] {
             // A project without photos: the run stops at its first word.
             GetAlbumProject().NewProject();
             auto* publish = Page<publishui::CDlgPublish>("CDlgPublish");
             ASSERT_NE(publish, nullptr);
             QTest::mouseClick(publish->PublishButton(), Qt::LeftButton);
             EXPECT_EQ(told.size(), 1);
         }},
        {"New",
         [&] {
             // No lets New carry on without saving; the pages must have been ended and stored
             // before that question all the same.
             p.f.prompts->answers = {QMessageBox::No};
             p.Trigger(app::ID_FILE_NEW);
         }},
        {"Exit",
         [&] {
             p.f.prompts->answers = {Yes};
             p.Trigger(app::ID_APP_EXIT);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls from the case before are dropped, so the first two entries belong to this one.
        probe->calls.clear();
        c.act();
        QCoreApplication::sendPostedEvents();
        // Only the first two calls are compared. Later ones are allowed, while a way out that
        // stores without ending the edit, or makes fewer than two calls, fails.
        EXPECT_EQ(probe->calls.mid(0, 2), endThenStore) << probe->calls.join(' ').toStdString();
    }
    app::SetMessageBoxHook({});
    p.Finish();
}

// With template themes, a value typed into the property editor and not yet confirmed (the
// keyboard still in it) reaches the saved file whichever way the user leaves.
TEST(UnsavedEditsTest, AnEditStillOpenInThePropertyEditorIsSaved) {
    const QString tagline = QStringLiteral("Harbour Lights");
    for (Way way : {Way::Save, Way::SaveAs, Way::New, Way::Exit}) {
        SCOPED_TRACE(Name(way));
        ThemeStepProject p;
        ASSERT_TRUE(p.Start());
        auto* container = Page<steps::CDialogStepThemeContainer>("CDialogStepThemeContainer");
        ASSERT_NE(container, nullptr);
        // Switches to the template themes by clicking the strip, and the style is checked below so
        // that a click on the wrong image is noticed here.
        QTest::mouseClick(container->Strip(), Qt::LeftButton, {}, QPoint(158 + 80, 20));
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(GetAlbumProject().GetThemeStyle(), 1);
        auto* oper = Page<steps::CDialogStepThemeNewOper>("CDialogStepThemeNewOper");
        auto* editor = Page<steps::CThemeTemplateManagerUIWnd>("CThemeTemplateManagerUIWnd");
        ASSERT_NE(oper, nullptr);
        ASSERT_NE(editor, nullptr);
        // The property panel is brought up before an editor is opened in it, as a user would have
        // it on screen.
        oper->ShowPropertyPanel();
        CThemeTemplateItem* item =
            testsupport::FindLeafByDisplayName(GetThemeTemplateManager()->GetRoot(), "Tagline");
        ASSERT_NE(item, nullptr);
        QLineEdit* line = testsupport::OpenLineEditor(editor, item);
        ASSERT_NE(line, nullptr);
        // No Enter and no change of focus follows, so the text exists only in the open line editor
        // when the command runs. Triggering the action does not take the keyboard away from it
        // either.
        QTest::keyClicks(line, tagline);

        const std::string saveAs = p.f.temp / "copy.ptv";
        p.f.prompts->answers = {Yes};
        // Needed by Save As; the project already has a file, so the other ways have no path to ask
        // for.
        p.f.prompts->paths = {QString::fromStdString(saveAs)};
        p.Trigger(way == Way::Save     ? app::ID_FILE_SAVE
                  : way == Way::SaveAs ? app::ID_FILE_SAVE_AS
                  : way == Way::New    ? app::ID_FILE_NEW
                                       : app::ID_APP_EXIT);
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(p.f.prompts->told.isEmpty()) << p.f.prompts->told.join('\n').toStdString();
        QFile file(QString::fromStdString(way == Way::SaveAs ? saveAs : p.show));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file is searched as plain text, so the check does not depend on where in the project
        // the property is kept.
        EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(tagline));
        p.Finish();
    }
}

// Opening a recent project shows its own music: the pages, still showing the project before,
// do not store into the one just opened.
TEST(UnsavedEditsTest, RecentProjectKeepsItsOwnMusic) {
    ShellFixture f;
    f.env.Set("SDL_AUDIODRIVER", "dummy");
    f.Start();
    app::COrbaliaDialog* window = f.app->MainWindow();
    ASSERT_NE(window, nullptr);
    const std::string first = f.temp / "first.ptv";
    const std::string second = f.temp / "second.ptv";
    for (const char* song : {"first.wav", "second.wav"}) shelltest::WriteWav(f.temp / song);
    f.AddPhotos(1);
    // GetMusicList hands out the project's own list, so assigning to it changes the project. The
    // same project is saved twice with different music, giving two files that differ in their
    // song.
    GetAlbumProject().GetMusicList() = {f.temp / "second.wav"};
    ASSERT_TRUE(GetAlbumProject().SaveToFile(second));
    GetAlbumProject().GetMusicList() = {f.temp / "first.wav"};
    ASSERT_TRUE(GetAlbumProject().SaveToFile(first));
    // The project was changed directly and then written with SaveToFile. Clearing the flag keeps
    // the open below from asking to save it, as the test ends by expecting no question at all.
    GetAlbumProject().SetModified(0);
    f.prompts->paths = {QString::fromStdString(first)};
    window->OnCommand(app::ID_FILE_OPEN);
    QCoreApplication::sendPostedEvents();
    auto* music = Page<steps::CDialogThemeMusic>("CDialogThemeMusic");
    ASSERT_NE(music, nullptr);
    ASSERT_EQ(music->Paths(), std::vector<std::string>{f.temp / "first.wav"});

    // Both steps are tried because different pages are showing when the project is replaced. Each
    // round ends back on first.ptv, so the next begins from the same state.
    for (int step : {app::ID_VIEW_THEME, app::ID_VIEW_PUBLISH}) {
        SCOPED_TRACE(step);
        window->OnCommand(step);
        f.app->RecentFiles().Add(QString::fromStdString(second));
        window->OnCommand(app::ID_FILE_MRU_FIRST);
        QCoreApplication::sendPostedEvents();
        // The project and the page are checked separately: the project would show the old page's
        // music being stored into it, the page would show a missing refresh.
        EXPECT_EQ(GetAlbumProject().GetMusicList(),
                  std::vector<std::string>{f.temp / "second.wav"});
        EXPECT_EQ(music->Paths(), std::vector<std::string>{f.temp / "second.wav"});
        EXPECT_FALSE(GetAlbumProject().IsModified());
        // Adding the file again puts it at the head of the list, which is the entry the command
        // opens.
        f.app->RecentFiles().Add(QString::fromStdString(first));
        window->OnCommand(app::ID_FILE_MRU_FIRST);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(music->Paths(), std::vector<std::string>{f.temp / "first.wav"});
    }
    EXPECT_TRUE(f.prompts->asked.empty());
    f.app->ExitInstance();
}

// Names typed on the publish page are saved; names it shows but the user left alone do not
// undo the renaming the album title made.
TEST(UnsavedEditsTest, PublishPageNamesTypedAreSavedAndTheTitlesNamesKept) {
    ThemeStepProject p;
    ASSERT_TRUE(p.Start());
    ASSERT_NO_FATAL_FAILURE(MakeEdit(p, Edit::Title));
    // The step change stores the typed title, and that gives the movie file its new name, which is
    // read from the project next.
    p.window->OnCommand(app::ID_VIEW_PUBLISH);
    const QString named = QString::fromStdString(GetAlbumProject().GetSwfFileName());
    ASSERT_NE(named, QStringLiteral("myalbum.swf")) << "the title names the movie";
    // The publish page shows names the user has not touched. This save stores the page and must
    // not put an earlier name over the one made from the title.
    p.Trigger(app::ID_FILE_SAVE);
    EXPECT_EQ(ReadSavedProject(p.show).swfFile, named);

    auto* publish = Page<publishui::CDlgPublish>("CDlgPublish");
    ASSERT_NE(publish, nullptr);
    publish->HtmlEdit()->selectAll();
    QTest::keyClicks(publish->HtmlEdit(), "lake.html");
    // An unusable name stays on the page and out of the project.
    publish->SwfEdit()->selectAll();
    // The colon makes the name unusable. Both fields go into one save, so the test also shows that
    // a refused movie name does not hold back the good HTML name.
    QTest::keyClicks(publish->SwfEdit(), "lake:show.swf");
    p.Trigger(app::ID_FILE_SAVE);
    const SavedProject saved = ReadSavedProject(p.show);
    EXPECT_EQ(saved.htmlFile, QStringLiteral("lake.html"));
    EXPECT_EQ(saved.swfFile, named);
    EXPECT_FALSE(GetAlbumProject().IsModified());
    EXPECT_TRUE(p.f.prompts->asked.empty());
    p.Finish();
}

// The Options dialog of the menu edits the movie options the Flash options page also shows:
// the page follows the dialog, so the page's next store keeps the dialog's choice.
TEST(UnsavedEditsTest, OptionsChosenInTheMenusDialogSurviveTheNextStore) {
    ThemeStepProject p;
    ASSERT_TRUE(p.Start());
    GetAlbumProject().SetAutoPlay(1);
    auto* options = Page<steps::CDialogThemeOption>("CDialogThemeOption");
    ASSERT_NE(options, nullptr);
    // The project was changed directly, so the page is reloaded to show the box ticked. Unticking
    // it in the dialog is then a real change on both sides.
    options->LoadFromProject();
    bool ran = false;
    // Takes the place of showing the dialog: it unticks the box and accepts. A failed assertion in
    // here leaves just the lambda, so the flag is what tells the test that it ran to the end.
    p.f.app->runDialog = [&ran](QWidget* dialog) {
        auto* autoPlay = dialog->findChild<QCheckBox*>(QStringLiteral("autoPlay"));
        ASSERT_NE(autoPlay, nullptr);
        ran = true;
        autoPlay->setChecked(false);
        static_cast<QDialog*>(dialog)->accept();
    };
    p.window->OnCommand(app::ID_OPTIONS);
    ASSERT_TRUE(ran);
    EXPECT_FALSE(options->Option(0)->isChecked());
    // Leaving the theme step stores the options page. Had the page kept its old tick, this would
    // write 1 over the dialog's 0.
    p.window->OnCommand(app::ID_VIEW_PUBLISH);
    p.Trigger(app::ID_FILE_SAVE);
    EXPECT_EQ(GetAlbumProject().GetAutoPlay(), 0);
    p.Finish();
}

}  // namespace
