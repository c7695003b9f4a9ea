/*
 * Builds a drive manager, lists its drives and selects the first one, all on the thread of a
 * CDriveTask. The setup shared by the process is copied under its mutex when a scan starts, and
 * the manager belongs to the worker until Take() hands it to the owner.
 */
#include "disc/DriveScan.h"

#include "disc/DriveManager.h"
#include "document/AppSettings.h"
#include "platform/RegistryStore.h"

#include <mutex>

namespace disc {

namespace {

std::mutex setupMutex;
DriveSetup& Setup() {
    static DriveSetup setup;
    return setup;
}

// The audio-CD image the user's settings name, listed after the machine's drives.
void AddConfiguredImage(CDriveManager& manager) {
    CRegistryStore store(CAppSettings::kKeyPath);
    std::string image;
    if (store.OpenForRead() && store.ReadString(kAudioCdImageSetting, image) && !image.empty()) {
        manager.AddDriveAddress(image);
    }
    store.Close();
}

}  // namespace

void SetDriveSetup(DriveSetup setup) {
    std::lock_guard lock(setupMutex);
    Setup() = std::move(setup);
}

CDriveScan::CDriveScan() = default;
CDriveScan::~CDriveScan() = default;

void CDriveScan::Start(Factory factory, platform::MessageSink* done, std::uint32_t message) {
    DriveSetup setup;
    // A caller's factory bypasses the shared setup altogether. The setup is copied rather than
    // called here, so the lock is held briefly and a later SetDriveSetup does not touch a scan
    // already started.
    if (!factory) {
        std::lock_guard lock(setupMutex);
        setup = Setup();
    }
    task_.Start(
        [factory = std::move(factory), setup = std::move(setup)] {
            std::unique_ptr<CDriveManager> manager;
            if (factory) {
                manager = factory();
            } else {
                manager = std::make_unique<CDriveManager>();
                if (setup) {
                    setup(*manager);
                } else {
                    AddConfiguredImage(*manager);
                }
            }
            // A factory may return null; the message then carries 0 drives.
            if (manager && manager->EnumerateDevices() > 0) manager->SetSelection(0);
            return manager;
        },
        done, message,
        [](const std::unique_ptr<CDriveManager>& manager) {
            return static_cast<std::uintptr_t>(manager ? manager->GetDriveCount() : 0);
        });
}

std::unique_ptr<CDriveManager> CDriveScan::Take() {
    // Not finished, already taken and a null manager all come out as null.
    std::optional<std::unique_ptr<CDriveManager>> manager = task_.Take();
    return manager ? std::move(*manager) : nullptr;
}

}  // namespace disc
