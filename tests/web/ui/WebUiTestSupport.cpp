/*
 * Gives the sign-in tests a user of their own and ways to wait on the event loop. The environment
 * is redirected to temporary folders before any settings are written, so the helpers that write
 * settings or read the files back need a live UserEnvironment. WaitUntil() and Spin() process
 * events on the calling thread.
 */
#include "WebUiTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <filesystem>

#include "document/AppSettings.h"
#include "platform/AtomicFile.h"
#include "platform/RegistryStore.h"
#include "web/Account.h"
#include "web/Keyring.h"

namespace webuitest {

namespace {

// The outcome is ignored on purpose, since having no password to remove is the normal case.
void RemoveStoredPassword() {
    web::DesktopKeyring keyring;
    std::string ignored;
    keyring.Remove(web::kAccountPasswordValue, &ignored);
}

}  // namespace

UserEnvironment::UserEnvironment() {
    env.Set("XDG_CONFIG_HOME", temp / "config");
    env.Set("XDG_DATA_HOME", temp / "data");
    std::filesystem::create_directories(temp / "config");
    std::filesystem::create_directories(temp / "data");
    if (WithKeyring()) {
        RemoveStoredPassword();
    } else {
        // Points the session bus at a socket path inside the temporary folder, so a keyring
        // reached over the bus cannot be found.
        env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + temp / "no-bus");
    }
}

UserEnvironment::~UserEnvironment() {
    if (WithKeyring()) {
        RemoveStoredPassword();
    }
}

bool UserEnvironment::WithKeyring() {
    // Only the presence of the variable counts; an empty value also turns the keyring on.
    return std::getenv("WEB_ACCOUNT_KEYRING") != nullptr;
}

std::string UserEnvironment::SettingsText() const {
    std::string text;
    platform::ReadWholeFile(CRegistryStore::FilePathForKey(CAppSettings::kKeyPath), text);
    return text;
}

std::string UserEnvironment::AccountText() const {
    std::string text;
    platform::ReadWholeFile(CRegistryStore::FilePathForKey("Software\\Qorvex\\Pictavo"), text);
    return text;
}

void WriteSetting(const std::string& name, const std::string& value) {
    CRegistryStore store(CAppSettings::kKeyPath);
    // Close() is part of the check, and a failed write ends the whole test program instead of
    // letting tests run on wrong settings.
    if (!store.OpenForWrite() || !store.WriteString(name, value) || !store.Close()) {
        std::abort();
    }
}

void WriteSetting(const std::string& name, std::uint32_t value) {
    CRegistryStore store(CAppSettings::kKeyPath);
    if (!store.OpenForWrite() || !store.WriteDword(name, value) || !store.Close()) {
        std::abort();
    }
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // zero timeout.
        if (timer.elapsed() > timeout.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() returns at once when nothing is queued; the short sleep keeps the loop
        // from using a full core.
        QThread::msleep(5);
    }
    return true;
}

void Spin(std::chrono::milliseconds time) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < time.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

}  // namespace webuitest
