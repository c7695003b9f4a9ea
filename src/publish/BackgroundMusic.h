#pragma once

#include "audio/MusicEncodeJob.h"
#include "image/PhotoListNode.h"
#include "publish/ClassicPublishSettings.h"

#include <string>
#include <vector>

namespace platform {
class Event;
class MessageSink;
}  // namespace platform

namespace publish {

// The sample rate the classic movie's music is encoded at: a rate an SWF sound stream can
// declare (44100, 22050 or 11025 Hz), the highest not above the setting.
using audio::MovieMusicSampleRate;

// Seconds of the whole slide show: show plus transition duration of every photo (the photos'
// own values).
int TotalShowSeconds(const std::vector<_PHOTO_LIST_NODE*>& photos);

struct MusicJob {
    const ClassicPublishSettings* settings = nullptr;
    int showSeconds = 0;                    // length of the slide show
    platform::Event* cancel = nullptr;      // stops both threads
    platform::MessageSink* sink = nullptr;  // receives the encoder's progress
    int sampleRate = 44100;                 // already a rate the movie can declare
};

// The files of a music list that a decoder opens, in order. Each other one is named in
// `leftOut` with why: a file that is gone or cannot be read would otherwise be skipped
// without a word, or encoded as silence.
std::vector<std::string> UsableMusicFiles(const std::vector<std::string>& files,
                                          std::vector<std::string>& leftOut);

// Encodes the settings' music list into the temporary folder's music file at `sampleRate`
// (audio::EncodeMusicFile) and waits for it. True when the file was written whole; `seconds`
// is the music's length (the show's length when the music is cut or repeated to fit). False
// for no usable file (folders do not count), a failure or a cancel, with `error`.
bool EncodeBackgroundMusic(const MusicJob& job, int& seconds, std::string* error);

}  // namespace publish
