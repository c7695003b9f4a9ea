/*
 * Tests how the web account is saved, loaded and moved out of plain settings, with the desktop
 * keyring, with a fake whose calls a test can hold or fail, and with a bus service that never
 * answers. Both fixtures point XDG_CONFIG_HOME at a temporary folder before anything is written,
 * so the settings file can be searched as raw text for passwords. Environment variables choose the
 * mode, and tests meant for another mode skip themselves. Keeper tests queue work, wait for the
 * sink to get the last message, then take the answers in the order the work was asked for.
 */
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "HeldKeyring.h"
#include "platform/AtomicFile.h"
#include "platform/MessageSink.h"
#include "platform/RegistryStore.h"
#include "tests/support/ScopedTemp.h"
#include "web/Account.h"
#include "web/AccountKeeper.h"

// Run with a private session bus that offers a keyring (keyring tests), or with no session
// bus at all (the rest): WEB_ACCOUNT_KEYRING=1 says which.

namespace {

// env is declared after temp and so is destroyed first, while the folder that its variables name
// still exists.
class AccountTest : public ::testing::Test {
protected:
    // The variables are set before the first keyring call, so that call already sees the chosen
    // bus.
    void SetUp() override {
        env.Set("XDG_CONFIG_HOME", temp.Path());
        withKeyring = std::getenv("WEB_ACCOUNT_KEYRING") != nullptr;
        // The division binds tighter than the plus, so this is "unix:path=" followed by the path
        // of no-bus in the temporary folder. Nothing here creates that socket, which leaves the
        // test without a session bus.
        if (!withKeyring) env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + temp / "no-bus");
        std::string ignored;
        // The settings folder is new for each test but the private keyring is not, so a password
        // from an earlier test has to go first. The result doesn't matter: there may be nothing to
        // remove, or no keyring at all.
        keyring.Remove(web::kAccountPasswordValue, &ignored);
    }

    // What the settings file holds.
    std::string SettingsText() {
        // Searching the raw text instead of reading one value back finds a password under whatever
        // name it was written.
        std::string text;
        platform::ReadWholeFile(CRegistryStore::FilePathForKey("Software\\Qorvex\\Pictavo"), text);
        return text;
    }

    // Writes both values as plain settings, the state that LoadAccount is expected to clean up. A
    // failed ASSERT here leaves only this helper: the test is marked failed, but its body goes on.
    void WriteOldAccount(const std::string& id, const std::string& password) {
        ASSERT_TRUE(WriteRegistryString(web::kAccountIdValue, id));
        ASSERT_TRUE(WriteRegistryString(web::kAccountPasswordValue, password));
    }

    testsupport::ScopedTempFolder temp{"web-account"};
    testsupport::ScopedEnv env;
    web::DesktopKeyring keyring;
    bool withKeyring = false;
};

TEST_F(AccountTest, SavedAccountComesBackWithThePasswordOnlyInTheKeyring) {
    if (!withKeyring) GTEST_SKIP() << "needs the private keyring (web_keyring_test)";
    std::string error;
    ASSERT_TRUE(web::SaveAccount(keyring, "pat", "s3cret pass", &error)) << error;
    const web::StoredAccount account = web::LoadAccount(keyring);
    EXPECT_EQ(account.id, "pat");
    EXPECT_EQ(account.password, "s3cret pass");
    EXPECT_TRUE(account.hasPassword);
    EXPECT_FALSE(account.plainValueLeft);
    const std::string text = SettingsText();
    EXPECT_NE(text.find("pat"), std::string::npos);
    // Only the part before the space is searched for, so the check doesn't depend on how the file
    // writes a space.
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    // A new password replaces the old one.
    ASSERT_TRUE(web::SaveAccount(keyring, "pat", "other", &error)) << error;
    EXPECT_EQ(web::LoadAccount(keyring).password, "other");
}

TEST_F(AccountTest, OldPlainPasswordMovesIntoTheKeyring) {
    if (!withKeyring) GTEST_SKIP() << "needs the private keyring (web_keyring_test)";
    WriteOldAccount("old-user", "plain-pw");
    // Shows that the plain value really is in the file first. Without this, the same search after
    // the load could pass with nothing moved.
    ASSERT_NE(SettingsText().find("plain-pw"), std::string::npos);
    // Loading does the move as a side effect: it returns the plain password, puts it in the
    // keyring and takes it out of the settings.
    const web::StoredAccount account = web::LoadAccount(keyring);
    EXPECT_EQ(account.id, "old-user");
    EXPECT_EQ(account.password, "plain-pw");
    EXPECT_FALSE(account.plainValueLeft);
    EXPECT_EQ(SettingsText().find("plain-pw"), std::string::npos) << SettingsText();
    std::string stored;
    std::string error;
    // Asks the keyring directly, so the value cannot have come from the settings by way of
    // LoadAccount.
    ASSERT_TRUE(keyring.Lookup(web::kAccountPasswordValue, stored, &error)) << error;
    EXPECT_EQ(stored, "plain-pw");
    // Read once: the next load finds it in the keyring.
    EXPECT_EQ(web::LoadAccount(keyring).password, "plain-pw");
}

