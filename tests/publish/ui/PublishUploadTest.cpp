// The upload road of the publish hosts: account page, album page and upload page against the
// loopback photo-sharing service.
#include "FakeService.h"
#include "HeldKeyring.h"
#include "PublishUiSupport.h"

#include "document/AlbumProject.h"
#include "publish/ui/CDialogStepPublish.h"
#include "publish/ui/CDlgPublish.h"
#include "publish/ui/CDlgPublishHost.h"
#include "publish/ui/CDlgPublishOK.h"
#include "publish/ui/CDlgPublishProgress.h"
#include "publish/ui/CDlgTemplatePublishHost.h"
#include "publish/ui/CPanelOutput.h"
#include "web/Account.h"
#include "web/Keyring.h"
#include "web/ui/CDlgUpload.h"
#include "web/ui/CNimbaloInfo.h"
#include "web/ui/NimbaloID.h"
#include "widgets/controls/HyperlinkCtrl.h"
#include "widgets/controls/ProblemList.h"
#include "widgets/core/MessageBoxHook.h"
#include "widgets/core/PageFactory.h"
#include "widgets/core/UIDataManager.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace fs = std::filesystem;
using namespace publishuitest;

namespace {

// Drives the publish dialog through real clicks and key presses, with the keyring, the photo
// service and the message boxes replaced by test objects. SetUp wires those objects into the page
// factories, and Publish() presses the publish button, waits until the show is written and hands
// the host to the test. In most tests the enabled state of Close is the signal that an upload has
// ended, whether it succeeded, failed or was canceled. Afterwards a test compares what the service
// received and what the keyring holds with what the window showed.
class UploadHostTest : public ::testing::Test {
protected:
    // The factories have to be in place before a test presses Publish, and their lambdas capture
    // this fixture. The shared UI data and any earlier factories are cleared first so that nothing
    // from a previous test shows up in the pages.
    void SetUp() override {
        app::GetUIDataManager().Clear();
        app::ClearPageFactories();
        FillProject(project, dir, 2);
        // Tests that run through Publish() keep this output type. The last test sets 0 instead and
        // casts its host to CDlgTemplatePublishHost.
        project.SetOutputType(2);
        // The project is a process-wide object, so an account or album text set by an earlier test
        // would still be there. A leftover account could change which page the host opens with.
        project.SetAccount("", "");
        project.SetUploadInfo("", "", "", 0);
        app::RegisterPageFactory(QStringLiteral("CNimbaloID"), [this](QWidget* parent) {
            auto* page = new webui::CNimbaloID(parent, &keyring);
            // Sends the page's warnings through app::ShowMessageBox, which is how a test finds
            // them in boxes, for example the one for an empty ID.
            page->messageBox = [](QWidget* owner, const QString& text) {
                app::ShowMessageBox(owner, QMessageBox::Warning, QStringLiteral("Pictavo"), text);
            };
            return page;
        });
        app::RegisterPageFactory(QStringLiteral("CNimbaloInfo"), [this](QWidget* parent) {
            return new webui::CNimbaloInfo(project, parent);
        });
        app::RegisterPageFactory(QStringLiteral("CDlgUpload"), [this](QWidget* parent) {
            auto* page = new webui::CDlgUpload(project, parent);
            // Points the page at the loopback service before any upload can start. The launcher
            // below reports success without starting a program, so no browser opens during a run.
            page->serviceAddress = service.Url();
            page->launcher = [](const std::string&, std::string*) { return true; };
            return page;
        });
        step = std::make_unique<publishui::CDialogStepPublish>(project);
        step->resize(900, 620);
        step->show();
        // A plain pointer into the page tree held by step, so it must not be used once step is
        // gone.
        publish = step->OutputPanel()->PublishPage();
    }
    // The registered factories hold a pointer to this fixture. Left in place, they would reach a
    // destroyed object when a later test asks for one of these pages.
    void TearDown() override { app::ClearPageFactories(); }

    // Publishes, lets `drive` act on the host once the show is written, and waits for the end.
    int Publish(const std::function<void(publishui::CDlgPublishHost&)>& drive) {
        // The replacement for running the dialog is called from within the button click below. It
        // holds references to this call's locals and to drive, so it may only run while Publish()
        // is still on the stack. The cast throws if the dialog is not a CDlgPublishHost.
        publish->runHost = [&](QDialog& dialog) {
            auto& host = dynamic_cast<publishui::CDlgPublishHost&>(dialog);
            // open() returns at once, unlike exec(), which leaves this function free to wait and
            // to act on the host while it is showing.
            host.open();
            EXPECT_TRUE(WaitUntil([&] { return host.CloseButton()->isEnabled(); },
                                  std::chrono::seconds(120)))
                << host.FailureText().toStdString();
            // The account page shows at once and fills in once the keyring has answered.
            if (waitForAccount && host.AccountPage() != nullptr) {
                EXPECT_TRUE(WaitUntil([&] { return !Account(host)->IsReading(); }));
            }
            // drive has to close the host itself. An ASSERT that fails inside drive leaves only
            // that lambda, so the host may still be open; the wait below then runs for its 60
            // seconds and records a second failure.
            drive(host);
            EXPECT_TRUE(WaitUntil([&] { return !host.isVisible(); }, std::chrono::seconds(60)));
            return host.result();
        };
        // The click is delivered synchronously, so runHost has returned by the time the result is
        // read in the next line.
        QTest::mouseClick(publish->PublishButton(), Qt::LeftButton);
        return publish->LastHostResult();
    }

