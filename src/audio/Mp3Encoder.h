#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace platform {
class Event;
class MessageSink;
class Pipe;
}  // namespace platform

// Start record of an encoder job.
struct _MP3_ENCODER_PARAMS {
    platform::Pipe* hPcmRead = nullptr;  // the job closes the read end when it ends
    platform::Event* hStopEvent = nullptr;
    platform::Event* hDoneEvent = nullptr;
    std::uint64_t nByteLimit = 0;  // 0 = none
    platform::MessageSink* hWnd = nullptr;
    int nSampleRate = 0;  // 0 = 44100
    int nChannels = 0;    // 1 mono, anything else stereo
    int nBitrate = 0;     // kbit/s
    std::string szOutputPath;
};

// Reads 16-bit stereo PCM from a pipe on a thread of its own and writes a constant-bit-rate
// MP3 file at the input's sample rate, reporting progress in KiB.
class CMp3Encoder {
public:
    enum ExitCode {
        kDone = 0,
        kNoJob = 1,
        kNoReadHandle = 2,
        kNoStopEvent = 3,
        kCannotCreateFile = 4,
        kCannotOpenStream = 5,
        kOutOfMemory = 6,
        kEncodeFailed = 7,
        kFlushFailed = 8,
        kWriteFailed = 9,  // the file could not be written whole (disk full, I/O error)
        kRunning = -1,
    };

    CMp3Encoder() = default;
    CMp3Encoder(const CMp3Encoder&) = delete;
    CMp3Encoder& operator=(const CMp3Encoder&) = delete;
    // Waits for a started thread; callers stop it (stop event) before.
    virtual ~CMp3Encoder();

    // 0 when the read end or the stop event is missing or the path is empty; the done event is
    // then set and the read end closed so that no one waits on a job that never ran.
    int Start(const _MP3_ENCODER_PARAMS& params);

    // The job's result once the done event is set: kDone after a normal end, a stop or the
    // limit; anything else is a failure and the file is not usable.
    int GetExitCode() const { return exitCode_.load(); }

private:
    int EncodeThread();

    _MP3_ENCODER_PARAMS params_;
    std::atomic<int> exitCode_{kRunning};
    std::thread thread_;
};