TEST_F(AccountTest, WithoutAKeyringThePasswordIsNotStored) {
    if (withKeyring) GTEST_SKIP() << "runs without a session bus (web_account_test)";
    std::string error;
    // The failure concerns the password alone. The id is still written, as the load below shows.
    EXPECT_FALSE(web::SaveAccount(keyring, "pat", "s3cret", &error));
    EXPECT_FALSE(error.empty());
    const web::StoredAccount account = web::LoadAccount(keyring);
    EXPECT_EQ(account.id, "pat");
    EXPECT_TRUE(account.password.empty());
    EXPECT_FALSE(account.hasPassword);
    EXPECT_EQ(SettingsText().find("s3cret"), std::string::npos);
}

TEST_F(AccountTest, WithoutAKeyringAnOldPasswordIsUsedAndLeftWhereItWas) {
    if (withKeyring) GTEST_SKIP() << "runs without a session bus (web_account_test)";
    WriteOldAccount("old-user", "plain-pw");
    const web::StoredAccount account = web::LoadAccount(keyring);
    EXPECT_EQ(account.password, "plain-pw");
    // The flag tells the caller that the returned password still stands in the settings file.
    EXPECT_TRUE(account.plainValueLeft);
    // Saving again removes the plain value even though the keyring cannot take it.
    EXPECT_FALSE(web::SaveAccount(keyring, "old-user", "plain-pw"));
    EXPECT_EQ(SettingsText().find("plain-pw"), std::string::npos);
}

TEST(AccountFields, BothAreNeeded) {
    EXPECT_EQ(web::CheckAccountFields("", "pw"), web::AccountCheck::MissingId);
    // With both fields empty the id is reported first, so the user is asked for one thing at a
    // time.
    EXPECT_EQ(web::CheckAccountFields("", ""), web::AccountCheck::MissingId);
    EXPECT_EQ(web::CheckAccountFields("id", ""), web::AccountCheck::MissingPassword);
    EXPECT_EQ(web::CheckAccountFields("id", "pw"), web::AccountCheck::Ok);
    EXPECT_STREQ(web::AccountCheckMessage(web::AccountCheck::MissingId),
                 "Please enter the Nimbalo ID.");
    EXPECT_STREQ(web::AccountCheckMessage(web::AccountCheck::MissingPassword),
                 "Please enter the Nimbalo password.");
}

// The keeper asks the real keyring from its worker: what it stores comes back.
TEST_F(AccountTest, TheKeeperStoresAndReadsThroughTheDesktopKeyring) {
    platform::RecordingMessageSink sink;
    web::AccountKeeper keeper(keyring, sink);
    keeper.Save("pat", "kept pw");
    keeper.Read();
    // Waiting for the read's message covers the save too: the keeper works in the order asked, so
    // the store answer is already queued by then.
    ASSERT_TRUE(sink.WaitFor(web::WM_ACCOUNT_READ, std::chrono::seconds(30)));
    const auto stored = keeper.TakeAnswer();
    const auto read = keeper.TakeAnswer();
    ASSERT_TRUE(stored && read);
    EXPECT_EQ(stored->kind, web::AccountAnswer::Kind::Store);
    EXPECT_EQ(read->kind, web::AccountAnswer::Kind::Read);
    EXPECT_EQ(read->account.id, "pat");
    if (withKeyring) {
        EXPECT_TRUE(stored->stored) << stored->error;
        EXPECT_EQ(read->account.password, "kept pw");
        EXPECT_TRUE(read->account.keyringError.empty()) << read->account.keyringError;
    } else {
        // No keyring: the reason travels with both answers.
        EXPECT_FALSE(stored->stored);
        EXPECT_FALSE(stored->error.empty());
        EXPECT_TRUE(read->account.password.empty());
        EXPECT_FALSE(read->account.keyringError.empty());
    }
    // Checked in both modes: a password the keyring could not take must not end up in the settings
    // instead.
    EXPECT_EQ(SettingsText().find("kept pw"), std::string::npos);
}

