// The classic music page's Play button as a screen reader hears it: named by what it reads,
// "Play", or the running time "Stop[..]" while a preview plays.
#include <QAccessible>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

#include "../../support/ScopedTemp.h"
#include "MusicTestSupport.h"
#include "document/AlbumProject.h"
#include "steps/music/CDialogThemeMusic.h"
#include "widgets/core/UIDataManager.h"

namespace {

QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
    return a ? a->text(QAccessible::Name) : QString();
}

TEST(MusicPlayButton, ItsAccessibleNameFollowsItsCaptionWhileAPreviewPlays) {
    // The regression: the button kept the name "Play" while it read and worked as "Stop[..]".
    testsupport::ScopedTempFolder temp("musicplay");
    testsupport::ScopedEnv env;
    env.Set("HOME", temp.Path());
    env.Set("XDG_CONFIG_HOME", temp / "config");
    env.Set("XDG_DATA_HOME", temp / "data");
    env.Set("XDG_DOCUMENTS_DIR", temp / "docs");
    env.Set("SDL_AUDIODRIVER", "dummy");
    app::GetUIDataManager().Clear();
    std::filesystem::create_directories(temp / "Music");
    musictest::WriteToneWav(temp / "Music/tone.wav", 6.0);
    CAlbumProject project;
    project.SetTempFolder(temp / "temp");
    project.GetMusicList() = {temp / "Music/tone.wav"};
    {
        steps::CDialogThemeMusic page(project);
        page.show();
        QPushButton* play = page.PlayButton();
        EXPECT_EQ(AccessibleName(play), "Play");

        page.List()->setCurrentItem(page.List()->topLevelItem(0));
        QTest::mouseClick(play, Qt::LeftButton);
        ASSERT_TRUE(page.IsPlaying());
        EXPECT_EQ(AccessibleName(play), "Stop[00:00/00:06]");
        ASSERT_TRUE(musictest::WaitUntil([&] { return play->text() == "Stop[00:01/00:06]"; }));
        EXPECT_EQ(AccessibleName(play), "Stop[00:01/00:06]");

        QTest::mouseClick(play, Qt::LeftButton);
        ASSERT_FALSE(page.IsPlaying());
        EXPECT_EQ(AccessibleName(play), "Play");
    }
    app::GetUIDataManager().Clear();
}

}  // namespace
