// The main window's menu and its commands.
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include "app/OrbaliaDialog.h"
#include "app/PictavoApp.h"
#include "app/RecentFileList.h"
#include "app/ShellIds.h"
#include "app/ShellPrompts.h"
#include "document/AlbumProject.h"
#include "platform/RegistryStore.h"
#include "publish/ui/CDlgOutputOption.h"
#include "steps/music/CMusicListPage.h"
#include "steps/photo/CDlgEditor.h"
#include "steps/theme/CDialogThemeOption.h"
#include "web/ui/DlgNewVersion.h"
#include "web/ui/DlgSignIn.h"
#include "web/ui/NimbaloID.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"
#include "widgets/options/DlgOptions.h"

namespace app {

namespace {

// The title of the message boxes that ShowFailure and OnViewUploadHistory show.
const QString kAppName = QStringLiteral("Pictavo Professional");

// The web addresses behind three Help commands are settings; without one the command is off.
struct LinkSetting {
    // The command id is matched by ReadLinkSetting; the value is the name the address is stored
    // under.
    int command;
    const char* value;
};
// A further link needs more than a row here: UpdateMenu and OnCommand list the same three ids in
// their switches, and BuildMenu adds the menu entry.
constexpr LinkSetting kLinkSettings[] = {
    {ID_WEBSITE, "WebsiteURL"},
    {ID_SUPPORT_FORUM, "SupportForumURL"},
    {ID_VISIT_SERVICE, "ServiceURL"},
};

// With template themes the template-style music page holds the list that reaches the
// project, so the Music commands act on it.
QString MusicPageKey() {
    // Style 1 gives the template page's key; other styles give the plain music page's. OnCommand
    // looks the page up by this key and reports the key when no page is found.
    return GetAlbumProject().GetThemeStyle() == 1 ? QStringLiteral("CDialogStepThemeNewBkMusic")
                                                  : QStringLiteral("CDialogThemeMusic");
}

// Walks the table for the command's value name and reads that from the settings. An id outside the
// table, a store that does not open and a value that cannot be read all end in an empty string,
// which UpdateMenu and OnOpenLink take as "off".
QString ReadLinkSetting(int command) {
    for (const auto& link : kLinkSettings) {
        if (link.command == command) {
            CRegistryStore store(CAppSettings::kKeyPath);
            std::string value;
            if (store.OpenForRead() && store.ReadString(link.value, value)) {
                store.Close();
                return QString::fromStdString(value);
            }
        }
    }
    return {};
}

// Photo commands: the step they switch to first and the editor operation they call.
struct EditorCommand {
    int command;
    bool showPhotoStep;
    // A pointer to member, so an operation fits the table only if it takes no arguments and
    // returns nothing. Adding photos from a folder needs the folder's path and is therefore
    // handled in OnCommand's switch.
    void (steps::CDlgEditor::*operation)();
};
// OnCommand searches this table before its switch, so a case there for one of these ids would not
// be reached. Select All alone leaves the current step as it is; the others go to the photo step
// first.
constexpr EditorCommand kEditorCommands[] = {
    {ID_ADD_PHOTOS, true, &steps::CDlgEditor::AddPhotos},
    {ID_REMOVE_SELECTED, true, &steps::CDlgEditor::RemoveSelectedPhotos},
    {ID_ADD_BLANK, true, &steps::CDlgEditor::AddBlankImages},
    {ID_ROTATE_CW, true, &steps::CDlgEditor::RotateSelectedClockwise},
    {ID_ROTATE_CCW, true, &steps::CDlgEditor::RotateSelectedCounterclockwise},
    {ID_EDIT_PHOTOS, true, &steps::CDlgEditor::EditSelectedPhoto},
    {ID_SELECT_ALL, false, &steps::CDlgEditor::SelectAll},
};

// Looks the page up by name on each call instead of keeping a pointer. The result can be null, and
// the callers in this file test it before use.
steps::CDlgEditor* Editor() {
    return GetUIDataManager().Lookup<steps::CDlgEditor>(QStringLiteral("CDlgEditor"));
}

// A popup greys what cannot run while it is open; nothing would wake a command's keys once
// it closed, so they are live again then and the command checks when it runs.
void WakeShortcutsOnHide(QMenu* menu) {
    // The menu is also the connection's context object, so the connection ends with the menu and
    // the captured pointer is not used after it. Actions without a shortcut stay greyed until
    // UpdateMenu sets them again at the next opening.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
        for (QAction* action : menu->actions()) {
            if (!action->shortcut().isEmpty()) action->setEnabled(true);
        }
    });
}

}  // namespace