TEST_F(AccountTest, AClosedDesktopKeyringGivesUpAtOnce) {
    web::DesktopKeyring closed;
    closed.Close();
    // Starts out filled, so the test can tell that a failed Lookup empties it and doesn't just
    // leave it alone.
    std::string secret = "left over";
    std::string error;
    EXPECT_FALSE(closed.Lookup(web::kAccountPasswordValue, secret, &error));
    EXPECT_TRUE(secret.empty());
    EXPECT_FALSE(error.empty());
    // Cleared so that the next check sees a message set by Store and not the one left from Lookup.
    error.clear();
    EXPECT_FALSE(closed.Store(web::kAccountPasswordValue, "pw", &error));
    EXPECT_FALSE(error.empty());
}

// Runs against the fake keyring, so it needs no bus and skips nothing. The keeper is a local of
// each test and is destroyed before the keyring and sink it works with, which are members here.
class AccountKeeperTest : public ::testing::Test {
protected:
    void SetUp() override { env.Set("XDG_CONFIG_HOME", temp.Path()); }

    testsupport::ScopedTempFolder temp{"web-keeper"};
    testsupport::ScopedEnv env;
    webtest::HeldKeyring keyring;
    platform::RecordingMessageSink sink;
};

TEST_F(AccountKeeperTest, AsksTheKeyringOnItsOwnThreadInTheOrderAsked) {
    keyring.secrets[web::kAccountPasswordValue] = "old pw";
    ASSERT_TRUE(WriteRegistryString(web::kAccountIdValue, "old-user"));
    // Both holds are in place before the keeper exists, so its worker cannot slip a call through
    // first.
    keyring.HoldLookups();
    keyring.HoldStores();
    web::AccountKeeper keeper(keyring, sink);
    keeper.Read();
    keeper.Save("new-user", "new pw");
    // The caller went on while the keyring holds the read.
    ASSERT_TRUE(keyring.WaitForHeldCall());
    // The first recorded caller is the thread inside the held Lookup, which must not be this one.
    EXPECT_NE(keyring.Callers().front(), std::this_thread::get_id());
    // While the read is held there is no message and no answer, not even for the save queued
    // behind it.
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_FALSE(keeper.TakeAnswer());

    keyring.Release();
    // The save was asked for last, so its message means that both jobs are done.
    ASSERT_TRUE(sink.WaitFor(web::WM_ACCOUNT_STORED, std::chrono::seconds(10)));
    EXPECT_EQ(sink.Numbers(),
              (std::vector<std::uint32_t>{web::WM_ACCOUNT_READ, web::WM_ACCOUNT_STORED}));
    // The read ran before the save and therefore still sees the old id and password, although the
    // save was already queued when the keyring let go.
    const auto read = keeper.TakeAnswer();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind, web::AccountAnswer::Kind::Read);
    EXPECT_EQ(read->account.id, "old-user");
    EXPECT_EQ(read->account.password, "old pw");
    EXPECT_TRUE(read->account.keyringError.empty());
    const auto stored = keeper.TakeAnswer();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->kind, web::AccountAnswer::Kind::Store);
    EXPECT_TRUE(stored->stored);
    // lParam carries the outcome of the store: 1 here, 0 in the failing case below.
    EXPECT_EQ(sink.Messages().back().lParam, 1);
    EXPECT_FALSE(keeper.TakeAnswer());
    EXPECT_EQ(keyring.secrets[web::kAccountPasswordValue], "new pw");
    std::string id;
    ASSERT_TRUE(ReadRegistryString(web::kAccountIdValue, id));
    EXPECT_EQ(id, "new-user");
}

TEST_F(AccountKeeperTest, AKeyringThatFailsIsReportedWithItsReason) {
    // The two reasons differ, so each answer can be matched to the call that failed.
    keyring.FailLookups("the keyring is locked");
    keyring.FailStores("the user dismissed the prompt");
    web::AccountKeeper keeper(keyring, sink);
    keeper.Read();
    keeper.Save("pat", "pw");
    ASSERT_TRUE(sink.WaitFor(web::WM_ACCOUNT_STORED, std::chrono::seconds(10)));
    const auto read = keeper.TakeAnswer();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->account.keyringError, "the keyring is locked");
    EXPECT_FALSE(read->account.hasPassword);
    const auto stored = keeper.TakeAnswer();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->stored);
    EXPECT_EQ(stored->error, "the user dismissed the prompt");
    EXPECT_EQ(sink.Messages().back().lParam, 0);
}

