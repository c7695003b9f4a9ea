/*
 * Takes the application object through start, use and exit inside a temporary folder and checks
 * what each phase sets up, stores or reports. A ShellFixture holds the application, its scripted
 * prompts and the list of launched targets; its Start brings the program up, and ExitInstance
 * saves the settings and releases the image caches. Settings pass from one run to the next through
 * the settings file, so the restart tests must exit before they start a second application object.
 * The album project is shared by both runs and keeps its values in memory between them.
 */
#include "app/PictavoApp.h"

#include <QApplication>
#include <QStyle>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "app/OrbaliaDialog.h"
#include "app/SplashWnd.h"
#include "document/AlbumProject.h"
#include "image/ImageCache.h"
#include "platform/AppFolder.h"
#include "platform/Launcher.h"
#include "widgets/core/ColorConvert.h"
#include "widgets/core/Palette.h"
#include "widgets/core/UIDataManager.h"

namespace {

using shelltest::ShellFixture;

// Returns the whole file as text; a file that cannot be opened gives an empty string, so a search
// in it finds nothing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PictavoAppTest, StartUpPreparesEverythingBeforeTheMainWindowShows) {
    ShellFixture f;
    EXPECT_EQ(GetThumbnailCache(), nullptr);
    f.Start();
    ASSERT_NE(GetThumbnailCache(), nullptr);
    // 50 * 1024 * 1024; the transition icon cache gets a fifth of that, 10 * 1024 * 1024.
    EXPECT_EQ(GetThumbnailCache()->Budget(), 52428800U);
    EXPECT_EQ(GetTransitionIconCache()->Budget(), 10485760U);
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              app::ToQColor(app::palette::kWindow));
    EXPECT_TRUE(app::IsSplashEnabled());
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Pictavo Professional"));
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Qorvex"));
    // The documents folder of the upload log exists.
    EXPECT_TRUE(std::filesystem::is_directory(f.temp / "home/Documents/Pictavo Professional"));

    app::COrbaliaDialog* window = f.app->MainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The state is a set of flags, so this tests the one bit and lets others be set beside it.
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pictavo Professional v4.02"));
    EXPECT_EQ(app::GetUIDataManager().LookupWindow("COrbaliaDialog"), window);
    EXPECT_EQ(window->CurrentStepId(), 0);
    EXPECT_EQ(window->StatusText(), QStringLiteral("Please click the add button to get started."));
    // The splash shows over the window once it is up.
    ASSERT_NE(app::CSplashWnd::Current(), nullptr);
    EXPECT_EQ(app::CSplashWnd::Current()->size(), QSize(400, 250));

    EXPECT_TRUE(f.app->ExitInstance());
    EXPECT_EQ(GetThumbnailCache(), nullptr);
    EXPECT_EQ(GetTransitionIconCache(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(f.SettingsFile())) << f.SettingsFile();
    EXPECT_TRUE(f.prompts->told.isEmpty());
}

TEST(PictavoAppTest, SettingsSurviveARestart) {
    ShellFixture f;
    f.Start();
    GetAlbumProject().SetJpegQuality(64);
    GetAlbumProject().SetBitrate(160);
    GetAlbumProject().SetStereo(0);
    ASSERT_TRUE(f.app->ExitInstance());
    // The file itself is searched, because the project in memory would still answer 64 even if
    // nothing had been written.
    ASSERT_NE(ReadFile(f.SettingsFile()).find("JPEGQuality=64"), std::string::npos);

    // Another run starts from what the first left.
    GetAlbumProject().SetJpegQuality(85);
    // Values unlike the saved ones: without them the checks after the restart would pass even if
    // nothing was loaded.
    GetAlbumProject().SetBitrate(112);
    GetAlbumProject().SetStereo(1);
    // The new object is built before the assignment destroys the old one, so both exist for a
    // moment; the old one has already run ExitInstance.
    f.app = std::make_unique<app::CPictavoApp>(std::make_unique<shelltest::ScriptedPrompts>());
    f.app->InitInstance();
    EXPECT_EQ(GetAlbumProject().GetJpegQuality(), 64);
    EXPECT_EQ(GetAlbumProject().GetBitrate(), 160);
    EXPECT_EQ(GetAlbumProject().GetStereo(), 0);
    f.app->ExitInstance();
}

