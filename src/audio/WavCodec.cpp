/*
 * Reads PCM WAV files block by block for a caller that supplies the buffer. Open walks the RIFF
 * chunks, checks the format and leaves the file at the first sample; GetPCMBlock then hands out
 * bytes until dataLeft_ is used up. The position is counted from the bytes handed out, not from
 * what has been heard. A failed Open leaves the codec closed, and reads then deliver nothing.
 */
#include "audio/AudioCodec.h"
#include "audio/AudioFile.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::uint32_t kMaxSampleRate = 768000;

// PCM WAV files: 8- or 16-bit, one or two channels. Anything else is refused rather than read
// as noise by a caller that only knows those layouts.
class WavCodec final : public _AUDIO_CODEC {
public:
    ~WavCodec() override { Close(); }

    int Open(const std::string& path) override {
        Close();
        if (!file_.Open(path)) return 0;
        if (!ReadHeader()) {
            Close();
            return 0;
        }
        return 1;
    }

    void Close() override {
        file_.Close();
        info_ = {};
        dataLeft_ = 0;
        seconds_ = 0;
        secondBytes_ = 0;
    }

    void GetFileInfo(_AUDIO_FILE_INFO* info) const override { *info = info_; }

    int GetPCMBlock(void* buffer, std::size_t* bytes) override {
        std::size_t want = std::min<std::uint64_t>(*bytes, dataLeft_);
        want -= want % blockAlign_;  // never split a frame between blocks
        *bytes = 0;
        if (!file_.IsOpen() || want == 0) return 0;
        const std::size_t got = file_.Read(buffer, want);
        if (got == 0) return 0;
        dataLeft_ -= got;
        *bytes = got;
        // Whole seconds move into seconds_ and the remainder is carried on. At 176400 bytes per
        // second, two blocks of 100000 bytes give 1 second and leave 23600 bytes.
        secondBytes_ += got;
        if (bytesPerSecond_ > 0) {
            seconds_ += static_cast<int>(secondBytes_ / bytesPerSecond_);
            secondBytes_ %= bytesPerSecond_;
        }
        return 1;
    }

    int GetPosition() const override { return seconds_; }

private:
    bool ReadChunkHeader(std::array<char, 4>& id, std::uint32_t& size) {
        unsigned char h[8];
        if (file_.Read(h, 8) != 8) return false;
        std::memcpy(id.data(), h, 4);
        size = audio::ReadLe32(h + 4);
        return true;
    }

    // Skips a chunk body and its pad byte: RIFF chunks start on even offsets.
    bool SkipChunk(std::uint64_t size) { return file_.Skip(size + (size & 1)); }

    // Expects the format chunk before the data chunk and passes over others. On failure the fields
    // may be untouched or partly set; Open then calls Close.
    bool ReadHeader() {
        const std::uint64_t start = audio::SkipId3v2(file_);
        if (!file_.Seek(start)) return false;

        unsigned char riff[12];
        if (file_.Read(riff, 12) != 12) return false;
        if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
            return false;

        std::array<char, 4> id{};
        std::uint32_t size = 0;
        for (;;) {
            if (!ReadChunkHeader(id, size)) return false;
            if (std::memcmp(id.data(), "fmt ", 4) == 0) break;
            if (!SkipChunk(size)) return false;
        }
        if (size < 16) return false;
        // Only the 16 bytes of the PCM layout are read; the rest of a long body is skipped.
        unsigned char fmt[16];
        if (file_.Read(fmt, 16) != 16) return false;
        // Taking off 16 keeps the size odd or even as it was, so the pad byte is still counted
        // properly: a body of 18 bytes skips 2 more, one of 17 skips 1 and the pad.
        if (!SkipChunk(size - 16u)) return false;
        const unsigned formatTag = audio::ReadLe16(fmt);
        const unsigned channels = audio::ReadLe16(fmt + 2);
        const std::uint32_t rate = audio::ReadLe32(fmt + 4);
        const unsigned align = audio::ReadLe16(fmt + 12);
        const unsigned bits = audio::ReadLe16(fmt + 14);
        // Tag 1 is plain PCM.
        if (formatTag != 1) return false;
        if (channels != 1 && channels != 2) return false;
        if (bits != 8 && bits != 16) return false;
        // A zero rate would make bytesPerSecond_ zero, which the length below is divided by; the
        // upper limit keeps the rate within the signed field of info_.
        if (rate == 0 || rate > kMaxSampleRate) return false;
        // For 16-bit stereo this must be 2 * 16 / 8 = 4. The check also rules out a zero
        // alignment, by which remainders are taken.
        if (align != channels * bits / 8) return false;

        for (;;) {
            if (!ReadChunkHeader(id, size)) return false;
            if (std::memcmp(id.data(), "data", 4) == 0) break;
            if (!SkipChunk(size)) return false;
        }

        info_.nSampleRate = static_cast<std::int32_t>(rate);
        info_.bStereo = channels == 2 ? 1 : 0;
        info_.b16Bit = bits == 16 ? 1 : 0;
        info_.nBitrate = 0;
        blockAlign_ = align;
        bytesPerSecond_ = static_cast<std::uint64_t>(rate) *
                          static_cast<std::uint64_t>(info_.bStereo + 1) *
                          static_cast<std::uint64_t>(info_.b16Bit + 1);

        // A data size larger than the file (streamed or cut files) is limited to what is there.
        std::uint64_t dataSize = size;
        const std::uint64_t here = file_.Tell();
        const std::uint64_t length = file_.Length();
        // The subtraction below is unsigned and would wrap round if the position were past the
        // end.
        if (here > length) return false;
        dataSize = std::min(dataSize, length - here);
        // An incomplete last frame is left out: 1003 bytes with 4-byte frames become 1000.
        dataSize -= dataSize % blockAlign_;
        dataLeft_ = dataSize;
        info_.nLength = static_cast<std::int32_t>(dataSize / bytesPerSecond_);
        return true;
    }

    audio::FileReader file_;
    _AUDIO_FILE_INFO info_;
    std::uint64_t dataLeft_ = 0;
    std::uint64_t bytesPerSecond_ = 0;
    // Not zero even before the first Open, because GetPCMBlock takes a remainder by it before it
    // checks for an open file.
    unsigned blockAlign_ = 4;
    int seconds_ = 0;
    std::uint64_t secondBytes_ = 0;
};

}  // namespace

std::unique_ptr<_AUDIO_CODEC> InitWavCodec() {
    return std::make_unique<WavCodec>();
}
