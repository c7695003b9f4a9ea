// The publish step's pages and the classic and template publish hosts, driven as a user would
// on Qt's offscreen platform with the program folder's clips and templates.
#include "PublishUiSupport.h"

#include "document/AlbumProject.h"
#include "publish/PublishMessages.h"
#include "publish/ui/CDialogStepPublish.h"
#include "publish/ui/CDlgOutputOption.h"
#include "publish/ui/CDlgPublish.h"
#include "publish/ui/CDlgPublishHost.h"
#include "publish/ui/CDlgPublishOK.h"
#include "publish/ui/CDlgPublishProgress.h"
#include "publish/ui/CPanelOutput.h"
#include "widgets/core/PageFactory.h"
#include "widgets/core/UIDataManager.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace publishuitest;

namespace {

// Members are destroyed in reverse order, so the step goes first, while the project it was built
// on, the box recorder and the temporary folder still exist. Moving `step` above them would leave
// it referring to a destroyed project.
class PublishStepTest : public ::testing::Test {
protected:
    // The UI data manager and the page factories are shared by the whole process, so whatever an
    // earlier test left there must go before a step is built. A test that needs its own page
    // registers the factory after this and before it calls MakePage.
    void SetUp() override {
        app::GetUIDataManager().Clear();
        app::ClearPageFactories();
        FillProject(project, dir, 3);
    }
    void TearDown() override { app::ClearPageFactories(); }

    // The publish page as the step shows it, on screen.
    publishui::CDlgPublish* MakePage() {
        // On a second call the new step is built before the assignment destroys the old one. Page
        // pointers from the earlier call dangle afterwards, so callers must fetch them again.
        step = std::make_unique<publishui::CDialogStepPublish>(project);
        step->resize(900, 620);
        // Without this the isVisible checks would fail for every page, because a child of a hidden
        // window is never visible.
        step->show();
        return step->OutputPanel()->PublishPage();
    }

    webuitest::UserEnvironment user;
    TempFolder dir;
    CAlbumProject project;
    BoxRecorder boxes;
    std::unique_ptr<publishui::CDialogStepPublish> step;
};

TEST_F(PublishStepTest, EachOutputTypeSwapsThePublishAndBurnPages) {
    app::RegisterPageFactory(QStringLiteral("CDlgBurnDisc"), [](QWidget* parent) {
        auto* page = new QWidget(parent);
        page->setObjectName(QStringLiteral("FakeBurnPage"));
        return page;
    });
    publishui::CDlgPublish* publish = MakePage();
    publishui::CPanelOutput* panel = step->OutputPanel();
    // SetUp emptied the manager, so an option page found here was registered while this step was
    // being built.
    publishui::CDlgOutputOption* option =
        app::GetUIDataManager().Lookup<publishui::CDlgOutputOption>("CDlgOutputOption");
    ASSERT_NE(option, nullptr);
    struct Case {
        int type;
        bool burnShown;
        const char* description;
        const char* screenshot;
    };
    // FillProject leaves the type at 0, so starting with 1 and ending with 0 makes each click a
    // real change. With 0 first, that click would land on the type already set and prove nothing.
    const Case cases[] = {
        {1, true, "burn it to CD-R/RW", "publish-step-disc"},
        {2, false, "upload it to", "publish-step-upload"},
        {0, false, "by e-mail", "publish-step-movie"},
    };
    for (const Case& c : cases) {
        QRadioButton* radio = option->Radio(c.type);
        // QTest clicks the centre by default, which can miss the indicator and label of a radio
        // button stretched wide. Eight pixels from the left edge at half height hits the
        // indicator.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        EXPECT_EQ(project.GetOutputType(), c.type);
        EXPECT_EQ(panel->BurnPage()->isVisible(), c.burnShown) << c.type;
        EXPECT_EQ(publish->isVisible(), !c.burnShown) << c.type;
        EXPECT_TRUE(option->DescriptionText().contains(QLatin1String(c.description)))
            << option->DescriptionText().toStdString();
        EXPECT_FALSE(option->Radio(c.type)->accessibleName().isEmpty());
        Screenshot(step.get(), QString::fromLatin1(c.screenshot));
    }
    // The menu sets the type in the project and has the page follow.
    project.SetOutputType(1);
    // Setting the type in the project is followed by this explicit sync. Called by name from the
    // same thread it runs directly, so the checks can follow without waiting for events.
    QMetaObject::invokeMethod(option, "SyncOutputType");
    EXPECT_TRUE(option->Radio(1)->isChecked());
    EXPECT_TRUE(panel->BurnPage()->isVisible());
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.All().toStdString();
}

TEST_F(PublishStepTest, ShowingTheTypeWithoutTheOutputPanelSaysSo) {
    // The option page stands alone here: no step was made and SetUp emptied the manager, so the
    // lookup of the output panel has to fail. The expected text is compared exactly, including its
    // two spaces before the class name.
    publishui::CDlgOutputOption option(project);
    option.ShowOutputType();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("Unexpected error with CUIDataManager at  CDlgOutputOption"));
}

