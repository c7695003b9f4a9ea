/*
 * Cuts an MP3 file into frames and deals them out to timeline frames. FromMp3 skips a leading tag,
 * searches for the first credible frame header, then steps from header to header, copying whole
 * frames into one buffer and noting where each lies. Head and Blocks work from that result without
 * changing it, so one stream can serve timelines of different rates. Both divide by the frame
 * rate, which must therefore be above zero.
 */
#include "swf/Mp3Stream.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace swf {
namespace {

// What ParseHeader reads from a four-byte frame header; meaningful only when it returned
// kLayerIII. `samples` counts per channel, and `frameSize` includes the header itself.
struct MpegHeader {
    int version = 0;  // 1 = MPEG-1, 2 = MPEG-2, 3 = MPEG-2.5
    int sampleRate = 0;
    bool stereo = false;
    bool crc = false;
    int samples = 0;
    std::size_t frameSize = 0;
};

// Layer III bit rates in kbit/s by bit-rate index.
constexpr int kBitratesMpeg1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                    112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitratesMpeg2[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                    64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kRatesMpeg1[3] = {44100, 48000, 32000};

enum class HeaderCheck { kLayerIII, kOtherLayer, kInvalid };

// Fills `h` only for Layer III. Reserved values are rejected before the layer is looked at, so
// kOtherLayer too means an otherwise plausible header, which matters when searching through
// arbitrary bytes.
HeaderCheck ParseHeader(std::span<const std::uint8_t> at, MpegHeader& h) {
    if (at.size() < 4) return HeaderCheck::kInvalid;
    std::uint32_t word = (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) |
                         (std::uint32_t{at[2]} << 8) | at[3];
    // The sync pattern is eleven set bits, not twelve: the twelfth is clear in MPEG-2.5 headers.
    if ((word >> 21) != 0x7FF) return HeaderCheck::kInvalid;
    unsigned versionBits = (word >> 19) & 3;
    unsigned layerBits = (word >> 17) & 3;
    unsigned bitrateIndex = (word >> 12) & 15;
    unsigned rateIndex = (word >> 10) & 3;
    if (versionBits == 1 || layerBits == 0 || rateIndex == 3) return HeaderCheck::kInvalid;
    // Index 0 is the free format, whose frame size cannot be computed from the header, and 15 is
    // not allowed.
    if (bitrateIndex == 0 || bitrateIndex == 15) return HeaderCheck::kInvalid;
    if (layerBits != 1) return HeaderCheck::kOtherLayer;
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 3;
    // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them: 44100, 22050, 11025.
    h.sampleRate = kRatesMpeg1[rateIndex] >> (h.version - 1);
    // The protection bit is inverted: 0 means a CRC follows the header.
    h.crc = ((word >> 16) & 1) == 0;
    bool padding = ((word >> 9) & 1) != 0;
    // Mode 3 is mono; joint stereo and dual channel count as stereo.
    h.stereo = ((word >> 6) & 3) != 3;
    int kbps = h.version == 1 ? kBitratesMpeg1[bitrateIndex] : kBitratesMpeg2[bitrateIndex];
    h.samples = h.version == 1 ? 1152 : 576;
    // Multiplies before dividing, and the division must round down: 144 * 128 * 1000 / 44100 gives
    // 417 bytes, or 418 with padding. The lowest bit rate still gives 24 bytes, so stepping by
    // frameSize always advances.
    std::size_t slots = static_cast<std::size_t>(h.samples / 8) * static_cast<std::size_t>(kbps) *
                        1000 / static_cast<std::size_t>(h.sampleRate);
    h.frameSize = slots + (padding ? 1 : 0);
    return HeaderCheck::kLayerIII;
}

// The encoder's "Xing"/"Info"/"VBRI" frame holds no audio of its own.
bool IsInfoFrame(std::span<const std::uint8_t> frame, const MpegHeader& h) {
    // Xing and Info follow the side information, whose length depends on version and channels: at
    // byte 36 for MPEG-1 stereo without CRC. VBRI sits 32 bytes after the header whatever the
    // format.
    std::size_t sideInfo = h.version == 1 ? (h.stereo ? 32 : 17) : (h.stereo ? 17 : 9);
    std::size_t at = 4 + (h.crc ? 2 : 0) + sideInfo;
    auto tagAt = [&](std::size_t pos, const char* tag) {
        return frame.size() >= pos + 4 && std::memcmp(frame.data() + pos, tag, 4) == 0;
    };
    return tagAt(at, "Xing") || tagAt(at, "Info") || tagAt(4 + 32, "VBRI");
}

// Tells whether the rest of the file may be ignored: a known tag begins here, or just zero padding
// is left.
bool IsTrailer(std::span<const std::uint8_t> rest) {
    auto startsWith = [&](const char* tag) {
        std::size_t n = std::strlen(tag);
        return rest.size() >= n && std::memcmp(rest.data(), tag, n) == 0;
    };
    if (startsWith("TAG") || startsWith("APETAGEX") || startsWith("LYRICS")) return true;
    for (std::uint8_t b : rest) {
        if (b != 0) return false;
    }
    return true;
}

std::size_t SkipId3v2(std::span<const std::uint8_t> data) {
    if (data.size() < 10 || std::memcmp(data.data(), "ID3", 3) != 0) return 0;
    // Each size byte carries 7 bits: 00 00 02 01 is 2 * 128 + 1 = 257. The size leaves out the
    // 10-byte header and the optional 10-byte footer, so the total is 267 or 277.
    std::size_t size = (std::size_t{data[6]} & 0x7F) << 21 | (std::size_t{data[7]} & 0x7F) << 14 |
                       (std::size_t{data[8]} & 0x7F) << 7 | (std::size_t{data[9]} & 0x7F);
    std::size_t total = 10 + size + ((data[5] & 0x10) ? 10 : 0);
    // A tag that claims more than the data holds leaves nothing to search, and FromMp3 then
    // reports that no frame was found.
    return total <= data.size() ? total : data.size();
}

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

SoundRate RateCode(int sampleRate) {
    // The head can only name the 5.5/11/22/44 kHz family; other MPEG rates go to the
    // nearest code, the frames themselves carry the true rate.
    if (sampleRate >= 32000) return SoundRate::k44100;
    if (sampleRate >= 16000) return SoundRate::k22050;
    if (sampleRate >= 8000) return SoundRate::k11025;
    return SoundRate::k5512;
}

}  // namespace

std::shared_ptr<Mp3Stream> Mp3Stream::FromMp3(std::span<const std::uint8_t> mp3,
                                              std::string* error) {
    auto stream = std::shared_ptr<Mp3Stream>(new Mp3Stream());
    std::size_t pos = SkipId3v2(mp3);
    // Find the first frame: a header whose successor is a header too (or the data end).
    std::optional<MpegHeader> first;
    bool sawOtherLayer = false;
    // Moves byte by byte, since junk may lie before the audio. Random bytes can look like a
    // header, so the one found must also lead to another header or exactly to the end.
    for (; pos + 4 <= mp3.size(); ++pos) {
        MpegHeader h;
        auto check = ParseHeader(mp3.subspan(pos), h);
        if (check == HeaderCheck::kOtherLayer) sawOtherLayer = true;
        if (check != HeaderCheck::kLayerIII) continue;
        std::size_t nextPos = pos + h.frameSize;
        MpegHeader next;
        if (nextPos == mp3.size() ||
            (nextPos < mp3.size() &&
             ParseHeader(mp3.subspan(nextPos), next) == HeaderCheck::kLayerIII)) {
            first = h;
            break;
        }
    }
    if (!first) {
        Fail(error, sawOtherLayer ? "MPEG audio other than Layer III cannot be streamed"
                                  : "no MPEG Layer III frame found");
        return nullptr;
    }
    stream->sampleRate_ = first->sampleRate;
    stream->stereo_ = first->stereo;
    stream->samplesPerFrame_ = first->samples;

    bool firstFrame = true;
    while (pos < mp3.size()) {
        MpegHeader h;
        auto check = ParseHeader(mp3.subspan(pos), h);
        if (check != HeaderCheck::kLayerIII) {
            if (IsTrailer(mp3.subspan(pos))) break;
            Fail(error, "data that is not MPEG Layer III audio at offset " + std::to_string(pos));
            return nullptr;
        }
        // The bit rate is not compared, so files with a variable bit rate pass.
        if (h.sampleRate != stream->sampleRate_ || h.stereo != stream->stereo_ ||
            h.samples != stream->samplesPerFrame_) {
            Fail(error, "MP3 frame at offset " + std::to_string(pos) +
                            " changes the sample rate or channel count");
            return nullptr;
        }
        if (pos + h.frameSize > mp3.size()) break;  // a cut-off last frame is dropped
        auto frame = mp3.subspan(pos, h.frameSize);
        if (!(firstFrame && IsInfoFrame(frame, h))) {
            // The offset must be taken before the append; it points into data_, not into the
            // source file.
            stream->frames_.push_back(FrameInfo{stream->data_.size(), frame.size()});
            stream->data_.insert(stream->data_.end(), frame.begin(), frame.end());
        }
        // Cleared whether or not the frame was kept, so a later frame that happens to contain such
        // a tag stays as audio.
        firstFrame = false;
        pos += h.frameSize;
    }
    // Reached, for example, when the info frame is the only whole frame.
    if (stream->frames_.empty()) {
        Fail(error, "the MP3 data holds no audio frames");
        return nullptr;
    }
    return stream;
}

SoundStreamHead2 Mp3Stream::Head(double framesPerSecond) const {
    SoundStreamHead2 head;
    head.playbackRate = head.streamRate = RateCode(sampleRate_);
    head.playback16Bit = head.stream16Bit = true;
    head.playbackStereo = head.streamStereo = stereo_;
    head.format = SoundFormat::kMp3;
    // Average samples per timeline frame: 44100 Hz at 12 frames per second gives 3675.
    head.sampleCount = static_cast<std::uint16_t>(std::lround(sampleRate_ / framesPerSecond));
    head.latencySeek = 0;
    return head;
}

// At 44100 Hz and 12 frames per second a timeline frame lasts 3675 samples. Block 0 takes three
// MP3 frames (3456 samples), as a fourth would end at 4608. Block 1 starts at 3675 and so has
// seekSamples 219. The lag grows until block 5 has room for four frames.
std::vector<SoundStreamBlock> Mp3Stream::Blocks(double framesPerSecond) const {
    std::vector<SoundStreamBlock> blocks;
    std::uint64_t written = 0;
    std::size_t next = 0;
    const auto perFrame = static_cast<std::uint64_t>(samplesPerFrame_);
    for (std::uint64_t k = 0; next < frames_.size(); ++k) {
        // Both limits are computed from k and not summed up, so rounding does not build up, and
        // one block's end equals the next one's start.
        auto frameStart = static_cast<std::uint64_t>(
            std::floor(static_cast<double>(k) * sampleRate_ / framesPerSecond));
        auto frameEnd = static_cast<std::uint64_t>(
            std::floor(static_cast<double>(k + 1) * sampleRate_ / framesPerSecond));
        SoundStreamBlock block;
        // Never negative and always below one MP3 frame: the previous block stopped only because
        // another frame would have passed this start.
        block.seekSamples = static_cast<std::int16_t>(frameStart - written);
        std::uint64_t samples = 0;
        while (next < frames_.size() && written + perFrame <= frameEnd) {
            const FrameInfo& f = frames_[next++];
            block.mp3Frames.insert(block.mp3Frames.end(),
                                   data_.begin() + static_cast<std::ptrdiff_t>(f.offset),
                                   data_.begin() + static_cast<std::ptrdiff_t>(f.offset + f.size));
            written += perFrame;
            samples += perFrame;
        }
        block.sampleCount = static_cast<std::uint16_t>(samples);
        // An empty block has nothing to seek in. The lag is not lost, because `written` stays as
        // it was and the next filled block counts from it.
        if (block.mp3Frames.empty()) block.seekSamples = 0;
        blocks.push_back(std::move(block));
    }
    return blocks;
}

}  // namespace swf