// Makes one menu entry and ties it to OnCommand by its id. The id is stored twice: as the action's
// data, from which UpdateMenu tells the entries apart, and as the key in actions_, which finds the
// action for an id.
QAction* COrbaliaDialog::AddCommand(QMenu* menu, int id, const QString& text,
                                    const QKeySequence& shortcut) {
    QAction* action = menu->addAction(text);
    action->setData(id);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);  // the keys work while the menu is closed
    }
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    actions_.insert(id, action);
    return action;
}

// Builds the whole menu bar. The File menu rebuilds its recent files as it opens; Photo,
// Preference and Help run UpdateMenu on opening and wake their shortcuts on closing. A menu whose
// entries are to be greyed needs both of these hooks, or a greyed entry's keys would stay dead
// after the menu closes.
void COrbaliaDialog::BuildMenu() {
    QMenu* file = menuBar_->addMenu(tr("&File"));
    AddCommand(file, ID_FILE_NEW, tr("&New Pictavo Project"), QKeySequence(Qt::CTRL | Qt::Key_N));
    AddCommand(file, ID_FILE_OPEN, tr("&Open Pictavo Project..."),
               QKeySequence(Qt::CTRL | Qt::Key_O));
    AddCommand(file, ID_FILE_SAVE, tr("Save..."), QKeySequence(Qt::CTRL | Qt::Key_S));
    AddCommand(file, ID_FILE_SAVE_AS, tr("Save As..."));
    file->addSeparator();
    AddCommand(file, ID_OPEN_OUTPUT_FOLDER, tr("Open Output Folder..."));
    AddCommand(file, ID_VIEW_UPLOAD_HISTORY, tr("View Upload History"));
    file->addSeparator();
    // The recent entries go straight into the File menu, not a submenu; RebuildRecentMenu uses
    // this pointer and the placeholder below, so both are set before the menu can open.
    recentMenu_ = file;
    // Added without AddCommand, so it has no id and runs no command. Besides standing for an empty
    // list, it marks the place where RebuildRecentMenu inserts the entries, so it is hidden rather
    // than removed.
    recentPlaceholder_ = file->addAction(tr("Recent Files..."));
    recentPlaceholder_->setEnabled(false);
    file->addSeparator();
    AddCommand(file, ID_APP_EXIT, tr("&Exit"));
    // The list is read at each opening, so files saved or dropped since the last one show up
    // without further notice to the menu.
    connect(file, &QMenu::aboutToShow, this, [this] { RebuildRecentMenu(); });

    QMenu* view = menuBar_->addMenu(tr("&View"));
    AddCommand(view, ID_VIEW_PHOTO, tr("&Photo Page"));
    AddCommand(view, ID_VIEW_THEME, tr("&Theme Page"));
    AddCommand(view, ID_VIEW_NEW_THEME, tr("&New Theme Page"));
    AddCommand(view, ID_VIEW_PUBLISH, tr("&Publish Page"));

    QMenu* photo = menuBar_->addMenu(tr("&Photo"));
    AddCommand(photo, ID_ADD_PHOTOS, tr("Add &Photos..."), QKeySequence(Qt::CTRL | Qt::Key_P));
    AddCommand(photo, ID_ADD_FOLDER, tr("Add Photos From Folder..."),
               QKeySequence(Qt::CTRL | Qt::Key_F));
    AddCommand(photo, ID_SELECT_ALL, tr("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    AddCommand(photo, ID_REMOVE_SELECTED, tr("Remove Selected Photos"));
    photo->addSeparator();
    AddCommand(photo, ID_ADD_BLANK, tr("Add Blank Image..."));
    photo->addSeparator();
    AddCommand(photo, ID_ROTATE_CW, tr("Rotate 90 Degrees Clockwise"));
    AddCommand(photo, ID_ROTATE_CCW, tr("Rotate 90 Degrees Counterclockwise"));
    photo->addSeparator();
    AddCommand(photo, ID_EDIT_PHOTOS, tr("Edit Photos..."));
    connect(photo, &QMenu::aboutToShow, this, [this, photo] { UpdateMenu(photo); });
    WakeShortcutsOnHide(photo);

    QMenu* music = menuBar_->addMenu(tr("&Music"));
    AddCommand(music, ID_ADD_MUSIC, tr("&Add Music File"));
    AddCommand(music, ID_MUSIC_FROM_CD, tr("Get Music From Audio CD"));

    QMenu* create = menuBar_->addMenu(tr("&Create"));
    AddCommand(create, ID_CREATE_MOVIE, tr("&Create Pictavo"));
    AddCommand(create, ID_CREATE_DISC, tr("Create Slideshow CD/DVD"));
    AddCommand(create, ID_CREATE_UPLOAD, tr("Create Pictavo and Upload"));

    QMenu* preference = menuBar_->addMenu(tr("P&reference"));
    AddCommand(preference, ID_CREATE_ACCOUNT, tr("Create a Photo-Sharing Account..."));
    AddCommand(preference, ID_SIGN_IN, tr("Sign In to the Photo-Sharing Service..."));
    preference->addSeparator();
    AddCommand(preference, ID_OPTIONS, tr("&Options..."));
    connect(preference, &QMenu::aboutToShow, this, [this, preference] { UpdateMenu(preference); });
    WakeShortcutsOnHide(preference);

    QMenu* help = menuBar_->addMenu(tr("&Help"));
    AddCommand(help, ID_HELP, tr("Online Help"), QKeySequence(Qt::Key_F1));
    AddCommand(help, ID_SUPPORT_FORUM, tr("Support Forum..."));
    AddCommand(help, ID_WEBSITE, tr("Pictavo Professional Website"));
    AddCommand(help, ID_CHECK_VERSION, tr("Check For New Versions..."));
    AddCommand(help, ID_VISIT_SERVICE, tr("Visit the Photo-Sharing Service"));
    help->addSeparator();
    AddCommand(help, ID_APP_ABOUT, tr("&About"));
    connect(help, &QMenu::aboutToShow, this, [this, help] { UpdateMenu(help); });
    WakeShortcutsOnHide(help);
}

// Sets the enabled state of the entries that depend on the selection, the photos or a link
// setting. It runs as a menu opens, and entries it has no case for keep their state.
void COrbaliaDialog::UpdateMenu(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        // Separators carry no data, so their id reads as 0 and they are meant to fall through to
        // the default case.
        const int id = action->data().toInt();
        switch (id) {
            case ID_REMOVE_SELECTED:
            case ID_ROTATE_CW:
            case ID_ROTATE_CCW:
            case ID_EDIT_PHOTOS:
                // Without an editor page there is nothing to judge by, and the entry stays as it
                // was; OnCommand tests for the page again before it calls the operation.
                if (steps::CDlgEditor* editor = Editor()) {
                    action->setEnabled(editor->GetSelectedCount() > 0);
                }
                break;
            case ID_SELECT_ALL:
                if (steps::CDlgEditor* editor = Editor()) {
                    action->setEnabled(editor->HasPhotos());
                }
                break;
            case ID_WEBSITE:
            case ID_SUPPORT_FORUM:
            case ID_VISIT_SERVICE:
                // The setting is read afresh each time the menu opens, so a changed address takes
                // effect without a restart.
                action->setEnabled(!ReadLinkSetting(id).isEmpty());
                break;
            default:
                break;
        }
    }
}

// Throws out the entries of the last opening and makes new ones from the recent list. The whole id
// range is swept, not just the current list's length, because the list may have become shorter
// since then.
void COrbaliaDialog::RebuildRecentMenu() {
    for (int id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id) {
        // take() also drops the id from actions_, so no pointer to the old action stays behind
        // there; an id that has no entry gives null and is skipped.
        if (QAction* old = actions_.take(id)) {
            recentMenu_->removeAction(old);
            // Deletion waits for the event loop, so an action is not destroyed while one of its
            // own signals may still be on the stack.
            old->deleteLater();
        }
    }
    // The entries, newest first, stand where the placeholder is; it shows only without them.
    const QStringList& files = app_.RecentFiles().Files();
    recentPlaceholder_->setVisible(files.isEmpty());
    // The id range caps the list: if the last id were the first plus 3, i would run from 0 to 3
    // and four files would show, however many the list holds.
    for (int i = 0; i < files.size() && i <= ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST; ++i) {
        // The id encodes the position in the list, and OnCommand subtracts the first id to get it
        // back. The number shown is one higher: position 0 reads "&1" and the file name, with 1 as
        // its access key.
        const int id = ID_FILE_MRU_FIRST + i;
        auto* action = new QAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()), recentMenu_);
        // The entry shows the bare file name, so the full path goes into the tips to tell apart
        // files of the same name in different folders.
        action->setToolTip(files[i]);
        action->setStatusTip(files[i]);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        // Each entry goes directly before the placeholder and so after those inserted earlier,
        // which keeps the list's order.
        recentMenu_->insertAction(recentPlaceholder_, action);
        actions_.insert(id, action);
    }
}