TEST_F(PublishStepTest, BrowsingStoresTheFolderWithATrailingSlash) {
    publishui::CDlgPublish* page = MakePage();
    std::string asked;
    // Stands in for the folder dialog and notes where it would have started. The project was given
    // "out" but the dialog is asked to start at "out/", and the answer "chosen" likewise comes
    // back as "chosen/".
    page->chooseFolder = [&](const std::string& start) -> std::optional<std::string> {
        asked = start;
        return dir / "chosen";
    };
    QTest::mouseClick(page->BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(asked, dir / "out/");
    EXPECT_EQ(page->FolderEdit()->text().toStdString(), dir / "chosen/");
    EXPECT_EQ(project.GetOutputFolder(), dir / "chosen/");
    // The test never makes this folder itself, so its existence shows that browsing created it.
    EXPECT_TRUE(fs::is_directory(dir / "chosen"));

    std::string opened;
    page->launcher = [&](const std::string& target, std::string*) {
        opened = target;
        return true;
    };
    QTest::mouseClick(page->OpenFolderButton(), Qt::LeftButton);
    EXPECT_EQ(opened, dir / "chosen/");
}

TEST_F(PublishStepTest, BadNamesAndFoldersAreRefusedBeforeTheRun) {
    publishui::CDlgPublish* page = MakePage();
    int hosts = 0;
    // Counts attempts to run the host instead of showing one. A refused input must stop before
    // this point, so the count has to stay 0 through all rows.
    page->runHost = [&](QDialog&) {
        ++hosts;
        return 0;
    };
    // A plain file where a folder is expected serves two rows: "afile/sub" cannot be made beneath
    // it, and "afile" itself exists but is no folder.
    std::ofstream(dir / "afile") << "x";
    struct Case {
        std::string folder, html, swf;
        const char* reason;
    };
    // Each row has a single fault, so the reason shown can only come from that value. The device
    // names are tried bare in capitals and in lower case with an extension, and a backslash counts
    // as a separator as well as a slash.
    const Case cases[] = {
        {dir / "afile/sub", "a.html", "a.swf", "cannot be created"},
        {dir / "afile", "a.html", "a.swf", "is a file"},
        {dir / "out2", "a.html", "../evil.swf", "path separator"},
        {dir / "out2", "sub\\page.html", "a.swf", "path separator"},
        {dir / "out2", "CON", "a.swf", "device name"},
        {dir / "out2", "a.html", "nul.swf", "device name"},
        {dir / "out2", "a.html", "..", "only dots"},
    };
    for (const Case& c : cases) {
        // Each row expects exactly one box, so boxes from the row before must not be counted.
        boxes.boxes.clear();
        page->FolderEdit()->setText(QString::fromStdString(c.folder));
        page->HtmlEdit()->setText(QString::fromStdString(c.html));
        page->SwfEdit()->setText(QString::fromStdString(c.swf));
        QTest::mouseClick(page->PublishButton(), Qt::LeftButton);
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.swf;
        EXPECT_TRUE(boxes.boxes[0].text.contains(QLatin1String(c.reason)))
            << boxes.boxes[0].text.toStdString();
    }
    EXPECT_EQ(hosts, 0);
    // Nothing was written for the refused runs.
    EXPECT_FALSE(fs::exists(dir / "evil.swf"));
    // Either outcome is accepted: the folder may have been created before the name was refused, as
    // long as no file was put in it.
    EXPECT_TRUE(!fs::exists(dir / "out2") || fs::is_empty(dir / "out2"));
}

TEST_F(PublishStepTest, AProjectWithoutPhotosOnlyHearsThat) {
    // Drops the three photos that SetUp added.
    project.NewProject();
    publishui::CDlgPublish* page = MakePage();
    page->FolderEdit()->setText(QString::fromStdString(dir / "afile-missing/x"));
    int hosts = 0;
    page->runHost = [&](QDialog&) { return ++hosts; };
    QTest::mouseClick(page->PublishButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The message is carried by the caption of the box, not by its text.
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("No Photos. Please add some photos first."));
    EXPECT_EQ(hosts, 0);
}

// Runs the host non-modally, lets `drive` act on it, and waits until it has closed.
int DriveHost(QDialog& dialog, const std::function<void(publishui::CDlgPublishHost&)>& drive) {
    // The reference form of dynamic_cast throws if the page hands over some other dialog, so a
    // wrong type ends the test at once.
    auto& host = dynamic_cast<publishui::CDlgPublishHost&>(dialog);
    // open() returns at once, unlike exec(), which lets `drive` click and check while the publish
    // is still going on.
    host.open();
    drive(host);
    // A failed ASSERT inside `drive` leaves only that lambda, so this wait still runs, for up to
    // 120 seconds. The result is read after closing, when it holds Accepted or Rejected, and the
    // page keeps it as LastHostResult.
    EXPECT_TRUE(WaitUntil([&] { return !host.isVisible(); }, std::chrono::seconds(120)));
    return host.result();
}

// Fault: "View the slide show" of a classic show played the movie in the program's own viewer
// instead of opening the show's page on the desktop; the viewer is for a desktop that opens no
// page, and the page says when it is used.
TEST_F(PublishStepTest, ClassicPublishEndsOnTheCompletionPageThatViewsAndOpensTheShow) {
    struct Case {
        const char* name;
        bool desktopOpensPages;
    };
    int run = 0;
    for (const Case& c :
         {Case{"a desktop that opens pages", true}, Case{"nothing opens a page", false}}) {
        SCOPED_TRACE(c.name);
        // The runs write to "out1" and "out2", so files left by the first cannot satisfy the
        // checks of the second.
        const std::string out = dir / ("out" + std::to_string(++run));
        project.SetOutputFolder(out);
        boxes.boxes.clear();
        publishui::CDlgPublish* page = MakePage();
        // The names are left incomplete on purpose: "show" must come back as "show.swf", and the
        // empty page name as "myalbum.html".
        page->SwfEdit()->setText(QStringLiteral("show"));
        page->HtmlEdit()->setText(QString());
        QString viewedFolder, viewedFile, note;
        bool noteShown = false;
        std::vector<std::string> opened;
        page->runHost = [&](QDialog& dialog) {
            return DriveHost(dialog, [&](publishui::CDlgPublishHost& host) {
                // The two buttons trade places: Cancel is enabled during the run and Close only
                // once it has finished.
                EXPECT_FALSE(host.CloseButton()->isEnabled());
                EXPECT_TRUE(host.CancelButton()->isEnabled());
                ASSERT_TRUE(WaitUntil([&] { return host.CloseButton()->isEnabled(); },
                                      std::chrono::seconds(120)))
                    << host.FailureText().toStdString();
                EXPECT_FALSE(host.CancelButton()->isEnabled());
                EXPECT_TRUE(host.CompletionPage()->isVisible());
                EXPECT_FALSE(host.ProgressPage()->isVisible());
                Screenshot(&host, QStringLiteral("publish-host-completed"));
                publishui::CDlgPublishOK* ok = host.CompletionPage();
                EXPECT_FALSE(ok->ViewerNote()->isVisible());
                // Replaces the program's own viewer. If it is never called, `viewedFile` stays
                // empty, which is how the first case proves that the desktop was used.
                ok->showMovie = [&](QWidget*, const QString& folder, const QString& file) {
                    viewedFolder = folder;
                    viewedFile = file;
                };
                // The target is recorded before the answer is chosen, so both cases list two
                // targets. The error text given with false is later looked for in the viewer note
                // and in the warning box.
                ok->launcher = [&](const std::string& target, std::string* error) {
                    opened.push_back(target);
                    if (c.desktopOpensPages) return true;
                    if (error) *error = "xdg-open cannot be started";
                    return false;
                };
                QTest::mouseClick(ok->ViewButton(), Qt::LeftButton);
                // Read while the host is open, because once it closes the note no longer counts as
                // visible.
                noteShown = ok->ViewerNote()->isVisible();
                note = ok->ViewerNote()->text();
                QTest::mouseClick(ok->OpenFolderButton(), Qt::LeftButton);
                QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
            });
        };
        QTest::mouseClick(page->PublishButton(), Qt::LeftButton);
        EXPECT_EQ(page->LastHostResult(), QDialog::Accepted);
        EXPECT_EQ(page->SwfEdit()->text(), QStringLiteral("show.swf"));
        EXPECT_EQ(page->HtmlEdit()->text(), QStringLiteral("myalbum.html"));
        const std::string swf = out + "/show.swf";
        ASSERT_TRUE(fs::exists(swf));
        // Existence alone would also accept an empty or barely started movie, so a minimum size is
        // asked for too.
        EXPECT_GT(fs::file_size(swf), 1000u);
        EXPECT_TRUE(fs::exists(out + "/myalbum.html"));
        // The page first, then the folder.
        ASSERT_EQ(opened.size(), 2u);
        EXPECT_EQ(opened[0], out + "/myalbum.html");
        EXPECT_EQ(opened[1], out + "/");
        if (c.desktopOpensPages) {
            EXPECT_TRUE(viewedFile.isEmpty()) << "the own viewer was used";
            EXPECT_FALSE(noteShown);
            EXPECT_TRUE(boxes.boxes.empty()) << boxes.All().toStdString();
        } else {
            EXPECT_EQ(viewedFolder.toStdString(), out + "/");
            EXPECT_EQ(viewedFile, QStringLiteral("show.swf"));
            EXPECT_TRUE(noteShown);
            EXPECT_TRUE(note.contains(QLatin1String("viewer of Pictavo Professional")))
                << note.toStdString();
            EXPECT_TRUE(note.contains(QLatin1String("xdg-open cannot be started")))
                << note.toStdString();
            // Only Open Output Folder, which has no viewer to fall back on, warns in a box.
            ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.All().toStdString();
            EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("xdg-open cannot be started"));
        }
    }
}

