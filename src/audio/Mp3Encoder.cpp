/*
 * Encodes stereo PCM from a pipe into an MP3 file on a thread of its own. Start checks and copies
 * the parameters, then the thread runs EncodeThread, which reads a chunk, encodes it and writes
 * the result until the data ends, the stop event is set or the byte limit is reached. The result
 * code is stored before the done event is set, so whoever waits for the event reads the final
 * code.
 */
#include "audio/Mp3Encoder.h"

#include "audio/AudioMessages.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "platform/Pipe.h"

#include <lame/lame.h>

#include <cstdio>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

namespace {

struct LameDeleter {
    void operator()(lame_global_flags* gf) const { lame_close(gf); }
};

// Serves the early returns only; the normal end releases the file and checks fclose itself.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Configures LAME like the job's configuration record: constant bit rate, plain stereo or
// mono, no CRC, private, copyright or original bits, no tag frame. The output rate is pinned
// to the input rate: left alone, LAME lowers it for low bit rates.
lame_global_flags* OpenStream(int rate, int channels, int bitrate) {
    lame_global_flags* gf = lame_init();
    if (!gf) return nullptr;
    lame_set_num_channels(gf, channels);
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_mode(gf, channels == 1 ? MONO : STEREO);
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, bitrate);
    lame_set_error_protection(gf, 0);
    lame_set_extension(gf, 0);
    lame_set_copyright(gf, 0);
    lame_set_original(gf, 0);
    lame_set_bWriteVbrTag(gf, 0);
    // The handle has no owner yet, so a refused configuration must free it here.
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return nullptr;
    }
    return gf;
}

}  // namespace

CMp3Encoder::~CMp3Encoder() {
    if (thread_.joinable()) thread_.join();
}

int CMp3Encoder::Start(const _MP3_ENCODER_PARAMS& params) {
    if (thread_.joinable()) return 0;  // one job per encoder
    // Leaves a refused job looking finished: code stored, read end closed, done event set.
    auto refuse = [&params, this](int code) {
        exitCode_ = code;
        if (params.hPcmRead) params.hPcmRead->CloseRead();
        if (params.hDoneEvent) params.hDoneEvent->Set();
        return 0;
    };
    if (!params.hPcmRead) return refuse(kNoReadHandle);
    if (!params.hStopEvent) return refuse(kNoStopEvent);
    if (params.szOutputPath.empty()) return refuse(kNoJob);
    params_ = params;
    if (params_.nSampleRate == 0) params_.nSampleRate = 44100;
    if (params_.nChannels != 1) params_.nChannels = 2;
    // Set before the thread exists, as a later store could overwrite the job's result.
    exitCode_ = kRunning;
    try {
        thread_ = std::thread([this] {
            platform::Event* done = params_.hDoneEvent;
            const int code = EncodeThread();
            // Runs after every return of EncodeThread, early failures included.
            params_.hPcmRead->CloseRead();
            exitCode_ = code;
            // Nothing of this object is touched once the done event is set.
            if (done) done->Set();
        });
    } catch (const std::system_error&) {
        return refuse(kOutOfMemory);
    }
    return 1;
}

int CMp3Encoder::EncodeThread() {
    const int channels = params_.nChannels == 1 ? 1 : 2;
    platform::MessageSink* wnd = params_.hWnd;
    const std::uint64_t limit = params_.nByteLimit;

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(params_.szOutputPath.c_str(), "wb"));
    if (!file) return kCannotCreateFile;

    std::unique_ptr<lame_global_flags, LameDeleter> lame(
        OpenStream(params_.nSampleRate, channels, params_.nBitrate));
    if (!lame) return kCannotOpenStream;

    // S samples per chunk (both channels counted), as the encoder asks for them.
    const std::size_t samplesPerChunk = static_cast<std::size_t>(lame_get_framesize(lame.get())) *
                                        static_cast<std::size_t>(channels);
    // LAME's worst case of 1.25 bytes per sample plus 7200: a stereo chunk of 2304 samples gets
    // 2880 + 7200 = 10080 bytes. The flush uses the same buffer.
    const std::size_t outputSize = samplesPerChunk * 5 / 4 + 7200;
    std::vector<std::int16_t> pcm;
    std::vector<unsigned char> mp3;
    std::vector<std::int16_t> mono;
    try {
        pcm.resize(samplesPerChunk);
        mp3.resize(outputSize);
        mono.resize(samplesPerChunk);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }

    auto writeAll = [&file](const unsigned char* data, std::size_t n) {
        return n == 0 || std::fwrite(data, 1, n, file.get()) == n;
    };

    std::uint64_t consumed = 0;
    bool limitReached = false;
    bool writeFailed = false;
    // The input is taken as stereo at 4 bytes per frame in both modes. A stereo chunk of 2 x 2304
    // = 4608 bytes is 1152 frames; a mono one of 1152 bytes is 288 frames, which LAME buffers
    // until it can fill an MP3 frame.
    const std::size_t chunkBytes = static_cast<std::size_t>(channels) * samplesPerChunk;
    for (;;) {
        if (wnd)
            wnd->Post(WM_MP3ENCODE_PROGRESS, static_cast<std::uintptr_t>(consumed / 1024),
                      static_cast<std::intptr_t>(limit / 1024));
        // A stop still flushes and closes the file, and the job ends with kDone unless one of
        // these steps fails.
        if (params_.hStopEvent->IsSet()) break;
        // Checked between chunks, so the last one can overrun: with a limit of 10000 and chunks of
        // 4608, encoding ends at 13824 bytes.
        if (limit != 0 && consumed >= limit) {
            limitReached = true;
            break;
        }
        const std::size_t n = params_.hPcmRead->ReadFull(pcm.data(), chunkBytes);
        // A short read means the end of the data; its frames are still encoded before the loop
        // ends.
        const bool endOfData = n < chunkBytes;
        int made = 0;
        if (channels == 1) {
            const std::size_t frames = n / 4;
            for (std::size_t i = 0; i < frames; ++i)
                mono[i] = static_cast<std::int16_t>((pcm[2 * i] + pcm[2 * i + 1]) / 2);
            made = lame_encode_buffer(lame.get(), mono.data(), nullptr, static_cast<int>(frames),
                                      mp3.data(), static_cast<int>(mp3.size()));
        } else {
            made = lame_encode_buffer_interleaved(lame.get(), pcm.data(), static_cast<int>(n / 4),
                                                  mp3.data(), static_cast<int>(mp3.size()));
        }
        if (made < 0) return kEncodeFailed;
        if (!writeAll(mp3.data(), static_cast<std::size_t>(made))) {
            writeFailed = true;
            break;
        }
        consumed += n;
        if (endOfData) break;
    }

    // Writes out the samples LAME still holds; without this the end of the music would be missing.
    if (!writeFailed) {
        const int flushed = lame_encode_flush(lame.get(), mp3.data(), static_cast<int>(mp3.size()));
        if (flushed < 0) return kFlushFailed;
        if (!writeAll(mp3.data(), static_cast<std::size_t>(flushed))) writeFailed = true;
    }
    // Buffered bytes reach the disk only here: a full disk shows up at the close.
    if (std::fclose(file.release()) != 0) writeFailed = true;

    // The closing progress message shows the limit as reached exactly, whatever the overrun.
    if (limitReached && wnd) {
        wnd->Post(WM_MP3ENCODE_LIMIT, 0, 0);
        wnd->Post(WM_MP3ENCODE_PROGRESS, static_cast<std::uintptr_t>(limit / 1024),
                  static_cast<std::intptr_t>(limit / 1024));
    }
    return writeFailed ? kWriteFailed : kDone;
}
