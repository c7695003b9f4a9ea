#pragma once

#include <string>

#include "document/AppSettings.h"

namespace web {

// The addresses of the photo-sharing service and of the update server. They live beside the
// other settings under the program's settings key (a store keeps the values it does not
// touch, so both records share the key).
class CWebSettings : public CSettingsMap {
public:
    static constexpr const char* kDefaultServiceAddress = "https://www.nimbalo.example";
    static constexpr const char* kDefaultUpdateAddress = "https://update.pictavo.example";

    CWebSettings() { Reset(); }
    bool Exchange(bool tolerant, CSettingsStore* store, bool saving, bool reset) override;
    void Reset() { Exchange(false, nullptr, false, true); }

    // Read from the user's settings file; the defaults when it is missing.
    static CWebSettings LoadUser();

    std::string strServiceAddress;  // scheme and host (and port) of the service
    std::string strUpdateAddress;   // scheme and host (and port) of the update server
};

// The service's page for creating an account.
std::string CreateAccountAddress(const std::string& serviceAddress);
// The version file on the update server.
std::string VersionFileAddress(const std::string& updateAddress);

}  // namespace web
