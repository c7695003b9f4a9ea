// The Music menu and Save with the two music pages, in either theme style.
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "app/OrbaliaDialog.h"
#include "app/PanelWorkspace.h"
#include "document/AlbumProject.h"
#include "steps/music/CDialogStepThemeNewBkMusic.h"
#include "steps/music/CDialogThemeMusic.h"
#include "widgets/core/PageFactory.h"
#include "widgets/core/UIDataManager.h"

namespace {

using shelltest::AnswerFileDialog;
using shelltest::WriteWav;

// Both pages exist side by side in each test, so a command can be checked for what it changes on
// one page and for leaving the other alone.
struct MusicCommands : ::testing::Test {
    shelltest::ShellFixture f;
    app::COrbaliaDialog* window = nullptr;
    steps::CDialogThemeMusic* classic = nullptr;
    steps::CDialogStepThemeNewBkMusic* modern = nullptr;
    void SetUp() override {
        // Set before Start(), so that SDL picks its dummy driver, which needs no sound device, if
        // audio is opened.
        f.env.Set("SDL_AUDIODRIVER", "dummy");
        f.Start();
        window = f.app->MainWindow();
        ASSERT_NE(window, nullptr);
        // The theme step's holders make the pages from the factories the shell registered.
        classic = qobject_cast<steps::CDialogThemeMusic*>(
            app::CreateRegisteredPage(QStringLiteral("CDialogThemeMusic"), window));
        modern = qobject_cast<steps::CDialogStepThemeNewBkMusic*>(
            app::CreateRegisteredPage(QStringLiteral("CDialogStepThemeNewBkMusic"), window));
        ASSERT_NE(classic, nullptr);
        ASSERT_NE(modern, nullptr);
        for (const char* n : {"one.wav", "two.wav"}) WriteWav(f.temp / n);
    }
    void TearDown() override {
        // Skipped when the main window is already gone.
        if (f.app->MainWindow()) f.app->ExitInstance();
    }
};

// The style in the project decides the target: one.wav goes to the classic page, and after
// SetThemeStyle(1) two.wav goes to the modern one, leaving one entry on each. The two lists are
// separate, which is why each save below stores a single file.
TEST_F(MusicCommands, AddMusicFileReachesThePageOfTheProjectsStyle) {
    AnswerFileDialog(QString::fromStdString(f.temp / "one.wav"));
    window->OnCommand(32813);
    EXPECT_EQ(window->Workspace()->CurrentStep(), app::StepPage::Theme);
    EXPECT_EQ(classic->List()->topLevelItemCount(), 1);
    EXPECT_EQ(modern->List()->topLevelItemCount(), 0);

    GetAlbumProject().SetThemeStyle(1);
    AnswerFileDialog(QString::fromStdString(f.temp / "two.wav"));
    window->OnCommand(32813);
    EXPECT_EQ(classic->List()->topLevelItemCount(), 1);
    EXPECT_EQ(modern->List()->topLevelItemCount(), 1);

    // Save stores the list of the style in use.
    f.prompts->paths.push_back(QString::fromStdString(f.temp / "show.ptv"));
    window->OnCommand(32773);
    EXPECT_EQ(GetAlbumProject().GetMusicList(), std::vector<std::string>{f.temp / "two.wav"});
    GetAlbumProject().SetThemeStyle(0);
    // No new path is scripted: the project kept the one from the first save.
    window->OnCommand(32773);
    EXPECT_EQ(GetAlbumProject().GetMusicList(), std::vector<std::string>{f.temp / "one.wav"});
}

}  // namespace
