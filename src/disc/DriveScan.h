#pragma once

#include "disc/AudioCdMessages.h"
#include "disc/DriveTask.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"

#include <cstdint>
#include <functional>
#include <memory>

class CDriveManager;

namespace disc {

// How every scan prepares its new drive manager before listing drives; the tests and the
// headless commands put disc images in and the system's drives out. Without one, a scan
// lists the machine's drives and then the audio-CD image that the setting "AudioCdImage"
// names (the path of a CUE sheet), so that a disc image can be imported like a disc.
using DriveSetup = std::function<void(CDriveManager&)>;
void SetDriveSetup(DriveSetup setup);
inline constexpr const char* kAudioCdImageSetting = "AudioCdImage";

// Lists the machine's optical drives on a thread of its own (a real drive can take seconds to
// answer). The owner is told by a message, or waits on Finished() while its window keeps
// working, then takes the manager, with drive 0 selected when there is one. An owner that
// goes away while the scan runs does not wait for it: the scan ends on its own, tells nobody,
// and its thread is joined in the background.
class CDriveScan {
public:
    using Factory = std::function<std::unique_ptr<CDriveManager>()>;

    // Defined where the manager is a complete type.
    CDriveScan();
    ~CDriveScan();
    CDriveScan(const CDriveScan&) = delete;
    CDriveScan& operator=(const CDriveScan&) = delete;

    // Starts a scan of a manager from `factory` (none: a new one prepared by the drive
    // setup). When it has ended, `done` (if any) gets `message` with the number of drives
    // found in wParam. A scan still running is left to end on its own.
    void Start(Factory factory = {}, platform::MessageSink* done = nullptr,
               std::uint32_t message = WM_DRIVESCAN_DONE);
    bool IsRunning() const { return task_.IsRunning(); }
    // Set when the last scan started has ended (and before any scan).
    platform::ManualResetEvent& Finished() const { return task_.Finished(); }
    // After Finished: the manager (null before or when taken already).
    std::unique_ptr<CDriveManager> Take();

private:
    CDriveTask<std::unique_ptr<CDriveManager>> task_;
};

}  // namespace disc
