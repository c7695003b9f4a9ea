/*
 * Keeps the account in two places: the ID as a registry-style settings value and the password in
 * the keyring passed in by the caller. Loading asks the keyring first and falls back to a plain
 * settings value, which it then tries to migrate. Saving writes both places and clears that plain
 * value. The helpers open and close their own store on each call, so no handle is shared between
 * steps.
 */
#include "web/Account.h"

#include "platform/RegistryStore.h"

namespace web {
namespace {

constexpr const char* kAccountKey = "Software\\Qorvex\\Pictavo";

// The plain password an older version wrote, if any.
bool ReadPlainPassword(std::string& password) {
    CRegistryStore store(kAccountKey);
    if (!store.OpenForRead()) return false;
    const bool found = store.ReadString(kAccountPasswordValue, password) && !password.empty();
    store.Close();
    return found;
}

// True means that no plain value is left. The value is looked up read-only first, so settings
// without one are not opened for writing. An empty value counts as present here, though
// ReadPlainPassword treats it as not found.
bool RemovePlainPassword() {
    CRegistryStore store(kAccountKey);
    if (!store.OpenForRead()) return true;  // no file, nothing to remove
    std::string value;
    const bool present = store.ReadString(kAccountPasswordValue, value);
    store.Close();
    if (!present) return true;
    if (!store.OpenForWrite()) return false;
    store.DeleteValue(kAccountPasswordValue);
    return store.Close();
}

}  // namespace

StoredAccount LoadAccount(SecretStore& keyring) {
    StoredAccount account;
    ReadRegistryString(kAccountIdValue, account.id);
    std::string error;
    if (keyring.Lookup(kAccountPasswordValue, account.password, &error)) {
        account.hasPassword = true;
        // A plain copy next to a stored one is only a leftover.
        RemovePlainPassword();
        return account;
    }
    account.keyringError = error;
    std::string plain;
    if (ReadPlainPassword(plain)) {
        account.password = plain;
        account.hasPassword = true;
        // The order matters: the plain copy is deleted only after the keyring took the password,
        // so a failed Store cannot lose it. If either step fails, the password is still returned
        // and plainValueLeft is set.
        if (keyring.Store(kAccountPasswordValue, plain, &error) && RemovePlainPassword()) {
            return account;
        }
        account.plainValueLeft = true;
    }
    return account;
}

bool SaveAccount(SecretStore& keyring, const std::string& id, const std::string& password,
                 std::string* error) {
    WriteRegistryString(kAccountIdValue, id);
    const bool stored = keyring.Store(kAccountPasswordValue, password, error);
    // Whatever the keyring said, no password stays in the clear.
    const bool removed = RemovePlainPassword();
    // Written only when the keyring succeeded, so that its own error text is not overwritten.
    if (!removed && error && stored) *error = "The old password could not be removed.";
    return stored && removed;
}

AccountCheck CheckAccountFields(const std::string& id, const std::string& password) {
    if (id.empty()) return AccountCheck::MissingId;
    if (password.empty()) return AccountCheck::MissingPassword;
    return AccountCheck::Ok;
}

const char* AccountCheckMessage(AccountCheck check) {
    switch (check) {
        case AccountCheck::MissingId:
            return kTextEnterId;
        case AccountCheck::MissingPassword:
            return kTextEnterPassword;
        case AccountCheck::Ok:
            break;
    }
    return "";
}

}  // namespace web