TEST(PictavoAppTest, DamagedSettingsFileGivesDefaultsOnlyForTheBadValues) {
    ShellFixture f;
    // The program has not run yet, and opening an output stream does not create missing folders.
    std::filesystem::create_directories(f.temp / "config/Qorvex");
    {
        // The inner block closes the stream, so the text is on disk before Start reads it.
        std::ofstream out(f.SettingsFile());
        out << "# written by hand\n"
               "sz JPEGQuality=very high\n"  // wrong type
               "dword Bitrate=160\n"         // good
               "this line is not a value\n"  // damaged
               "dword Stereo=0\n"            // good
               "sz DefaultURL=http://example.org/\n"
               "dword SampleRate";  // truncated
    }
    // 99 is neither in the file nor the default, so 85 afterwards shows that loading put the
    // default in place of the old value.
    GetAlbumProject().SetJpegQuality(99);
    f.Start();
    EXPECT_EQ(GetAlbumProject().GetJpegQuality(), 85);
    EXPECT_EQ(GetAlbumProject().GetBitrate(), 160);
    EXPECT_EQ(GetAlbumProject().GetStereo(), 0);
    EXPECT_EQ(GetAlbumProject().GetSampleRate(), 44100);
    EXPECT_EQ(GetAlbumProject().GetDefaultURL(), "http://example.org/");
    EXPECT_TRUE(f.app->ExitInstance());
}

TEST(PictavoAppTest, SettingsThatCannotBeSavedAreReported) {
    ShellFixture f;
    f.Start();
    // The settings folder's place is taken by a file: nothing can be written there.
    std::filesystem::remove_all(f.temp / "config/Qorvex");
    // The unnamed stream closes at the end of this statement, so the blocking file is in place
    // before the exit tries to save.
    std::ofstream(f.temp / "config/Qorvex") << "not a folder";
    EXPECT_FALSE(f.app->ExitInstance());
    EXPECT_EQ(f.prompts->told, QStringList{QStringLiteral("Save project settings error!")});
}

TEST(PictavoAppTest, HelpOpensTheHelpPageOfTheProgramFolder) {
    ShellFixture f;
    f.Start();
    f.app->MainWindow()->OnCommand(32777);
    // Stops the test here if nothing was launched, since the next line reads element 0.
    ASSERT_EQ(f.launched.size(), 1U);
    EXPECT_EQ(f.launched[0], GetAppFolder() + "/help/index.html");
    // The page is there and the desktop launcher would accept it.
    EXPECT_EQ(platform::CheckLaunchTarget(f.launched[0]).kind, platform::LaunchKind::File);
    // F1 is the same command.
    QAction* help = f.app->MainWindow()->Action(32777);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    f.app->WinHelp();
    EXPECT_EQ(f.launched.size(), 2U);
    f.app->ExitInstance();
}

TEST(PictavoAppTest, AHelpPageThatCannotBeOpenedIsReported) {
    ShellFixture f;
    f.Start();
    // Stands in for the launcher set before: it returns false and fills in the error, and that
    // text must reach the user unchanged.
    f.app->launcher = [](const std::string&, std::string* error) {
        *error = "xdg-open is not installed";
        return false;
    };
    f.app->WinHelp();
    EXPECT_EQ(f.prompts->told, QStringList{QStringLiteral("xdg-open is not installed")});
    f.app->ExitInstance();
}

TEST(PictavoAppTest, RecentFilesAreKeptAcrossRuns) {
    ShellFixture f;
    f.Start();
    EXPECT_EQ(f.app->AddRecentFile("/p/a.ptv"), 1);
    f.app->AddRecentFile("/p/b.ptv");
    ASSERT_TRUE(f.app->ExitInstance());
    f.app = std::make_unique<app::CPictavoApp>(std::make_unique<shelltest::ScriptedPrompts>());
    f.app->InitInstance();
    // The latest addition comes first: a, then b, gives b, a. The test never creates either file,
    // so the list keeps paths that are not on disk.
    EXPECT_EQ(f.app->RecentFiles().Files(),
              (QStringList{QStringLiteral("/p/b.ptv"), QStringLiteral("/p/a.ptv")}));
    f.app->ExitInstance();
}

}  // namespace