// The one entry point for the menu's commands: first the recent-file range, then the photo table,
// then the switch. True means the id is known, even if the user cancelled or a page refused; false
// is left for ids that none of the three handles.
bool COrbaliaDialog::OnCommand(int id) {
    if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) {
        const int index = id - ID_FILE_MRU_FIRST;
        const QStringList& files = app_.RecentFiles().Files();
        // The list may have become shorter since the menu was built; a position past its end is
        // ignored, but the command still counts as handled.
        if (index < files.size()) {
            OpenRecentProject(files[index]);
        }
        return true;
    }
    for (const auto& editor : kEditorCommands) {
        if (editor.command == id) {
            // A page that refuses what it shows keeps the user there: the photos' folder may
            // rename the album, and the pages reload it.
            if (editor.showPhotoStep && !ShowPhotoStep()) {
                return true;
            }
            // Looked up after the switch to the photo step, and skipped without a message when the
            // page is not there.
            if (steps::CDlgEditor* page = Editor()) {
                (page->*editor.operation)();
            }
            // The row was found, so the search ends here whether or not the operation could run.
            return true;
        }
    }
    auto& project = GetAlbumProject();
    switch (id) {
        case ID_FILE_NEW:
            OnFileNew();
            return true;
        case ID_FILE_OPEN:
            OnFileOpen();
            return true;
        case ID_FILE_SAVE:
            OnFileSave();
            return true;
        case ID_FILE_SAVE_AS:
            OnFileSaveAs();
            return true;
        case ID_OPEN_OUTPUT_FOLDER:
            OnOpenOutputFolder();
            return true;
        case ID_VIEW_UPLOAD_HISTORY:
            OnViewUploadHistory();
            return true;
        case ID_APP_EXIT:
            if (ConfirmExit()) {
                // ConfirmExit has already stored, asked and released the photos, so the window
                // closes without another question. The qualified name calls QDialog's own done()
                // even if a derived class overrides it.
                QDialog::done(QDialog::Rejected);
            }
            return true;
        case ID_VIEW_PHOTO:
            ShowPhotoStep();
            return true;
        case ID_VIEW_THEME:
        case ID_VIEW_NEW_THEME:
            ShowThemeStep();
            return true;
        case ID_VIEW_PUBLISH:
            ShowPublishStep();
            return true;
        case ID_ADD_FOLDER:
            // The pages store first: the folder may rename the album, and they reload it.
            if (Editor() != nullptr && StorePagesToProject()) {
                if (auto folder = prompts_.ChooseFolder(
                        this, QString::fromStdString(project.GetLastFolder()))) {
                    // The page is fetched anew, so no pointer is carried across the time the
                    // chooser was open.
                    if (steps::CDlgEditor* editor = Editor()) {
                        editor->AddPhotosFromFolder(folder->toStdString());
                    }
                }
            }
            return true;
        case ID_ADD_MUSIC:
        case ID_MUSIC_FROM_CD: {
            // The theme step is shown first, so the user sees the list that the music is added to.
            // If the page for the current theme style is not found, its key is reported instead.
            ShowThemeStep();
            const QString key = MusicPageKey();
            auto* music = GetUIDataManager().Lookup<steps::CMusicListPage>(key);
            if (music == nullptr) {
                ReportMissingPages({key});
            } else if (id == ID_ADD_MUSIC) {
                music->AddMusicFile();
            } else {
                music->GetMusicFromAudioCD();
            }
            return true;
        }
        case ID_CREATE_MOVIE:
        case ID_CREATE_DISC:
        case ID_CREATE_UPLOAD:
            // Movie gives output type 0, disc 1 and upload 2. The menu writes the type straight
            // into the project, so the output page is told afterwards to take it over through
            // SyncOutputType; without that call the page could go on showing its former choice.
            project.SetOutputType(id == ID_CREATE_MOVIE ? 0 : id == ID_CREATE_DISC ? 1 : 2);
            ShowPublishStep();
            if (auto* output = GetUIDataManager().Lookup<publishui::CDlgOutputOption>(
                    QStringLiteral("CDlgOutputOption"))) {
                output->SyncOutputType();
            }
            return true;
        case ID_OPTIONS:
            OnOptions();
            return true;
        case ID_CREATE_ACCOUNT:
            app_.Open(webui::CNimbaloID::CreateIdAddress());
            return true;
        case ID_SIGN_IN: {
            // The dialog lives on the stack and is gone at the end of this block, so it must have
            // finished by the time runDialog returns.
            webui::CDlgSignIn dialog(this);
            app_.runDialog(&dialog);
            return true;
        }
        case ID_CHECK_VERSION: {
            webui::CDlgNewVersion dialog(this);
            // Has to be set before the dialog runs, as this block does nothing with it afterwards.
            dialog.m_bFromMenu = 1;
            app_.runDialog(&dialog);
            return true;
        }
        case ID_HELP:
            app_.WinHelp();
            return true;
        case ID_WEBSITE:
        case ID_SUPPORT_FORUM:
        case ID_VISIT_SERVICE:
            OnOpenLink(id);
            return true;
        case ID_APP_ABOUT:
            app_.ShowAbout(this);
            return true;
        default:
            return false;
    }
}

