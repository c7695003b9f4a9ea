/*
 * Runs a list of music files through one playback engine on a worker thread and reports the end by
 * a window message and an event. Play copies the start record and the paths into the thread, which
 * opens each file, starts it and polls for its end or a request to finish. The caller steers a run
 * through the events in the start record, while the destructor uses abort_. The engine outlives a
 * run and serves the next one.
 */
#include "audio/PlaylistPlayer.h"

#include "audio/AudioMessages.h"
#include "platform/BackgroundJoin.h"
#include "platform/MessageSink.h"

#include <chrono>
#include <system_error>

CPlaylistPlayer::CPlaylistPlayer(audio::PcmOutputFactory factory) : factory_(std::move(factory)) {
    // The engine gets the addresses of events that live in the same heap block, so they stay valid
    // when the destructor moves engine_ to another thread.
    engine_->engine.reset(
        EngineCreate(nullptr, &engine_->streamEnd, &engine_->playbackEnd, factory_));
}

CPlaylistPlayer::~CPlaylistPlayer() {
    // The flag must come before the event: a run woken with no stop requested would take the
    // signal for the end of a file and open the next one.
    abort_ = true;
    engine_->playbackEnd.Set();  // the run notices the abort at once
    if (thread_.joinable()) thread_.join();
    if (!engine_->engine) return;
    // Destroying the engine stops it and waits while it closes the sound device.
    try {
        platform::JoinInBackground(
            std::thread([engine = std::move(engine_)]() mutable { engine.reset(); }));
    } catch (const std::system_error&) {
        // No thread to be had: the engine goes here.
    }
}

void CPlaylistPlayer::AddFile(const std::string& path) {
    if (path.empty() || paths_.size() >= kMaxFiles) return;
    paths_.push_back(path);
}

int CPlaylistPlayer::Play(const _PLAYLIST_PARAMS& params) {
    if (!params.hStopEvent || paths_.empty()) {
        if (params.hDoneEvent) params.hDoneEvent->Set();
        return 0;
    }
    if (thread_.joinable()) thread_.join();
    abort_ = false;
    try {
        // The run works on its own copy of the paths, so AddFile and RemoveAll can change the list
        // meanwhile.
        thread_ = std::thread([this, params, paths = paths_] { PlaylistThread(params, paths); });
    } catch (const std::system_error&) {
        if (params.hDoneEvent) params.hDoneEvent->Set();
        return 0;
    }
    return 1;
}

int CPlaylistPlayer::PlaylistThread(_PLAYLIST_PARAMS params, std::vector<std::string> paths) {
    using namespace std::chrono_literals;
    Engine& parts = *engine_;
    // Engine creation failed in the constructor, so it is tried once more here.
    if (!parts.engine) {
        parts.streamEnd.Reset();
        parts.playbackEnd.Reset();
        parts.engine.reset(EngineCreate(nullptr, &parts.streamEnd, &parts.playbackEnd, factory_));
        if (!parts.engine) {
            params.hStopEvent->Set();
            // A waiting page must not wait for ever.
            if (params.hDoneEvent) params.hDoneEvent->Set();
            return 2;
        }
    }
    _PLAYBACK_ENGINE* engine = parts.engine.get();
    EngineSetStreamEndEvent(engine, &parts.streamEnd);
    // An end signal left from an earlier run would make the first file count as finished.
    parts.playbackEnd.Reset();

    auto stopRequested = [&] { return abort_.load() || params.hStopEvent->IsSet(); };
    bool stopAfterThisFile = false;
    bool running = true;
    while (running) {
        for (const std::string& path : paths) {
            EngineOpenFile(engine, path);
            EnginePlay(engine);
            for (;;) {
                if (stopRequested()) {
                    running = false;
                    break;
                }
                if (params.hNextEvent && params.hNextEvent->IsSet()) {
                    if (!params.bStopAfterCurrent) {
                        running = false;
                        break;
                    }
                    stopAfterThisFile = true;
                }
                // The 50 ms limit sets how often the stop and next events are looked at. An end
                // signal that meets a stop request stays in the loop, so the check at the top ends
                // the run.
                if (parts.playbackEnd.WaitFor(50ms) && !stopRequested()) break;
            }
            if (!running) break;
            if (stopAfterThisFile) {
                running = false;
                break;
            }
        }
        if (params.bPlayOnce) running = false;
    }

    EngineStop(engine);
    if (params.hWnd) params.hWnd->Post(WM_PLAYLIST_DONE, 0, 0);
    // Nothing of this object is touched once the done event is set.
    if (params.hDoneEvent) params.hDoneEvent->Set();
    return 0;
}