    // Like the two helpers below, this gives nullptr when the host has no such page or the page is
    // of another type. Callers dereference the result directly, so they rely on the factory having
    // made the page.
    static webui::CNimbaloID* Account(publishui::CDlgPublishHost& host) {
        return qobject_cast<webui::CNimbaloID*>(host.AccountPage());
    }
    static webui::CNimbaloInfo* Info(publishui::CDlgPublishHost& host) {
        return qobject_cast<webui::CNimbaloInfo*>(host.InfoPage());
    }
    static webui::CDlgUpload* Upload(publishui::CDlgPublishHost& host) {
        return qobject_cast<webui::CDlgUpload*>(host.UploadPage());
    }

    webuitest::UserEnvironment user;
    TempFolder dir;
    // A reference to the shared project, not a copy: what a test changes stays changed until the
    // next SetUp overwrites it.
    CAlbumProject& project = GetAlbumProject();
    BoxRecorder boxes;
    webtest::HeldKeyring keyring;
    // Set to false by tests that hold the keyring's lookups. They release the lookup inside drive,
    // which Publish() would reach only after its wait for the account page had run out.
    bool waitForAccount = true;
    webtest::FakeService service;
    // Declared after the keyring, the service and the recorder, so it is destroyed before them.
    // The pages it leads to use these objects and must not outlive them.
    std::unique_ptr<publishui::CDialogStepPublish> step;
    publishui::CDlgPublish* publish = nullptr;
};

// Walks the whole road with nothing stored. The first two presses of Next are refused, once for
// the empty ID and once for the empty password, and the third leads to the album page. The values
// typed there are then looked up in the request that ends the upload.
TEST_F(UploadHostTest, TheAccountAndAlbumPagesLeadToAnUploadTheServiceConfirms) {
    QString finalStatus;
    const int result = Publish([&](publishui::CDlgPublishHost& host) {
        // No stored account: the account page and "Next >>" first.
        ASSERT_TRUE(host.AccountPage()->isVisible());
        EXPECT_TRUE(host.NextButton()->isVisible());
        EXPECT_FALSE(host.CancelButton()->isVisible());
        Screenshot(&host, QStringLiteral("publish-host-account"));
        // Pressed with both fields empty. The ID is asked for first, so the password message can
        // only be reached after an ID has been typed.
        QTest::mouseClick(host.NextButton(), Qt::LeftButton);
        EXPECT_TRUE(boxes.Any(QStringLiteral("Please enter the Nimbalo ID.")));
        EXPECT_TRUE(host.AccountPage()->isVisible());
        QTest::keyClicks(Account(host)->IdEdit(), QStringLiteral("anna"));
        QTest::mouseClick(host.NextButton(), Qt::LeftButton);
        EXPECT_TRUE(boxes.Any(QStringLiteral("Please enter the Nimbalo password.")));
        EXPECT_TRUE(Account(host)->PasswordEdit()->hasFocus());
        QTest::keyClicks(Account(host)->PasswordEdit(), QStringLiteral("secret"));
        QTest::mouseClick(host.NextButton(), Qt::LeftButton);

        ASSERT_TRUE(host.InfoPage()->isVisible());
        EXPECT_TRUE(host.UploadButton()->isVisible());
        // Upload waits for the keyring to take the password.
        ASSERT_TRUE(WaitUntil([&] { return host.UploadButton()->isEnabled(); }));
        EXPECT_TRUE(Info(host)->PublicRadio()->isChecked());
        QTest::keyClicks(Info(host)->TitleEdit(), QStringLiteral("Our holiday"));
        QTest::keyClicks(Info(host)->TagsEdit(), QStringLiteral("sea sun"));
        QTest::mouseClick(Info(host)->PrivateRadio(), Qt::LeftButton);
        Screenshot(&host, QStringLiteral("publish-host-album"));
        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
        EXPECT_TRUE(host.UploadPage()->isVisible());
        // Close is disabled as soon as the upload starts. Without this check, the wait below could
        // pass on the state from before the upload.
        EXPECT_FALSE(host.CloseButton()->isEnabled());
        ASSERT_TRUE(
            WaitUntil([&] { return host.CloseButton()->isEnabled(); }, std::chrono::seconds(60)));
        EXPECT_FALSE(host.CancelButton()->isEnabled());
        finalStatus = Upload(host)->StatusText()->text();
        EXPECT_TRUE(Upload(host)->Failure().isEmpty()) << Upload(host)->Failure().toStdString();
        QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(finalStatus,
              QStringLiteral("Upload successfully.Please click the link below to open."));
    const auto files = service.FileRequests();
    // One request per file, with the movie second. The upload without a thumbnail further down
    // sends a single request, and there the movie is the only file.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].parts.back().filename, "myalbum.swf");
    // Comparing with the size on disk shows that the movie arrived whole and not cut short.
    EXPECT_EQ(files[1].parts.back().size, fs::file_size(dir / "out/myalbum.swf"));
    // The ID and password are joined with a colon and Base64-encoded, as in HTTP Basic
    // authentication. The service must see exactly what was typed on the account page.
    EXPECT_NE(files[1].authorization.find(webtest::Base64("anna:secret")), std::string::npos)
        << files[1].authorization;
    const auto ends = service.EndRequests();
    // An upload is closed by exactly one end request. Its action field tells a completed album
    // ("finished") from a dropped one ("canceled").
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].Field("action"), "finished");
    EXPECT_EQ(ends[0].Field("title"), "Our holiday");
    EXPECT_EQ(ends[0].Field("tag"), "sea sun");
    EXPECT_EQ(ends[0].Field("privacy"), "private");
    EXPECT_EQ(keyring.secrets[web::kAccountPasswordValue], "secret");
}

TEST_F(UploadHostTest, AStoredAccountGoesStraightToTheAlbumPage) {
    // Stored before Publish() because the account page reads the keyring as soon as the host is
    // up. By the time drive runs, the host has already moved on to the album page.
    ASSERT_TRUE(web::SaveAccount(keyring, "bert", "pw"));
    const int result = Publish([&](publishui::CDlgPublishHost& host) {
        EXPECT_TRUE(host.InfoPage()->isVisible());
        EXPECT_FALSE(host.AccountPage()->isVisible());
        EXPECT_TRUE(host.UploadButton()->isVisible());
        EXPECT_FALSE(host.NextButton()->isVisible());
        QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
    });
    // Closing without uploading still counts as accepted, since the show itself was written. The
    // service must not have been contacted at all.
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(service.Requests().empty());
}

// The shell registered no upload page: Upload has nothing to run, and the host says it ended
// instead of waiting with Close disabled for an end that never comes.
TEST_F(UploadHostTest, WithoutAnUploadPageUploadEndsAndTheHostCanBeClosed) {
    ASSERT_TRUE(web::SaveAccount(keyring, "bert", "pw"));
    // Registering the name again takes the place of the factory from SetUp. It works this late
    // because the upload page is only created once the host needs it.
    app::RegisterPageFactory(QStringLiteral("CDlgUpload"),
                             [](QWidget*) -> QWidget* { return nullptr; });
    const int result = Publish([&](publishui::CDlgPublishHost& host) {
        ASSERT_TRUE(host.UploadButton()->isVisible());
        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
        // The helper's nullptr is the expected result here: the factory ran and gave no page.
        EXPECT_EQ(Upload(host), nullptr);
        EXPECT_TRUE(host.CloseButton()->isEnabled());
        EXPECT_FALSE(host.CancelButton()->isEnabled());
        QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(UploadHostTest, AnUploadTheServiceRefusesEndsWithItsReason) {
    ASSERT_TRUE(web::SaveAccount(keyring, "bert", "pw"));
    // Answers each file request with a refusal of three lines, the last of which is the reason in
    // words.
    service.fileAnswer = [](const webtest::ReceivedRequest&, int) {
        return std::string("704\nquota\nyour album space is full\n");
    };
    Publish([&](publishui::CDlgPublishHost& host) {
        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
        ASSERT_TRUE(
            WaitUntil([&] { return host.CloseButton()->isEnabled(); }, std::chrono::seconds(60)));
        // Waited for separately, because the box may appear only after Close has been enabled.
        EXPECT_TRUE(WaitUntil([&] { return boxes.Any(QStringLiteral("Upload Failed")); }));
        EXPECT_EQ(Upload(host)->StatusText()->text(), QStringLiteral("Upload failed."));
        EXPECT_FALSE(Upload(host)->Failure().isEmpty());
        QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
    });
    // The refusal of the first file ends the sending: one request instead of the usual two. The
    // service is still told to drop the album, with a single "canceled" end request.
    EXPECT_EQ(service.FileRequests().size(), 1u);
    ASSERT_EQ(service.EndRequests().size(), 1u);
    EXPECT_EQ(service.EndRequests()[0].Field("action"), "canceled");
}

TEST_F(UploadHostTest, CancelDuringTheUploadAsksAndStopsIt) {
    ASSERT_TRUE(web::SaveAccount(keyring, "bert", "pw"));
    // With the answers held back, the first file stays under way until Release(), so Cancel is
    // certain to hit a running upload and not one that has just finished.
    service.HoldFileAnswers();
    // Atomic because the service's callback can run on another thread while the window thread
    // polls the count.
    std::atomic<int> arrived{0};
    service.onFileRequest = [&](int) { ++arrived; };
    Publish([&](publishui::CDlgPublishHost& host) {
        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return arrived > 0; }, std::chrono::seconds(30)));
        EXPECT_TRUE(WaitUntil([&] {
            return Upload(host)->StatusText()->text().startsWith(QStringLiteral("Uploading file"));
        }));
        Screenshot(&host, QStringLiteral("publish-host-uploading"));
        // The answer is queued before the click, since the question is asked and answered while
        // the click is being handled.
        boxes.answers.push_back(QMessageBox::Yes);
        QTest::mouseClick(host.CancelButton(), Qt::LeftButton);
        // Released only after Cancel. The other way round, the first file could be confirmed and
        // the second one sent, and the count of one request below would no longer hold.
        service.Release();
        ASSERT_TRUE(
            WaitUntil([&] { return host.CloseButton()->isEnabled(); }, std::chrono::seconds(60)));
        EXPECT_EQ(Upload(host)->StatusText()->text(), QStringLiteral("Upload canceled."));
        QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(boxes.Any(QStringLiteral("Do you really want to cancel the operation?")));
    EXPECT_EQ(service.FileRequests().size(), 1u);
    ASSERT_EQ(service.EndRequests().size(), 1u);
    EXPECT_EQ(service.EndRequests()[0].Field("action"), "canceled");
}

// Fault: an upload of a show made with problems (a music file that could not be read), sent
// without its thumbnail, ended with its links alone, as if show and upload were whole.
TEST_F(UploadHostTest, AnUploadOfAShowMadeWithProblemsEndedAsAWholeSuccess) {
    ASSERT_TRUE(web::SaveAccount(keyring, "bert", "pw"));
    const std::string noise = dir / "noise.mp3";
    // 4096 times the letter Z: the file exists and can be opened, but holds no music. This gives
    // the first of the two expected problems, and it arises while the show is being made.
    std::ofstream(noise, std::ios::binary) << std::string(4096, '\x5a');
    project.GetMusicList() = {noise};
    QString headline;
    QStringList shown;
    Publish([&](publishui::CDlgPublishHost& host) {
        // The temporary folder's place is taken by a file: no thumbnail can be made.
        fs::remove_all(dir / "temp");
        // Done inside drive, when the show is already written, so it disturbs only the upload.
        // This gives the second problem.
        std::ofstream(dir / "temp") << "not a folder";
        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
        ASSERT_TRUE(
            WaitUntil([&] { return host.CloseButton()->isEnabled(); }, std::chrono::seconds(60)));
        webui::CDlgUpload* page = Upload(host);
        EXPECT_TRUE(page->Failure().isEmpty()) << page->Failure().toStdString();
        EXPECT_TRUE(page->ResultLink()->isVisible());
        EXPECT_TRUE(page->ProblemList()->isVisible());
        headline = page->ProblemList()->HeadlineText();
        for (int i = 0; i < page->ProblemList()->List()->count(); ++i) {
            shown << page->ProblemList()->List()->item(i)->text();
        }
        Screenshot(&host, QStringLiteral("publish-host-upload-problems"));
        QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
    });
    // The count joins both stages: one problem from making the show and one from the upload. The
    // list keeps that order, with the music file first and the thumbnail second.
    EXPECT_EQ(headline, QStringLiteral("Your slide show has been uploaded with 2 problems:"));
    ASSERT_EQ(shown.size(), 2) << shown.join('|').toStdString();
    EXPECT_TRUE(shown[0].contains(QString::fromStdString(noise))) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains(QStringLiteral("thumbnail"))) << shown[1].toStdString();
    // The album went without its thumbnail, and was confirmed.
    const auto files = service.FileRequests();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].parts.back().filename, "myalbum.swf");
    ASSERT_EQ(service.EndRequests().size(), 1u);
    EXPECT_EQ(service.EndRequests()[0].Field("action"), "finished");
}

