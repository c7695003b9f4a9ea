/*
 * Drives the sign-in dialog with real Qt events and checks where the account ends up: in the album
 * project, in the settings on disk and in a secret store. The fixture gives each test a temporary
 * user, and recorders put in place of the page's message box and launcher collect what the user
 * would have been told or sent to. The page reads and stores while the event loop runs, so tests
 * wait until it is idle before judging its fields. Two tests need the private keyring, one runs
 * only without it, and the others run in both setups, several with a fake store.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "HeldKeyring.h"
#include "WebUiTestSupport.h"
#include "document/AlbumProject.h"
#include "platform/RegistryStore.h"
#include "tests/app/ShellTestSupport.h"
#include "web/Account.h"
#include "web/Keyring.h"
#include "web/ui/DlgSignIn.h"
#include "web/ui/NimbaloID.h"

namespace {

using webuitest::UserEnvironment;

class SignInTest : public ::testing::Test {
protected:
    // The album project is shared by the whole process, so an account left by one test would leak
    // into the next; it is cleared here and again in TearDown(). The member user already exists
    // when this runs, so the address is written with the redirected folders in force.
    void SetUp() override {
        GetAlbumProject().SetAccount("", "");
        webuitest::WriteSetting("ServiceAddress", "https://photos.test.example:8443");
    }
    void TearDown() override { GetAlbumProject().SetAccount("", ""); }

    // A shown dialog whose messages are recorded, once the keyring has answered.
    std::unique_ptr<webui::CDlgSignIn> Open(web::SecretStore* keyring = nullptr) {
        auto dialog = std::make_unique<webui::CDlgSignIn>(nullptr, keyring);
        // The recorders capture the fixture, so a dialog must not outlive its test. Recording a
        // message returns at once, which keeps the test from waiting for someone to close a box.
        dialog->Page()->messageBox = [this](QWidget*, const QString& text) { told << text; };
        dialog->Page()->launcher = [this](const std::string& target, std::string*) {
            launched.push_back(target);
            return true;
        };
        dialog->show();
        dialog->activateWindow();
        // Qt gives keyboard focus only to a widget in the active window, so the focus checks in
        // the tests depend on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function
        // that returns a value. A timeout is reported and the dialog is still returned.
        EXPECT_TRUE(WaitUntilIdle(*dialog));
        return dialog;
    }

    // The page has read (or stored) the account.
    static bool WaitUntilIdle(webui::CDlgSignIn& dialog) {
        // IsBusy() is polled while events are processed, which lets the page receive its answer.
        // The limit is 30 seconds instead of the 10 that WaitUntil() has by default.
        return webuitest::WaitUntil([&] { return !dialog.Page()->IsBusy(); },
                                    std::chrono::seconds(30));
    }

    // setText() sends no key events and moves no focus, so a test can choose the focus separately.
    static void Fill(webui::CDlgSignIn& dialog, const QString& id, const QString& password) {
        dialog.Page()->IdEdit()->setText(id);
        dialog.Page()->PasswordEdit()->setText(password);
    }

    // Declared first, so it is constructed before and destroyed after the two recorders below.
    UserEnvironment user;
    // Texts the page passed to its message box, in order; it grows over all dialogs of one test
    // unless cleared.
    QStringList told;
    std::vector<std::string> launched;
};

TEST_F(SignInTest, OkStaysOpenWithTheFocusInTheEmptyEdit) {
    struct Case {
        QString id;
        QString password;
        const char* message;
        bool focusOnId;
    };
    // With both edits empty the ID is reported first, and alone. The row with "pat" passes the ID
    // check and stops at the password.
    const Case cases[] = {
        {"", "", "Please enter the Nimbalo ID.", true},
        {"", "secret", "Please enter the Nimbalo ID.", true},
        {"pat", "", "Please enter the Nimbalo password.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The fixture lives through all rows, so the message of the previous row has to go before
        // the exact comparison below.
        told.clear();
        auto dialog = Open();
        Fill(*dialog, c.id, c.password);
        // Start with the focus in the other edit, so the move is the dialog's doing.
        (c.focusOnId ? dialog->Page()->PasswordEdit() : dialog->Page()->IdEdit())->setFocus();
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        // Rejected is also the result of a dialog that has not finished, so together with the
        // visibility check this shows that OK did not accept.
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(told, QStringList{QString::fromLatin1(c.message)});
        QWidget* expected = c.focusOnId ? dialog->Page()->IdEdit() : dialog->Page()->PasswordEdit();
        // The dialog's own focusWidget() is remembered even for an inactive window, while the
        // application's is the one that really gets the keys. Both must be the edit that needs
        // input.
        EXPECT_EQ(dialog->focusWidget(), expected);
        EXPECT_EQ(QApplication::focusWidget(), expected);
        // Nothing was stored or handed on.
        std::string stored;
        // A missing value and an empty one both pass; only a stored, non-empty ID fails.
        EXPECT_FALSE(ReadRegistryString(web::kAccountIdValue, stored) && !stored.empty());
        std::string id, password;
        GetAlbumProject().GetAccount(id, password);
        EXPECT_TRUE(id.empty());
    }
}

TEST_F(SignInTest, CaptionAndCreateIdButtonNameTheServiceAndOpenItsRegistrationPage) {
    auto dialog = Open();
    EXPECT_TRUE(dialog->windowTitle().contains("https://photos.test.example:8443"))
        << dialog->windowTitle().toStdString();
    // The button is checked for the host alone, while the caption above must hold the full address
    // with scheme and port.
    EXPECT_TRUE(dialog->Page()->CreateIdButton()->text().contains("photos.test.example"));
    QTest::mouseClick(dialog->Page()->CreateIdButton(), Qt::LeftButton);
    // ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(launched.size(), 1u);
    // The service address written in SetUp() followed by the registration path and its query.
    EXPECT_EQ(launched[0], "https://photos.test.example:8443/member/reg.php?maker=yes");
    EXPECT_TRUE(told.isEmpty());
    // A desktop that refuses says why.
    dialog->Page()->launcher = [](const std::string&, std::string* error) {
        *error = "no browser here";
        return false;
    };
    // The replaced launcher fills the error and returns false, and the page must pass that exact
    // text on. The list was empty before this click, so one entry means one message.
    QTest::mouseClick(dialog->Page()->CreateIdButton(), Qt::LeftButton);
    EXPECT_EQ(told, QStringList{"no browser here"});
    // Each setup saves under its own name, so a run with the keyring does not overwrite the
    // picture from a run without it.
    shelltest::SaveScreenshot(dialog.get(), UserEnvironment::WithKeyring()
                                                ? QStringLiteral("webui-sign-in-keyring")
                                                : QStringLiteral("webui-sign-in"));
}

TEST_F(SignInTest, WithoutAKeyringThePageSaysThePasswordIsNotStored) {
    // With the private keyring on, the password could be stored and the note checked here would
    // not apply.
    if (UserEnvironment::WithKeyring()) GTEST_SKIP() << "runs without a session bus";
    auto dialog = Open();
    // The label is found by its object name, so renaming it in the page makes this lookup return
    // null.
    auto* note = dialog->findChild<QLabel*>("KeyringNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(dialog->Page()->KeyringAvailable());
    EXPECT_TRUE(note->text().contains("will not be stored")) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains("asked for each time")) << note->text().toStdString();

    Fill(*dialog, "pat", "s3cret pass");
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_TRUE(webuitest::WaitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
    // The project has the account for this run; only the ID is on disk.
    std::string id, password;
    GetAlbumProject().GetAccount(id, password);
    EXPECT_EQ(id, "pat");
    EXPECT_EQ(password, "s3cret pass");
    // The raw text of the file is searched, so the password would be found under whatever value
    // name it was written.
    EXPECT_NE(user.AccountText().find("pat"), std::string::npos);
    EXPECT_EQ(user.AccountText().find("s3cret"), std::string::npos) << user.AccountText();
    EXPECT_EQ(user.SettingsText().find("s3cret"), std::string::npos);

    // Next time the ID is there and the password is asked for again.
    auto again = Open();
    EXPECT_EQ(again->Page()->IdEdit()->text(), "pat");
    // The project still holds "s3cret pass" at this point, so the empty edit shows that the page
    // fills itself from what is stored and not from the project.
    EXPECT_TRUE(again->Page()->PasswordEdit()->text().isEmpty());
    EXPECT_EQ(again->focusWidget(), again->Page()->PasswordEdit());
}

TEST_F(SignInTest, AccountRoundTripsThroughTheKeyring) {
    if (!UserEnvironment::WithKeyring()) GTEST_SKIP() << "needs the private keyring";
    {
        // The inner block destroys this dialog before the stored values are checked and a second
        // one is opened.
        auto dialog = Open();
        EXPECT_TRUE(dialog->Page()->KeyringAvailable());
        EXPECT_FALSE(dialog->findChild<QLabel*>("KeyringNote")->isVisible());
        Fill(*dialog, "pat", "s3cret pass");
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        EXPECT_TRUE(webuitest::WaitUntil([&] { return !dialog->isVisible(); }));
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
    }
    // A separate keyring object does the lookup, so the password must have reached the keyring
    // itself and not just the dialog's own state.
    web::DesktopKeyring keyring;
    std::string stored, error;
    ASSERT_TRUE(keyring.Lookup(web::kAccountPasswordValue, stored, &error)) << error;
    EXPECT_EQ(stored, "s3cret pass");
    EXPECT_EQ(user.AccountText().find("s3cret"), std::string::npos) << user.AccountText();

    // A new dialog shows the account, the password masked.
    GetAlbumProject().SetAccount("", "");
    auto dialog = Open();
    EXPECT_EQ(dialog->Page()->IdEdit()->text(), "pat");
    EXPECT_EQ(dialog->Page()->PasswordEdit()->text(), "s3cret pass");
    // Password echo mode masks only the display; text() still returns the real password, which is
    // why the comparison above works.
    EXPECT_EQ(dialog->Page()->PasswordEdit()->echoMode(), QLineEdit::Password);
    // OK as it is hands the account to the project.
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_TRUE(webuitest::WaitUntil([&] { return !dialog->isVisible(); }));
    std::string id, password;
    // The project was cleared before this dialog opened, so these values can only have come from
    // the click on OK, although no edit was changed.
    GetAlbumProject().GetAccount(id, password);
    EXPECT_EQ(id, "pat");
    EXPECT_EQ(password, "s3cret pass");
}

TEST_F(SignInTest, AnOlderPlainPasswordIsShownAndMovedIntoTheKeyring) {
    if (!UserEnvironment::WithKeyring()) GTEST_SKIP() << "needs the private keyring";
    ASSERT_TRUE(WriteRegistryString(web::kAccountIdValue, "old-user"));
    // Puts the password in plain text into the account's file, the state this test starts from.
    ASSERT_TRUE(WriteRegistryString(web::kAccountPasswordValue, "plain-pw"));
    auto dialog = Open();
    EXPECT_EQ(dialog->Page()->IdEdit()->text(), "old-user");
    EXPECT_EQ(dialog->Page()->PasswordEdit()->text(), "plain-pw");
    // No OK has been clicked. Open() waits for the page to be idle, so reading the account is by
    // itself enough to move the password out of the file and into the keyring.
    EXPECT_EQ(user.AccountText().find("plain-pw"), std::string::npos) << user.AccountText();
    web::DesktopKeyring keyring;
    std::string stored, error;
    ASSERT_TRUE(keyring.Lookup(web::kAccountPasswordValue, stored, &error)) << error;
    EXPECT_EQ(stored, "plain-pw");
}

// A keyring that is there but refuses to store: the user hears of it, and the account still
// serves this run.
class RefusingKeyring : public web::SecretStore {
public:
    // The text set here must turn up in the message shown to the user.
    bool Store(const std::string&, const std::string&, std::string* error) override {
        *error = "the keyring is locked";
        return false;
    }
    // False with an empty error means that nothing is stored, as opposed to a failed read. The
    // page therefore still counts this keyring as available, unlike the one whose lookups fail
    // with a text.
    bool Lookup(const std::string&, std::string& secret, std::string* error) override {
        secret.clear();
        error->clear();
        return false;
    }
    bool Remove(const std::string&, std::string*) override { return true; }
};

TEST_F(SignInTest, AKeyringThatRefusesIsReported) {
    RefusingKeyring keyring;
    // The dialog is never shown; the test calls the page directly. The keyring is declared first
    // so that it outlives the dialog that points to it.
    webui::CDlgSignIn dialog(nullptr, &keyring);
    dialog.Page()->messageBox = [this](QWidget*, const QString& text) { told << text; };
    ASSERT_TRUE(WaitUntilIdle(dialog));
    EXPECT_TRUE(dialog.Page()->KeyringAvailable());
    Fill(dialog, "pat", "pw");
    // The page answers 1 although the store will be refused: the refusal is reported as a message,
    // which is looked for only after the page is idle again.
    EXPECT_EQ(dialog.Page()->CheckAndApply(), 1);
    ASSERT_TRUE(WaitUntilIdle(dialog));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("the keyring is locked")) << told[0].toStdString();
    std::string id, password;
    GetAlbumProject().GetAccount(id, password);
    EXPECT_EQ(password, "pw");
}

// The account page once asked the keyring from its constructor on the window thread: a
// locked keyring's prompt or a slow session bus froze the window.
TEST_F(SignInTest, ThePageShowsAtOnceAndAnswersTheKeyboardWhileTheKeyringReads) {
    webtest::HeldKeyring keyring;
    keyring.secrets[web::kAccountPasswordValue] = "held pw";
    ASSERT_TRUE(WriteRegistryString(web::kAccountIdValue, "held-user"));
    // Set before the dialog is built, so that its very first lookup is already held.
    keyring.HoldLookups();
    // Built by hand and not with Open(), which waits for the page to be idle and would run into
    // its time limit while the lookup is held.
    webui::CDlgSignIn dialog(nullptr, &keyring);
    dialog.Page()->messageBox = [this](QWidget*, const QString& text) { told << text; };
    dialog.Page()->launcher = [this](const std::string& target, std::string*) {
        launched.push_back(target);
        return true;
    };
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_TRUE(keyring.WaitForHeldCall());
    // The lookup must come from another thread than this one, which runs the window; on this
    // thread a held call would block the test itself.
    EXPECT_NE(keyring.Callers().front(), std::this_thread::get_id());

    // On screen, saying why its fields wait.
    EXPECT_TRUE(dialog.Page()->IsReading());
    EXPECT_FALSE(dialog.Page()->IdEdit()->isEnabled());
    EXPECT_FALSE(dialog.Page()->PasswordEdit()->isEnabled());
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    EXPECT_TRUE(dialog.Page()->KeyringNoteLabel()->isVisible());
    EXPECT_EQ(dialog.Page()->KeyringNoteLabel()->text(), QStringLiteral("Reading the keyring..."));
    shelltest::SaveScreenshot(&dialog, QStringLiteral("webui-sign-in-reading"));
    // Its events flow: a timer fires, a key reaches the focused button.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    // Three ticks of a 10 ms timer can only be counted if the event loop keeps turning during the
    // held lookup.
    EXPECT_TRUE(webuitest::WaitUntil([&] { return ticks >= 3; }));
    dialog.Page()->CreateIdButton()->setFocus();
    // Space clicks a focused button in Qt, so one launch proves that the key arrived and that this
    // button stays usable while reading.
    QTest::keyClick(dialog.Page()->CreateIdButton(), Qt::Key_Space);
    EXPECT_EQ(launched.size(), 1u);
    // Enter does not apply a page that has nothing yet.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
    // Still just the lookup from the start: Return began no store and no second read.
    EXPECT_EQ(keyring.HeldCalls(), 1);

    // The answer fills the page in.
    keyring.Release();
    // Releasing lets the other thread finish, but the page is filled only once this thread
    // processes events, hence the wait.
    ASSERT_TRUE(WaitUntilIdle(dialog));
    EXPECT_EQ(dialog.Page()->IdEdit()->text(), QStringLiteral("held-user"));
    EXPECT_EQ(dialog.Page()->PasswordEdit()->text(), QStringLiteral("held pw"));
    EXPECT_TRUE(dialog.Page()->IdEdit()->isEnabled());
    EXPECT_TRUE(dialog.Page()->PasswordEdit()->isEnabled());
    EXPECT_FALSE(dialog.Page()->KeyringNoteLabel()->isVisible());
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    // The focus was last put on the create button, so the page itself has moved it to the
    // password.
    EXPECT_EQ(dialog.focusWidget(), dialog.Page()->PasswordEdit());
}

TEST_F(SignInTest, OkWaitsForTheKeyringToStoreAndThenCloses) {
    webtest::HeldKeyring keyring;
    auto dialog = Open(&keyring);
    // Set after Open(), whose first read has to finish; from here on a store blocks until
    // Release().
    keyring.HoldStores();
    Fill(*dialog, "pat", "pw");
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    ASSERT_TRUE(keyring.WaitForHeldCall());
    EXPECT_TRUE(dialog->isVisible());
    // The dialog stays up with OK disabled while the store is pending, so a second click cannot
    // start another one.
    EXPECT_TRUE(dialog->Page()->IsStoring());
    EXPECT_FALSE(dialog->OkButton()->isEnabled());
    // The account serves this run at once.
    std::string id, password;
    // The store is still held here, so the project must have been given the account before the
    // keyring answered.
    GetAlbumProject().GetAccount(id, password);
    EXPECT_EQ(id, "pat");
    EXPECT_EQ(password, "pw");

    keyring.Release();
    // Closing is tied to the end of the store: the dialog was still visible before Release().
    ASSERT_TRUE(webuitest::WaitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(keyring.secrets[web::kAccountPasswordValue], "pw");
    std::string stored;
    ASSERT_TRUE(ReadRegistryString(web::kAccountIdValue, stored));
    EXPECT_EQ(stored, "pat");
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
}

TEST_F(SignInTest, AKeyringThatCannotBeReadIsTold) {
    webtest::HeldKeyring keyring;
    // A lookup that fails with a text, in contrast to one that merely finds nothing.
    keyring.FailLookups("the keyring is locked");
    auto dialog = Open(&keyring);
    EXPECT_FALSE(dialog->Page()->KeyringAvailable());
    QLabel* note = dialog->Page()->KeyringNoteLabel();
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains("will not be stored")) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains("the keyring is locked")) << note->text().toStdString();
    // A keyring that cannot be read does not lock the user out; the account can still be typed in.
    EXPECT_TRUE(dialog->Page()->IdEdit()->isEnabled());
}

// OK on an account as it was read does not ask the keyring again (which might want to be
// unlocked for nothing).
TEST_F(SignInTest, OkOnTheStoredAccountDoesNotStoreItAgain) {
    webtest::HeldKeyring keyring;
    keyring.secrets[web::kAccountPasswordValue] = "pw";
    ASSERT_TRUE(WriteRegistryString(web::kAccountIdValue, "pat"));
    auto dialog = Open(&keyring);
    ASSERT_EQ(dialog->Page()->IdEdit()->text(), QStringLiteral("pat"));
    // Acts as a trap: if OK did start a store, it would be held, the dialog would stay open and
    // HeldCalls() would not be 0.
    keyring.HoldStores();
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    // Checked right after the click without waiting, so with nothing to store the dialog has to
    // close within the click itself.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(keyring.HeldCalls(), 0);
    EXPECT_EQ(keyring.Callers().size(), 1u);  // the read only
}

}  // namespace
