#include "disc/DiscBurner.h"

#include "disc/DiscMessages.h"

#include <libburn/libburn.h>
#include <libisofs/libisofs.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace burn;

namespace disc {
namespace {

constexpr int kStdioSequentialRole = 3;

// Message codes of the burning library that the burn acts on.
constexpr int kWriteThreadEnded = 0x00020178;
constexpr int kDriveStillBusy = 0x00020102;

// What the two libraries queued since the last look: the failure texts, and whether the write
// thread said it ended or a write was refused because the drive's last job still runs.
struct LibraryNews {
    std::string text;
    bool writeThreadEnded = false;
    bool driveStillBusy = false;

    void Add(const std::string& message) {
        if (message.empty()) return;
        if (!text.empty()) text += "; ";
        text += message;
    }
};

bool IsFailureSeverity(const char* severity) {
    for (const char* s : {"SORRY", "MISHAP", "FAILURE", "FATAL", "ABORT"}) {
        if (std::strcmp(severity, s) == 0) return true;
    }
    return false;
}

void ReadLibraryMessages(LibraryNews& news) {
    char message[BURN_MSGS_MESSAGE_LEN];
    char severity[80];
    int code = 0, osErrno = 0;
    while (burn_msgs_obtain(const_cast<char*>("DEBUG"), &code, message, &osErrno, severity) > 0) {
        if (code == kWriteThreadEnded) news.writeThreadEnded = true;
        if (code == kDriveStillBusy) news.driveStillBusy = true;
        if (IsFailureSeverity(severity)) news.Add(message);
    }
    int imageId = 0;
    while (iso_obtain_msgs(const_cast<char*>("FAILURE"), &code, &imageId, message, severity) > 0) {
        news.Add(message);
    }
}

// The last failure texts the two libraries queued, for the burn's reason.
std::string LibraryMessages() {
    LibraryNews news;
    ReadLibraryMessages(news);
    return news.text;
}

void DropLibraryMessages() {
    (void)LibraryMessages();
}

// The drive reports idle a moment before the library's write thread has let go of it (on a
// failed write, before it has finished with the disc's tracks): a drive released or written
// again in that moment is still the old job's. Waits for the thread's own end message.
void WaitForWriteThread(LibraryNews& news) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!news.writeThreadEnded && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ReadLibraryMessages(news);
    }
    // The thread leaves the library's list of jobs right after its end message.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Starts the write; a drive whose previous job (a blanking, an earlier burn) is still winding
// down refuses it at once, so the start is tried again until the drive takes it. `started`
// tells whether a write thread runs (a write refused for another reason starts none).
bool StartWrite(burn_drive* drive, burn_write_opts* opts, burn_disc* disc, LibraryNews& news,
                bool& started) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        LibraryNews attempt;
        burn_disc_write(opts, disc);
        // A write that goes ahead leaves the drive spawning its thread before this returns.
        started = burn_drive_get_status(drive, nullptr) != BURN_DRIVE_IDLE;
        ReadLibraryMessages(attempt);
        started = started || attempt.writeThreadEnded;
        if (!started && !attempt.driveStillBusy && attempt.text.empty()) {
            // A short write can run to its end before the status is read: the drive is idle
            // again and only the thread's end message, which follows a moment later, tells
            // that it ran. A refused write says why at once.
            const auto wait = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!attempt.writeThreadEnded && std::chrono::steady_clock::now() < wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ReadLibraryMessages(attempt);
            }
            started = attempt.writeThreadEnded;
        }
        if (started || !attempt.driveStillBusy) {
            news = attempt;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            news = attempt;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string WithLibraryReason(std::string text) {
    const std::string messages = LibraryMessages();
    if (!messages.empty()) text += " (" + messages + ")";
    return text;
}

int DiscTypeOf(burn_drive* drive) {
    int profile = 0;
    char name[80] = {};
    if (burn_disc_get_profile(drive, &profile, name) <= 0) profile = 0;
    const int type = DiscTypeFromProfile(profile);
    if (type != kDiscUnknown) return type;
    const int role = burn_drive_get_drive_role(drive);
    if (role == kStdioSequentialRole) return kDiscDvdR;
    if (role >= 2) return kDiscDvdPlusRw;
    return type;
}

// Overwriteable media (DVD+RW, restricted DVD-RW, random-access files) always report blank;
// a volume descriptor at sector 16 tells that an image is on them.
bool IsOverwriteable(burn_drive* drive) {
    int profile = 0;
    char name[80] = {};
    if (burn_disc_get_profile(drive, &profile, name) > 0 &&
        (profile == 0x1A || profile == 0x13 || profile == 0x12))
        return true;
    return burn_drive_get_drive_role(drive) == 2;
}

bool HoldsIsoVolume(burn_drive* drive) {
    if (!IsOverwriteable(drive) || burn_disc_get_status(drive) != BURN_DISC_BLANK) return false;
    std::vector<char> sector(2048);
    off_t count = 0;
    if (burn_read_data(drive, 16 * 2048, sector.data(), 2048, &count, 2 | 4) <= 0 || count < 6)
        return false;
    return std::memcmp(sector.data() + 1, "CD001", 5) == 0;
}

// Blanking an overwriteable medium: its first 64 KiB (system area and volume descriptors)
// are cleared so no old image shows through.
bool ClearVolume(burn_drive* drive) {
    std::vector<char> zeros(64 * 1024, 0);
    return burn_random_access_write(drive, 0, zeros.data(), static_cast<off_t>(zeros.size()), 1) >
           0;
}

bool AddNodes(IsoImage* image, IsoDir* parent, const DiscNode& node, std::string* error) {
    for (const auto& child : node.children) {
        if (child->folder) {
            IsoDir* dir = nullptr;
            const int status = iso_tree_add_new_dir(parent, child->name.c_str(), &dir);
            if (status < 0) {
                if (error) *error = "The folder " + child->name + " cannot be added to the disc";
                return false;
            }
            if (!AddNodes(image, dir, *child, error)) return false;
        } else {
            IsoNode* added = nullptr;
            const int status = iso_tree_add_new_node(image, parent, child->name.c_str(),
                                                     child->source.c_str(), &added);
            if (status < 0) {
                if (error)
                    *error = WithLibraryReason("The file " + child->source +
                                               " cannot be added to the disc");
                return false;
            }
        }
    }
    return true;
}

// Posts the begin and end message of a state as it comes and goes.
class StateEdge {
public:
    StateEdge(std::uint32_t begin, std::uint32_t end) : begin_(begin), end_(end) {}
    void Update(bool on, platform::MessageSink& sink) {
        if (on == on_) return;
        on_ = on;
        sink.Post(on ? begin_ : end_, 0, 0);
    }

private:
    std::uint32_t begin_, end_;
    bool on_ = false;
};

struct DriveWait {
    bool cancelled = false;
    bool inputFailed = false;  // a file could not be read while the image was made
    int lastPercent = 0;
};

// Waits until the drive is idle, turning its states into burn messages.
DriveWait FollowDrive(burn_drive* drive, burn::burn_source* source, int discType,
                      platform::MessageSink& progress, platform::Event* cancel) {
    DriveWait wait;
    StateEdge sync(WM_BURN_SYNC_BEGIN, WM_BURN_SYNC_END);
    StateEdge cacheWait(WM_BURN_CACHE_WAIT_BEGIN, WM_BURN_CACHE_WAIT_END);
    const bool plus = discType == kDiscDvdPlusRw || discType == kDiscDvdPlusR;
    StateEdge format(plus ? WM_BURN_FORMAT_PLUSRW_BEGIN : WM_BURN_FORMAT_MINUSRW_BEGIN,
                     plus ? WM_BURN_FORMAT_PLUSRW_END : WM_BURN_FORMAT_MINUSRW_END);
    bool padded = false;
    int lastPercent = 0;
    burn_progress p{};
    for (;;) {
        const burn_drive_status status = burn_drive_get_status(drive, &p);
        if (status == BURN_DRIVE_IDLE) break;
        if (cancel && cancel->IsSet() && !wait.cancelled) {
            wait.cancelled = true;
            burn_drive_cancel(drive);
        }
        const bool writing = status == BURN_DRIVE_WRITING || status == BURN_DRIVE_WRITING_PREGAP ||
                             status == BURN_DRIVE_WRITING_LEADIN;
        format.Update(status == BURN_DRIVE_FORMATTING, progress);
        sync.Update(status == BURN_DRIVE_WRITING_SYNC || status == BURN_DRIVE_CLOSING_TRACK ||
                        status == BURN_DRIVE_CLOSING_SESSION,
                    progress);
        // The image is made while it is written: an empty ring buffer means the drive waits
        // for the files to be read.
        std::size_t size = 0, freeBytes = 0;
        const int ring = source ? iso_ring_buffer_get_status(
                                      reinterpret_cast<::burn_source*>(source), &size, &freeBytes)
                                : 0;
        if (ring == 3 || ring == 7) wait.inputFailed = true;
        cacheWait.Update(writing && ring == 1 && size > 0 && freeBytes == size, progress);
        if (status == BURN_DRIVE_WRITING_LEADOUT && !padded) {
            padded = true;
            progress.Post(WM_BURN_PADDING, 0, 0);
        }
        if (writing && p.sectors > 0) {
            const auto percent = static_cast<int>(static_cast<std::int64_t>(p.sector) * 100 /
                                                  static_cast<std::int64_t>(p.sectors));
            if (percent != lastPercent && percent >= 0 && percent <= 100) {
                lastPercent = percent;
                wait.lastPercent = percent;
                progress.Post(WM_BURN_PROGRESS, static_cast<std::uintptr_t>(percent), 0);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    format.Update(false, progress);
    sync.Update(false, progress);
    cacheWait.Update(false, progress);
    std::size_t size = 0, freeBytes = 0;
    const int ring = source ? iso_ring_buffer_get_status(reinterpret_cast<::burn_source*>(source),
                                                         &size, &freeBytes)
                            : 0;
    if (ring == 3 || ring == 7) wait.inputFailed = true;
    return wait;
}

struct SourceDeleter {
    void operator()(burn::burn_source* s) const {
        if (s) burn_source_free(s);
    }
};
struct OptsDeleter {
    void operator()(burn_write_opts* o) const {
        if (o) burn_write_opts_free(o);
    }
};
struct DiscDeleter {
    void operator()(burn_disc* d) const {
        if (d) burn_disc_free(d);
    }
};
struct SessionDeleter {
    void operator()(burn_session* s) const {
        if (s) burn_session_free(s);
    }
};
struct TrackDeleter {
    void operator()(burn_track* t) const {
        if (t) burn_track_free(t);
    }
};

std::string Megabytes(std::uint64_t bytes) {
    return std::to_string((bytes + 1024 * 1024 - 1) / (1024 * 1024)) + " MB";
}

}  // namespace

MediumState QueryMedium(CDriveManager& manager) {
    MediumState state;
    auto device = manager.OpenSelectedBurner();
    if (!device) return state;
    state.opened = true;
    burn_drive* drive = device->Drive();
    const burn_disc_status status = burn_disc_get_status(drive);
    state.ready =
        status != BURN_DISC_EMPTY && status != BURN_DISC_UNREADY && status != BURN_DISC_UNSUITABLE;
    state.discType = state.ready ? DiscTypeOf(drive) : kDiscUnknown;
    state.notEmpty =
        status == BURN_DISC_FULL || status == BURN_DISC_APPENDABLE || HoldsIsoVolume(drive);
    DropLibraryMessages();
    return state;
}

burn::burn_source* CreateImageSource(const DiscTree& tree, const std::string& label,
                                     std::string* error) {
    std::string why;
    if (!StartBurningEngine(&why)) {
        if (error) *error = why;
        return nullptr;
    }
    IsoImage* image = nullptr;
    const std::string volume = label.empty() ? std::string("PICTAVO") : label;
    if (iso_image_new(volume.c_str(), &image) < 0) {
        if (error) *error = "The disc image cannot be made";
        return nullptr;
    }
    std::unique_ptr<IsoImage, void (*)(IsoImage*)> imageOwner(image, iso_image_unref);
    iso_image_set_application_id(image, "Pictavo");
    iso_image_set_publisher_id(image, "Pictavo");
    iso_tree_set_follow_symlinks(image, 1);
    if (!AddNodes(image, iso_image_get_root(image), *tree.Root(), error)) return nullptr;

    IsoWriteOpts* opts = nullptr;
    if (iso_write_opts_new(&opts, 0) < 0) {
        if (error) *error = "The disc image cannot be made";
        return nullptr;
    }
    std::unique_ptr<IsoWriteOpts, void (*)(IsoWriteOpts*)> optsOwner(opts, iso_write_opts_free);
    iso_write_opts_set_iso_level(opts, 1);
    iso_write_opts_set_joliet(opts, 1);
    // Joliet readers show names as they are: no ";1" behind them.
    iso_write_opts_set_omit_version_numbers(opts, 2);
    iso_write_opts_set_no_force_dots(opts, 2);
    ::burn_source* source = nullptr;
    const int status = iso_image_create_burn_source(image, opts, &source);
    if (status < 0 || !source) {
        if (error) *error = WithLibraryReason("The disc image cannot be made");
        return nullptr;
    }
    // libisofs declares the same source structure as libburn, outside libburn's namespace.
    return reinterpret_cast<burn::burn_source*>(source);
}

int BurnDisc(CDriveManager& manager, const DiscTree* tree, const BurnSettings& settings,
             platform::MessageSink& host, platform::MessageSink& progress, platform::Event* cancel,
             std::string* error) {
    std::string reason;
    int result = kBurnNothingTried;
    std::unique_ptr<BurnDevice> device;
    [&] {
        if (!tree) {
            reason = "There is nothing to burn";
            return;
        }
        if (!tree->Problems().empty()) {
            reason = tree->Problems().front();
            return;
        }
        const _DRIVE_INFO* info = manager.GetSelectedDrive();
        if (!info) {
            reason = "No recorder is selected";
            return;
        }
        if (!info->capabilities[kCapWrite]) {
            reason = std::string("The drive ") + info->name + " cannot write discs";
            return;
        }
        device = manager.OpenSelectedBurner(&reason);
        if (!device) return;
        burn_drive* drive = device->Drive();
        DropLibraryMessages();

        const burn_disc_status status = burn_disc_get_status(drive);
        if (status == BURN_DISC_EMPTY || status == BURN_DISC_UNREADY) {
            reason = "DVD/CD Recorder is not ready, please insert a disc and retry.";
            return;
        }
        const int discType = DiscTypeOf(drive);
        const int maxWrite = burn_drive_get_write_speed(drive);
        const int speed = WriteSpeedFor(discType, settings.speedIndex, maxWrite);
        // A pseudo-drive would sleep to imitate the speed: files are written as fast as the
        // file system takes them.
        const bool realDrive = burn_drive_get_drive_role(drive) == 1;
        burn_drive_set_speed(drive, 0, speed == kMaxSpeed || !realDrive ? 0 : speed);

        result = kBurnFailed;
        if (HoldsIsoVolume(drive)) {
            host.Post(WM_BLANK_BEGIN, 0, 0);
            host.Post(ClearVolume(drive) ? WM_BLANK_OK : WM_BLANK_FAILED, 0, 0);
            DropLibraryMessages();
        } else if (status == BURN_DISC_FULL || status == BURN_DISC_APPENDABLE) {
            if (burn_disc_erasable(drive)) {
                host.Post(WM_BLANK_BEGIN, 0, 0);
                burn_disc_erase(drive, 1);
                const DriveWait blanking = FollowDrive(drive, nullptr, discType, progress, nullptr);
                const bool blank = !blanking.cancelled && burn_drive_wrote_well(drive) &&
                                   burn_disc_get_status(drive) == BURN_DISC_BLANK;
                host.Post(blank ? WM_BLANK_OK : WM_BLANK_FAILED, 0, 0);
                DropLibraryMessages();
            } else {
                reason =
                    "A not empty CD-R or DVD-R/+R disc was inserted. \n\nPlease use an empty "
                    "disc and retry";
                return;
            }
        }

        std::unique_ptr<burn::burn_source, SourceDeleter> source(
            CreateImageSource(*tree, settings.label, &reason));
        if (!source) return;
        const off_t imageBytes = source->get_size(source.get());

        std::unique_ptr<burn_write_opts, OptsDeleter> opts(burn_write_opts_new(drive));
        burn_write_opts_set_perform_opc(opts.get(), 0);
        burn_write_opts_set_multi(opts.get(), 0);
        burn_write_opts_set_underrun_proof(opts.get(), 1);
        burn_write_opts_set_simulate(opts.get(), settings.testBurn ? 1 : 0);

        std::unique_ptr<burn_disc, DiscDeleter> disc(burn_disc_create());
        std::unique_ptr<burn_session, SessionDeleter> session(burn_session_create());
        std::unique_ptr<burn_track, TrackDeleter> track(burn_track_create());
        burn_disc_add_session(disc.get(), session.get(), BURN_POS_END);
        burn_track_define_data(track.get(), 0, 0, 1, BURN_MODE1);
        if (burn_track_set_source(track.get(), source.get()) != BURN_SOURCE_OK) {
            reason = WithLibraryReason("The disc image cannot be given to the recorder");
            return;
        }
        burn_session_add_track(session.get(), track.get(), BURN_POS_END);

        // The room on the medium: what the drive says, or a pseudo-drive's declared size.
        std::uint64_t room = static_cast<std::uint64_t>(
            std::max<off_t>(0, burn_disc_available_space(drive, opts.get())));
        const std::uint64_t declared = manager.GetSelectedCapacity();
        if (declared > 0 && (room == 0 || declared < room)) room = declared;
        if (room > 0 && static_cast<std::uint64_t>(imageBytes) > room) {
            reason = "The disc is too small: the slide show needs " +
                     Megabytes(static_cast<std::uint64_t>(imageBytes)) + " but the disc holds " +
                     Megabytes(room);
            return;
        }

        char reasons[BURN_REASONS_LEN] = {};
        burn_write_opts_set_write_type(opts.get(), BURN_WRITE_SAO, BURN_BLOCK_SAO);
        if (burn_precheck_write(opts.get(), disc.get(), reasons, 0) <= 0) {
            reasons[0] = '\0';
            if (burn_write_opts_auto_write_type(opts.get(), disc.get(), reasons, 0) ==
                BURN_WRITE_NONE) {
                reason = std::string("The recorder cannot write this disc: ") + reasons;
                return;
            }
        }
        DropLibraryMessages();

        // The write thread's end is a debug message: the queue keeps those from here on.
        burn_msgs_set_severities(const_cast<char*>("DEBUG"), const_cast<char*>("NEVER"),
                                 const_cast<char*>("pictavo : "));
        LibraryNews news;
        bool started = false;
        if (!StartWrite(drive, opts.get(), disc.get(), news, started)) {
            reason = "The recorder is still busy with an earlier job";
            if (!news.text.empty()) reason += ": " + news.text;
            return;
        }
        const DriveWait writing = FollowDrive(drive, source.get(), discType, progress, cancel);
        ReadLibraryMessages(news);
        if (started) WaitForWriteThread(news);
        const bool wroteWell = started && burn_drive_wrote_well(drive) != 0;
        const std::string& messages = news.text;
        if (writing.cancelled) {
            result = kBurnCancelled;
            reason = "The burn was cancelled";
            return;
        }
        if (!wroteWell || writing.inputFailed) {
            // A drive that failed says why in the messages; a drive that took everything
            // while a file could not be read got zeros in its place.
            reason = wroteWell ? "A file could not be read while the disc was written"
                               : "Writing the disc failed";
            if (!messages.empty()) reason += ": " + messages;
            return;
        }
        if (writing.lastPercent != 100) progress.Post(WM_BURN_PROGRESS, 100, 0);
        // Tracks and sources go before the drive is let go.
        burn_track_free(track.release());
        burn_session_free(session.release());
        burn_disc_free(disc.release());
        if (!device->ReleaseAndEject()) {
            reason = "The disc cannot be ejected";
            return;
        }
        result = 0;
    }();
    device.reset();
    if (error) *error = result == 0 ? std::string() : reason;
    host.Post(WM_BURN_DONE, static_cast<std::uintptr_t>(result), 0);
    return result;
}

}  // namespace disc