TEST_F(UploadHostTest, ATemplateShowThatCannotBeZippedIsNotSentAndSaysWhy) {
    ASSERT_TRUE(web::SaveAccount(keyring, "bert", "pw"));
    MakeTemplateProject(project, "fun", "party.xml");
    // The archive's place is taken by a folder the zip cannot replace.
    fs::create_directories(project.GetUploadZipPath() + "/inside");
    Publish([&](publishui::CDlgPublishHost& host) {
        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
        ASSERT_TRUE(
            WaitUntil([&] { return host.CloseButton()->isEnabled(); }, std::chrono::seconds(60)));
        EXPECT_EQ(Upload(host)->StatusText()->text(), QStringLiteral("Upload failed."));
        EXPECT_TRUE(
            Upload(host)->Failure().contains(QString::fromStdString(project.GetUploadZipPath())))
            << Upload(host)->Failure().toStdString();
        QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(boxes.Any(QStringLiteral("cannot be uploaded"))) << boxes.All().toStdString();
    // Packing comes before the first request, so a failure there leaves nothing to take back, and
    // no "canceled" notice is sent either.
    EXPECT_TRUE(service.Requests().empty());
}

// Counts the turns of the window thread's event loop.
class LoopTicks {
public:
    // The timer belongs to the thread that creates it, so the object has to be made on the window
    // thread. Its timeouts arrive only while that thread handles events.
    LoopTicks() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { ++ticks_; });
        timer_.start(10);
    }
    int Count() const { return ticks_; }
    // The loop keeps turning: a few more ticks arrive.
    bool Turning() {
        // Compares with the count at the time of the call, not with zero. If 5 ticks have passed,
        // it waits for the 8th, about 30 ms later at 10 ms a tick; on a blocked window thread the
        // count would stand still.
        const int before = ticks_;
        return WaitUntil([&] { return ticks_ >= before + 3; });
    }

private:
    QTimer timer_;
    int ticks_ = 0;
};

