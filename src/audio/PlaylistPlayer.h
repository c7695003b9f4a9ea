#pragma once

#include "audio/PcmOutput.h"
#include "audio/PlaybackEngine.h"
#include "platform/Event.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class MessageSink;
}

// Start record of a playlist run.
struct _PLAYLIST_PARAMS {
    platform::Event* hStopEvent = nullptr;
    platform::Event* hDoneEvent = nullptr;
    platform::MessageSink* hWnd = nullptr;
    int bPlayOnce = 0;
    int bStopAfterCurrent = 0;
    platform::Event* hNextEvent = nullptr;  // may be null
};

// Plays up to 20 music files one after another through the playback engine, on a thread of
// its own, once or repeating, until told to stop.
class CPlaylistPlayer {
public:
    static constexpr std::size_t kMaxFiles = 20;

    explicit CPlaylistPlayer(audio::PcmOutputFactory factory = audio::DefaultPcmOutputFactory());
    CPlaylistPlayer(const CPlaylistPlayer&) = delete;
    CPlaylistPlayer& operator=(const CPlaylistPlayer&) = delete;
    // Ends a run still going, then lets the engine go: it stops and closes its sound device
    // on a thread of its own, since a close waits for the sound server and a player goes
    // with its page, on the window thread.
    virtual ~CPlaylistPlayer();

    void RemoveAll() { paths_.clear(); }
    void AddFile(const std::string& path);
    std::size_t GetCount() const { return paths_.size(); }
    // 0 when there is no stop event or no file (the done event is then set); otherwise starts
    // the run and gives 1. A new run waits for the previous one's thread.
    int Play(const _PLAYLIST_PARAMS& params);

private:
    struct EngineDeleter {
        void operator()(_PLAYBACK_ENGINE* engine) const { EngineDestroy(engine); }
    };
    // The engine with the events it sets: they go together, after the player when need be.
    struct Engine {
        platform::AutoResetEvent streamEnd;
        platform::AutoResetEvent playbackEnd;
        std::unique_ptr<_PLAYBACK_ENGINE, EngineDeleter> engine;
    };

    int PlaylistThread(_PLAYLIST_PARAMS params, std::vector<std::string> paths);

    audio::PcmOutputFactory factory_;
    std::unique_ptr<Engine> engine_ = std::make_unique<Engine>();
    std::vector<std::string> paths_;
    std::atomic<bool> abort_{false};
    std::thread thread_;
};
