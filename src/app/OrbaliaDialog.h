#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;

namespace webui {
class CStartupVersionCheck;
}

namespace app {

class CImageButtonStrip;
class CStatusLabel;
class CPanelWorkspace;
class CPictavoApp;
class CShellPrompts;

// The main window: the skin, the step bar, the workspace with the three steps, the status
// line and the main menu. Escape and Enter do not close it; closing asks first.
class COrbaliaDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 900;
    static constexpr int kMinHeight = 700;
    static constexpr int kSkinId = 345;
    static constexpr int kIconId = 128;

    explicit COrbaliaDialog(CPictavoApp& app, QWidget* parent = nullptr);
    ~COrbaliaDialog() override;

    // False when a page could not store (the user has been told) and the step stays.
    bool ShowPhotoStep();
    void ShowThemeStep();
    void ShowPublishStep();
    void SetStatusText(const QString& text);
    QString StatusText() const;

    // The commands of the menu, by number; false for a number the window does not know.
    bool OnCommand(int id);
    // Runs the update handlers of one popup (as when it opens).
    void UpdateMenu(QMenu* menu);
    // Fills the File menu's recent-file entries (as when it opens).
    void RebuildRecentMenu();
    QAction* Action(int id) const { return actions_.value(id); }
    QMenuBar* MenuBar() const { return menuBar_; }
    CImageButtonStrip* StepBar() const { return stepBar_; }
    CPanelWorkspace* Workspace() const { return workspace_; }

    // Has every page store what it shows, then asks whether to save a modified project with
    // photos (Yes, No, Cancel). False when the user cancelled, the save failed or a page was
    // missing (then the user has been told): the caller stops.
    bool AskSaveModified();
    // The exit question; true when the window may close.
    bool ConfirmExit();
    // Every page ends its open edit and stores what the user changed on it into the project
    // (the pages of the project's theme style). False when a page is missing or refused a
    // value: the user has been told, the refusing page brought into view.
    bool StorePagesToProject();

    // Opens a recent project; false when it could not be read (the entry is then dropped).
    bool OpenRecentProject(const QString& path);

    // The one step the window shows.
    int CurrentStepId() const;

public slots:
    void accept() override;  // Enter does not close the window
    void reject() override;  // nor does Escape

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Client;

    void BuildMenu();
    QAction* AddCommand(QMenu* menu, int id, const QString& text,
                        const QKeySequence& shortcut = {});
    void OnWindowMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);
    // The pages show the project made or opened: now, or (Reload) once the template library's
    // notice, posted by the load, has been handled.
    void ReloadPages();
    void PostReload();
    // Stores the pages before a change to step `next`; false when a page is missing or refused
    // a value (told).
    bool LeaveStep(int next);
    void MarkStep(int id);
    void ReportMissingPages(const QStringList& keys);
    // Brings the page that refused a value into view and tells the user why.
    void ShowRefusal(const QString& page, const QString& reason);

    // Project commands.
    void OnFileNew();
    void OnFileOpen();
    bool OnFileSave();
    bool OnFileSaveAs();
    // False when the project was not saved; `cancelled` tells that the user closed the file
    // chooser (no failure to report).
    bool SaveProjectWithPrompt(bool* cancelled = nullptr);
    bool SaveToFile(const QString& path);
    void OnOptions();
    void OnOpenLink(int id);
    void OnOpenOutputFolder();
    void OnViewUploadHistory();
    void ShowFailure(const QString& text);

    CPictavoApp& app_;
    CShellPrompts& prompts_;
    QMenuBar* menuBar_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QAction* recentPlaceholder_ = nullptr;
    Client* client_ = nullptr;
    CImageButtonStrip* stepBar_ = nullptr;
    CPanelWorkspace* workspace_ = nullptr;
    CStatusLabel* statusLabel_ = nullptr;
    QHash<int, QAction*> actions_;
    int currentStep_ = 0;
    bool splashShown_ = false;
    // A project was made or opened and the pages still show the one before: they store
    // nothing until they have been reloaded.
    bool reloadPending_ = false;
    // The version check started with the window; it reports to the window.
    std::unique_ptr<webui::CStartupVersionCheck> versionCheck_;
};

}  // namespace app
