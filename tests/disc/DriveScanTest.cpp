// The drive scan of the disc windows: an owner that goes away never waits for it, and without
// a drive setup it lists the audio-CD image the user's settings name.
#include "DiscTestSupport.h"
#include "DriveGate.h"
#include "disc/DriveManager.h"
#include "disc/DriveScan.h"
#include "document/AppSettings.h"
#include "platform/MessageSink.h"
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace disc;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kDone = 0x7A5;

// Leaves the machine's own drives out, so that the result does not depend on where the test runs.
std::unique_ptr<CDriveManager> NoSystemDrives() {
    auto manager = std::make_unique<CDriveManager>();
    manager->SetScanSystemDrives(false);
    return manager;
}

}  // namespace

TEST(DriveScan, AScanWhoseOwnerWentAwayEndsOnItsOwnAndTellsNobody) {
    // The gate, the flag and the sink are declared outside the block of the scan because its
    // thread still uses them after the scan object is gone.
    disctest::Gate drive;
    std::atomic<bool> ended{false};
    platform::RecordingMessageSink sink;
    {
        // Lives longer than the scan: should the scan's destructor wait for the thread, the
        // watchdog opens the gate after 20 seconds and the test fails instead of hanging.
        disctest::Watchdog dog(drive, 20s);
        {
            CDriveScan scan;
            scan.Start(
                [&] {
                    drive.Pass();  // a drive that takes its time
                    ended = true;
                    return NoSystemDrives();
                },
                &sink, kDone);
            // The scan must be inside the drive call before its owner goes away, or the test would
            // not cover that case.
            ASSERT_TRUE(drive.reached.WaitFor(20s));
            EXPECT_TRUE(scan.IsRunning());
        }
        // Asked before the test opens the gate itself, so up to here only the watchdog could have
        // let the drive go.
        EXPECT_FALSE(dog.Fired()) << "the owner waited for its scan";
        drive.go.Set();
    }
    // The thread writes to locals of this test, so it must have ended before they are read or
    // destroyed.
    WaitForBackgroundJoins();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(sink.Messages().empty());
}

TEST(DriveScan, AFinishedScanTellsItsOwnerTheDrivesItFound) {
    testsupport::ScopedTempFolder temp("drivescan");
    // An audio sector has 2352 bytes, so this is a silent track of 100 sectors, or 235,200 bytes.
    disctest::WriteText(temp / "disc.bin", std::string(2352 * 100, '\0'));
    disctest::WriteText(temp / "disc.cue",
                        "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    platform::RecordingMessageSink sink;
    CDriveScan scan;
    scan.Start(
        [&] {
            auto manager = NoSystemDrives();
            manager->AddDriveAddress(temp / "disc.cue");
            return manager;
        },
        &sink, kDone);
    ASSERT_TRUE(sink.WaitFor(kDone, 60s));
    EXPECT_EQ(sink.Messages().front(), (platform::PostedMessage{kDone, 1, 0}));
    auto manager = scan.Take();
    ASSERT_NE(manager, nullptr);
    // The function above only added the address; selecting the first drive was done by the scan.
    EXPECT_EQ(manager->GetSelection(), 0);
    // Take hands the manager over, so a second call has nothing left to give.
    EXPECT_EQ(scan.Take(), nullptr);
}

// Without a drive setup the scan lists the machine's drives, then the audio-CD image that the
// setting "AudioCdImage" names.
TEST(DriveScan, TheImageOfTheSettingsIsListedAfterTheMachinesDrives) {
    testsupport::ScopedTempFolder temp("drivescan");
    testsupport::ScopedEnv env;
    // Must come before the store is opened, so that the setting is written below the temporary
    // folder and not among the user's own.
    env.Set("XDG_CONFIG_HOME", temp / "config");
    disctest::WriteText(temp / "disc.bin", std::string(2352 * 100, '\0'));
    disctest::WriteText(temp / "disc.cue",
                        "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    {
        CRegistryStore store(CAppSettings::kKeyPath);
        ASSERT_TRUE(store.OpenForWrite());
        ASSERT_TRUE(store.WriteString(kAudioCdImageSetting, temp / "disc.cue"));
        ASSERT_TRUE(store.Close());
    }
    // An empty setup replaces one that another test may have left; the settings are used only
    // without a setup.
    SetDriveSetup({});
    CDriveScan scan;
    scan.Start();
    ASSERT_TRUE(scan.Finished().WaitFor(60s));
    auto manager = scan.Take();
    ASSERT_NE(manager, nullptr);
    // The machine may have drives of its own, so only a lower bound holds, and the image is looked
    // for in the last place.
    ASSERT_GE(manager->GetDriveCount(), 1);
    EXPECT_EQ(std::string(manager->GetDrive(manager->GetDriveCount() - 1)->name),
              temp / "disc.cue");
}
