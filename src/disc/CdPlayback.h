#pragma once

#include "platform/Event.h"
#include "platform/MessageSink.h"

#include <cstdint>
#include <thread>

class CDriveManager;
class CWaveOutPlayer;

namespace disc {

// Plays one track of an audio CD: the CD reader feeds a 1 MiB pipe that the PCM player reads,
// on a play thread of its own. Posts WM_CDPLAY_BEGIN, WM_CDPLAY_POSITION (sectors read),
// WM_CDPLAY_DONE when the whole track was read, and WM_CDPLAY_END last.
class CCdPlayback {
public:
    CCdPlayback() = default;
    ~CCdPlayback();
    CCdPlayback(const CCdPlayback&) = delete;
    CCdPlayback& operator=(const CCdPlayback&) = delete;

    // False while a track still plays. The player must outlive the run.
    bool Start(CDriveManager* manager, CWaveOutPlayer& player, int index, std::int32_t start,
               std::int32_t end, platform::MessageSink* dialog);
    void Stop() { cancel_.Set(); }
    platform::ManualResetEvent& Finished() { return finished_; }
    void Join();

private:
    void Run(CDriveManager* manager, CWaveOutPlayer* player, int index, std::int32_t start,
             std::int32_t end, platform::MessageSink* dialog);

    platform::ManualResetEvent cancel_;
    platform::ManualResetEvent readerDone_{true};
    platform::ManualResetEvent writerDone_{true};
    platform::ManualResetEvent finished_{true};
    std::thread thread_;
};

}  // namespace disc
