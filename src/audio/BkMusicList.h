#pragma once

#include "audio/AudioItem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace platform {
class Event;
class MessageSink;
class Pipe;
}  // namespace platform

// Start record of a music list.
struct _BKMUSIC_PARAMS {
    platform::Event* hStopEvent = nullptr;
    platform::Event* hDoneEvent = nullptr;
    platform::Pipe* hPcmWrite = nullptr;  // the list closes the write end when it ends
    platform::MessageSink* hWnd = nullptr;
    int bPlayOnce = 0;
    int nSampleRate = 44100;
    int nReserved = 0;
};

// The background-music files of a slide show joined into one stream of 16-bit stereo PCM,
// written into a pipe by a thread of its own, once or repeated up to a total byte count.
class CBkMusicList {
public:
    static constexpr int kMaxFiles = 100;
    enum Kind { kWav = 0, kMp3 = 1, kWma = 2 };

    CBkMusicList() = default;
    CBkMusicList(const CBkMusicList&) = delete;
    CBkMusicList& operator=(const CBkMusicList&) = delete;
    // Waits for a started decode thread; callers stop it (stop event) before.
    virtual ~CBkMusicList();

    // Takes ".mp3", ".wav" and ".wma" files (any case) up to 100; gives the new count.
    int AddFile(const std::string& path);
    int GetCount() const { return count_; }
    // Sum of the files' lengths in seconds.
    int GetTotalDuration() const;
    void SetTotalBytes(std::uint64_t bytes) { totalBytes_ = bytes; }
    void SetFade(int on) { fade_ = on != 0; }
    // 0 when there is no write end, no file or no stop event; the done event is then set (and
    // the write end closed) so that nobody waits for a thread that never ran.
    int Start(const _BKMUSIC_PARAMS& params);
    void RemoveAll();

private:
    struct Slot {
        Kind kind = kMp3;
        std::string path;
        std::unique_ptr<CAudioItem> item;
    };

    void DecodeThread();

    std::array<Slot, kMaxFiles> slots_;
    int count_ = 0;
    _BKMUSIC_PARAMS params_;
    std::uint64_t totalBytes_ = 0;
    bool fade_ = true;
    int fadeSeconds_ = 4;
    std::thread thread_;
};
