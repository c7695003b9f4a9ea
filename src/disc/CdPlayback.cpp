/*
 * Plays one CD track through the wave-out player on a thread of its own. Run joins a CddaReader
 * and the player by a pipe, lets both watch the same cancel event, and reports to the dialog as it
 * goes.
 */
#include "disc/CdPlayback.h"

#include "audio/WaveOutPlayer.h"
#include "disc/AudioCdMessages.h"
#include "disc/CddaReader.h"
#include "platform/Pipe.h"

namespace disc {

CCdPlayback::~CCdPlayback() {
    Stop();
    Join();
}

void CCdPlayback::Join() {
    if (thread_.joinable()) thread_.join();
}

bool CCdPlayback::Start(CDriveManager* manager, CWaveOutPlayer& player, int index,
                        std::int32_t start, std::int32_t end, platform::MessageSink* dialog) {
    if (!finished_.IsSet()) return false;
    // Collects the finished thread before a new one is assigned over it.
    Join();
    cancel_.Reset();
    finished_.Reset();
    // The player is held by pointer and must outlive the playback.
    thread_ = std::thread(&CCdPlayback::Run, this, manager, &player, index, start, end, dialog);
    return true;
}

void CCdPlayback::Run(CDriveManager* manager, CWaveOutPlayer* player, int index, std::int32_t start,
                      std::int32_t end, platform::MessageSink* dialog) {
    const auto track = static_cast<std::uintptr_t>(index);
    if (auto pipe = platform::Pipe::Create(platform::Pipe::kDefaultSize)) {
        _RIP_JOB job;
        job.mode = _RIP_JOB::kPlay;
        job.trackIndex = index;
        job.startSector = start;
        job.endSector = end;
        job.dialog = dialog;
        job.pipe = &*pipe;
        job.cancel = &cancel_;
        job.readerDone = &readerDone_;
        job.writerDone = &writerDone_;
        readerDone_.Reset();
        // A signal left from the last playback would let the wait below return at once.
        writerDone_.Reset();
        if (dialog) dialog->Post(WM_CDPLAY_BEGIN, track, 0);
        CddaReader reader;
        reader.Start(job, manager);
        _PCMPLAYER_PARAMS params;
        params.hPcmRead = &*pipe;
        params.hStopEvent = &cancel_;
        params.hDoneEvent = &writerDone_;
        if (!player->Play(params)) {
            // Nobody reads the pipe: the reader sees it closed and ends on the next cancel.
            pipe->CloseRead();
            cancel_.Set();
            // The player did not start, so the event is set here or the wait below would not end.
            writerDone_.Set();
        }
        const int read = reader.Join();
        // The player may still be using the pipe and events after the reader has ended, so the
        // pipe must live until then.
        writerDone_.Wait();
        if (read == 0 && dialog) dialog->Post(WM_CDPLAY_DONE, track, 0);
    }
    // Posted on every outcome, even without a pipe; WM_CDPLAY_DONE comes before it only when the
    // reader returned 0.
    if (dialog) dialog->Post(WM_CDPLAY_END, track, 0);
    finished_.Set();
}

}  // namespace disc
