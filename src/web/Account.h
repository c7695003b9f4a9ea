#pragma once

#include <string>

#include "web/Keyring.h"

class CAlbumProject;

namespace web {

inline constexpr const char* kAccountIdValue = "Nimbalo_ID";
inline constexpr const char* kAccountPasswordValue = "Nimbalo_password";
inline constexpr const char* kTextEnterId = "Please enter the Nimbalo ID.";
inline constexpr const char* kTextEnterPassword = "Please enter the Nimbalo password.";

struct StoredAccount {
    std::string id;
    std::string password;
    // The password was found (in the keyring, or as an older plain value).
    bool hasPassword = false;
    // The password came from an older settings file and is still there because the keyring
    // did not take it.
    bool plainValueLeft = false;
    // Why the keyring could not be read (none there, locked, no answer); empty when it
    // answered, whether or not it held a password.
    std::string keyringError;
};

// The stored account: the ID from the settings, the password from the keyring. A password an
// older version left as a plain settings value is read, moved into the keyring and removed
// from the settings file; without a keyring it is used but stays where it was.
StoredAccount LoadAccount(SecretStore& keyring);

// Stores the ID in the settings and the password in the keyring (never in a file); any older
// plain value goes. False (with `error`) when the keyring did not take the password: the
// password is then not stored and must be asked for again.
bool SaveAccount(SecretStore& keyring, const std::string& id, const std::string& password,
                 std::string* error = nullptr);

// The account page's OK: which field is missing, if any.
enum class AccountCheck { Ok, MissingId, MissingPassword };
AccountCheck CheckAccountFields(const std::string& id, const std::string& password);
// The message for a failed check (empty for Ok).
const char* AccountCheckMessage(AccountCheck check);

}  // namespace web
