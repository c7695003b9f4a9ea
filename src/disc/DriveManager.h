#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace burn {
struct burn_drive;
struct burn_drive_info;
}  // namespace burn

// One optical drive as the drive manager lists it (zero-filled when made).
struct _DRIVE_INFO {
    char name[100];  // the address the drive is opened by: a device path or "stdio:<file>"
    char vendor[100];
    char product[100];
    char revision[100];
    // Ten then six capability flags, each 0 or 1 (see DriveCapability).
    std::uint32_t capabilities[16];
};

// Where each capability flag of _DRIVE_INFO sits.
enum DriveCapability {
    kCapWrite = 0,  // the drive can write some medium (a pseudo-drive: its file is writable)
    kCapWriteCdR,
    kCapWriteCdRw,
    kCapWriteDvdR,
    kCapWriteDvdRam,
    kCapSimulate,
    kCapReadCdR,
    kCapReadCdRw,
    kCapReadDvdRom,
    kCapReadDvdR,
    kCapReadDvdRam,  // the second query starts here
    kCapC2Errors,
    kCapTrackAtOnce,
    kCapDiscAtOnce,
    kCapRaw,
    kCapPacket,
};

// One audio read: `count` sectors of 2352 bytes from `start` into `buffer`.
struct _CDDA_READ_REQUEST {
    std::int32_t start = 0;
    std::uint32_t count = 0;
    std::uint32_t size = 0;  // count x 2352
    std::uint8_t* buffer = nullptr;
};
inline constexpr std::uint32_t kCddaSectorSize = 2352;

namespace disc {

// The four ways to read audio sectors, in the order they are tried.
enum class ReadCommand { None = -1, ReadCd = 0, Read10 = 1, VendorD4 = 2, VendorD8 = 3 };

// The command block of a pass-through read; `length` gets its length (10 or 12).
std::array<std::uint8_t, 12> BuildReadCommand(ReadCommand command, std::int32_t lba,
                                              std::uint32_t count, int* length);

// One track of an audio CD's table of contents.
struct TocTrack {
    int number = 0;
    std::int32_t start = 0;  // first sector
    std::int32_t end = 0;    // one past the last sector
    bool audio = true;
};
struct CdToc {
    std::vector<TocTrack> tracks;
    std::int32_t leadOut = 0;
};

// A drive opened for reading audio: one of the ways to read, the TOC and eject.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual bool Read(ReadCommand command, _CDDA_READ_REQUEST& request) = 0;
    virtual bool ReadToc(CdToc& toc) = 0;
    virtual bool Eject() = 0;
};

// A drive held open by the burning library; released (not ejected) when destroyed.
class BurnDevice {
public:
    explicit BurnDevice(burn::burn_drive_info* info) : info_(info) {}
    ~BurnDevice();
    BurnDevice(const BurnDevice&) = delete;
    BurnDevice& operator=(const BurnDevice&) = delete;
    burn::burn_drive* Drive() const;
    // Releases the drive, ejecting the disc of a real drive; true when that worked.
    bool ReleaseAndEject();

private:
    burn::burn_drive_info* info_;
};

// libcdio keeps process-wide state that two threads must not use at once (its driver table,
// and its log, which aborts the program when two threads write to it together): every call
// into it holds this lock. The first call also gives libcdio a quiet log (its own ends the
// program on an error message).
std::unique_lock<std::mutex> LockCdio();

// Opens a drive or a CUE/BIN image for reading audio through libcdio (the manager's own way);
// null when it cannot be opened or is a burning library's "stdio:" address.
std::unique_ptr<AudioDevice> OpenCdioDevice(const std::string& name);

// Makes the burning and image libraries ready once per process; false with `error` when
// they cannot start.
bool StartBurningEngine(std::string* error = nullptr);

}  // namespace disc

// The machine's optical drives and the selected one. Drives are opened per operation.
class CDriveManager {
public:
    using AudioOpener = std::function<std::unique_ptr<disc::AudioDevice>(const std::string& name)>;

    CDriveManager();
    virtual ~CDriveManager();
    CDriveManager(const CDriveManager&) = delete;
    CDriveManager& operator=(const CDriveManager&) = delete;

    // Drives the library finds on the system are listed first, then these extra addresses
    // in the order given: "stdio:<file>" pseudo-burners and audio-CD images (.cue).
    // A pseudo-burner's file has the file system's free space; `capacity` (bytes, 0 = that)
    // makes it hold a disc of a given size instead.
    void AddDriveAddress(const std::string& address, std::uint64_t capacity = 0) {
        extraAddresses_.push_back({address, capacity});
    }
    // The declared size of the selected drive's medium; 0 when the drive tells it.
    std::uint64_t GetSelectedCapacity() const;
    // Skip the system's drives (tests and the headless command).
    void SetScanSystemDrives(bool scan) { scanSystem_ = scan; }
    // Fills the list; the number of drives found. Drives that cannot be opened are left out.
    int EnumerateDevices();

    int SetSelection(int index);
    int GetSelection() const { return selected_; }
    const _DRIVE_INFO* GetSelectedDrive() const;
    int GetDriveCount() const { return static_cast<int>(drives_.size()); }
    const _DRIVE_INFO* GetDrive(int index) const;
    // "%s %s %s" of vendor, product and revision.
    static std::string DisplayText(const _DRIVE_INFO& drive);

    // Opens the selected drive for burning; null with `error` when it cannot be opened.
    std::unique_ptr<disc::BurnDevice> OpenSelectedBurner(std::string* error = nullptr);
    // Opens the selected drive for reading audio and forgets the chosen read command.
    std::unique_ptr<disc::AudioDevice> OpenSelectedDevice();
    int ReadToc(disc::CdToc& toc);
    int Eject();

    int ReadAudioSectors(disc::AudioDevice& device, _CDDA_READ_REQUEST& request);
    int ProbeReadCommand(disc::AudioDevice& device, _CDDA_READ_REQUEST& request);
    disc::ReadCommand GetReadCommand() const { return readCommand_; }

    // Replaces how audio drives are opened (tests use drives that refuse some commands).
    void SetAudioOpener(AudioOpener opener) { audioOpener_ = std::move(opener); }

private:
    std::vector<std::unique_ptr<_DRIVE_INFO>> drives_;
    struct ExtraAddress {
        std::string address;
        std::uint64_t capacity = 0;
    };
    std::vector<ExtraAddress> extraAddresses_;
    std::vector<std::uint64_t> capacities_;  // per listed drive
    bool scanSystem_ = true;
    int selected_ = -1;
    std::atomic<disc::ReadCommand> readCommand_{disc::ReadCommand::None};
    AudioOpener audioOpener_;
};

// The manager the burn page published (null until a scan found drives).
extern std::atomic<CDriveManager*> g_pDriveManager;

// Shuts the burning library down once; nothing when it is not running.
void ShutdownBurningEngine();
