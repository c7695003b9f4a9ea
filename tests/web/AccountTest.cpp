#include <gtest/gtest.h>

#include <chrono>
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

class AccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.Set("XDG_CONFIG_HOME", temp.Path());
        withKeyring = std::getenv("WEB_ACCOUNT_KEYRING") != nullptr;
        if (!withKeyring) env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + temp / "no-bus");
        std::string ignored;
        keyring.Remove(web::kAccountPasswordValue, &ignored);
    }

    // What the settings file holds.
    std::string SettingsText() {
        std::string text;
        platform::ReadWholeFile(CRegistryStore::FilePathForKey("Software\\Qorvex\\Pictavo"), text);
        return text;
    }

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
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    // A new password replaces the old one.
    ASSERT_TRUE(web::SaveAccount(keyring, "pat", "other", &error)) << error;
    EXPECT_EQ(web::LoadAccount(keyring).password, "other");
}

TEST_F(AccountTest, OldPlainPasswordMovesIntoTheKeyring) {
    if (!withKeyring) GTEST_SKIP() << "needs the private keyring (web_keyring_test)";
    WriteOldAccount("old-user", "plain-pw");
    ASSERT_NE(SettingsText().find("plain-pw"), std::string::npos);
    const web::StoredAccount account = web::LoadAccount(keyring);
    EXPECT_EQ(account.id, "old-user");
    EXPECT_EQ(account.password, "plain-pw");
    EXPECT_FALSE(account.plainValueLeft);
    EXPECT_EQ(SettingsText().find("plain-pw"), std::string::npos) << SettingsText();
    std::string stored;
    std::string error;
    ASSERT_TRUE(keyring.Lookup(web::kAccountPasswordValue, stored, &error)) << error;
    EXPECT_EQ(stored, "plain-pw");
    // Read once: the next load finds it in the keyring.
    EXPECT_EQ(web::LoadAccount(keyring).password, "plain-pw");
}

TEST_F(AccountTest, WithoutAKeyringThePasswordIsNotStored) {
    if (withKeyring) GTEST_SKIP() << "runs without a session bus (web_account_test)";
    std::string error;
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
    EXPECT_TRUE(account.plainValueLeft);
    // Saving again removes the plain value even though the keyring cannot take it.
    EXPECT_FALSE(web::SaveAccount(keyring, "old-user", "plain-pw"));
    EXPECT_EQ(SettingsText().find("plain-pw"), std::string::npos);
}

TEST(AccountFields, BothAreNeeded) {
    EXPECT_EQ(web::CheckAccountFields("", "pw"), web::AccountCheck::MissingId);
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
    EXPECT_EQ(SettingsText().find("kept pw"), std::string::npos);
}

TEST_F(AccountTest, AClosedDesktopKeyringGivesUpAtOnce) {
    web::DesktopKeyring closed;
    closed.Close();
    std::string secret = "left over";
    std::string error;
    EXPECT_FALSE(closed.Lookup(web::kAccountPasswordValue, secret, &error));
    EXPECT_TRUE(secret.empty());
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(closed.Store(web::kAccountPasswordValue, "pw", &error));
    EXPECT_FALSE(error.empty());
}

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
    keyring.HoldLookups();
    keyring.HoldStores();
    web::AccountKeeper keeper(keyring, sink);
    keeper.Read();
    keeper.Save("new-user", "new pw");
    // The caller went on while the keyring holds the read.
    ASSERT_TRUE(keyring.WaitForHeldCall());
    EXPECT_NE(keyring.Callers().front(), std::this_thread::get_id());
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_FALSE(keeper.TakeAnswer());

    keyring.Release();
    ASSERT_TRUE(sink.WaitFor(web::WM_ACCOUNT_STORED, std::chrono::seconds(10)));
    EXPECT_EQ(sink.Numbers(),
              (std::vector<std::uint32_t>{web::WM_ACCOUNT_READ, web::WM_ACCOUNT_STORED}));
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
    EXPECT_EQ(sink.Messages().back().lParam, 1);
    EXPECT_FALSE(keeper.TakeAnswer());
    EXPECT_EQ(keyring.secrets[web::kAccountPasswordValue], "new pw");
    std::string id;
    ASSERT_TRUE(ReadRegistryString(web::kAccountIdValue, id));
    EXPECT_EQ(id, "new-user");
}

TEST_F(AccountKeeperTest, AKeyringThatFailsIsReportedWithItsReason) {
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

}  // namespace
