// The publish hosts after the show is written: what the completion page tells, and the host
// minimised and restored together with the window under it.
#include "PublishUiSupport.h"

#include "../../template/output/MiniTemplate.h"
#include "Fixtures.h"
#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "platform/MessageSink.h"
#include "publish/ui/CDialogStepPublish.h"
#include "publish/ui/CDlgPublish.h"
#include "publish/ui/CDlgPublishHost.h"
#include "publish/ui/CDlgPublishOK.h"
#include "publish/ui/CPanelOutput.h"
#include "widgets/core/PageFactory.h"
#include "widgets/core/UIDataManager.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace publishuitest;

namespace {

const QString kCongratulation =
    QStringLiteral("Congratulations! Your slide show has been produced successfully.");

// What the completion page showed.
struct Completion {
    bool reached = false;
    bool uploadPages = false;  // the account or album page of an upload showed instead
    QString headline;
    QStringList problems;
    QString failure;
};

class PublishHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::GetUIDataManager().Clear();
        app::ClearPageFactories();
        FillProject(project, dir, 2);
    }
    void TearDown() override { app::ClearPageFactories(); }

    publishui::CDlgPublish* MakePage() {
        step = std::make_unique<publishui::CDialogStepPublish>(project);
        step->resize(900, 620);
        step->show();
        return step->OutputPanel()->PublishPage();
    }

    // "Publish Now!", then `onCompletion` on the host once its completion page shows (when it
    // does), then Close.
    Completion Publish(const std::function<void(publishui::CDlgPublishHost&)>& onCompletion = {}) {
        publishui::CDlgPublish* page = MakePage();
        Completion seen;
        page->runHost = [&](QDialog& dialog) {
            auto& host = dynamic_cast<publishui::CDlgPublishHost&>(dialog);
            host.open();
            EXPECT_TRUE(
                WaitUntil([&] { return host.CloseButton()->isEnabled() || !host.isVisible(); },
                          std::chrono::seconds(120)));
            seen.failure = host.FailureText();
            publishui::CDlgPublishOK* ok = host.CompletionPage();
            seen.uploadPages = (host.AccountPage() && host.AccountPage()->isVisible()) ||
                               (host.InfoPage() && host.InfoPage()->isVisible());
            if (host.isVisible() && !ok->isVisible()) {
                QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
            } else if (host.isVisible()) {
                seen.reached = true;
                seen.headline = ok->HeadlineText();
                if (!ok->ProblemList()->isHidden()) {
                    for (int i = 0; i < ok->ProblemList()->count(); ++i) {
                        seen.problems << ok->ProblemList()->item(i)->text();
                    }
                }
                if (!seen.problems.isEmpty()) {
                    Screenshot(&host, QStringLiteral("publish-host-completed-with-problems"));
                }
                if (onCompletion) onCompletion(host);
                QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
            }
            EXPECT_TRUE(WaitUntil([&] { return !host.isVisible(); }, std::chrono::seconds(120)));
            return host.result();
        };
        QTest::mouseClick(page->PublishButton(), Qt::LeftButton);
        return seen;
    }

    webuitest::UserEnvironment user;
    TempFolder dir;
    CAlbumProject project;
    BoxRecorder boxes;
    std::unique_ptr<publishui::CDialogStepPublish> step;
};

