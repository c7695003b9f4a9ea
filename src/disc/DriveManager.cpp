/*
 * Lists the drives and disc images the program can use, keeps a selection among them and opens the
 * selected one for burning, audio reading or ejecting. libburn scans for recorders and handles
 * "stdio:" addresses, while libcdio handles TOCs, audio reads and the remaining addresses. Each
 * library has its own mutex: one guards the start and stop of the burning engine, the other is
 * held around libcdio calls. Callers enumerate first, then select by index, then open; the device
 * objects give their handles back when destroyed. The read command found by probing lives in the
 * manager and lasts until the next OpenSelectedDevice.
 */
#include "disc/DriveManager.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/mmc.h>
#include <libburn/libburn.h>
#include <libisofs/libisofs.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace burn;

std::atomic<CDriveManager*> g_pDriveManager{nullptr};

namespace disc {
namespace {

// Guards engineRunning and keeps a start and a shutdown from overlapping.
std::mutex engineMutex;
bool engineRunning = false;

std::mutex cdioMutex;
std::once_flag cdioReady;

// Swallows libcdio's messages, which its default handler would print.
void QuietCdioLog(cdio_log_level_t, const char*) {}

// Cuts the text to 99 bytes so that the terminating zero always fits.
void CopyText(char (&target)[100], std::string_view text) {
    const std::size_t n = std::min(text.size(), sizeof target - 1);
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

// Audio reads and the TOC through libcdio: READ CD is libcdio's own audio read (the operating
// system's CD-audio read on a drive, the BIN file of an image); the other three go through
// the MMC pass-through, which only real drives have.
class CdioAudioDevice : public AudioDevice {
public:
    // Takes over the handle; the destructor frees it unless Eject already has.
    explicit CdioAudioDevice(CdIo_t* cdio) : cdio_(cdio) {}
    ~CdioAudioDevice() override {
        auto lock = LockCdio();
        if (cdio_) cdio_destroy(cdio_);
    }
    // A copy would share the handle and destroy it a second time.
    CdioAudioDevice(const CdioAudioDevice&) = delete;
    CdioAudioDevice& operator=(const CdioAudioDevice&) = delete;

    bool Read(ReadCommand command, _CDDA_READ_REQUEST& request) override {
        // Both paths below write count whole sectors into the buffer, so its size is checked
        // before either can run.
        if (!cdio_ || !request.buffer || request.size < request.count * kCddaSectorSize)
            return false;
        auto lock = LockCdio();
        if (command == ReadCommand::ReadCd) {
            return cdio_read_audio_sectors(cdio_, request.buffer, request.start, request.count) ==
                   DRIVER_OP_SUCCESS;
        }
        int length = 0;
        const auto bytes = BuildReadCommand(command, request.start, request.count, &length);
        mmc_cdb_t cdb{};
        std::copy(bytes.begin(), bytes.end(), cdb.field);
        // The command length is passed explicitly because vendor opcodes have no standard length:
        // 0xD8 is sent as 12 bytes, 0xD4 as 10. The timeout is in milliseconds.
        return mmc_run_cmd_len(cdio_, 10000, &cdb, static_cast<unsigned>(length),
                               SCSI_MMC_DATA_READ, request.count * kCddaSectorSize,
                               request.buffer) == DRIVER_OP_SUCCESS;
    }

    // A failure partway through can leave the tracks gathered so far in toc, so callers must go by
    // the return value.
    bool ReadToc(CdToc& toc) override {
        toc = CdToc{};
        if (!cdio_) return false;
        auto lock = LockCdio();
        const track_t first = cdio_get_first_track_num(cdio_);
        const track_t count = cdio_get_num_tracks(cdio_);
        if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return false;
        const lsn_t leadOut = cdio_get_track_lsn(cdio_, CDIO_CDROM_LEADOUT_TRACK);
        if (leadOut == CDIO_INVALID_LSN) return false;
        toc.leadOut = leadOut;
        for (track_t t = first; t < first + count; ++t) {
            TocTrack track;
            track.number = t;
            track.start = cdio_get_track_lsn(cdio_, t);
            // Ends are exclusive: each track ends where the next one starts, and the last at the
            // lead-out. Starts of 0, 15000 and 32000 with a lead-out at 50000 give ends of 15000,
            // 32000 and 50000.
            const lsn_t next = t + 1 < first + count ? cdio_get_track_lsn(cdio_, t + 1) : leadOut;
            if (track.start == CDIO_INVALID_LSN || next == CDIO_INVALID_LSN) return false;
            track.end = next;
            track.audio = cdio_get_track_format(cdio_, t) == TRACK_FORMAT_AUDIO;
            toc.tracks.push_back(track);
        }
        return true;
    }

    // The handle is passed by address: on success libcdio frees it and sets cdio_ to null, so
    // later calls return false and the destructor has nothing left to free.
    bool Eject() override {
        if (!cdio_) return false;
        auto lock = LockCdio();
        // libcdio closes the device when it ejects.
        const bool ok = cdio_eject_media(&cdio_) == DRIVER_OP_SUCCESS;
        return ok;
    }

private:
    CdIo_t* cdio_;
};

// Searching backwards from position 0 can only match at the start, which makes this a prefix test.
// The prefix decides which library handles an address.
bool IsStdioAddress(const std::string& address) {
    return address.rfind("stdio:", 0) == 0;
}

// The drive in info must not have been released yet, since its role is asked from libburn here.
void FillFromBurnInfo(_DRIVE_INFO& record, const burn_drive_info& info,
                      const std::string& address) {
    CopyText(record.name, address);
    CopyText(record.vendor, info.vendor);
    CopyText(record.product, info.product);
    CopyText(record.revision, info.revision);
    const int role = burn_drive_get_drive_role(info.drive);
    // Roles 2, 3, 4 and 5 are files and devices written through the file system: writable
    // whenever they were opened.
    const bool fileRole = role >= 2;
    auto& c = record.capabilities;
    c[kCapWriteCdR] = info.write_cdr;
    c[kCapWriteCdRw] = info.write_cdrw;
    c[kCapWriteDvdR] = info.write_dvdr;
    c[kCapWriteDvdRam] = info.write_dvdram;
    // Role 4 is libburn's read-only file role, so it is the one file role that does not count as
    // writable.
    c[kCapWrite] = (info.write_cdr || info.write_cdrw || info.write_dvdr || info.write_dvdram ||
                    (fileRole && role != 4))
                       ? 1
                       : 0;
    c[kCapSimulate] = info.write_simulate;
    c[kCapReadCdR] = info.read_cdr;
    c[kCapReadCdRw] = info.read_cdrw;
    c[kCapReadDvdRom] = info.read_dvdrom;
    c[kCapReadDvdR] = info.read_dvdr;
    c[kCapReadDvdRam] = info.read_dvdram;
    c[kCapC2Errors] = info.c2_errors;
    // The block types are bit masks; any bit set means the drive offers that write mode in some
    // form.
    c[kCapTrackAtOnce] = info.tao_block_types != 0;
    c[kCapDiscAtOnce] = info.sao_block_types != 0 || fileRole;
    c[kCapRaw] = info.raw_block_types != 0;
    c[kCapPacket] = info.packet_block_types != 0;
}

}  // namespace

// The one-time setup runs under the lock, so no thread can reach libcdio before it is done. The
// handler is set first to keep cdio_init quiet too. The mutex is not recursive: a thread holding
// this lock must not ask for it again.
std::unique_lock<std::mutex> LockCdio() {
    std::unique_lock lock(cdioMutex);
    std::call_once(cdioReady, [] {
        cdio_log_set_handler(QuietCdioLog);
        cdio_init();
    });
    return lock;
}

std::unique_ptr<AudioDevice> OpenCdioDevice(const std::string& name) {
    if (IsStdioAddress(name)) return nullptr;
    auto lock = LockCdio();
    // DRIVER_UNKNOWN lets libcdio find the fitting driver, so real drives and image files open
    // through the same call.
    CdIo_t* cdio = cdio_open(name.c_str(), DRIVER_UNKNOWN);
    if (!cdio) return nullptr;
    return std::make_unique<CdioAudioDevice>(cdio);
}

// Fields are big-endian. Sector 0x012345 and a count of 26 give 01 23 45 in bytes 3 to 5 and 00 1A
// at the length position, which is 7, or 8 for VendorD8.
std::array<std::uint8_t, 12> BuildReadCommand(ReadCommand command, std::int32_t lba,
                                              std::uint32_t count, int* length) {
    std::array<std::uint8_t, 12> cdb{};
    int size = 10;
    int lengthAt = 7;
    switch (command) {
        case ReadCommand::ReadCd:
            cdb[0] = 0xBE;
            cdb[9] = 0x10;
            size = 12;
            break;
        case ReadCommand::Read10:
            cdb[0] = 0x28;
            break;
        case ReadCommand::VendorD4:
            cdb[0] = 0xD4;
            break;
        case ReadCommand::VendorD8:
            cdb[0] = 0xD8;
            size = 12;
            lengthAt = 8;
            break;
        case ReadCommand::None:
            break;
    }
    const auto address = static_cast<std::uint32_t>(lba);
    // Byte 2, the top byte of the address, stays zero. The 24 bits left reach sector 16777215, far
    // beyond the end of a CD.
    cdb[3] = static_cast<std::uint8_t>(address >> 16);
    cdb[4] = static_cast<std::uint8_t>(address >> 8);
    cdb[5] = static_cast<std::uint8_t>(address);
    cdb[lengthAt] = static_cast<std::uint8_t>(count >> 8);
    cdb[lengthAt + 1] = static_cast<std::uint8_t>(count);
    if (length) *length = size;
    return cdb;
}

BurnDevice::~BurnDevice() {
    if (info_) {
        // The drive pointer is read from info_, so the release must come before the free. The 0
        // means no eject.
        burn_drive_release(info_->drive, 0);
        burn_drive_info_free(info_);
    }
}

burn_drive* BurnDevice::Drive() const {
    return info_ ? info_->drive : nullptr;
}

bool BurnDevice::ReleaseAndEject() {
    if (!info_) return false;
    burn_drive_release(info_->drive, 1);
    burn_drive_info_free(info_);
    // Keeps the destructor from releasing the drive a second time. The true result says the drive
    // was handed back, not that a tray opened.
    info_ = nullptr;
    return true;
}

// May be called before every use: once the engine runs it returns true at once. The error text is
// written only on failure.
bool StartBurningEngine(std::string* error) {
    std::lock_guard lock(engineMutex);
    if (engineRunning) return true;
    if (!burn_initialize()) {
        if (error) *error = "The disc burning library cannot start";
        return false;
    }
    const int isoStatus = iso_init();
    if (isoStatus < 0) {
        // Undoes the first half, so that a later attempt can start both libraries again.
        burn_finish();
        if (error) *error = "The disc image library cannot start";
        return false;
    }
    // Messages are collected for the failure texts instead of going to stderr; writes into a
    // vanished pipe or device fail instead of raising SIGPIPE.
    burn_msgs_set_severities(const_cast<char*>("SORRY"), const_cast<char*>("NEVER"),
                             const_cast<char*>("pictavo : "));
    iso_set_msgs_severities(const_cast<char*>("FAILURE"), const_cast<char*>("NEVER"),
                            const_cast<char*>("pictavo : "));
    burn_set_signal_handling(nullptr, nullptr, 0x101);
    engineRunning = true;
    return true;
}

}  // namespace disc

// Stops the libraries in reverse order of their start. BurnDevice objects must be gone by then,
// because their destructor still calls libburn.
void ShutdownBurningEngine() {
    std::lock_guard lock(disc::engineMutex);
    if (!disc::engineRunning) return;
    iso_finish();
    burn_finish();
    disc::engineRunning = false;
}

CDriveManager::CDriveManager() : audioOpener_(disc::OpenCdioDevice) {}

CDriveManager::~CDriveManager() = default;

int CDriveManager::EnumerateDevices() {
    // Frees the old records, so pointers from GetDrive end here. The two lists must stay parallel:
    // each record pushed below gets a capacity at the same index. The selection is kept and may
    // afterwards point at a different drive.
    drives_.clear();
    capacities_.clear();
    std::string why;
    // A failed start is not fatal: the scan and the "stdio:" addresses are skipped, but addresses
    // for libcdio are still listed.
    const bool burning = disc::StartBurningEngine(&why);
    if (burning && scanSystem_) {
        burn_drive_info* infos = nullptr;
        unsigned int count = 0;
        // The scan runs on the library's thread until a call reports its end; a scan left
        // unfinished makes every later write refuse to start.
        int scanned = 0;
        while ((scanned = burn_drive_scan(&infos, &count)) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (scanned > 0) {
            for (unsigned int i = 0; i < count; ++i) {
                char address[BURN_DRIVE_ADR_LEN] = {};
                // Drives are reopened later by address, so one without an address would be of no
                // use in the list.
                if (burn_drive_d_get_adr(infos[i].drive, address) <= 0) continue;
                auto record = std::make_unique<_DRIVE_INFO>();
                *record = _DRIVE_INFO{};
                disc::FillFromBurnInfo(*record, infos[i], address);
                drives_.push_back(std::move(record));
                capacities_.push_back(0);
            }
            // The records hold copies of the texts and flags, so libburn's entries can go. Each is
            // forgotten before the array that holds it is freed.
            for (unsigned int i = 0; i < count; ++i) burn_drive_info_forget(&infos[i], 0);
            burn_drive_info_free(infos);
        }
    }
    for (const auto& [address, capacity] : extraAddresses_) {
        auto record = std::make_unique<_DRIVE_INFO>();
        *record = _DRIVE_INFO{};
        if (disc::IsStdioAddress(address)) {
            if (!burning) continue;
            burn_drive_info* info = nullptr;
            std::string adr = address;
            // The address has to be grabbed to learn its role; one that cannot be grabbed is left
            // out of the list.
            if (burn_drive_scan_and_grab(&info, adr.data(), 1) <= 0 || !info) continue;
            disc::FillFromBurnInfo(*record, info[0], address);
            burn_drive_release(info[0].drive, 0);
            burn_drive_info_free(info);
        } else {
            auto lock = disc::LockCdio();
            CdIo_t* cdio = cdio_open(address.c_str(), DRIVER_UNKNOWN);
            if (!cdio) {
                // libcdio is finished with this address, so other threads need not wait for the
                // file check.
                lock.unlock();
                // An image that is there but cannot be opened (a CUE naming a missing BIN)
                // stays listed, so the reader of its TOC can say why it gives no tracks.
                std::error_code ec;
                if (!std::filesystem::is_regular_file(address, ec)) continue;
                disc::CopyText(record->name, address);
                disc::CopyText(record->product, std::filesystem::path(address).filename().string());
                record->capabilities[kCapReadCdR] = 1;
                drives_.push_back(std::move(record));
                capacities_.push_back(capacity);
                continue;
            }
            cdio_hwinfo_t hw{};
            // hw is a local copy, so it stays usable after the handle is destroyed. When there is
            // no hardware information, the file name stands in as the product.
            const bool known = cdio_get_hwinfo(cdio, &hw);
            cdio_destroy(cdio);
            lock.unlock();
            disc::CopyText(record->name, address);
            disc::CopyText(record->vendor, known ? hw.psz_vendor : "");
            disc::CopyText(
                record->product,
                known ? hw.psz_model : std::filesystem::path(address).filename().string());
            disc::CopyText(record->revision, known ? hw.psz_revision : "");
            record->capabilities[kCapReadCdR] = 1;
        }
        drives_.push_back(std::move(record));
        capacities_.push_back(capacity);
    }
    return static_cast<int>(drives_.size());
}

// The index is stored unchecked; GetDrive and GetSelectedCapacity test the range on each use.
int CDriveManager::SetSelection(int index) {
    selected_ = index;
    return 1;
}

const _DRIVE_INFO* CDriveManager::GetDrive(int index) const {
    if (index < 0 || index >= static_cast<int>(drives_.size())) return nullptr;
    return drives_[static_cast<std::size_t>(index)].get();
}

// A 0 means either no valid selection or a scanned drive, for which no capacity is recorded.
std::uint64_t CDriveManager::GetSelectedCapacity() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(capacities_.size())) return 0;
    return capacities_[static_cast<std::size_t>(selected_)];
}

