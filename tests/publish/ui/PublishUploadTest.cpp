// The upload road of the publish hosts: account page, album page and upload page against the
// loopback photo-sharing service.
#include "FakeService.h"
#include "PublishUiSupport.h"

#include "document/AlbumProject.h"
#include "publish/ui/CDialogStepPublish.h"
#include "publish/ui/CDlgPublish.h"
#include "publish/ui/CDlgPublishHost.h"
#include "publish/ui/CDlgPublishOK.h"
#include "publish/ui/CPanelOutput.h"
#include "web/Account.h"
#include "web/Keyring.h"
#include "web/ui/CDlgUpload.h"
#include "web/ui/CNimbaloInfo.h"
#include "web/ui/NimbaloID.h"
#include "widgets/core/MessageBoxHook.h"
#include "widgets/core/PageFactory.h"
#include "widgets/core/UIDataManager.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace publishuitest;

namespace {

class MemoryKeyring : public web::SecretStore {
public:
    bool Store(const std::string& name, const std::string& secret, std::string*) override {
        secrets[name] = secret;
        return true;
    }
    bool Lookup(const std::string& name, std::string& secret, std::string* error) override {
        if (error) error->clear();
        auto it = secrets.find(name);
        if (it == secrets.end()) return false;
        secret = it->second;
        return true;
    }
    bool Remove(const std::string& name, std::string*) override {
        secrets.erase(name);
        return true;
    }
    std::map<std::string, std::string> secrets;
};

class UploadHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::GetUIDataManager().Clear();
        app::ClearPageFactories();
        FillProject(project, dir, 2);
        project.SetOutputType(2);
        project.SetAccount("", "");
        project.SetUploadInfo("", "", "", 0);
        app::RegisterPageFactory(QStringLiteral("CNimbaloID"), [this](QWidget* parent) {
            auto* page = new webui::CNimbaloID(parent, &keyring);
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
            page->serviceAddress = service.Url();
            page->launcher = [](const std::string&, std::string*) { return true; };
            return page;
        });
        step = std::make_unique<publishui::CDialogStepPublish>(project);
        step->resize(900, 620);
        step->show();
        publish = step->OutputPanel()->PublishPage();
    }
    void TearDown() override { app::ClearPageFactories(); }

    // Publishes, lets `drive` act on the host once the show is written, and waits for the end.
    int Publish(const std::function<void(publishui::CDlgPublishHost&)>& drive) {
        publish->runHost = [&](QDialog& dialog) {
            auto& host = dynamic_cast<publishui::CDlgPublishHost&>(dialog);
            host.open();
            EXPECT_TRUE(WaitUntil([&] { return host.CloseButton()->isEnabled(); },
                                  std::chrono::seconds(120)))
                << host.FailureText().toStdString();
            drive(host);
            EXPECT_TRUE(WaitUntil([&] { return !host.isVisible(); }, std::chrono::seconds(60)));
            return host.result();
        };
        QTest::mouseClick(publish->PublishButton(), Qt::LeftButton);
        return publish->LastHostResult();
    }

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
    CAlbumProject& project = GetAlbumProject();
    BoxRecorder boxes;
    MemoryKeyring keyring;
    webtest::FakeService service;
    std::unique_ptr<publishui::CDialogStepPublish> step;
    publishui::CDlgPublish* publish = nullptr;
};

TEST_F(UploadHostTest, TheAccountAndAlbumPagesLeadToAnUploadTheServiceConfirms) {
    QString finalStatus;
    const int result = Publish([&](publishui::CDlgPublishHost& host) {
        // No stored account: the account page and "Next >>" first.
        ASSERT_TRUE(host.AccountPage()->isVisible());
        EXPECT_TRUE(host.NextButton()->isVisible());
        EXPECT_FALSE(host.CancelButton()->isVisible());
        Screenshot(&host, QStringLiteral("publish-host-account"));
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
        EXPECT_TRUE(Info(host)->PublicRadio()->isChecked());
        QTest::keyClicks(Info(host)->TitleEdit(), QStringLiteral("Our holiday"));
        QTest::keyClicks(Info(host)->TagsEdit(), QStringLiteral("sea sun"));
        QTest::mouseClick(Info(host)->PrivateRadio(), Qt::LeftButton);
        Screenshot(&host, QStringLiteral("publish-host-album"));
        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
        EXPECT_TRUE(host.UploadPage()->isVisible());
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
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].parts.back().filename, "myalbum.swf");
    EXPECT_EQ(files[1].parts.back().size, fs::file_size(dir / "out/myalbum.swf"));
    EXPECT_NE(files[1].authorization.find(webtest::Base64("anna:secret")), std::string::npos)
        << files[1].authorization;
    const auto ends = service.EndRequests();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].Field("action"), "finished");
    EXPECT_EQ(ends[0].Field("title"), "Our holiday");
    EXPECT_EQ(ends[0].Field("tag"), "sea sun");
    EXPECT_EQ(ends[0].Field("privacy"), "private");
    EXPECT_EQ(keyring.secrets[web::kAccountPasswordValue], "secret");
}

TEST_F(UploadHostTest, AStoredAccountGoesStraightToTheAlbumPage) {
    ASSERT_TRUE(web::SaveAccount(keyring, "bert", "pw"));
    const int result = Publish([&](publishui::CDlgPublishHost& host) {
        EXPECT_TRUE(host.InfoPage()->isVisible());
        EXPECT_FALSE(host.AccountPage()->isVisible());
        EXPECT_TRUE(host.UploadButton()->isVisible());
        EXPECT_FALSE(host.NextButton()->isVisible());
        QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(service.Requests().empty());
}

TEST_F(UploadHostTest, AnUploadTheServiceRefusesEndsWithItsReason) {
    ASSERT_TRUE(web::SaveAccount(keyring, "bert", "pw"));
    service.fileAnswer = [](const webtest::ReceivedRequest&, int) {
        return std::string("704\nquota\nyour album space is full\n");
    };
    Publish([&](publishui::CDlgPublishHost& host) {
        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
        ASSERT_TRUE(
            WaitUntil([&] { return host.CloseButton()->isEnabled(); }, std::chrono::seconds(60)));
        EXPECT_TRUE(WaitUntil([&] { return boxes.Any(QStringLiteral("Upload Failed")); }));
        EXPECT_EQ(Upload(host)->StatusText()->text(), QStringLiteral("Upload failed."));
        EXPECT_FALSE(Upload(host)->Failure().isEmpty());
        QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
    });
    EXPECT_EQ(service.FileRequests().size(), 1u);
    ASSERT_EQ(service.EndRequests().size(), 1u);
    EXPECT_EQ(service.EndRequests()[0].Field("action"), "canceled");
}

TEST_F(UploadHostTest, CancelDuringTheUploadAsksAndStopsIt) {
    ASSERT_TRUE(web::SaveAccount(keyring, "bert", "pw"));
    service.HoldFileAnswers();
    std::atomic<int> arrived{0};
    service.onFileRequest = [&](int) { ++arrived; };
    Publish([&](publishui::CDlgPublishHost& host) {
        QTest::mouseClick(host.UploadButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return arrived > 0; }, std::chrono::seconds(30)));
        EXPECT_TRUE(WaitUntil([&] {
            return Upload(host)->StatusText()->text().startsWith(QStringLiteral("Uploading file"));
        }));
        Screenshot(&host, QStringLiteral("publish-host-uploading"));
        boxes.answers.push_back(QMessageBox::Yes);
        QTest::mouseClick(host.CancelButton(), Qt::LeftButton);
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
    EXPECT_TRUE(service.Requests().empty());
}

}  // namespace