TEST_F(PublishStepTest, CancelAsksFirstAndTheRunEndsByItself) {
    // FillProject starts a new project, so these twelve photos replace the three from SetUp rather
    // than adding to them. The longer run gives the cancel clicks time to arrive before it
    // completes.
    FillProject(project, dir, 12);
    publishui::CDlgPublish* page = MakePage();
    QString statusWhenCancelled;
    page->runHost = [&](QDialog& dialog) {
        return DriveHost(dialog, [&](publishui::CDlgPublishHost& host) {
            // A status text shows that the run has started, so the cancel that follows interrupts
            // real work.
            ASSERT_TRUE(WaitUntil([&] { return !host.ProgressPage()->Status().isEmpty(); }));
            Screenshot(&host, QStringLiteral("publish-host-progress"));
            statusWhenCancelled = host.ProgressPage()->Status();
            // No: nothing changes.
            boxes.answers.push_back(QMessageBox::No);
            QTest::mouseClick(host.CancelButton(), Qt::LeftButton);
            EXPECT_TRUE(host.isVisible());
            // Yes: the dialog waits for the builder's own end, then closes.
            boxes.answers.push_back(QMessageBox::Yes);
            QTest::mouseClick(host.CancelButton(), Qt::LeftButton);
        });
    };
    QTest::mouseClick(page->PublishButton(), Qt::LeftButton);
    EXPECT_EQ(page->LastHostResult(), QDialog::Rejected);
    EXPECT_EQ(statusWhenCancelled,
              QStringLiteral("Producing flash file in progress,please wait..."));
    // One box for each click on Cancel and none after them: a cancelled run is not also reported
    // as a failure.
    ASSERT_EQ(boxes.boxes.size(), 2u) << boxes.All().toStdString();
    for (const auto& box : boxes.boxes) {
        EXPECT_EQ(box.caption, QStringLiteral("Confirm"));
        EXPECT_EQ(box.text, QStringLiteral("Do you really want to cancel the operation?"));
    }
}

