/*
 * Rips audio tracks to WAV files, one at a time, and reports each step as a posted message.
 * CRipController::Run drives the tracks on its own thread: for each it builds a job, starts
 * WavWriterThread on one end of a pipe and a CddaReader on the other, joins both, and only then
 * judges the result. The threads share the job, the cancel event and the two done events. A
 * finished file's path travels to the notify target as a heap block that TakeRippedPath must
 * collect.
 */
#include "disc/AudioCdRipper.h"

#include "disc/AudioCdMessages.h"
#include "disc/AudioCdTracks.h"
#include "disc/DiscMessages.h"
#include "platform/Pipe.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace disc {

namespace {

constexpr std::size_t kWriterBlock = 23520;  // ten sectors

// A job without a dialog runs silently.
void PostToDialog(const _RIP_JOB& job, std::uint32_t msg, std::intptr_t lParam = 0) {
    if (job.dialog) job.dialog->Post(msg, static_cast<std::uintptr_t>(job.trackIndex), lParam);
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

// Creates a file that did not exist before under the title's name, or the first free
// "name (n)" after it.
std::unique_ptr<std::FILE, FileCloser> CreateFresh(const std::string& folder,
                                                   const std::string& name, std::string* path) {
    for (int n = 1; n < 1000; ++n) {
        const std::string candidate =
            folder + name + (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + ".wav";
        // "x": fails when the file exists, so nothing already there is ever replaced.
        std::FILE* f = std::fopen(candidate.c_str(), "wbx");
        if (f) {
            *path = candidate;
            return std::unique_ptr<std::FILE, FileCloser>(f);
        }
        std::error_code ec;
        // The open failed though the name is free, so the folder itself is the trouble and further
        // numbers would fail as well.
        if (!std::filesystem::exists(candidate, ec)) return nullptr;
    }
    return nullptr;
}

// Called once with 0 to reserve the 44 bytes and again at the end with the true count. The first
// call leaves the file position just behind the header, where the samples go.
bool WriteHeader(std::FILE* f, std::uint64_t bytes) {
    const auto header = WavHeader(static_cast<std::uint32_t>(bytes));
    return std::fseek(f, 0, SEEK_SET) == 0 &&
           std::fwrite(header.data(), 1, header.size(), f) == header.size();
}

// Path blocks on their way to a window, until their receiver takes them.
std::mutex blocksMutex;
// Holds addresses only, for counting; the strings belong to whoever holds the handle.
std::set<std::uintptr_t>& Blocks() {
    static std::set<std::uintptr_t> blocks;
    return blocks;
}

}  // namespace

std::uintptr_t MakeRippedPathBlock(const std::string& path) {
    auto block = std::make_unique<std::string>(path);
    const auto handle = reinterpret_cast<std::uintptr_t>(block.get());
    std::lock_guard lock(blocksMutex);
    // Inserted while the unique_ptr still owns the string, so a throwing insert does not leak it.
    Blocks().insert(handle);
    block.release();
    return handle;
}

// Takes over ownership, so a handle may be passed here only once.
std::string TakeRippedPath(std::uintptr_t wParam) {
    if (wParam == 0) return {};
    {
        std::lock_guard lock(blocksMutex);
        // Erased before the string is freed: once freed, its address could be handed out for a new
        // block, and a late erase would drop that one's entry.
        Blocks().erase(wParam);
    }
    std::unique_ptr<std::string> block(reinterpret_cast<std::string*>(wParam));
    return std::move(*block);
}

std::size_t RippedPathsInFlight() {
    std::lock_guard lock(blocksMutex);
    return Blocks().size();
}

int WavWriterThread(_RIP_JOB& job, const std::string& tempFolder, std::string* path) {
    auto finish = [&](int result) {
        if (job.pipe) job.pipe->CloseRead();
        if (job.writerDone) job.writerDone->Set();
        return result;
    };
    const std::string folder = RipFolder(tempFolder, job.discId);
    std::error_code ec;
    // An error here is not looked at, because CreateFresh then fails and reports it.
    std::filesystem::create_directories(folder, ec);
    std::string made;
    auto file = CreateFresh(folder, SanitizeTrackTitle(job.title), &made);
    if (!file || !job.pipe) {
        PostToDialog(job, WM_RIP_READ_ERROR);
        return finish(-1);
    }
    // Set before any sample arrives, so the caller knows the file even when the rip fails later;
    // an empty path means none was made.
    if (path) *path = made;
    std::uint64_t bytes = 0;
    int result = 0;
    if (!WriteHeader(file.get(), 0)) result = -1;
    std::vector<std::uint8_t> block(kWriterBlock);
    while (result == 0) {
        // Checked once per block, so a cancel takes effect after the read in progress returns.
        if (job.cancel && job.cancel->IsSet()) {
            result = -1;
            break;
        }
        const std::ptrdiff_t n = job.pipe->Read(block.data(), block.size());
        if (n == 0) break;
        if (n < 0 || std::fwrite(block.data(), 1, static_cast<std::size_t>(n), file.get()) !=
                         static_cast<std::size_t>(n)) {
            PostToDialog(job, WM_RIP_READ_ERROR);
            result = -1;
            break;
        }
        // Counted only after the whole block was written: three full blocks give 3 * 23520 = 70560
        // for the header.
        bytes += static_cast<std::uint64_t>(n);
    }
    // A cut-short file still gets a header that tells its true size.
    const bool closed = WriteHeader(file.get(), bytes) && std::fflush(file.get()) == 0 &&
                        std::fclose(file.release()) == 0;
    // Data may reach the disk only at flush or close, so a failure there spoils an otherwise good
    // rip. If an error came earlier, no second message is posted.
    if (!closed && result == 0) {
        PostToDialog(job, WM_RIP_READ_ERROR);
        result = -1;
    }
    return finish(result);
}

CRipController::~CRipController() {
    // Cancel comes first, or Join would wait for all remaining tracks.
    Cancel();
    Join();
}

void CRipController::Join() {
    if (thread_.joinable()) thread_.join();
}

bool CRipController::Start(const RipSettings& settings, std::vector<RipTrack> tracks) {
    // The event starts out set, which lets the first Start through.
    if (!finished_.IsSet()) return false;
    // The previous thread has finished but may still be joinable, and assigning over a joinable
    // std::thread terminates the program.
    Join();
    cancel_.Reset();
    // Reset here and not in Run, so a second Start right after this one is already refused.
    finished_.Reset();
    extracted_ = 0;
    failed_ = 0;
    // Settings and tracks are copied, but the manager and both sinks are used through pointers and
    // must outlive the run.
    thread_ = std::thread(&CRipController::Run, this, settings, std::move(tracks));
    return true;
}

void CRipController::Run(RipSettings settings, std::vector<RipTrack> tracks) {
    for (const RipTrack& track : tracks) {
        // A cancel between two tracks is not lost: no further track starts.
        if (cancel_.IsSet()) break;
        auto pipe = platform::Pipe::Create(platform::Pipe::kDefaultSize);
        if (!pipe) break;
        _RIP_JOB job;
        job.mode = _RIP_JOB::kRip;
        job.trackIndex = track.index;
        job.startSector = track.start;
        job.endSector = track.end;
        job.title = track.title;
        job.dialog = settings.dialog;
        job.pipe = &*pipe;
        job.cancel = &cancel_;
        job.discId = settings.discId;
        job.readerDone = &readerDone_;
        job.writerDone = &writerDone_;
        job.notify = settings.notify;
        job.notifyMessage = settings.notifyMessage;
        // Both events are still set from the track before.
        readerDone_.Reset();
        writerDone_.Reset();
        if (settings.dialog) {
            settings.dialog->Post(WM_RIP_TRACK_BEGIN, static_cast<std::uintptr_t>(track.index), 0);
        }
        std::string path;
        int writer = -1;
        // The writer starts first, so the pipe has a consumer when samples begin to arrive. The
        // lambda refers to locals of this loop pass, hence the join below before the pass ends.
        std::thread writerThread(
            [&] { writer = WavWriterThread(job, settings.tempFolder, &path); });
        CddaReader reader;
        reader.Start(job, settings.manager);
        const int read = reader.Join();
        // After this join `writer` and `path` can be read without a lock.
        writerThread.join();
        std::error_code ec;
        // Sample bytes plus the 44-byte header: 300 sectors of 2352 bytes give 705600 + 44 =
        // 705644. When file_size fails it returns the largest value, which does not match either.
        const std::uint64_t expected =
            static_cast<std::uint64_t>(track.end - track.start) * kCddaSectorSize + 44;
        const bool whole = !path.empty() && std::filesystem::file_size(path, ec) == expected;
        const auto row = static_cast<std::uintptr_t>(track.index);
        if (read != 0 || writer != 0 || !whole) {
            // The track's last word comes after both threads ended, so no progress the reader
            // posted before it stopped can stand over it. A cancel that came after the last
            // sector still counts as a cancel for the user.
            const bool cancelled = cancel_.IsSet();
            if (!cancelled) ++failed_;
            if (settings.dialog) {
                settings.dialog->Post(cancelled ? WM_RIP_CANCELLED : WM_RIP_READ_ERROR, row, 0);
            }
            break;
        }
        ++extracted_;
        if (settings.dialog) settings.dialog->Post(WM_RIP_TRACK_DONE, row, 0);
        if (settings.notify) {
            // The block now belongs to the receiver and counts as in flight until TakeRippedPath.
            settings.notify->Post(settings.notifyMessage, MakeRippedPathBlock(path), 0);
        }
    }
    // Posted however the loop ended, and before the event is set, so whoever waits on Finished
    // knows the message is already out.
    if (settings.dialog) settings.dialog->Post(WM_RIP_ALL_DONE, 0, extracted_);
    finished_.Set();
}

}  // namespace disc