void COrbaliaDialog::ShowFailure(const QString& text) {
    prompts_.Tell(this, text, kAppName, QMessageBox::Warning);
}

// Asked before the current project is replaced by a new, opened or recent one. True lets the
// caller go on; false means it must leave the project alone.
bool COrbaliaDialog::AskSaveModified() {
    // What the pages show counts as much as what the project holds already.
    if (!StorePagesToProject()) {
        return false;
    }
    auto& project = GetAlbumProject();
    // An untouched project, or one without photos, is not worth a question, so the caller goes on
    // at once.
    if (!project.IsModified() || project.GetPhotoCount() == 0) {
        return true;
    }
    const auto answer = prompts_.Ask(
        this,
        QStringLiteral("Project file was modified, do you want to save current project file?"),
        QStringLiteral("Save project File"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) {
        // "Yes" counts as consent only if the save succeeds: a failed save or a closed file
        // chooser gives false, and the project is not replaced.
        return SaveProjectWithPrompt();
    }
    // "No" gives up the changes and goes on; other answers, such as Cancel, stop the caller.
    return answer == QMessageBox::No;
}

// Asks whether to leave, saves what needs saving and releases the photos. True means that the
// window may close now; the caller does the closing.
bool COrbaliaDialog::ConfirmExit() {
    // The pages store before the question takes the focus from an edit still open. A missing
    // page is reported, but the program can still be left.
    StorePagesToProject();
    const auto answer =
        prompts_.Ask(this, QStringLiteral("Do you really want to exit the program?"),
                     QStringLiteral("Question?"), QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        return false;
    }
    // One question: "Yes" saves a modified project without asking again. Closing the file
    // chooser of an unnamed project is the user's word not to keep it; a save that fails
    // keeps the window open, so nothing is lost unsaid.
    auto& project = GetAlbumProject();
    if (project.IsModified() && project.GetPhotoCount() > 0) {
        bool cancelled = false;
        // Three outcomes: a successful save leaves, a cancelled chooser leaves without saving, and
        // a failed save, already reported by SaveProjectWithPrompt, returns false.
        if (!SaveProjectWithPrompt(&cancelled) && !cancelled) {
            return false;
        }
    }
    // Comes after the last point where leaving can still be refused, so a window that stays open
    // keeps its photos.
    project.ReleasePhotos();
    return true;
}

// Writes the project to the given path and reports a failure itself, so callers need no message of
// their own. The file joins the recent list only once it has been written. The project's own path
// is left to the caller; OnFileSaveAs sets it afterwards.
bool COrbaliaDialog::SaveToFile(const QString& path) {
    std::string error;
    if (!GetAlbumProject().SaveToFile(path.toStdString(), &error)) {
        ShowFailure(tr("The project could not be saved to %1.\n%2")
                        .arg(path, QString::fromStdString(error)));
        return false;
    }
    app_.AddRecentFile(path);
    return true;
}

// Saves under the project's own path or, when Save asks for one, under a path the user picks.
// False covers both a cancelled chooser and a failed write; userCancelled, which may be null,
// tells them apart. It is written only on false, so the caller sets it to false beforehand, as
// ConfirmExit does.
bool COrbaliaDialog::SaveProjectWithPrompt(bool* userCancelled) {
    auto& project = GetAlbumProject();
    if (project.GetPhotoCount() == 0) {
        return true;  // nothing to save
    }
    bool cancelled = false;
    std::string error;
    // The callback holds a reference to the local `cancelled`, so it must not be kept beyond this
    // call. An empty result tells Save that the user picked no file.
    const int saved = project.Save(
        [this, &cancelled]() -> std::optional<std::string> {
            auto path = prompts_.SaveProjectPath(this);
            if (!path) {
                cancelled = true;
                return std::nullopt;
            }
            return path->toStdString();
        },
        &error);
    if (saved) {
        // The path is taken from the project because one picked in the chooser does not leave the
        // callback.
        app_.AddRecentFile(QString::fromStdString(project.GetProjectPath()));
        return true;
    }
    if (userCancelled) *userCancelled = cancelled;
    // Closing the chooser was the user's own choice, so it gets no error message.
    if (!cancelled) {
        ShowFailure(tr("The project could not be saved to %1.\n%2")
                        .arg(QString::fromStdString(project.GetProjectPath()),
                             QString::fromStdString(error)));
    }
    return false;
}

// Stores and offers to save the old project before it is emptied; the pages are then made to
// reload, since they still show the old one.
void COrbaliaDialog::OnFileNew() {
    if (!AskSaveModified()) {
        return;
    }
    GetAlbumProject().NewProject();
    PostReload();
}

void COrbaliaDialog::OnFileOpen() {
    if (!AskSaveModified()) {
        return;
    }
    // The chooser comes after the save question, so cancelling here leaves the current project
    // open, though perhaps just saved.
    const auto path = prompts_.OpenProjectPath(this);
    if (!path) {
        return;
    }
    std::string error;
    if (!GetAlbumProject().LoadFromFile(path->toStdString(), &error)) {
        ShowFailure(tr("The project %1 could not be opened; the current project is unchanged.\n%2")
                        .arg(*path, QString::fromStdString(error)));
        return;
    }
    // Reached only after a successful load; on failure the pages already match the project and
    // need no reload.
    PostReload();
}

// The project saves what it holds, not what the pages show, so the pages store first. If they
// cannot, nothing is written.
bool COrbaliaDialog::OnFileSave() {
    if (!StorePagesToProject()) {
        return false;
    }
    return SaveProjectWithPrompt();
}

bool COrbaliaDialog::OnFileSaveAs() {
    // Before the file chooser takes the focus from an edit still open.
    if (!StorePagesToProject()) {
        return false;
    }
    const auto path = prompts_.SaveProjectPath(this);
    if (!path) {
        return false;
    }
    // The project's path changes only after the write has succeeded; after a failure, a later Save
    // still goes to the old file.
    if (!SaveToFile(*path)) {
        return false;
    }
    // The project now lives in the new file: a later Save writes there.
    GetAlbumProject().SetProjectPath(path->toStdString());
    return true;
}

// Returns false only when the file could not be loaded. Keeping the current project at the save
// question gives true, as that is no failure of the file.
bool COrbaliaDialog::OpenRecentProject(const QString& path) {
    if (!AskSaveModified()) {
        return true;
    }
    std::string error;
    if (!GetAlbumProject().LoadFromFile(path.toStdString(), &error)) {
        app_.RecentFiles().Remove(path);
        ShowFailure(tr("The project %1 could not be opened and was removed from the recent "
                       "files.\n%2")
                        .arg(path, QString::fromStdString(error)));
        return false;
    }
    PostReload();
    ShowPhotoStep();
    return true;
}

void COrbaliaDialog::OnOptions() {
    // The dialog edits the project's copies of the settings; they are saved at exit. The
    // movie options it shares with the Flash options page open on what that page shows, and
    // the page shows what the dialog keeps.
    const auto run = [this](QDialog& dialog) { app_.runDialog(&dialog); };
    if (auto* options = GetUIDataManager().Lookup<steps::CDialogThemeOption>(
            QStringLiteral("CDialogThemeOption"))) {
        options->RunOptionsDialog(this, run);
        return;
    }
    // Without the Flash options page there is nothing to keep in step, so the dialog works on the
    // project directly.
    COptionsDlg dialog(GetAlbumProject(), this);
    run(dialog);
}

void COrbaliaDialog::OnOpenLink(int id) {
    // Read again rather than relying on the greyed entry, because closing the Help menu does not
    // refresh the state and the setting may have changed since it opened.
    const QString link = ReadLinkSetting(id);
    if (!link.isEmpty()) {
        app_.Open(link.toStdString());
    }
}

void COrbaliaDialog::OnOpenOutputFolder() {
    app_.Open(GetAlbumProject().GetOutputFolder());
}

void COrbaliaDialog::OnViewUploadHistory() {
    const std::string page = GetAlbumProject().GetUploadLogPath();
    // The log page is checked first, so that the user gets a plain message instead of an attempt
    // to open a file that does not exist.
    if (!QFileInfo::exists(QString::fromStdString(page))) {
        prompts_.Tell(this, tr("Nothing has been uploaded yet."), kAppName,
                      QMessageBox::Information);
        return;
    }
    app_.Open(page);
}

}  // namespace app
