// The preview panel: Play, Refresh and Stop as a user clicks them, a preview stopped half-way,
// and what a preview writes again.
#include "TemplateStepFixtures.h"

#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "steps/template/CDialogStepThemeNew.h"
#include "steps/template/CDialogStepThemeNewRightPanel.h"
#include "steps/template/CDlgPreviewProgress.h"
#include "steps/template/TemplatePreviewState.h"
#include "widgets/controls/TextProgressCtrl.h"
#include "widgets/swfview/SwfView.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace steps;

namespace {

// Every slide and thumbnail picture made from the photos, with its last write time.
std::map<std::string, fs::file_time_type> Pictures(const std::string& folder) {
    std::map<std::string, fs::file_time_type> out;
    if (!fs::exists(folder)) return out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string parent = e.path().parent_path().filename().string();
        if (e.path().extension() == ".jpg" && (parent == "slides" || parent == "thumbs")) {
            out[e.path().string()] = e.last_write_time();
        }
    }
    return out;
}

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.AddPhotos(16, 3000, 2000);
        page = std::make_unique<CDialogStepThemeNew>(&env.Manager(), &env.Project());
        page->resize(1100, 720);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        panel = page->RightPanel();
        QObject::connect(panel, &CDialogStepThemeNewRightPanel::previewStarted, panel,
                         [this](CDlgPreviewProgress* d) {
                             askedPhotos.push_back(d->WritePhotos());
                             askedMusic.push_back(d->WriteMusic());
                         });
    }

    std::string PreviewFolder() const { return env.Path("tmp"); }

    tplfix::TemplateStepEnv env;
    std::unique_ptr<CDialogStepThemeNew> page;
    CDialogStepThemeNewRightPanel* panel = nullptr;
    std::vector<int> askedPhotos;
    std::vector<int> askedMusic;
};

}  // namespace

TEST_F(PreviewTest, PreviewStoppedHalfWayPlaysNothingAndKeepsWhatIsPending) {
    // Cancel as soon as the job reports its first slide.
    bool cancelled = false;
    QObject::connect(panel, &CDialogStepThemeNewRightPanel::previewStarted, panel,
                     [&cancelled](CDlgPreviewProgress* d) {
                         auto* timer = new QTimer(d);
                         timer->setInterval(5);
                         QObject::connect(timer, &QTimer::timeout, d, [d, timer, &cancelled] {
                             if (d->Progress()->GetPos() <= 0) return;
                             timer->stop();
                             cancelled = true;
                             auto* box = d->findChild<QDialogButtonBox*>();
                             QTest::mouseClick(box->button(QDialogButtonBox::Cancel),
                                               Qt::LeftButton);
                         });
                         timer->start();
                     });
    QTest::mouseClick(page->RightPanel()->Bar()->PlayButton(), Qt::LeftButton);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(panel->RunningDialog(), nullptr);
    EXPECT_FALSE(panel->IsPlaying());  // no movie plays
    EXPECT_EQ(page->GetPhotosPending(), 1);
    EXPECT_EQ(askedPhotos, std::vector<int>{1});
}