// The keyring was read by the account page's constructor on the window thread: a locked
// keyring's prompt or a slow session bus froze the publish window.
TEST_F(UploadHostTest, WhileTheKeyringIsReadTheAccountPageWaitsThenAStoredAccountGoesOn) {
    ASSERT_TRUE(web::SaveAccount(keyring, "bert", "pw"));
    // Keeps the lookup unanswered until Release(), so the page can be examined for as long as
    // needed in a state that normally passes quickly.
    keyring.HoldLookups();
    waitForAccount = false;
    Publish([&](publishui::CDlgPublishHost& host) {
        ASSERT_TRUE(keyring.WaitForHeldCall());
        // The last call to the keyring must come from a thread other than this one, which is the
        // window thread.
        EXPECT_NE(keyring.Callers().back(), std::this_thread::get_id());
        ASSERT_TRUE(host.AccountPage()->isVisible());
        EXPECT_TRUE(host.NextButton()->isVisible());
        EXPECT_FALSE(host.UploadButton()->isVisible());
        EXPECT_TRUE(host.CloseButton()->isEnabled());
        EXPECT_FALSE(Account(host)->IdEdit()->isEnabled());
        EXPECT_FALSE(Account(host)->PasswordEdit()->isEnabled());
        EXPECT_EQ(Account(host)->KeyringNoteLabel()->text(),
                  QStringLiteral("Reading the keyring..."));
        LoopTicks ticks;
        EXPECT_TRUE(ticks.Turning());
        Screenshot(&host, QStringLiteral("publish-host-reading-keyring"));
        // Next waits for the answer.
        ASSERT_TRUE(host.NextButton()->isEnabled());
        // The ID field is still empty, yet no warning may appear: whether an ID is missing is not
        // known before the keyring has answered.
        QTest::mouseClick(host.NextButton(), Qt::LeftButton);
        EXPECT_TRUE(host.AccountPage()->isVisible());
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.All().toStdString();

        keyring.Release();
        // The host moves on by itself after the answer.
        ASSERT_TRUE(WaitUntil([&] { return host.InfoPage()->isVisible(); }));
        EXPECT_FALSE(host.AccountPage()->isVisible());
        EXPECT_TRUE(host.UploadButton()->isVisible());
        EXPECT_TRUE(host.UploadButton()->isEnabled());
        EXPECT_FALSE(host.NextButton()->isVisible());
        QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(service.Requests().empty());
}

// A screen reader can fill the disabled fields; what it wrote is not replaced by the answer,
// and a Next pressed meanwhile applies it once the keyring has answered.
TEST_F(UploadHostTest, WhatIsTypedWhileTheKeyringIsReadIsKeptAndNextGoesOnAfterwards) {
    // The stored account differs from the typed one on purpose. If the answer overwrote the
    // fields, the checks below would find bert and pw instead of anna and secret.
    ASSERT_TRUE(web::SaveAccount(keyring, "bert", "pw"));
    keyring.HoldLookups();
    waitForAccount = false;
    Publish([&](publishui::CDlgPublishHost& host) {
        ASSERT_TRUE(keyring.WaitForHeldCall());
        ASSERT_TRUE(host.AccountPage()->isVisible());
        // setText() works on a disabled field, whereas simulated key presses would not reach it.
        Account(host)->IdEdit()->setText(QStringLiteral("anna"));
        Account(host)->PasswordEdit()->setText(QStringLiteral("secret"));
        QTest::mouseClick(host.NextButton(), Qt::LeftButton);
        keyring.Release();
        ASSERT_TRUE(WaitUntil([&] { return host.InfoPage()->isVisible(); }));
        EXPECT_EQ(Account(host)->IdEdit()->text(), QStringLiteral("anna"));
        // Going on with the typed account stores its password, and Upload becomes available only
        // when that is done. Closing earlier could leave the old password in the keyring for the
        // check below.
        ASSERT_TRUE(WaitUntil([&] { return host.UploadButton()->isEnabled(); }));
        QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
    });
    EXPECT_EQ(keyring.secrets[web::kAccountPasswordValue], "secret");
    std::string id, password;
    project.GetAccount(id, password);
    EXPECT_EQ(id, "anna");
    EXPECT_EQ(password, "secret");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.All().toStdString();
}

TEST_F(UploadHostTest, AStoreUnderWayKeepsUploadDisabledUntilTheKeyringHasIt) {
    // Holds stores only. Lookups are still answered, so Publish() can wait for the account page as
    // usual.
    keyring.HoldStores();
    Publish([&](publishui::CDlgPublishHost& host) {
        ASSERT_TRUE(host.AccountPage()->isVisible());
        EXPECT_TRUE(host.NextButton()->isEnabled());
        QTest::keyClicks(Account(host)->IdEdit(), QStringLiteral("anna"));
        QTest::keyClicks(Account(host)->PasswordEdit(), QStringLiteral("secret"));
        QTest::mouseClick(host.NextButton(), Qt::LeftButton);
        // The store is now under way and unanswered, which is the state the following checks need.
        // The album page is already showing; only Upload is kept back.
        ASSERT_TRUE(keyring.WaitForHeldCall());
        ASSERT_TRUE(host.InfoPage()->isVisible());
        EXPECT_TRUE(host.UploadButton()->isVisible());
        EXPECT_FALSE(host.UploadButton()->isEnabled());
        EXPECT_FALSE(host.NextButton()->isVisible());
        // A click on a disabled button has no effect, so the upload page must stay hidden.
        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
        EXPECT_FALSE(host.UploadPage()->isVisible());
        LoopTicks ticks;
        EXPECT_TRUE(ticks.Turning());

        keyring.Release();
        ASSERT_TRUE(WaitUntil([&] { return host.UploadButton()->isEnabled(); }));
        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
        EXPECT_TRUE(host.UploadPage()->isVisible());
        ASSERT_TRUE(
            WaitUntil([&] { return host.CloseButton()->isEnabled(); }, std::chrono::seconds(60)));
        EXPECT_TRUE(Upload(host)->Failure().isEmpty()) << Upload(host)->Failure().toStdString();
        QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
    });
    EXPECT_EQ(keyring.secrets[web::kAccountPasswordValue], "secret");
    EXPECT_EQ(service.FileRequests().size(), 2u);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.All().toStdString();
}

TEST_F(UploadHostTest, AKeyringThatRefusesThePasswordIsToldAndTheUploadStillGoes) {
    // Stores fail with this text, and the message box has to pass it on to the user.
    keyring.FailStores("the keyring is locked");
    Publish([&](publishui::CDlgPublishHost& host) {
        QTest::keyClicks(Account(host)->IdEdit(), QStringLiteral("anna"));
        QTest::keyClicks(Account(host)->PasswordEdit(), QStringLiteral("secret"));
        QTest::mouseClick(host.NextButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return boxes.Any(QStringLiteral("the keyring is locked")); }));
        ASSERT_TRUE(WaitUntil([&] { return host.UploadButton()->isEnabled(); }));
        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
        ASSERT_TRUE(
            WaitUntil([&] { return host.CloseButton()->isEnabled(); }, std::chrono::seconds(60)));
        EXPECT_TRUE(Upload(host)->Failure().isEmpty()) << Upload(host)->Failure().toStdString();
        QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(boxes.Any(QStringLiteral("could not be stored in the keyring")))
        << boxes.All().toStdString();
    // Nothing was stored, yet the request checked below carries the typed password. The upload
    // therefore does not depend on reading it back from the keyring.
    EXPECT_TRUE(keyring.secrets.empty());
    const auto files = service.FileRequests();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_NE(files[1].authorization.find(webtest::Base64("anna:secret")), std::string::npos);
}

// The notice to drop a stopped upload had no stop check and the whole stall time: a service
// that did not answer it kept Close disabled for a minute.
TEST_F(UploadHostTest, StopEndsTheUploadPromptlyWhenTheServiceNeverAnswersTheStopNotice) {
    ASSERT_TRUE(web::SaveAccount(keyring, "bert", "pw"));
    service.HoldFileAnswers();
    // The notice sent after a stop gets no answer. The held file answers are not released in this
    // test either, so the upload has to end without any reply from the service.
    service.HoldStopNotices();
    std::atomic<int> arrived{0};
    service.onFileRequest = [&](int) { ++arrived; };
    Publish([&](publishui::CDlgPublishHost& host) {
        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return arrived > 0; }, std::chrono::seconds(30)));
        ASSERT_TRUE(Upload(host)->StopButton()->isVisible());
        // Uses the upload page's own Stop button, and unlike the Cancel tests queues no answer for
        // a question.
        QTest::mouseClick(Upload(host)->StopButton(), Qt::LeftButton);
        // Well below the minute the notice could take before.
        ASSERT_TRUE(
            WaitUntil([&] { return host.CloseButton()->isEnabled(); }, std::chrono::seconds(30)));
        EXPECT_FALSE(host.CancelButton()->isEnabled());
        EXPECT_EQ(Upload(host)->StatusText()->text(), QStringLiteral("Upload canceled."));
        EXPECT_TRUE(Upload(host)->LogText()->isVisible());
        EXPECT_TRUE(Upload(host)->LogText()->toPlainText().contains(QStringLiteral(
            "Upload stopped: the service did not answer the notice to drop what it received.")))
            << Upload(host)->LogText()->toPlainText().toStdString();
        Screenshot(&host, QStringLiteral("publish-host-upload-stopped"));
        QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
    });
    // The service did receive the notice. Only its answer was missing, as the log line says.
    EXPECT_EQ(service.StopNoticesArrived(), 1);
}