const _DRIVE_INFO* CDriveManager::GetSelectedDrive() const {
    return GetDrive(selected_);
}

// Empty fields still leave their blanks: an image without vendor or revision reads " show.cue ".
std::string CDriveManager::DisplayText(const _DRIVE_INFO& drive) {
    return std::string(drive.vendor) + " " + drive.product + " " + drive.revision;
}

std::unique_ptr<disc::BurnDevice> CDriveManager::OpenSelectedBurner(std::string* error) {
    const _DRIVE_INFO* drive = GetSelectedDrive();
    if (!drive) {
        if (error) *error = "No recorder is selected";
        return nullptr;
    }
    if (!disc::StartBurningEngine(error)) return nullptr;
    // libburn takes the address as a writable char pointer, so it gets a copy instead of the
    // record's own text.
    std::string address = drive->name;
    burn_drive_info* info = nullptr;
    if (burn_drive_scan_and_grab(&info, address.data(), 1) <= 0 || !info) {
        if (error) *error = "The recorder " + address + " cannot be opened";
        return nullptr;
    }
    return std::make_unique<disc::BurnDevice>(info);
}

std::unique_ptr<disc::AudioDevice> CDriveManager::OpenSelectedDevice() {
    // A command that worked on one drive may fail on another, so each opening forgets it. ReadToc
    // and Eject open through here too, after which the next audio read probes again.
    readCommand_ = disc::ReadCommand::None;
    const _DRIVE_INFO* drive = GetSelectedDrive();
    if (!drive || !audioOpener_) return nullptr;
    return audioOpener_(drive->name);
}

