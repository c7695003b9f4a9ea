#include "audio/MusicEncodeJob.h"

#include "audio/BkMusicList.h"
#include "audio/Mp3Encoder.h"
#include "platform/Event.h"
#include "platform/Pipe.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace audio {

int MovieMusicSampleRate(int rate) {
    if (rate >= 44100) return 44100;
    if (rate >= 22050) return 22050;
    return 11025;
}

bool EncodeMusicFile(const MusicEncodeJob& job, int& seconds, std::string* error) {
    static constexpr const char* kCancelled = "The music encoding was cancelled.";
    auto fail = [error](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    if (job.files.empty()) return fail("There is no background music.");
    CBkMusicList list;
    for (const std::string& path : job.files) {
        // A folder named like a music file would decode to nothing and give a silent file.
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) list.AddFile(path);
    }
    if (list.GetCount() == 0) return fail("None of the music files can be found.");

    std::string why;
    std::optional<platform::Pipe> pipe = platform::Pipe::Create(platform::Pipe::kDefaultSize, &why);
    if (!pipe) return fail("Create pipe error in encoding background music! " + why);

    seconds = job.fitToShow ? job.showSeconds : std::max(0, list.GetTotalDuration());
    // Repeating music needs an end; music played once does not: a length of 0 (under a
    // second, or a file that does not say) means no limit, and the files play out whole.
    if (job.fitToShow && seconds <= 0) return fail("The background music has no length.");
    if (job.sampleRate <= 0) return fail("The background music has no sample rate.");
    const auto bytes = static_cast<std::uint64_t>(MusicByteCount(seconds, job.sampleRate));

    // Both threads need a stop event; without the caller's the run just cannot be stopped.
    platform::ManualResetEvent ownCancel, ownMusicDone, ownEncodeDone;
    platform::Event* cancel = job.cancel ? job.cancel : &ownCancel;
    if (cancel->IsSet()) return fail(kCancelled);
    platform::Event* musicDone = job.musicDone ? job.musicDone : &ownMusicDone;
    platform::Event* encodeDone = job.encodeDone ? job.encodeDone : &ownEncodeDone;
    musicDone->Reset();
    encodeDone->Reset();

    list.SetTotalBytes(bytes);
    list.SetFade(1);
    _BKMUSIC_PARAMS decode;
    decode.hStopEvent = cancel;
    decode.hDoneEvent = musicDone;
    decode.hPcmWrite = &*pipe;
    decode.hWnd = job.sink;
    decode.bPlayOnce = job.fitToShow ? 0 : 1;
    decode.nSampleRate = job.sampleRate;

    CMp3Encoder encoder;
    _MP3_ENCODER_PARAMS encode;
    encode.hPcmRead = &*pipe;
    encode.hStopEvent = cancel;
    encode.hDoneEvent = encodeDone;
    encode.nByteLimit = bytes;
    encode.hWnd = job.sink;
    encode.nSampleRate = job.sampleRate;
    encode.nChannels = job.channels;
    encode.nBitrate = job.bitrate;
    encode.szOutputPath = job.outputPath;

    // A refused start sets its done event and closes its end of the pipe, so the other thread
    // ends too and neither wait below hangs.
    list.Start(decode);
    encoder.Start(encode);
    musicDone->Wait();
    encodeDone->Wait();

    if (cancel->IsSet()) return fail(kCancelled);
    // A file that could not be written whole is a failure, not music.
    if (encoder.GetExitCode() != CMp3Encoder::kDone)
        return fail("The MP3 encoder stopped with code " + std::to_string(encoder.GetExitCode()) +
                    ".");
    return true;
}

}  // namespace audio
