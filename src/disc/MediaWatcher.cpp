/*
 * Detects disc changes by polling, one look per interval on a worker thread. The worker copies the
 * address under the mutex, looks without it, and compares the result with the previous look.
 * Watch() raises a generation number with each address, which tells the worker to start again from
 * a new baseline. Stop() and the end of the thread are signalled by two events that are reset
 * before each new thread starts.
 */
#include "disc/MediaWatcher.h"

#include "disc/DriveManager.h"

#include <cdio/cdio.h>

#include <filesystem>
#include <system_error>

namespace disc {

MediumLook LookAtMediumWithCdio(const std::string& address) {
    MediumLook look;
    if (address.empty() || address.rfind("stdio:", 0) == 0) return look;
    // An image whose file has gone is no disc (and libcdio would try every driver on it).
    std::error_code ec;
    if (!std::filesystem::exists(address, ec)) return look;
    auto lock = LockCdio();
    CdIo_t* cdio = cdio_open(address.c_str(), DRIVER_UNKNOWN);
    if (!cdio) return look;  // no disc, no image: nothing to read
    // An image driver answers "not changed" whatever happens to its files: its table of
    // contents is what tells.
    const driver_id_t driver = cdio_get_driver_id(cdio);
    const bool image = driver == DRIVER_BINCUE || driver == DRIVER_CDRDAO || driver == DRIVER_NRG;
    const int changed = image ? -1 : cdio_get_media_changed(cdio);
    if (changed == 0 || changed == 1) {
        look.changed = changed;
    } else {
        const track_t first = cdio_get_first_track_num(cdio);
        const track_t count = cdio_get_num_tracks(cdio);
        if (first != CDIO_INVALID_TRACK && count != CDIO_INVALID_TRACK && count > 0) {
            // First track and track count, then each track's start and format, then the lead-out.
            // Two audio tracks starting at 0 and 15000 with the lead-out at 30000 give "1:2 0/0
            // 15000/0 30000".
            look.contents = std::to_string(first) + ":" + std::to_string(count);
            for (track_t t = first; t < first + count; ++t) {
                look.contents += " " + std::to_string(cdio_get_track_lsn(cdio, t)) + "/" +
                                 std::to_string(static_cast<int>(cdio_get_track_format(cdio, t)));
            }
            look.contents +=
                " " + std::to_string(cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK));
        }
    }
    cdio_destroy(cdio);
    return look;
}

CMediaWatcher::CMediaWatcher(MediumLooker looker, std::chrono::milliseconds interval)
    : looker_(std::move(looker)), interval_(interval) {}

CMediaWatcher::~CMediaWatcher() {
    // Stop comes first: without it the loop would not end and Join would wait for good.
    Stop();
    Join();
}

void CMediaWatcher::Join() {
    if (thread_.joinable()) thread_.join();
}

void CMediaWatcher::Start(std::string address, platform::MessageSink* sink,
                          std::uint32_t changedMessage, std::uint32_t endMessage) {
    if (thread_.joinable() && !finished_.IsSet()) return;
    // The finished event is set shortly before the thread function returns, so an ended thread may
    // still need joining; assigning over a joinable std::thread would terminate the program.
    Join();
    Watch(std::move(address));
    stop_.Reset();
    finished_.Reset();
    thread_ = std::thread(&CMediaWatcher::Run, this, sink, changedMessage, endMessage);
}

void CMediaWatcher::Watch(std::string address) {
    std::lock_guard lock(mutex_);
    address_ = std::move(address);
    ++generation_;
}

void CMediaWatcher::Run(platform::MessageSink* sink, std::uint32_t changedMessage,
                        std::uint32_t endMessage) {
    std::uint64_t watched = 0;
    bool baseline = false;
    MediumLook last;
    while (!stop_.IsSet()) {
        std::string address;
        {
            std::lock_guard lock(mutex_);
            address = address_;
            if (generation_ != watched) {
                watched = generation_;
                baseline = false;
            }
        }
        // The looker runs without the mutex, so Watch() does not block behind a slow drive.
        const MediumLook look = looker_(address);
        if (baseline && !stop_.IsSet()) {
            // Contents count only when both looks lacked a report: a look with 0 or 1 leaves them
            // empty, which would pass for a removed disc.
            const bool changed = look.changed == 1 || (look.changed < 0 && last.changed < 0 &&
                                                       look.contents != last.contents);
            if (changed && sink) sink->Post(changedMessage, 0, 0);
        }
        // A look taken while the drive was being swapped for another is no baseline.
        {
            std::lock_guard lock(mutex_);
            baseline = generation_ == watched;
        }
        last = look;
        if (stop_.WaitFor(interval_)) break;
    }
    // Set before the end message is posted, so whoever receives it finds IsRunning() false and can
    // start again.
    finished_.Set();
    if (sink && endMessage != 0) sink->Post(endMessage, 0, 0);
}

}  // namespace disc