// Owns the Secret Service's name on the session bus and drops every call to it unanswered,
// as a keyring whose unlock prompt nobody answers keeps its caller waiting (until the bus's
// own time-out of 25 seconds).
class SilentSecretService {
public:
    // Failures are kept, not thrown: owned stays false and failure says why, so a test has to
    // check owned before relying on the service.
    SilentSecretService() {
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (address != nullptr) {
            // Opens a connection of its own instead of the process-wide one from g_bus_get_sync,
            // so the filter and the final close touch nothing else that uses the bus here.
            connection_ = g_dbus_connection_new_for_address_sync(
                address,
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
            g_free(address);
        }
        // Reached when either the address or the connection could not be had; error then holds the
        // reason of the step that failed.
        if (connection_ == nullptr) {
            failure = error ? error->message : "no session bus";
            if (error) g_error_free(error);
            return;
        }
        // The filter goes in before the name is requested. The other way round, a call could
        // arrive in between and get an answer.
        filter_ =
            g_dbus_connection_add_filter(connection_, &SilentSecretService::Drop, this, nullptr);
        // Flag 4 means do not queue: if another process owns the name, the bus replies at once
        // with a result other than 1 and doesn't put this connection in line.
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.secrets", 4u),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (reply == nullptr) {
            failure = error->message;
            g_error_free(error);
            return;
        }
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
        owned = result == 1;  // the primary owner
        if (!owned) failure = "the name is taken";
    }
    // Also cleans up after a constructor that connected but did not get the name. Closing the
    // connection makes the bus give the name up.
    ~SilentSecretService() {
        if (connection_ == nullptr) return;
        g_dbus_connection_remove_filter(connection_, filter_);
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    SilentSecretService(const SilentSecretService&) = delete;
    SilentSecretService& operator=(const SilentSecretService&) = delete;

    int Calls() const { return calls_; }
    // Waits until more than `before` calls have come in and been left unanswered.
    bool WaitForCall(int before = 0) const {
        // Polls for at most 1000 times 10 ms, about 10 seconds. Passing an earlier Calls() value
        // waits for a new call: with before = 3, it returns true once the count reaches 4.
        for (int i = 0; i < 1000 && calls_ <= before; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return calls_ > before;
    }

    bool owned = false;
    std::string failure;

private:
    // GDBus runs filters on its own worker thread, which is why calls_ is atomic. A filter owns
    // the message it is given, so dropping one means releasing it and returning null. Only
    // incoming method calls are dropped; replies must pass, or the constructor would never see the
    // answer to RequestName.
    static GDBusMessage* Drop(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                              gpointer data) {
        if (incoming &&
            g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            ++static_cast<SilentSecretService*>(data)->calls_;
            g_object_unref(message);
            return nullptr;
        }
        return message;
    }

    GDBusConnection* connection_ = nullptr;
    guint filter_ = 0;
    std::atomic<int> calls_{0};
};

// The account page closes its own keyring when it goes. A call that the keyring keeps waiting
// (an unlock prompt left open, a service that hangs) then ends at once, and so the page's
// worker can be joined without the window waiting on the user or the bus.
TEST(SilentKeyring, ClosingEndsACallTheKeyringNeverAnswers) {
    if (std::getenv("WEB_ACCOUNT_SILENT_BUS") == nullptr) {
        GTEST_SKIP() << "runs on a private session bus (web_silent_keyring_test)";
    }
    SilentSecretService service;
    ASSERT_TRUE(service.owned) << service.failure;

    web::DesktopKeyring keyring;
    // Carries the outcome out of the thread: "found", or else the error text.
    std::promise<std::string> answered;
    std::thread caller([&] {
        std::string secret;
        std::string error;
        const bool found = keyring.Lookup(web::kAccountPasswordValue, secret, &error);
        answered.set_value(found ? std::string("found") : error);
    });
    std::future<std::string> answer = answered.get_future();
    ASSERT_TRUE(service.WaitForCall());
    // Still waiting after 100 ms, so the lookup really is blocked and did not just fail early.
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    keyring.Close();
    // Well before the bus would give up on its own.
    const bool ended = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(ended);
    // If the call did not end in time, this waits until it does, because the thread uses locals of
    // this test by reference.
    caller.join();
    if (ended) {
        const std::string error = answer.get();
        EXPECT_NE(error, "found");
        EXPECT_FALSE(error.empty());
    }

    // The keeper of a page that goes: its keyring closed, it goes without the answer.
    web::DesktopKeyring pageKeyring;
    platform::RecordingMessageSink sink;
    auto keeper = std::make_unique<web::AccountKeeper>(pageKeyring, sink);
    // The first lookup has already raised the count, so the wait below needs it as its starting
    // point.
    const int before = service.Calls();
    keeper->Read();
    ASSERT_TRUE(service.WaitForCall(before));
    // Runs on another thread so that a hang shows up as a timeout here. Close has to come before
    // reset: destroying the keeper waits for its worker, and the worker is stuck in Lookup until
    // the keyring is closed.
    std::future<void> gone = std::async(std::launch::async, [&] {
        pageKeyring.Close();
        keeper.reset();
    });
    EXPECT_EQ(gone.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Waits even after a failed check, since the task refers to locals that must outlive it.
    gone.wait();
}

}  // namespace
