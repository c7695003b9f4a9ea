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
    EXPECT_EQ(panel->Movie(), nullptr);  // no movie plays
    EXPECT_EQ(page->GetPhotosPending(), 1);
    EXPECT_EQ(askedPhotos, std::vector<int>{1});
}

TEST_F(PreviewTest, SecondRefreshWritesNoPictureAgainAndPlayDoes) {
    QTest::mouseClick(panel->Bar()->RefreshButton(), Qt::LeftButton);
    ASSERT_NE(panel->Movie(), nullptr);
    EXPECT_EQ(page->GetPhotosPending(), 0);
    EXPECT_EQ(QDir::cleanPath(panel->Movie()->Folder()),
              QDir::cleanPath(QString::fromStdString(env.Manager().GetPreviewFolder())));
    const auto first = Pictures(PreviewFolder());
    ASSERT_GE(first.size(), 16u);
    EXPECT_TRUE(fs::exists(env.Manager().GetPreviewSwfPath()));

    QTest::mouseClick(panel->Bar()->RefreshButton(), Qt::LeftButton);
    EXPECT_EQ(Pictures(PreviewFolder()), first);
    ASSERT_NE(panel->Movie(), nullptr);

    // Music added: the next preview encodes it, pictures stay.
    env.Project().GetMusicList().push_back(env.Path("none.mp3"));
    QTest::mouseClick(panel->Bar()->RefreshButton(), Qt::LeftButton);
    QTest::mouseClick(panel->Bar()->PlayButton(), Qt::LeftButton);
    EXPECT_EQ(askedPhotos, (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(askedMusic, (std::vector<int>{0, 0, 1, 0}));
    EXPECT_NE(Pictures(PreviewFolder()), first);

    QTest::mouseClick(panel->Bar()->StopButton(), Qt::LeftButton);
    EXPECT_EQ(panel->Movie(), nullptr);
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
