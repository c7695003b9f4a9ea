#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "tests/support/ScopedTemp.h"

namespace webuitest {

// A user of their own: settings, data and home folders in a temporary folder. Without the
// private keyring (WEB_ACCOUNT_KEYRING unset) there is no session bus at all, so the user's
// real keyring is never reached; with it, the stored password is removed first.
class UserEnvironment {
public:
    UserEnvironment();
    ~UserEnvironment();

    static bool WithKeyring();
    // The text of the program's settings file and of the account's file.
    std::string SettingsText() const;
    std::string AccountText() const;

    testsupport::ScopedTempFolder temp{"webui"};
    testsupport::ScopedEnv env;
};

void WriteSetting(const std::string& name, const std::string& value);
void WriteSetting(const std::string& name, std::uint32_t value);

// Runs the event loop until `done` holds or the time is up; whether it held.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Runs the event loop for a while.
void Spin(std::chrono::milliseconds time);

}  // namespace webuitest