// Fault: the host dropped the run's warnings (here: music that cannot be read) and told a show
// with parts missing that it was produced successfully.
TEST_F(PublishHostTest, WarningsOfTheRunWereDroppedForTheCongratulation) {
    struct Case {
        const char* name;
        bool templateShow;
        bool unreadableMusic;
        const char* problem;  // a part of the one problem listed; null: none
    };
    const Case cases[] = {
        {"classic, clean", false, false, nullptr},
        {"classic, unreadable music", false, true, "noise.mp3 cannot be read"},
        {"template, clean", true, false, nullptr},
        {"template, unreadable music", true, true, "noise.mp3 cannot be read"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillProject(project, dir, 2);
        // A folder of its own: no question about files of the run before.
        project.SetOutputFolder(dir / ("out" + std::to_string(++run)));
        if (c.templateShow) MakeTemplateProject(project, "fun", "party.xml");
        if (c.unreadableMusic) {
            const std::string noise = dir / "noise.mp3";
            std::ofstream(noise, std::ios::binary) << std::string(4096, '\x5a');
            project.GetMusicList().push_back(noise);
        }
        boxes.boxes.clear();
        const Completion seen = Publish();
        ASSERT_TRUE(seen.reached) << seen.failure.toStdString() << boxes.All().toStdString();
        if (c.problem == nullptr) {
            EXPECT_EQ(seen.headline.toStdString(), kCongratulation.toStdString());
            EXPECT_TRUE(seen.problems.isEmpty()) << seen.problems.join('|').toStdString();
        } else {
            EXPECT_EQ(seen.headline.toStdString(),
                      "Your slide show has been produced with 1 problem:");
            ASSERT_EQ(seen.problems.size(), 1) << seen.problems.join('|').toStdString();
            EXPECT_TRUE(seen.problems[0].contains(QLatin1String(c.problem)))
                << seen.problems[0].toStdString();
        }
        // The page's other choices stay.
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.All().toStdString();
    }
}

// Fault: a template show whose player movie could not be copied, or whose configuration could
// not be written, ended on the completion page as produced with problems (or went on to its
// upload), though without either file the show cannot play at all; so did a show whose page
// was not made from an unreadable page template. Other problems stay warnings.
TEST_F(PublishHostTest, AShowWithoutItsMovieOrConfigurationWasCompleted) {
    struct Case {
        const char* name;
        int outputType;       // 0 a folder, 2 an upload
        bool linkedPlayer;    // the template's player movie is a symbolic link, never copied
        bool configFolder;    // the configuration is named like the slides' folder
        bool missingFixed;    // a fixed file of the template is not there
        bool unreadablePage;  // the page template cannot be read
        const char* told;     // part of what the failure box or the completion page tells
        bool fails;
    };
    const Case cases[] = {
        {"intact", 0, false, false, false, false, nullptr, false},
        {"player movie not copied", 0, true, false, false, false, "player movie was not copied",
         true},
        {"player movie not copied, upload", 2, true, false, false, false,
         "player movie was not copied", true},
        {"configuration not written", 0, false, true, false, false, "configuration was not written",
         true},
        {"fixed file missing", 0, false, false, true, false, "fixed file of the template", false},
        {"page template unreadable", 0, false, false, false, true, "was not written: cannot read",
         true},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string app = dir / ("app" + std::to_string(++run));
        std::string profile = minitemplate::Profile(
            c.missingFixed
                ? minitemplate::FixedStyleSheet() +
                      "        <fixed_file id=\"1\" file_base=\"template/common/gone.css\"/>\n"
                : minitemplate::FixedStyleSheet(),
            minitemplate::StandardItems(), c.missingFixed ? 2 : 1);
        if (c.configFolder) minitemplate::NameConfigurationLikeTheSlidesFolder(profile);
        minitemplate::WriteTemplate(app, profile);
        if (c.linkedPlayer) minitemplate::LinkThePlayerMovie(app);
        if (c.unreadablePage) minitemplate::MakeThePageTemplateUnreadable(app, "index.htt");
        // The show's web player comes from the program's own folder.
        fs::create_directory_symlink(GetThemeTemplateManager()->GetAppFolder() + "/ruffle",
                                     app + "/ruffle");
        minitemplate::OwnTemplateFolder templates(app);

        FillProject(project, dir, 2);
        project.SetOutputFolder(dir / ("out" + std::to_string(run)));
        MakeTemplateProject(project, "basic", "mini.xml");
        project.SetOutputType(c.outputType);
        boxes.boxes.clear();
        const Completion seen = Publish();
        if (c.fails) {
            EXPECT_FALSE(seen.reached);
            EXPECT_FALSE(seen.uploadPages);
            EXPECT_TRUE(seen.failure.startsWith(QLatin1String("The slide show could not be made:")))
                << seen.failure.toStdString();
            EXPECT_TRUE(seen.failure.contains(QLatin1String(c.told))) << seen.failure.toStdString();
            EXPECT_TRUE(boxes.Any(QLatin1String(c.told))) << boxes.All().toStdString();
            continue;
        }
        ASSERT_TRUE(seen.reached) << seen.failure.toStdString() << boxes.All().toStdString();
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.All().toStdString();
        if (c.told == nullptr) {
            EXPECT_EQ(seen.headline.toStdString(), kCongratulation.toStdString());
            EXPECT_TRUE(seen.problems.isEmpty()) << seen.problems.join('|').toStdString();
        } else {
            ASSERT_EQ(seen.problems.size(), 1) << seen.problems.join('|').toStdString();
            EXPECT_TRUE(seen.problems[0].contains(QLatin1String(c.told)))
                << seen.problems[0].toStdString();
        }
    }
}

// Tells whether the template tree's listeners were called off the thread that made it.
class ThreadCheckingListener : public CThemeTemplateTreeListener {
public:
    virtual ~ThreadCheckingListener() = default;
    void TemplateTreeAboutToChange() override {
        ++calls;
        if (std::this_thread::get_id() != owner_) offThread = true;
    }
    std::atomic<int> calls{0};
    std::atomic<bool> offThread{false};

private:
    std::thread::id owner_ = std::this_thread::get_id();
};

// Fault: with the gallery not read yet, the publish worker read it into the tree the theme
// step shows: the grids' listener was called from the worker, and the notify sink was dropped,
// so the grids were never rebuilt.
TEST_F(PublishHostTest, AGalleryReadLateReachedTheGridsFromTheWorker) {
    CThemeTemplateManager& templates = *GetThemeTemplateManager();
    templates.Clear();
    ThreadCheckingListener listener;
    platform::RecordingMessageSink grids;
    templates.AddTreeListener(&listener);
    templates.SetNotifySink(&grids);
    struct Unhook {
        CThemeTemplateManager& t;
        ThreadCheckingListener& l;
        ~Unhook() {
            t.RemoveTreeListener(&l);
            t.SetNotifySink(nullptr);
        }
    } unhook{templates, listener};

    project.SetOutputFolder(dir / "late");
    MakeTemplateProject(project, "fun", "party.xml");
    const Completion seen = Publish();
    ASSERT_TRUE(seen.reached) << seen.failure.toStdString() << boxes.All().toStdString();
    EXPECT_GT(templates.GetClassCount(), 0);
    EXPECT_GT(listener.calls.load(), 0);
    EXPECT_FALSE(listener.offThread.load());
    EXPECT_EQ(templates.GetNotifySink(), &grids);
    const std::vector<std::uint32_t> told = grids.Numbers();
    EXPECT_NE(std::find(told.begin(), told.end(), kTemplateLoadedMessage), told.end());
}

TEST_F(PublishHostTest, CompletionPageCountsAndListsEachProblem) {
    publishui::CDlgPublishOK page(project);
    page.SetProblems({QStringLiteral("first"), QStringLiteral("second")});
    EXPECT_EQ(page.HeadlineText(),
              QStringLiteral("Your slide show has been produced with 2 problems:"));
    ASSERT_EQ(page.ProblemList()->count(), 2);
    EXPECT_EQ(page.ProblemList()->item(1)->text(), QStringLiteral("second"));
    EXPECT_EQ(page.ProblemList()->accessibleName(), page.HeadlineText());
    for (QPushButton* b : {page.ViewButton(), page.OpenFolderButton(), page.UploadButton()}) {
        EXPECT_FALSE(b->isHidden());
    }
    page.SetProblems({});
    EXPECT_EQ(page.HeadlineText(), kCongratulation);
    EXPECT_TRUE(page.ProblemList()->isHidden());
    EXPECT_EQ(page.ProblemList()->count(), 0);
}

// Fault: minimising the modal publish host left the main window it blocks on screen, and
// restoring the main window (the host has no task bar entry) left the host minimised.
TEST_F(PublishHostTest, MinimisingTheHostLeftTheMainWindowUp) {
    bool checked = false;
    const Completion seen = Publish([&](publishui::CDlgPublishHost& host) {
        QWidget* main = step->window();
        ASSERT_EQ(host.parentWidget(), main);
        main->setWindowState(Qt::WindowMaximized);
        ASSERT_TRUE(WaitUntil([&] { return main->isMaximized(); }));

        // The user minimises the host through the window system.
        host.windowHandle()->showMinimized();
        ASSERT_TRUE(WaitUntil([&] { return host.isMinimized() && main->isMinimized(); }));
        EXPECT_TRUE(host.isVisible());  // still modal, its run not ended

        // Restoring the host restores the main window as it was (maximised).
        host.windowHandle()->showNormal();
        ASSERT_TRUE(WaitUntil([&] { return !host.isMinimized() && !main->isMinimized(); }));
        EXPECT_TRUE(main->isMaximized());

        // Both minimised again; the main window restored from the task bar brings the host.
        host.windowHandle()->showMinimized();
        ASSERT_TRUE(WaitUntil([&] { return main->isMinimized(); }));
        main->windowHandle()->showMaximized();
        ASSERT_TRUE(WaitUntil([&] { return !host.isMinimized(); }));
        EXPECT_FALSE(main->isMinimized());
        EXPECT_TRUE(host.isVisible());
        checked = true;
    });
    EXPECT_TRUE(seen.reached) << seen.failure.toStdString();
    EXPECT_TRUE(checked);
}

}  // namespace
