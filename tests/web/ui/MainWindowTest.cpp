/*
 * Starts the whole program through ShellFixture, with a fake service as its update server, and
 * checks how the main window deals with version checks. The check at start-up must reach the
 * window and yet show nothing, and a setting turns it off. The menu commands must open the account
 * page and the right dialogs. Settings are written before Start, since the check may run while the
 * program is still starting.
 */
#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "FakeService.h"
#include "WebUiTestSupport.h"
#include "app/OrbaliaDialog.h"
#include "tests/app/ShellTestSupport.h"
#include "web/VersionCheck.h"
#include "web/ui/DlgNewVersion.h"
#include "web/ui/DlgSignIn.h"
#include "widgets/core/WindowMessage.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCreateAccount = 32815;
constexpr int kSignIn = 32816;
constexpr int kCheckVersion = 32776;

// Counts the version check's messages that reach the main window. Installed on the
// application before the program starts, so that an answer which comes while the program is
// still starting is counted too.
class MessageCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* target, QEvent* event) override {
        // An application-wide filter sees events for all kinds of objects, so both the event type
        // and the receiver are tested; the type test also makes the cast below valid.
        if (event->type() == app::WindowMessageEvent::EventType() &&
            qobject_cast<app::COrbaliaDialog*>(target) != nullptr) {
            const auto msg = static_cast<app::WindowMessageEvent*>(event)->Msg();
            // Adds 1 when the message lies in the range and 0 otherwise, which relies on the
            // version messages being numbered without a gap for others from AVAILABLE up to ERROR.
            count += msg >= web::WM_NEWVERSION_AVAILABLE && msg <= web::WM_NEWVERSION_ERROR;
        }
        // Lets the event travel on, so the window still handles what was counted.
        return false;
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No keyring reachable: the sign-in page must not touch the user's.
        f.env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + f.temp / "no-bus");
        f.env.Set("XDG_DATA_HOME", f.temp / "data");
        webuitest::WriteSetting("UpdateAddress", service.Url());
    }
    void TearDown() override {
        // A test may leave this fixture's program unstarted, and then there is no main window to
        // shut down.
        if (f.app->MainWindow()) {
            f.app->ExitInstance();
        }
    }

    int VersionRequests() const { return service.VersionRequests(); }
    // Visible windows other than the main window and the splash.
    static QStringList OtherWindows(QWidget* main) {
        QStringList names;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Top-level widgets include hidden ones, so only visible windows count.
            if (w != main && w->isVisible() &&
                QByteArray(w->metaObject()->className()) != "app::CSplashWnd") {
                names << w->objectName() + "/" + w->metaObject()->className();
            }
        }
        return names;
    }

    // Declared before the shell, so it is destroyed after it and the program never outlives its
    // server.
    webtest::FakeService service;
    shelltest::ShellFixture f;
};

// An error, a newer version and a current one must look the same to the user at start-up.
TEST_F(MainWindowTest, StartUpCheckReportsToTheWindowWhichShowsNothing) {
    for (const auto& [status, file] :
         {std::pair{404, ""}, std::pair{200, "[Gerneral]\nversion=403\nbuild=0\n"},
          std::pair{200, "[Gerneral]\nversion=402\nbuild=1\n"}}) {
        SCOPED_TRACE(file);
        service.SetVersionFile(status, file);
        // Each round starts a program of its own with its own folders, so the environment and the
        // update address are set again; the fixture's f is not started here.
        shelltest::ShellFixture run;
        run.env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + run.temp / "no-bus");
        run.env.Set("XDG_DATA_HOME", run.temp / "data");
        webuitest::WriteSetting("UpdateAddress", service.Url());
        // The service is shared by the rounds and its count keeps growing, so each round compares
        // with the count before it.
        const int before = VersionRequests();
        MessageCounter counter;
        // Has to precede Start, or an early answer would be missed and the wait below would time
        // out.
        QCoreApplication::instance()->installEventFilter(&counter);
        run.Start();
        app::COrbaliaDialog* window = run.app->MainWindow();
        ASSERT_TRUE(
            webuitest::WaitUntil([&] { return counter.count == 1; }, std::chrono::seconds(60)));
        EXPECT_EQ(VersionRequests(), before + 1);
        // Nothing shown, nothing said; an error's text is not left waiting.
        EXPECT_TRUE(OtherWindows(window).isEmpty()) << OtherWindows(window).join(',').toStdString();
        EXPECT_TRUE(run.prompts->told.isEmpty());
        EXPECT_EQ(window->StatusText(), "Please click the add button to get started.");
        EXPECT_TRUE(web::CNewVersionTarget::TakeErrorText().empty());
        QCoreApplication::instance()->removeEventFilter(&counter);
        run.app->ExitInstance();
    }
}

TEST_F(MainWindowTest, StartUpCheckFollowsTheSetting) {
    webuitest::WriteSetting("CheckNewVersion", std::uint32_t{0});
    service.SetVersionFile(200, "[Gerneral]\nversion=403\n");
    f.Start();
    // A check that never happens gives nothing to wait for, so the test allows half a second for a
    // wrong one to show up.
    webuitest::Spin(500ms);
    EXPECT_EQ(VersionRequests(), 0);
}

TEST_F(MainWindowTest, AccountAndVersionCommandsOpenTheirPagesAndDialogs) {
    service.SetVersionFile(200, "[Gerneral]\nversion=402\nbuild=0\n");
    // Without the check at start-up, the single request counted at the end can only come from the
    // menu command.
    webuitest::WriteSetting("CheckNewVersion", std::uint32_t{0});
    webuitest::WriteSetting("ServiceAddress", "https://photos.test.example");
    f.Start();
    app::COrbaliaDialog* window = f.app->MainWindow();
    for (int id : {kCreateAccount, kSignIn, kCheckVersion}) {
        ASSERT_NE(window->Action(id), nullptr) << id;
        EXPECT_TRUE(window->Action(id)->isEnabled()) << id;
    }

    window->Action(kCreateAccount)->trigger();
    EXPECT_EQ(f.launched,
              std::vector<std::string>{"https://photos.test.example/member/reg.php?maker=yes"});

    QStringList ran;
    QString verdict;
    // Stands in for running a dialog: the version dialog is shown, read and closed here, while the
    // sign-in dialog is only looked at.
    f.app->runDialog = [&](QWidget* dialog) {
        ran << dialog->metaObject()->className();
        if (auto* check = qobject_cast<webui::CDlgNewVersion*>(dialog)) {
            EXPECT_EQ(check->m_bFromMenu, 1);
            check->show();
            // The text starts as the "Checking" message, which also begins with two line breaks,
            // so the wait needs the first letters of the verdict. A timeout is caught by the
            // comparison of verdict below.
            webuitest::WaitUntil([&] { return check->MessageText().startsWith("\n\nCongrat"); });
            verdict = check->MessageText();
            check->done(QDialog::Accepted);
        }
        if (auto* signIn = qobject_cast<webui::CDlgSignIn*>(dialog)) {
            EXPECT_TRUE(signIn->windowTitle().contains("https://photos.test.example"));
        }
    };
    window->Action(kSignIn)->trigger();
    window->Action(kCheckVersion)->trigger();
    // Names and order both matter: one dialog for each command, in the order they were triggered.
    EXPECT_EQ(ran, (QStringList{"webui::CDlgSignIn", "webui::CDlgNewVersion"}));
    EXPECT_EQ(verdict, "\n\nCongratulations! You are currently running the latest version.");
    EXPECT_EQ(VersionRequests(), 1);
}

}  // namespace
