#pragma once

#include "disc/CddaReader.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class CDriveManager;

namespace disc {

// One checked track of the import dialog.
struct RipTrack {
    int index = 0;  // its row in the dialog's list (wParam of the messages)
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::string title;
};

struct RipSettings {
    CDriveManager* manager = nullptr;
    std::string tempFolder;  // the project's temporary folder
    std::uint32_t discId = 0;
    platform::MessageSink* dialog = nullptr;  // progress, errors, begin/done of each track
    // Each finished file: a heap std::string* in wParam (TakeRippedPath frees it), lParam 0.
    platform::MessageSink* notify = nullptr;
    std::uint32_t notifyMessage = 0;
};

// The block a rip notification carries in wParam: a heap copy of the file's path.
std::uintptr_t MakeRippedPathBlock(const std::string& path);
// The path a rip notification carries; frees the block. Empty for a null wParam.
std::string TakeRippedPath(std::uintptr_t wParam);
// How many blocks made by MakeRippedPathBlock are still on their way.
std::size_t RippedPathsInFlight();

// Writes the samples arriving through the job's pipe into a new WAV file of the rip folder,
// named after the job's title ("Track 03.wav", or "Track 03 (2).wav" when that name is taken:
// a file already in use is never replaced). The header is rewritten with the size on every
// end after the file was made. 0 on a normal end (the pipe's end), -1 on cancel or an error
// (WM_RIP_READ_ERROR posted). `path` gets the file's path once it exists. The read end is
// closed and the writer-done event set on every path.
int WavWriterThread(_RIP_JOB& job, const std::string& tempFolder, std::string* path);

// Rips tracks one after another on a controller thread: per track a CD reader and a WAV
// writer joined by a 1 MiB pipe. A file reaches the notify target only when both ended well
// and every sector was written; the run stops at the first track that failed or was
// cancelled. Each track's last message, posted once both threads ended, is WM_RIP_TRACK_DONE,
// WM_RIP_READ_ERROR or WM_RIP_CANCELLED. WM_RIP_ALL_DONE's lParam is the number of tracks
// extracted.
class CRipController {
public:
    CRipController() = default;
    ~CRipController();
    CRipController(const CRipController&) = delete;
    CRipController& operator=(const CRipController&) = delete;

    // False while a run is still going.
    bool Start(const RipSettings& settings, std::vector<RipTrack> tracks);
    // The current track ends as cancelled and no further track starts.
    void Cancel() { cancel_.Set(); }
    // Set when the run has ended (every thread of it done).
    platform::ManualResetEvent& Finished() { return finished_; }
    void Join();
    int Extracted() const { return extracted_; }
    // Tracks that failed (not cancelled) in the last run.
    int Failed() const { return failed_; }

private:
    void Run(RipSettings settings, std::vector<RipTrack> tracks);

    platform::ManualResetEvent cancel_;
    platform::ManualResetEvent readerDone_{true};
    platform::ManualResetEvent writerDone_{true};
    platform::ManualResetEvent finished_{true};
    int extracted_ = 0;
    int failed_ = 0;
    std::thread thread_;
};

}  // namespace disc
