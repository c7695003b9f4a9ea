/*
 * Runs the program from start to exit code. Run() checks for the program folder, lets
 * InitInstance() set up caches, settings and main window, blocks in the window's event loop, then
 * has ExitInstance() tear down and save. The global pointer gives other code access to the living
 * application object. Opening a target and running a dialog go through replaceable callables.
 */
#include "app/PictavoApp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

#include "app/AboutDlg.h"
#include "app/OrbaliaDialog.h"
#include "app/ShellPrompts.h"
#include "app/SplashWnd.h"
#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "image/ImageCache.h"
#include "platform/AppFolder.h"
#include "platform/Launcher.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/VisualManager.h"

namespace app {

namespace {

CPictavoApp* g_app = nullptr;

}  // namespace

// Null before an application object is constructed and after the registered one is destroyed.
CPictavoApp* GetPictavoApp() {
    return g_app;
}

CPictavoApp::CPictavoApp(std::unique_ptr<CShellPrompts> prompts)
    : prompts_(prompts ? std::move(prompts) : std::make_unique<CShellPrompts>()) {
    launcher = [](const std::string& target, std::string* error) {
        return platform::OpenWithDesktop(target, error);
    };
    // The cast is unchecked, so the widget passed in must be a QDialog.
    runDialog = [](QWidget* dialog) { static_cast<QDialog*>(dialog)->exec(); };
    g_app = this;
}

// Covers the case where ExitInstance() did not run; after it, the window pointer is null and the
// cache flag false, so neither is released twice. The window goes before the caches its pages draw
// from.
CPictavoApp::~CPictavoApp() {
    delete mainWindow_.data();
    if (cachesCreated_) {
        image::DestroyImageCaches();
    }
    // A later instance may have taken over the pointer, which then stays.
    if (g_app == this) {
        g_app = nullptr;
    }
}

bool CPictavoApp::FindProgramFolder() {
    const platform::AppFolderLookup lookup = platform::FindAppFolder();
    if (!lookup.folder.empty() && platform::IsAppFolder(lookup.folder)) return true;
    // Without its data the window would open with no pictures and no themes, and say nothing.
    QString text = QStringLiteral(
        "Pictavo Professional cannot find its program folder (themes, transitions, pictures). "
        "It looked in:");
    for (const std::string& folder : lookup.tried) {
        text += QStringLiteral("\n") + QString::fromStdString(folder);
    }
    text += QStringLiteral(
        "\nInstall the program again, or set PICTAVO_APP_FOLDER to its data folder.");
    // Written and flushed ahead of the prompt, so the text is already out while the message waits.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    prompts_->Tell(nullptr, text, QString::fromLatin1(kAppName), QMessageBox::Critical);
    return false;
}

bool CPictavoApp::InitInstance() {
    // Caches first: the pages that the main window builds draw thumbnails from them.
    image::CreateImageCaches();
    cachesCreated_ = true;
    if (auto* qapp = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        CPCTVVisualManager::Apply(*qapp);
    }
    // Has to precede showing the window, whose first show event brings up the splash.
    EnableSplash(true);
    // The documents folder holds the upload log page.
    GetAlbumProject().GetUploadLogPath();
    QCoreApplication::setApplicationName(QString::fromLatin1(kAppName));
    QCoreApplication::setOrganizationName(QString::fromLatin1(kCompanyKey));
    QGuiApplication::setDesktopFileName(QStringLiteral("pictavo-professional"));

    // Stands in when Qt reports no primary screen.
    QSize screen(1024, 768);
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        screen = primary->size();
    }
    // Loaded before the window exists, because its first show event reads the version check
    // setting.
    GetAlbumProject().LoadSettings(screen.width(), screen.height());
    recentFiles_.Load();

    mainWindow_ = new COrbaliaDialog(*this);
    mainWindow_->showMaximized();
    return true;
}

// Gives 1 when the program folder is missing or the settings could not be saved, otherwise 0.
int CPictavoApp::Run() {
    if (!FindProgramFolder()) return 1;
    InitInstance();
    mainWindow_->exec();
    return ExitInstance() ? 0 : 1;
}

bool CPictavoApp::ExitInstance() {
    delete mainWindow_.data();
    if (cachesCreated_) {
        image::DestroyImageCaches();
        // Keeps the destructor from destroying the caches a second time.
        cachesCreated_ = false;
    }
    if (CThemeTemplateManager* templates = GetThemeTemplateManager()) {
        templates->Clear();
    }
    // Comes before the settings, so a failure there does not lose the recent files.
    recentFiles_.Save();
    if (!GetAlbumProject().SaveSettings()) {
        prompts_->Tell(nullptr, QStringLiteral("Save project settings error!"),
                       QString::fromLatin1(kAppName), QMessageBox::Warning);
        return false;
    }
    return true;
}

void CPictavoApp::WinHelp() {
    Open(GetAppFolder() + "/" + kHelpPage);
}

int CPictavoApp::AddRecentFile(const QString& path) {
    recentFiles_.Add(path);
    return 1;
}

void CPictavoApp::ShowAbout(QWidget* owner) {
    CAboutDlg about(owner);
    // The dialog lives on the stack, so runDialog must be finished with it on return, as the
    // default exec() is.
    runDialog(&about);
}

bool CPictavoApp::Open(const std::string& target) {
    std::string error;
    if (launcher(target, &error)) {
        return true;
    }
    // After the window is deleted its pointer is null, and the message has no owner.
    prompts_->Tell(mainWindow_, QString::fromStdString(error), QString::fromLatin1(kAppName),
                   QMessageBox::Warning);
    return false;
}

}  // namespace app
