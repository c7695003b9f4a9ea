#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "FakeService.h"
#include "WebUiTestSupport.h"
#include "platform/BackgroundJoin.h"
#include "tests/app/ShellTestSupport.h"
#include "web/VersionCheck.h"
#include "web/ui/DlgNewVersion.h"
#include "web/ui/StartupVersionCheck.h"
#include "widgets/controls/HyperlinkCtrl.h"
#include "widgets/core/WindowMessage.h"

namespace {

using namespace std::chrono_literals;

const QString kChecking =
    "\n\nChecking new version of Pictavo Professional v4.02 online, please waiting...";

class NewVersionTest : public ::testing::Test {
protected:
    void SetUp() override { webuitest::WriteSetting("UpdateAddress", service.Url()); }

    int VersionRequests() const { return service.VersionRequests(); }

    webuitest::UserEnvironment user;
    webtest::FakeService service;
};

TEST_F(NewVersionTest, FromTheMenuItChecksAndShowsTheVerdict) {
    struct Case {
        const char* name;
        int status;
        const char* file;
        QString text;  // exact, or the start of an error text
        bool linkShown;
    };
    const Case cases[] = {
        {"newer-version", 200, "[Gerneral]\nversion=403\nbuild=0\n",
         "A new version is available.\nVersion:4.03\nBuild:0\nPlease download it by clicking "
         "the following link and upgrade.",
         true},
        {"newer-build", 200, "[Gerneral]\nversion=402\nbuild=1800\n",
         "A new version is available.\nVersion:4.02\nBuild:1800\nPlease download it by clicking "
         "the following link and upgrade.",
         true},
        {"current", 200, "[Gerneral]\nversion=402\nbuild=1799\n",
         "\n\nCongratulations! You are currently running the latest version.", false},
        {"error", 404, "",
         "Error while getting version information from Pictavo Professional v4.02 due to the "
         "following reason:\n",
         false},
    };
    webuitest::WriteSetting("WebsiteURL", "https://www.pictavo.example");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.SetVersionFile(c.status, c.file, 300);
        webui::CDlgNewVersion dialog;
        dialog.m_bFromMenu = 1;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Check new version online...");
        EXPECT_EQ(dialog.MessageText(), kChecking);
        EXPECT_FALSE(dialog.Link()->isVisible());
        ASSERT_TRUE(webuitest::WaitUntil([&] { return dialog.MessageText() != kChecking; }));
        const QString text = dialog.MessageText();
        if (c.status == 200) {
            EXPECT_EQ(text, c.text);
        } else {
            EXPECT_TRUE(text.startsWith(c.text)) << text.toStdString();
            EXPECT_TRUE(text.contains("404")) << text.toStdString();
            EXPECT_TRUE(text.endsWith("Please make sure your internet connection is working."))
                << text.toStdString();
        }
        EXPECT_EQ(dialog.MessageLabel()->text(), text);
        EXPECT_EQ(dialog.Link()->isVisible(), c.linkShown);
        EXPECT_EQ(dialog.WebsiteLabel()->isVisible(), c.linkShown);
        shelltest::SaveScreenshot(&dialog, QStringLiteral("webui-new-version-") + c.name);
        QTest::mouseClick(dialog.findChild<QPushButton*>("Close"), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(VersionRequests(), 4);
}

TEST_F(NewVersionTest, TheLinkShowsTheProductPageAndLeadsToTheUpgradePage) {
    webuitest::WriteSetting("WebsiteURL", "https://pictavo.test.example/");
    webuitest::WriteSetting("UpgradeURL", "https://pictavo.test.example/upgrade");
    webui::CDlgNewVersion dialog;  // not from the menu: no check, the link at once
    dialog.show();
    webuitest::Spin(300ms);
    EXPECT_EQ(VersionRequests(), 0);
    EXPECT_FALSE(dialog.CheckRunning());
    EXPECT_TRUE(dialog.Link()->isVisible());
    EXPECT_TRUE(dialog.WebsiteLabel()->isVisible());
    EXPECT_EQ(dialog.Link()->text(), "https://pictavo.test.example/");
    EXPECT_EQ(dialog.Link()->GetURL(), "https://pictavo.test.example/upgrade");
    EXPECT_EQ(dialog.Link()->CurrentColor(), QColor(0x64, 0, 0));
    dialog.Link()->SetVisited(true);
    EXPECT_EQ(dialog.Link()->CurrentColor(), QColor(0x14, 0x14, 0xFF));
    // Opening the link goes to the upgrade page.
    std::vector<std::string> opened;
    dialog.Link()->SetOpener([&](const std::string& url) {
        opened.push_back(url);
        return app::CHyperlinkCtrl::OpenResult{33, {}};
    });
    QTest::mouseClick(dialog.Link(), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{"https://pictavo.test.example/upgrade"});
    // Without those settings the link falls back to the update server.
    webuitest::WriteSetting("WebsiteURL", std::string());
    webuitest::WriteSetting("UpgradeURL", std::string());
    webui::CDlgNewVersion plain;
    plain.show();
    EXPECT_EQ(plain.Link()->text().toStdString(), service.Url());
    EXPECT_EQ(plain.Link()->GetURL().toStdString(), service.Url());
}

TEST_F(NewVersionTest, ClosingBeforeTheAnswerDropsIt) {
    service.SetVersionFile(200, "[Gerneral]\nversion=403\nbuild=0\n", 1500);
    auto dialog = std::make_unique<webui::CDlgNewVersion>();
    dialog->m_bFromMenu = 1;
    dialog->show();
    ASSERT_TRUE(webuitest::WaitUntil([&] { return VersionRequests() == 1; }));
    QTest::mouseClick(dialog->findChild<QPushButton*>("Close"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->CheckRunning());
    // No window is the target any more: a late answer goes nowhere, and one that was on its way
    // when the dialog closed is dropped.
    EXPECT_FALSE(web::CNewVersionTarget::Post(web::WM_NEWVERSION_CURRENT, 402, 0));
    QCoreApplication::postEvent(dialog.get(),
                                new app::WindowMessageEvent(web::WM_NEWVERSION_AVAILABLE, 403, 0));
    webuitest::Spin(300ms);
    EXPECT_EQ(dialog->MessageText(), kChecking);
    EXPECT_FALSE(dialog->Link()->isVisible());

    // A dialog destroyed while its check waits for the server leaves nothing behind.
    auto second = std::make_unique<webui::CDlgNewVersion>();
    second->m_bFromMenu = 1;
    second->show();
    ASSERT_TRUE(webuitest::WaitUntil([&] { return VersionRequests() == 2; }));
    second.reset();
    EXPECT_FALSE(web::CNewVersionTarget::Post(web::WM_NEWVERSION_CURRENT, 402, 0));
    webuitest::Spin(1800ms);  // past the server's answer
    EXPECT_EQ(dialog->MessageText(), kChecking);
}

// Milliseconds this thread has been ready to run but waiting for a processor (Linux scheduler
// statistics); 0 where unknown.
qint64 ProcessorWaitMs() {
    std::ifstream in("/proc/thread-self/schedstat");
    long long running = 0, waiting = 0;
    if (!(in >> running >> waiting)) return 0;
    return waiting / 1000000;
}

// Does `goAway` on the window thread and gives how long until the window answered a timer
// event after it, less the time the thread waited for a processor on a busy machine.
qint64 MsUntilTheWindowAnswers(const std::function<void()>& goAway) {
    const qint64 waitedBefore = ProcessorWaitMs();
    QElapsedTimer clock;
    clock.start();
    goAway();
    bool answered = false;
    qint64 ms = 0;
    QTimer::singleShot(0, [&] {
        ms = std::max<qint64>(0, clock.elapsed() - (ProcessorWaitMs() - waitedBefore));
        answered = true;
    });
    EXPECT_TRUE(webuitest::WaitUntil([&] { return answered; }));
    return ms;
}

TEST_F(NewVersionTest, TheWindowAnswersAtOnceWhenACheckGoesWhileItsConnectWaits) {
    // The server takes no connection: a check that is not stopped in its connect holds on for
    // the whole connect timeout (15 s).
    webtest::NoConnectionServer server;
    ASSERT_TRUE(server.Full());
    webuitest::WriteSetting("UpdateAddress", server.Url());
    struct Way {
        const char* name;
        std::function<void(std::unique_ptr<webui::CDlgNewVersion>&)> go;
    };
    const Way ways[] = {
        {"Close",
         [](std::unique_ptr<webui::CDlgNewVersion>& dialog) {
             QTest::mouseClick(dialog->findChild<QPushButton*>("Close"), Qt::LeftButton);
             EXPECT_FALSE(dialog->isVisible());
             EXPECT_EQ(dialog->result(), QDialog::Accepted);
         }},
        {"destroyed", [](std::unique_ptr<webui::CDlgNewVersion>& dialog) { dialog.reset(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        auto dialog = std::make_unique<webui::CDlgNewVersion>();
        dialog->m_bFromMenu = 1;
        dialog->show();
        ASSERT_TRUE(webuitest::WaitUntil([&] { return server.WaitingConnects() > 0; }));
        EXPECT_LT(MsUntilTheWindowAnswers([&] { way.go(dialog); }), 100)
            << "the window waited for the connect";
        // The check's thread ends on its own soon after, and is joined away from the window.
        EXPECT_TRUE(platform::WaitForBackgroundJoins(std::chrono::seconds(10)));
        EXPECT_EQ(server.WaitingConnects(), 0);
    }

    // The main window's check at start-up lets the window go at once too.
    QWidget window;
    auto check = std::make_unique<webui::CStartupVersionCheck>(&window);
    ASSERT_TRUE(check->Start(webui::UserVersionCheckSettings()));
    ASSERT_TRUE(webuitest::WaitUntil([&] { return server.WaitingConnects() > 0; }));
    EXPECT_LT(MsUntilTheWindowAnswers([&] { check.reset(); }), 100)
        << "the main window waited for the connect";
    EXPECT_TRUE(platform::WaitForBackgroundJoins(std::chrono::seconds(10)));
}

TEST_F(NewVersionTest, AnUnreachableServerIsReportedWithItsReason) {
    webtest::DroppingServer gone(0);
    webuitest::WriteSetting("UpdateAddress", gone.Url());
    webui::CDlgNewVersion dialog;
    dialog.m_bFromMenu = 1;
    dialog.show();
    ASSERT_TRUE(webuitest::WaitUntil([&] { return dialog.MessageText() != kChecking; }));
    const QString prefix =
        "Error while getting version information from Pictavo Professional v4.02 due to the "
        "following reason:\n";
    const QString suffix = "Please make sure your internet connection is working.";
    const QString text = dialog.MessageText();
    ASSERT_TRUE(text.startsWith(prefix)) << text.toStdString();
    ASSERT_TRUE(text.endsWith(suffix)) << text.toStdString();
    const QString reason = text.mid(prefix.size(), text.size() - prefix.size() - suffix.size());
    EXPECT_FALSE(reason.trimmed().isEmpty()) << text.toStdString();
    EXPECT_TRUE(reason.endsWith('\n')) << "the suffix starts on a line of its own";
    // The text was taken: nothing waits in the slot.
    EXPECT_TRUE(web::CNewVersionTarget::TakeErrorText().empty());
}

}  // namespace
