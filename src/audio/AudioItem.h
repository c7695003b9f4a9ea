#pragma once

#include "audio/AudioCodec.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {
class Event;
class Pipe;
}  // namespace platform

// Opens the file with the codec module its extension names ("mp3", "wav", "wma", any case)
// and copies its information. 1 on success, 0 otherwise (info is cleared first).
int GetAudioFileInfo(const std::string& path, _AUDIO_FILE_INFO* info);

// Whole seconds of an mp3, wav or wma file; 0 when it cannot be read.
int GetAudioFileDuration(const std::string& path);

// Makes the codec module for a path's extension; null for any other extension.
std::unique_ptr<_AUDIO_CODEC> MakeCodecForPath(const std::string& path);

// One file of the background-music list. Decodes it to 16-bit stereo PCM at the output rate,
// fading in the first and out the last bytes of the whole joined stream.
class CAudioItem {
public:
    static constexpr std::size_t kBlockFrames = 40960;  // source frames per codec request

    CAudioItem() = default;
    virtual ~CAudioItem() = default;

    void SetPath(const std::string& path) { path_ = path; }
    const std::string& GetPath() const { return path_; }
    void SetFade(bool on, int seconds) {
        fade_ = on;
        fadeSeconds_ = seconds;
    }

    // Decodes `path` into `output`. `position` is the byte position of the joined stream and
    // runs on across files; `totalBytes` (0 = no limit) ends the stream. 1 when the file is done
    // or skipped, 0 when decoding must stop (stop event, failed write, total reached, resampler
    // error).
    int DecodeToHandle(const std::string& path, platform::Event* stop, platform::Pipe* output,
                       int outputRate, std::uint64_t totalBytes, std::uint64_t& position);

    // In place: n mono samples become n stereo frames; the buffer must hold twice the bytes.
    static void MonoToStereo(void* buffer, std::size_t bytes);

    // Fades and writes one block of stereo frames. 0 when the total is already reached or the
    // write fails.
    int WriteWithFade(platform::Pipe* output, void* buffer, std::size_t bytes, std::size_t* written,
                      std::uint64_t totalBytes, std::uint64_t& position, int rate);

private:
    std::string path_;
    bool fade_ = true;
    int fadeSeconds_ = 4;
};

class CAudioItemWav : public CAudioItem {};
class CAudioItemMp3 : public CAudioItem {};
class CAudioItemWma : public CAudioItem {};
