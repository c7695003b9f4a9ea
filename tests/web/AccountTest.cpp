#include <gtest/gtest.h>

#include "platform/AtomicFile.h"
#include "platform/RegistryStore.h"
#include "tests/support/ScopedTemp.h"
#include "web/Account.h"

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

}  // namespace
