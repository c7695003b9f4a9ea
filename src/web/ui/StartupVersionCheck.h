#pragma once

#include <QObject>

#include <cstdint>
#include <string>

#include "widgets/core/WindowMessage.h"
#include "web/VersionCheck.h"

namespace webui {

// The version check as the user's settings describe it: the version file on the update
// server, saved in the user's data folder.
web::VersionCheckSettings UserVersionCheckSettings();

// Whether the update server can be reached: it is on this machine, or the machine has a
// network interface that is up and has an address.
bool UpdateServerReachable(const std::string& url);

// Product page and upgrade page shown by the new-version dialog's link.
std::string ProductPageAddress();
std::string UpgradePageAddress();

// The main window's check at start-up: the window becomes the target, and the answer is
// shown nowhere. Destroying it clears the target and ends the check.
class CStartupVersionCheck {
public:
    explicit CStartupVersionCheck(QObject* window);
    ~CStartupVersionCheck();
    CStartupVersionCheck(const CStartupVersionCheck&) = delete;
    CStartupVersionCheck& operator=(const CStartupVersionCheck&) = delete;

    // Starts the check when the update server is reachable; false when nothing started.
    bool Start();
    bool Start(const web::VersionCheckSettings& settings);
    // One of the check's messages reached the window: nothing is shown, an error's text is
    // dropped. False for other messages.
    bool OnMessage(std::uint32_t msg);

private:
    app::QtMessageSink sink_;
    web::CNewVersionCheck check_;
};

}  // namespace webui