int CDriveManager::ReadToc(disc::CdToc& toc) {
    // Cleared here as well, so that toc is empty even when no device opens.
    toc = disc::CdToc{};
    auto device = OpenSelectedDevice();
    return device && device->ReadToc(toc) ? 1 : 0;
}

int CDriveManager::Eject() {
    const _DRIVE_INFO* drive = GetSelectedDrive();
    if (!drive) return 0;
    // OpenCdioDevice refuses these addresses, so they have to be ejected through libburn.
    if (disc::IsStdioAddress(drive->name)) {
        auto device = OpenSelectedBurner();
        return device && device->ReleaseAndEject() ? 1 : 0;
    }
    auto device = OpenSelectedDevice();
    return device && device->Eject() ? 1 : 0;
}

// Tries the commands in order and keeps the first that reads the request. If none does, it settles
// on ReadCd and still returns 1, so the failure shows in the read that follows.
int CDriveManager::ProbeReadCommand(disc::AudioDevice& device, _CDDA_READ_REQUEST& request) {
    using disc::ReadCommand;
    for (ReadCommand command :
         {ReadCommand::ReadCd, ReadCommand::Read10, ReadCommand::VendorD4, ReadCommand::VendorD8}) {
        if (device.Read(command, request)) {
            readCommand_ = command;
            return 1;
        }
    }
    readCommand_ = ReadCommand::ReadCd;
    return 1;
}

int CDriveManager::ReadAudioSectors(disc::AudioDevice& device, _CDDA_READ_REQUEST& request) {
    // The probe reads the request itself and the next line reads it again. If only VendorD4 works,
    // the first call makes four reads: two that fail, the probe that succeeds and the final one.
    // Later calls make one.
    if (readCommand_ == disc::ReadCommand::None) ProbeReadCommand(device, request);
    return device.Read(readCommand_, request) ? 1 : 0;
}