// Packing a template show for its upload ran on the window thread, which froze until the
// archive was written and could not be cancelled.
TEST_F(UploadHostTest, TheShowIsPackedOffTheWindowThreadAndCancelStopsItBeforeAnythingIsSent) {
    ASSERT_TRUE(web::SaveAccount(keyring, "bert", "pw"));
    MakeTemplateProject(project, "fun", "party.xml");
    // The large file is added once the show has been written, so only the packing for the upload
    // has to deal with it. It is 64 GiB long, or 68,719,476,736 bytes.
    Publish([&](publishui::CDlgPublishHost& host) {
        // Far more to pack than can be packed while the test looks (a sparse file takes no
        // disk space).
        ASSERT_TRUE(webtest::MakeSparseFile(
            (fs::path(project.GetAlbumFolder()) / "big.bin").string(), 64ull << 30));
        LoopTicks ticks;
        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
        QProgressBar* bar = Upload(host)->TotalBar();
        ASSERT_TRUE(WaitUntil(
            [&] {
                return Upload(host)->StatusText()->text() ==
                           QStringLiteral("Packing the slide show for the upload...") &&
                       bar->value() > 0;
            },
            std::chrono::seconds(60)));
        // The bar moves while the window keeps turning.
        const int packed = bar->value();
        ASSERT_TRUE(WaitUntil([&] { return bar->value() > packed; }, std::chrono::seconds(60)));
        EXPECT_TRUE(ticks.Turning());
        EXPECT_EQ(Upload(host)->StatusText()->text(),
                  QStringLiteral("Packing the slide show for the upload..."));
        EXPECT_FALSE(host.CloseButton()->isEnabled());
        Screenshot(&host, QStringLiteral("publish-host-packing"));

        boxes.answers.push_back(QMessageBox::Yes);
        QTest::mouseClick(host.CancelButton(), Qt::LeftButton);
        ASSERT_TRUE(
            WaitUntil([&] { return host.CloseButton()->isEnabled(); }, std::chrono::seconds(30)));
        EXPECT_EQ(Upload(host)->StatusText()->text(), QStringLiteral("Upload canceled."));
        EXPECT_TRUE(Upload(host)->LogText()->toPlainText().contains(
            QStringLiteral("Upload stopped before anything was sent.")));
        QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
    });
    // Canceled while packing, so there is no album to drop and no end request. The half-written
    // archive must be gone as well.
    EXPECT_TRUE(service.Requests().empty());
    EXPECT_FALSE(fs::exists(project.GetUploadZipPath()));
}