TEST_F(PreviewTest, SecondRefreshWritesNoPictureAgainAndPlayDoes) {
    QTest::mouseClick(panel->Bar()->RefreshButton(), Qt::LeftButton);
    ASSERT_TRUE(panel->IsPlaying());
    EXPECT_EQ(page->GetPhotosPending(), 0);
    EXPECT_EQ(QDir::cleanPath(panel->Movie()->Folder()),
              QDir::cleanPath(QString::fromStdString(env.Manager().GetPreviewFolder())));
    const auto first = Pictures(PreviewFolder());
    ASSERT_GE(first.size(), 16u);
    EXPECT_TRUE(fs::exists(env.Manager().GetPreviewSwfPath()));

    QTest::mouseClick(panel->Bar()->RefreshButton(), Qt::LeftButton);
    EXPECT_EQ(Pictures(PreviewFolder()), first);
    ASSERT_TRUE(panel->IsPlaying());

    // Music added: the next preview encodes it, pictures stay.
    env.Project().GetMusicList().push_back(env.Path("none.mp3"));
    QTest::mouseClick(panel->Bar()->RefreshButton(), Qt::LeftButton);
    QTest::mouseClick(panel->Bar()->PlayButton(), Qt::LeftButton);
    EXPECT_EQ(askedPhotos, (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(askedMusic, (std::vector<int>{0, 0, 1, 0}));
    EXPECT_NE(Pictures(PreviewFolder()), first);

    QTest::mouseClick(panel->Bar()->StopButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->IsPlaying());
}

namespace {

// Spoils the next preview so that its job fails on its own, without being stopped.
struct PreviewSpoiler {
    const char* name;
    void (*spoil)(const tplfix::TemplateStepEnv& env);
    const char* reason;  // part of what the preview area then says
    bool movieGone;      // the previous preview's movie is no longer in the preview folder
};

void PrintTo(const PreviewSpoiler& s, std::ostream* os) {
    *os << s.name;
}

std::string PreviewFile(const tplfix::TemplateStepEnv& env, const std::string& name) {
    return fs::path(env.Manager().GetPreviewFolder()) / name;
}

class FailedPreviewTest : public ::testing::TestWithParam<PreviewSpoiler> {};

const PreviewSpoiler kSpoilers[] = {
    // The template's player movie has gone from the program folder.
    {"PlayerMissing",
     [](const tplfix::TemplateStepEnv& env) {
         ASSERT_TRUE(fs::remove(env.Manager().GetTemplateSwfPath()));
     },
     "player movie was not copied", true},
    // The configuration cannot be written: a folder sits where it goes.
    {"ConfigurationUnwritable",
     [](const tplfix::TemplateStepEnv& env) {
         const std::string config = PreviewFile(env, env.Manager().GetRoot()->GetXmlConfigFile());
         fs::remove(config);
         fs::create_directories(fs::path(config) / "in-the-way");
     },
     "configuration was not written", false},
};

}  // namespace

// Fault: a preview whose job failed on its own (not stopped) played the movie of the preview
// before, as if it were the new one, and nothing said why the new one was missing.
TEST_P(FailedPreviewTest, FailedPreviewPlayedThePreviousMovie) {
    tplfix::TemplateStepEnv env(true);  // a program folder the test may damage
    env.AddPhotos(2, 640, 480);
    CDialogStepThemeNew page(&env.Manager(), &env.Project());
    page.resize(1100, 720);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    CDialogStepThemeNewRightPanel* panel = page.RightPanel();
    const std::string movie = PreviewFile(env, env.Manager().GetRoot()->GetSwfFile());

    QTest::mouseClick(panel->Bar()->RefreshButton(), Qt::LeftButton);
    ASSERT_TRUE(panel->IsPlaying()) << panel->ProblemLine()->text().toStdString();
    ASSERT_TRUE(fs::is_regular_file(movie));
    ASSERT_TRUE(panel->FailureText()->isHidden());

    GetParam().spoil(env);
    QTest::mouseClick(panel->Bar()->PlayButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->IsPlaying());
    ASSERT_FALSE(panel->FailureText()->isHidden());
    const QString said = panel->FailureText()->text();
    EXPECT_TRUE(said.startsWith(QStringLiteral("The preview could not be made:")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QLatin1String(GetParam().reason))) << said.toStdString();
    // The reason stands in the preview area, where the movie would have played.
    EXPECT_TRUE(panel->PreviewArea().contains(panel->FailureText()->geometry()));
    EXPECT_EQ(fs::exists(movie), !GetParam().movieGone);
    // The pictures Play asked for stay pending: no preview has finished.
    EXPECT_EQ(page.GetPhotosPending(), 1);
    page.grab().save(
        QString::fromStdString(tplfix::ScreenshotFolder() + "/template-step-preview-failed.png"));
}

INSTANTIATE_TEST_SUITE_P(Spoilers, FailedPreviewTest, ::testing::ValuesIn(kSpoilers),
                         [](const ::testing::TestParamInfo<PreviewSpoiler>& param) {
                             return std::string(param.param.name);
                         });

TEST(FailedPreviewAgainTest, APreviewThatWorksAgainHidesTheReasonAndPlays) {
    tplfix::TemplateStepEnv env;
    env.AddPhotos(2, 640, 480);
    CDialogStepThemeNew page(&env.Manager(), &env.Project());
    page.resize(1100, 720);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    CDialogStepThemeNewRightPanel* panel = page.RightPanel();
    const std::string config = PreviewFile(env, env.Manager().GetRoot()->GetXmlConfigFile());
    fs::create_directories(fs::path(config) / "in-the-way");
    QTest::mouseClick(panel->Bar()->RefreshButton(), Qt::LeftButton);
    ASSERT_FALSE(panel->FailureText()->isHidden());
    EXPECT_FALSE(panel->IsPlaying());

    fs::remove_all(config);
    QTest::mouseClick(panel->Bar()->RefreshButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->IsPlaying());
    EXPECT_TRUE(panel->FailureText()->isHidden());
}

TEST(PreviewGeometryTest, MovieIsScaledIntoTheAreaKeepingItsShape) {
    struct Case {
        QRect area;
        QSize movie;
        QRect expected;
    };
    const Case cases[] = {
        {QRect(0, 0, 400, 400), QSize(800, 600), QRect(0, 50, 400, 300)},
        {QRect(10, 10, 1000, 800), QSize(640, 480), QRect(190, 170, 640, 480)},
        {QRect(0, 0, 300, 600), QSize(600, 300), QRect(0, 225, 300, 150)},
        {QRect(0, 0, 200, 200), QSize(0, 0), QRect(50, 50, 100, 100)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDialogStepThemeNewRightPanel::MovieRect(c.area, c.movie), c.expected);
    }
}
