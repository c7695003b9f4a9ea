#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "app/OrbaliaDialog.h"
#include "app/RecentFileList.h"
#include "app/ShellPrompts.h"

class QApplication;
class QWidget;

namespace app {

// The program: start-up, the main window's run, shut-down, help, the recent-file list.
class CPictavoApp : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kAppName = "Pictavo Professional";
    static constexpr const char* kCompanyKey = "Qorvex";
    static constexpr const char* kHelpPage = "help/index.html";

    explicit CPictavoApp(std::unique_ptr<CShellPrompts> prompts = {});
    ~CPictavoApp() override;

    // Looks for the program folder. Without one, says which folders were looked in (a message
    // box, and the same on standard error) and returns false: the program cannot run.
    bool FindProgramFolder();
    // Prepares everything and shows the main window (maximised, on the photo step).
    bool InitInstance();
    // FindProgramFolder, InitInstance, the main window's run until it closes, ExitInstance.
    // The exit code.
    int Run();
    // Frees the caches and saves the settings and the recent files; false when the settings
    // could not be saved (the user has been told).
    bool ExitInstance();

    // Opens the help pages in the browser.
    void WinHelp();
    // Adds a project path to the recent-file list; 1.
    int AddRecentFile(const QString& path);
    CRecentFileList& RecentFiles() { return recentFiles_; }

    void ShowAbout(QWidget* owner);
    // Hands a folder, file or web address to the desktop; a refusal is shown to the user.
    bool Open(const std::string& target);

    COrbaliaDialog* MainWindow() const { return mainWindow_; }
    CShellPrompts& Prompts() { return *prompts_; }

    // What opens links and files; the window tests record instead of starting a browser.
    std::function<bool(const std::string& target, std::string* error)> launcher;
    // Whether the About box runs modally (tests look at it without running it).
    std::function<void(QWidget* about)> runDialog;

private:
    std::unique_ptr<CShellPrompts> prompts_;
    CRecentFileList recentFiles_;
    QPointer<COrbaliaDialog> mainWindow_;
    bool cachesCreated_ = false;
};

// The running program's object, or null.
CPictavoApp* GetPictavoApp();

}  // namespace app