TEST_F(UploadHostTest, TheSizeLimitIsCheckedOnTheFinishedArchive) {
    ASSERT_TRUE(web::SaveAccount(keyring, "bert", "pw"));
    MakeTemplateProject(project, "fun", "party.xml");
    Publish([&](publishui::CDlgPublishHost& host) {
        // Bytes that do not compress take the archive past 10 MiB.
        {
            // The fixed seed gives the same bytes on every run, so the archive's size does not
            // vary.
            std::mt19937 random(7);
            // 1 MiB more than the limit: with 10 MiB that makes 11,534,336 bytes. Random bytes do
            // not shrink when packed, so the archive ends up above the limit too.
            std::string noise(web::kUploadSizeLimit + (1 << 20), '\0');
            for (char& c : noise) c = static_cast<char>(random());
            std::ofstream(fs::path(project.GetAlbumFolder()) / "noise.bin", std::ios::binary)
                << noise;
        }
        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
        ASSERT_TRUE(
            WaitUntil([&] { return host.CloseButton()->isEnabled(); }, std::chrono::seconds(120)));
        EXPECT_EQ(Upload(host)->StatusText()->text(), QStringLiteral("Upload failed."));
        // The refused archive stays on disk, unlike the one from a canceled packing, and can be
        // measured here.
        EXPECT_GT(fs::file_size(project.GetUploadZipPath()), web::kUploadSizeLimit);
        QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(boxes.Any(QStringLiteral(
        "Exceed the upload size limit 10.0 mb, please delete some photo and try again later!")))
        << boxes.All().toStdString();
    EXPECT_TRUE(service.Requests().empty());
}

// The old slide-show folder of a template publish was deleted on the window thread before
// the job started.
TEST_F(UploadHostTest, TheOldShowIsReplacedOffTheWindowThreadAndACancelBeforeKeepsIt) {
    MakeTemplateProject(project, "fun", "party.xml");
    project.SetOutputType(0);
    const fs::path old = fs::path(project.GetAlbumFolder()) / "old-slide.jpg";
    fs::create_directories(old.parent_path());
    std::ofstream(old) << "an older show";
    // Used for a handshake with the worker thread: the worker sets reached and then waits, and the
    // window thread sets go to let it continue. The mutex guards both flags and the thread id.
    std::mutex mutex;
    std::condition_variable cv;
    bool reached = false;
    bool go = false;
    std::thread::id worker;
    // Publish() is not used here because onPreparing has to be set before the host opens, and
    // because the host is canceled while the job is still running.
    publish->runHost = [&](QDialog& dialog) {
        auto* host = dynamic_cast<publishui::CDlgTemplatePublishHost*>(&dialog);
        EXPECT_NE(host, nullptr);
        if (host == nullptr) return static_cast<int>(QDialog::Rejected);
        host->onPreparing = [&] {
            std::unique_lock lock(mutex);
            reached = true;
            worker = std::this_thread::get_id();
            cv.notify_all();
            // The condition also covers a go that was set before the wait began, as well as
            // spurious wake-ups. The time limit lets the worker finish even if the test never gets
            // as far as setting go.
            cv.wait_for(lock, std::chrono::seconds(30), [&] { return go; });
        };
        host->open();
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard lock(mutex);
            return reached;
        }));
        // The worker writes its id under the same lock as reached, so the value is complete once
        // reached has been seen.
        EXPECT_NE(worker, std::this_thread::get_id());
        EXPECT_TRUE(host->isVisible());
        EXPECT_EQ(host->ProgressPage()->Status(),
                  QStringLiteral("Preparing the slide-show folder..."));
        LoopTicks ticks;
        EXPECT_TRUE(ticks.Turning());
        boxes.answers.push_back(QMessageBox::Yes);
        // Cancel is pressed while the worker is still held, so the job learns of it before it can
        // touch the old folder. Setting go first would leave the outcome to chance.
        QTest::mouseClick(host->CancelButton(), Qt::LeftButton);
        {
            std::lock_guard lock(mutex);
            go = true;
            cv.notify_all();
        }
        // No button is pressed to close it: a canceled host goes away by itself, with the result
        // Rejected.
        EXPECT_TRUE(WaitUntil([&] { return !host->isVisible(); }, std::chrono::seconds(60)));
        return host->result();
    };
    QTest::mouseClick(publish->PublishButton(), Qt::LeftButton);
    EXPECT_EQ(publish->LastHostResult(), QDialog::Rejected);
    EXPECT_TRUE(fs::exists(old));
    EXPECT_TRUE(boxes.Any(QStringLiteral("Do you really want to cancel the operation?")));
    // A cancel must not be reported as a show that failed.
    EXPECT_FALSE(boxes.Any(QStringLiteral("could not be made"))) << boxes.All().toStdString();
}

}  // namespace
