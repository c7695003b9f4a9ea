#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class Event;
class MessageSink;
}  // namespace platform

namespace audio {

// The sample rate music streamed by a SWF movie is encoded at: a rate the movie's sound-stream
// head can declare (44100, 22050 or 11025 Hz), the highest not above `rate`. Any other rate
// would be played at the wrong speed.
int MovieMusicSampleRate(int rate);

// Bytes of 16-bit stereo PCM for `seconds` at `sampleRate`; 64-bit, as long shows at high
// rates do not fit 32 bits.
constexpr std::int64_t MusicByteCount(std::int64_t seconds, std::int64_t sampleRate) {
    return seconds * sampleRate * 4;
}

// One run of the music list into an MP3 file.
struct MusicEncodeJob {
    std::vector<std::string> files;  // in play order; what is not a regular file is skipped
    bool fitToShow = false;          // repeat or cut the music to `showSeconds`; else play once
    int showSeconds = 0;
    int sampleRate = 44100;  // of the PCM stream and the MP3 file
    int channels = 2;        // of the MP3 file: 1 or 2
    int bitrate = 128;       // kbit/s
    std::string outputPath;
    platform::Event* cancel = nullptr;      // stops both threads; read, never reset, here
    platform::MessageSink* sink = nullptr;  // receives both threads' messages
    // Set when the decoder and the encoder have ended; reset before they start. The run uses
    // events of its own for the ones left null.
    platform::Event* musicDone = nullptr;
    platform::Event* encodeDone = nullptr;
};

// Decodes the job's files into one PCM stream and encodes it into the output file, the two
// threads joined by a 1 MiB pipe, and waits for both. True when the file was written whole;
// `seconds` gets the music's length as soon as it is known (the show's length when the music
// is fitted to the show; 0 when music played once is under a second or of unknown length, and
// is then written whole). False, with `error`, for no usable file, a failure or a cancel; a
// cancel already signalled stops the run before any file is written.
bool EncodeMusicFile(const MusicEncodeJob& job, int& seconds, std::string* error);

}  // namespace audio
