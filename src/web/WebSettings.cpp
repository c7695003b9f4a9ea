/*
 * Exchanges the two web addresses with a settings store and builds full addresses from them.
 * Exchange handles reset, load and save in one routine, with ExchangeOne working on each address.
 * LoadUser runs the load on the user's store, and an address the store lacks falls back to its
 * default.
 */
#include "web/WebSettings.h"

#include "platform/RegistryStore.h"

namespace web {
namespace {

// Strips every closing slash, so "host//" becomes "host" and the path added by a caller follows
// exactly one slash.
std::string WithoutTrailingSlash(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}

bool ExchangeOne(CSettingsStore* store, bool saving, bool tolerant, const char* name,
                 std::string& value, const char* fallback) {
    if (!store->ExchangeString(name, value, saving)) {
        // A failed load still leaves a usable address, even where the result is false.
        if (!saving) value = fallback;
        return tolerant;
    }
    if (!saving && value.empty()) value = fallback;
    return true;
}

}  // namespace

bool CWebSettings::Exchange(bool tolerant, CSettingsStore* store, bool saving, bool reset) {
    if (reset || store == nullptr) {
        strServiceAddress = kDefaultServiceAddress;
        strUpdateAddress = kDefaultUpdateAddress;
        return true;
    }
    bool ok = ExchangeOne(store, saving, tolerant, "ServiceAddress", strServiceAddress,
                          kDefaultServiceAddress);
    // The call stands before "&& ok" so that a failure of the first address does not skip the
    // second.
    ok = ExchangeOne(store, saving, tolerant, "UpdateAddress", strUpdateAddress,
                     kDefaultUpdateAddress) &&
         ok;
    return ok;
}

CWebSettings CWebSettings::LoadUser() {
    CWebSettings settings;
    CRegistryStore store(CAppSettings::kKeyPath);
    if (!settings.Load(store)) {
        // A missing file or value keeps the defaults of the values not read.
        if (settings.strServiceAddress.empty()) settings.strServiceAddress = kDefaultServiceAddress;
        if (settings.strUpdateAddress.empty()) settings.strUpdateAddress = kDefaultUpdateAddress;
    }
    return settings;
}

std::string CreateAccountAddress(const std::string& serviceAddress) {
    return WithoutTrailingSlash(serviceAddress) + "/member/reg.php?maker=yes";
}

std::string VersionFileAddress(const std::string& updateAddress) {
    return WithoutTrailingSlash(updateAddress) + "/pctv_version_pro_v3.ini";
}

}  // namespace web
