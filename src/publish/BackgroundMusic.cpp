#include "publish/BackgroundMusic.h"

#include "audio/BkMusicList.h"
#include "audio/Mp3Encoder.h"
#include "platform/Event.h"
#include "platform/Pipe.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

namespace publish {

int MovieMusicSampleRate(int settingRate) {
    if (settingRate >= 44100) return 44100;
    if (settingRate >= 22050) return 22050;
    return 11025;
}

int TotalShowSeconds(const std::vector<_PHOTO_LIST_NODE*>& photos) {
    long long total = 0;
    for (const _PHOTO_LIST_NODE* p : photos)
        if (p) total += static_cast<long long>(p->nShowDuration) + p->nTransitionDuration;
    return static_cast<int>(std::clamp<long long>(total, 0, INT_MAX));
}

bool EncodeBackgroundMusic(const MusicJob& job, int& seconds, std::string* error) {
    const ClassicPublishSettings& s = *job.settings;
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    if (s.musicList.empty()) return fail("There is no background music.");
    CBkMusicList list;
    for (const std::string& path : s.musicList) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) list.AddFile(path);
    }
    if (list.GetCount() == 0) return fail("None of the music files can be found.");

    std::string why;
    std::optional<platform::Pipe> pipe = platform::Pipe::Create(platform::Pipe::kDefaultSize, &why);
    if (!pipe) return fail("Create pipe error in encoding background music! " + why);

    const bool fit = s.truncateMusic;
    seconds = fit ? job.showSeconds : list.GetTotalDuration();
    if (seconds <= 0) return fail("The background music has no length.");
    const std::uint64_t bytes =
        static_cast<std::uint64_t>(seconds) * static_cast<std::uint64_t>(job.sampleRate) * 4;

    platform::ManualResetEvent musicDone, encodeDone;
    list.SetTotalBytes(bytes);
    list.SetFade(1);
    _BKMUSIC_PARAMS decode;
    decode.hStopEvent = job.cancel;
    decode.hDoneEvent = &musicDone;
    decode.hPcmWrite = &*pipe;
    decode.hWnd = job.sink;
    decode.bPlayOnce = fit ? 0 : 1;
    decode.nSampleRate = job.sampleRate;

    CMp3Encoder encoder;
    _MP3_ENCODER_PARAMS encode;
    encode.hPcmRead = &*pipe;
    encode.hStopEvent = job.cancel;
    encode.hDoneEvent = &encodeDone;
    encode.nByteLimit = bytes;
    encode.hWnd = job.sink;
    encode.nSampleRate = job.sampleRate;
    encode.nChannels = s.stereo ? 2 : 1;
    encode.nBitrate = s.bitrate;
    encode.szOutputPath = s.tempFolder + s.musicFileName;

    list.Start(decode);
    encoder.Start(encode);
    musicDone.Wait();
    encodeDone.Wait();

    if (job.cancel && job.cancel->IsSet()) return fail("The music encoding was cancelled.");
    if (encoder.GetExitCode() != CMp3Encoder::kDone)
        return fail("The MP3 encoder stopped with code " + std::to_string(encoder.GetExitCode()) +
                    ".");
    return true;
}

}  // namespace publish