TEST_F(PublishStepTest, APublishThatFailsNamesThePhoto) {
    const std::string broken = dir / "photos/p1.jpg";
    // The project already holds this photo, added by SetUp while the file was valid. Overwriting
    // it now makes the fault appear during the run instead of when the photo is added.
    std::ofstream(broken, std::ios::trunc) << "not a picture";
    publishui::CDlgPublish* page = MakePage();
    QString failure;
    page->runHost = [&](QDialog& dialog) {
        // Nothing is clicked, because a failed run is expected to close the host by itself and
        // DriveHost just waits for that.
        return DriveHost(dialog, [&](publishui::CDlgPublishHost&) {});
    };
    QTest::mouseClick(page->PublishButton(), Qt::LeftButton);
    EXPECT_EQ(page->LastHostResult(), QDialog::Rejected);
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.All().toStdString();
    EXPECT_TRUE(boxes.boxes[0].text.contains(QString::fromStdString(broken)))
        << boxes.boxes[0].text.toStdString();
}

TEST_F(PublishStepTest, ATemplateProjectWritesItsShowFolder) {
    MakeTemplateProject(project, "fun", "party.xml");
    publishui::CDlgPublish* page = MakePage();
    std::string opened;
    page->runHost = [&](QDialog& dialog) {
        return DriveHost(dialog, [&](publishui::CDlgPublishHost& host) {
            ASSERT_TRUE(
                WaitUntil([&] { return host.CloseButton()->isEnabled() || !host.isVisible(); },
                          std::chrono::seconds(120)));
            ASSERT_TRUE(host.CompletionPage()->isVisible()) << host.FailureText().toStdString();
            host.CompletionPage()->launcher = [&](const std::string& target, std::string*) {
                opened = target;
                return true;
            };
            QTest::mouseClick(host.CompletionPage()->ViewButton(), Qt::LeftButton);
            QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
        });
    };
    QTest::mouseClick(page->PublishButton(), Qt::LeftButton);
    EXPECT_EQ(page->LastHostResult(), QDialog::Accepted) << boxes.All().toStdString();
    const std::string album = project.GetAlbumFolder();
    ASSERT_TRUE(fs::is_directory(album)) << album;
    // A prefix test: rfind from position 0 gives 0 only if `opened` begins with the album folder.
    // For the folder "/t/a", "/t/a/myalbum.html" passes and "/x/t/a" does not.
    EXPECT_EQ(opened.rfind(album, 0), 0u) << opened;
    EXPECT_TRUE(fs::exists(opened)) << opened;
    EXPECT_EQ(fs::path(opened).filename(), "myalbum.html");
    // The folder carries the web player and the show's data, so its page plays from its files.
    EXPECT_TRUE(fs::exists(fs::path(album) / "ruffle/ruffle.js"));
    EXPECT_TRUE(fs::exists(fs::path(album) / "slides-data.js"));
}

