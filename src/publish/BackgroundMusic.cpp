/*
 * Prepares the classic movie's music from the publish settings. UsableMusicFiles sorts a list into
 * files that open and messages about the rest, TotalShowSeconds gives the length the music may be
 * fitted to, and EncodeBackgroundMusic passes both settings and length to the audio encoder.
 */
#include "publish/BackgroundMusic.h"

#include "audio/AudioItem.h"

#include <algorithm>
#include <climits>
#include <filesystem>

namespace publish {

std::vector<std::string> UsableMusicFiles(const std::vector<std::string>& files,
                                          std::vector<std::string>& leftOut) {
    std::vector<std::string> usable;
    for (const std::string& path : files) {
        std::error_code ec;
        _AUDIO_FILE_INFO info;
        if (!std::filesystem::is_regular_file(path, ec)) {
            leftOut.push_back("The music file " + path + " cannot be found; it was left out.");
        } else if (GetAudioFileInfo(path, &info) == 0) {
            leftOut.push_back("The music file " + path + " cannot be read; it was left out.");
        } else {
            usable.push_back(path);
        }
    }
    return usable;
}

// Sums in 64 bits and clamps to 0..INT_MAX, so long lists cannot wrap. Null entries are skipped:
// two photos of 5 + 2 seconds and a null give 14.
int TotalShowSeconds(const std::vector<_PHOTO_LIST_NODE*>& photos) {
    long long total = 0;
    for (const _PHOTO_LIST_NODE* p : photos)
        if (p) total += static_cast<long long>(p->nShowDuration) + p->nTransitionDuration;
    return static_cast<int>(std::clamp<long long>(total, 0, INT_MAX));
}

bool EncodeBackgroundMusic(const MusicJob& job, int& seconds, std::string* error) {
    // `job.settings` must be set. The list goes to the encoder as it stands, without passing
    // through UsableMusicFiles here.
    const ClassicPublishSettings& s = *job.settings;
    audio::MusicEncodeJob encode;
    encode.files = s.musicList;
    encode.fitToShow = s.truncateMusic;
    encode.showSeconds = job.showSeconds;
    encode.sampleRate = job.sampleRate;
    encode.channels = s.stereo ? 2 : 1;
    encode.bitrate = s.bitrate;
    encode.outputPath = s.tempFolder + s.musicFileName;
    encode.cancel = job.cancel;
    encode.sink = job.sink;
    return audio::EncodeMusicFile(encode, seconds, error);
}

}  // namespace publish
