#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "swf/BitWriter.h"
#include "swf/Tags.h"

namespace swf {

// An MP3 file cut into its MPEG Layer III frames, ready to be streamed with a movie's or a
// clip's frames. Tags (ID3v2 in front, ID3v1/APE behind) and the encoder's info frame are
// left out.
class Mp3Stream {
public:
    struct FrameInfo {
        std::size_t offset = 0;  // into data()
        std::size_t size = 0;
    };

    // Parses `mp3`; null with `error` set when it holds no Layer III frames, mixes sample
    // rates or channel counts, or has data that is not MPEG audio between frames.
    static std::shared_ptr<Mp3Stream> FromMp3(std::span<const std::uint8_t> mp3,
                                              std::string* error = nullptr);

    int sampleRate() const { return sampleRate_; }
    bool stereo() const { return stereo_; }
    int samplesPerFrame() const { return samplesPerFrame_; }
    const std::vector<FrameInfo>& frames() const { return frames_; }
    std::uint64_t TotalSamples() const {
        return static_cast<std::uint64_t>(frames_.size()) *
               static_cast<std::uint64_t>(samplesPerFrame_);
    }
    const Bytes& data() const { return data_; }

    // The stream head for a timeline at `framesPerSecond`.
    SoundStreamHead2 Head(double framesPerSecond) const;
    // One block per timeline frame, until the MP3 frames run out. Block k holds the whole
    // MP3 frames that end by the time frame k+1 starts, so a block never starts after its
    // frame; its seekSamples says how far into the block the frame begins. A block may be
    // empty when MP3 frames are longer than timeline frames.
    std::vector<SoundStreamBlock> Blocks(double framesPerSecond) const;

private:
    Bytes data_;
    std::vector<FrameInfo> frames_;
    int sampleRate_ = 0;
    bool stereo_ = false;
    int samplesPerFrame_ = 0;
};

}  // namespace swf