TEST_F(PublishStepTest, CancellingATemplateShowClosesWhenTheJobHasStopped) {
    // This must come before MakeTemplateProject. FillProject sets theme style 0, so in the reverse
    // order the project would be a classic show again.
    FillProject(project, dir, 12);
    MakeTemplateProject(project, "fun", "party.xml");
    publishui::CDlgPublish* page = MakePage();
    page->runHost = [&](QDialog& dialog) {
        return DriveHost(dialog, [&](publishui::CDlgPublishHost& host) {
            ASSERT_TRUE(WaitUntil([&] { return !host.ProgressPage()->Status().isEmpty(); }));
            boxes.answers.push_back(QMessageBox::Yes);
            // Escape asks the same question as Cancel.
            QTest::keyClick(&host, Qt::Key_Escape);
        });
    };
    QTest::mouseClick(page->PublishButton(), Qt::LeftButton);
    EXPECT_EQ(page->LastHostResult(), QDialog::Rejected);
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.All().toStdString();
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Confirm"));
}

TEST_F(PublishStepTest, TheCompletionPagesUploadButtonLeadsToTheAccountStep) {
    // Registered before the host runs, because the account page does not exist yet when the
    // publish completes. It is made after the click on Upload, which is why the test sees a null
    // AccountPage first and then waits for it.
    app::RegisterPageFactory(QStringLiteral("CNimbaloID"), [](QWidget* parent) {
        auto* page = new QWidget(parent);
        page->setObjectName(QStringLiteral("FakeAccountPage"));
        return page;
    });
    publishui::CDlgPublish* page = MakePage();
    page->runHost = [&](QDialog& dialog) {
        return DriveHost(dialog, [&](publishui::CDlgPublishHost& host) {
            ASSERT_TRUE(WaitUntil([&] { return host.CloseButton()->isEnabled(); },
                                  std::chrono::seconds(120)));
            EXPECT_EQ(host.AccountPage(), nullptr);
            QTest::mouseClick(host.CompletionPage()->UploadButton(), Qt::LeftButton);
            ASSERT_TRUE(WaitUntil([&] { return host.AccountPage() != nullptr; }));
            EXPECT_TRUE(host.AccountPage()->isVisible());
            EXPECT_FALSE(host.CompletionPage()->isVisible());
            EXPECT_TRUE(host.NextButton()->isVisible());
            EXPECT_TRUE(host.CloseButton()->isEnabled());
            QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
        });
    };
    QTest::mouseClick(page->PublishButton(), Qt::LeftButton);
    // Closing from the account step still counts as success, since the show was already published.
    EXPECT_EQ(page->LastHostResult(), QDialog::Accepted);
}

}  // namespace

TEST(PublishProgressTest, AScreenReaderReadsWhatTheRunSays) {
    publishui::CDlgPublishProgress progress;
    progress.SetStatus(QStringLiteral("Making the slides: photo 3 of 10"));
    auto* status = progress.findChild<QLabel*>(QStringLiteral("PublishStatus"));
    ASSERT_NE(status, nullptr);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(status);
    ASSERT_NE(spoken, nullptr);
    // Qt reports a label's own text as its accessible name unless a fixed one is set. A fixed name
    // would hide the changing status from a screen reader.
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Making the slides: photo 3 of 10"));
}
