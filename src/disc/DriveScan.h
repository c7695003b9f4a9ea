#pragma once

#include "platform/Event.h"

#include <functional>
#include <memory>
#include <thread>

class CDriveManager;

namespace disc {

// How every scan prepares its new drive manager before listing drives; the tests and the
// headless commands put disc images in and the system's drives out.
using DriveSetup = std::function<void(CDriveManager&)>;
void SetDriveSetup(DriveSetup setup);

// Lists the machine's optical drives on a thread of its own (a real drive can take seconds to
// answer). The owner waits on Finished() while its window keeps working, then takes the
// manager, with drive 0 selected when there is one.
class CDriveScan {
public:
    CDriveScan() = default;
    ~CDriveScan();
    CDriveScan(const CDriveScan&) = delete;
    CDriveScan& operator=(const CDriveScan&) = delete;

    void Start();
    platform::ManualResetEvent& Finished() { return finished_; }
    // After Finished: the manager (null before or when taken already).
    std::unique_ptr<CDriveManager> Take();

private:
    platform::ManualResetEvent finished_{true};
    std::unique_ptr<CDriveManager> manager_;
    std::thread thread_;
};

}  // namespace disc
