#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class Pipe;
}

namespace audiotest {

// A folder of its own for one test, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Interleaved 16-bit samples: a sine per channel (left 440 Hz, right 660 Hz).
std::vector<std::int16_t> Tone(int rate, int channels, double seconds, double amplitude = 12000);
// Interleaved samples where frame i holds (i % 30000) on the left and -(i % 30000) on the right.
std::vector<std::int16_t> Ramp(std::size_t frames, int channels);

struct RiffChunk {
    std::string id;
    std::vector<unsigned char> body;
};

std::vector<unsigned char> FmtBody(unsigned formatTag, unsigned channels, std::uint32_t rate,
                                   unsigned bits);
std::vector<unsigned char> Bytes(const std::vector<std::int16_t>& samples);
// RIFF/WAVE with the given chunks, each padded to an even size.
std::vector<unsigned char> RiffWave(const std::vector<RiffChunk>& chunks);
std::vector<unsigned char> Id3v2Tag(std::uint32_t bodySize);
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> ReadFile(const std::string& path);
// A plain 16-bit PCM WAV file.
void WriteWav(const std::string& path, int rate, int channels,
              const std::vector<std::int16_t>& samples);

struct Mp3Options {
    int rate = 44100;
    int channels = 2;
    int bitrate = 128;
    bool vbr = false;  // VBR with a Xing frame at the front
};
// Encodes the samples with libmp3lame; returns the MP3 bytes.
std::vector<unsigned char> EncodeMp3(const std::vector<std::int16_t>& samples,
                                     const Mp3Options& options);

// Encodes the samples as WMA version 2 in an ASF file with libavcodec/libavformat.
bool WriteWma(const std::string& path, int rate, int channels,
              const std::vector<std::int16_t>& samples);

// Reads a pipe to its end on a thread of its own.
class PipeCollector {
public:
    explicit PipeCollector(platform::Pipe& pipe, bool closeReadWhenDone = true);
    ~PipeCollector();
    // Waits for the end of the stream and gives every byte.
    std::vector<unsigned char> Take();

private:
    std::vector<unsigned char> bytes_;
    std::thread thread_;
};

inline std::int16_t SampleAt(const std::vector<unsigned char>& pcm, std::size_t index) {
    return static_cast<std::int16_t>(pcm[2 * index] | (pcm[2 * index + 1] << 8));
}

}  // namespace audiotest
