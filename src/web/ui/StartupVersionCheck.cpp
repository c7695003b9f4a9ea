/*
 * Runs the new-version check for a window at start-up and takes the addresses it needs from the
 * user's settings. Start() gives up when no usable network is found; otherwise it makes sink_ the
 * message target and starts check_. The window hands the resulting messages to OnMessage(), which
 * consumes them without showing anything.
 */
#include "web/ui/StartupVersionCheck.h"

#include <QNetworkInterface>

#include "document/AppSettings.h"
#include "platform/RegistryStore.h"
#include "web/HttpClient.h"
#include "web/WebSettings.h"

namespace webui {

namespace {

// The result is also empty when the store cannot be opened; the callers treat empty as not set and
// fall back.
std::string ReadSetting(const char* name) {
    CRegistryStore store(CAppSettings::kKeyPath);
    std::string value;
    if (store.OpenForRead()) {
        store.ReadString(name, value);
        store.Close();
    }
    return value;
}

}  // namespace

web::VersionCheckSettings UserVersionCheckSettings() {
    web::VersionCheckSettings settings;
    settings.url = web::VersionFileAddress(web::CWebSettings::LoadUser().strUpdateAddress);
    settings.savePath = web::VersionFilePath();
    return settings;
}

bool UpdateServerReachable(const std::string& url) {
    // No server is contacted here. Loopback hosts are answered first, because the scan below skips
    // loopback interfaces and would say false on a machine without a network.
    if (web::IsLoopbackHost(web::ParseUrl(url).host)) {
        return true;
    }
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) &&
            flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack) && !iface.addressEntries().isEmpty()) {
            return true;
        }
    }
    return false;
}

std::string ProductPageAddress() {
    std::string page = ReadSetting("WebsiteURL");
    return page.empty() ? web::CWebSettings::LoadUser().strUpdateAddress : page;
}

// Falls back from UpgradeURL to WebsiteURL, and then to the update address itself.
std::string UpgradePageAddress() {
    const std::string page = ReadSetting("UpgradeURL");
    return page.empty() ? ProductPageAddress() : page;
}

// The member order matters: check_ is declared after sink_ and is therefore destroyed before it.
CStartupVersionCheck::CStartupVersionCheck(QObject* window) : sink_(window) {}

CStartupVersionCheck::~CStartupVersionCheck() {
    web::CNewVersionTarget::Clear(&sink_);
    // check_ stops its download and joins before the sink goes.
}

bool CStartupVersionCheck::Start() {
    const web::VersionCheckSettings settings = UserVersionCheckSettings();
    if (!UpdateServerReachable(settings.url)) {
        return false;
    }
    return Start(settings);
}

bool CStartupVersionCheck::Start(const web::VersionCheckSettings& settings) {
    // The target is set before the check starts, so that an early answer already has a receiver.
    web::CNewVersionTarget::Set(&sink_);
    return check_.Start(settings);
}

bool CStartupVersionCheck::OnMessage(std::uint32_t msg) {
    switch (msg) {
        case web::WM_NEWVERSION_ERROR:
            // The text waits for whoever is the target now; a dialog opened meanwhile reads
            // it itself.
            if (web::CNewVersionTarget::IsTarget(&sink_)) {
                web::CNewVersionTarget::TakeErrorText();
            }
            return true;
        case web::WM_NEWVERSION_AVAILABLE:
        case web::WM_NEWVERSION_CURRENT:
            return true;
        default:
            return false;
    }
}

}  // namespace webui
