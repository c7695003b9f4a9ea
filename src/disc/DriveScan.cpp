#include "disc/DriveScan.h"

#include "disc/DriveManager.h"

#include <mutex>

namespace disc {

namespace {
std::mutex setupMutex;
DriveSetup& Setup() {
    static DriveSetup setup;
    return setup;
}
}  // namespace

void SetDriveSetup(DriveSetup setup) {
    std::lock_guard lock(setupMutex);
    Setup() = std::move(setup);
}

CDriveScan::~CDriveScan() {
    if (thread_.joinable()) thread_.join();
}

void CDriveScan::Start() {
    if (thread_.joinable()) thread_.join();
    manager_.reset();
    finished_.Reset();
    DriveSetup setup;
    {
        std::lock_guard lock(setupMutex);
        setup = Setup();
    }
    thread_ = std::thread([this, setup = std::move(setup)] {
        auto manager = std::make_unique<CDriveManager>();
        if (setup) setup(*manager);
        if (manager->EnumerateDevices() > 0) manager->SetSelection(0);
        manager_ = std::move(manager);
        finished_.Set();
    });
}

std::unique_ptr<CDriveManager> CDriveScan::Take() {
    if (!finished_.IsSet()) return nullptr;
    if (thread_.joinable()) thread_.join();
    return std::move(manager_);
}

}  // namespace disc
