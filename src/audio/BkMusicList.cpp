/*
 * Joins up to 100 files into one PCM stream, written to a pipe by a thread of its own. AddFile
 * fills the slots, Start copies the parameters and launches DecodeThread, which walks the slots in
 * order and passes one running position through every DecodeToHandle call. No lock guards the
 * slots, the fade or the total, so they must be settled before Start and left alone until the
 * thread ends.
 */
#include "audio/BkMusicList.h"

#include "audio/AudioMessages.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "platform/Pipe.h"

#include <cctype>
#include <system_error>

namespace {

// Only the part behind the last slash or backslash counts, so "a.b/song" has no extension. The
// result keeps its dot.
std::string FileExtension(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

CBkMusicList::~CBkMusicList() {
    if (thread_.joinable()) thread_.join();
}

// An unchanged count tells the caller that the file was refused.
int CBkMusicList::AddFile(const std::string& path) {
    if (count_ >= kMaxFiles) return count_;
    const std::string ext = FileExtension(path);
    Slot& slot = slots_[static_cast<std::size_t>(count_)];
    if (ext == ".mp3") {
        slot.kind = kMp3;
        slot.item = std::make_unique<CAudioItemMp3>();
    } else if (ext == ".wav") {
        slot.kind = kWav;
        slot.item = std::make_unique<CAudioItemWav>();
    } else if (ext == ".wma") {
        slot.kind = kWma;
        slot.item = std::make_unique<CAudioItemWma>();
    } else {
        return count_;
    }
    slot.path = path;
    slot.item->SetPath(path);
    return ++count_;
}

int CBkMusicList::GetTotalDuration() const {
    int seconds = 0;
    for (int i = 0; i < count_; ++i)
        seconds += GetAudioFileDuration(slots_[static_cast<std::size_t>(i)].path);
    return seconds;
}

void CBkMusicList::RemoveAll() {
    for (auto& slot : slots_) slot = Slot{};
    count_ = 0;
}

int CBkMusicList::Start(const _BKMUSIC_PARAMS& params) {
    // thread_ stays joinable after the thread function returns, so a finished list cannot be
    // started again either; the pipe and events passed in are left untouched.
    if (thread_.joinable()) return 0;  // started once only
    auto refuse = [&params] {
        if (params.hPcmWrite) params.hPcmWrite->CloseWrite();
        if (params.hDoneEvent) params.hDoneEvent->Set();
        return 0;
    };
    if (!params.hPcmWrite || count_ == 0 || !params.hStopEvent) return refuse();
    params_ = params;
    try {
        thread_ = std::thread(&CBkMusicList::DecodeThread, this);
    } catch (const std::system_error&) {
        return refuse();
    }
    return 1;
}

void CBkMusicList::DecodeThread() {
    // Not reset between passes, so only the first bytes of the first pass fade in.
    std::uint64_t position = 0;
    const int rate = params_.nSampleRate;
    bool running = true;
    while (running) {
        const std::uint64_t passStart = position;
        for (int i = 0; i < count_ && running; ++i) {
            if (params_.hStopEvent->IsSet()) {
                running = false;
                break;
            }
            Slot& slot = slots_[static_cast<std::size_t>(i)];
            slot.item->SetFade(fade_, fadeSeconds_);
            if (!slot.item->DecodeToHandle(slot.path, params_.hStopEvent, params_.hPcmWrite, rate,
                                           totalBytes_, position))
                running = false;
        }
        // A pass that wrote nothing (every file failed) would repeat for ever.
        if (params_.bPlayOnce || position == passStart) running = false;
    }

    // The write end closes before the message and the done event, so whoever receives either finds
    // the stream ended.
    params_.hPcmWrite->CloseWrite();
    platform::Event* done = params_.hDoneEvent;
    if (params_.hWnd) params_.hWnd->Post(WM_BKMUSIC_DONE, 0, 0);
    // Nothing of this object is touched once the done event is set.
    if (done) done->Set();
}
