/*
 * Decodes MPEG audio to dithered 16-bit PCM with libmad. Open skips an ID3v2 tag, lets Scan find a
 * valid frame and a possible Xing header for the length, then rewinds and sets up the decoder.
 * GetPCMBlock copies samples out of the current frame and calls DecodeNextFrame when they run out,
 * which in turn calls Refill when the input buffer does. Scan shares Refill but works on its own
 * buffer and stream, so it moves only the file position.
 */
#include "audio/AudioCodec.h"
#include "audio/AudioFile.h"
#include "audio/MpegDither.h"

#include <mad.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Limits on the file bytes held at once; both buffers are allocated MAD_BUFFER_GUARD bytes larger
// so that Refill can append its zeros behind a nearly full one.
constexpr std::size_t kScanWindow = 8192;
constexpr std::size_t kInputSize = 40000;

struct XingInfo {
    std::uint32_t flags = 0;
    std::uint32_t frames = 0;
    std::uint32_t bytes = 0;
    std::array<unsigned char, 100> toc{};
    std::uint32_t scale = 0;
};

// Only this tag matches; a header tagged "Info" is passed over and the length then comes from the
// bit rate.
constexpr std::uint32_t kXingMagic = ('X' << 24) | ('i' << 16) | ('n' << 8) | 'g';

// Reads the optional fields in their fixed order, each present only if its flag bit is set. bitlen
// counts the bits left and is checked before each subtraction, as it is unsigned and would wrap;
// the table takes 100 x 8 = 800 bits. ptr is a copy, so the caller's stream does not move. The
// flags end up 0 on failure, which makes Open ignore the frame count.
bool ParseXing(XingInfo& xing, mad_bitptr ptr, unsigned bitlen) {
    xing = {};
    if (bitlen < 64 || mad_bit_read(&ptr, 32) != kXingMagic) return false;
    xing.flags = static_cast<std::uint32_t>(mad_bit_read(&ptr, 32));
    bitlen -= 64;
    auto fail = [&xing] {
        xing.flags = 0;
        return false;
    };
    if (xing.flags & 1) {
        if (bitlen < 32) return fail();
        xing.frames = static_cast<std::uint32_t>(mad_bit_read(&ptr, 32));
        bitlen -= 32;
    }
    if (xing.flags & 2) {
        if (bitlen < 32) return fail();
        xing.bytes = static_cast<std::uint32_t>(mad_bit_read(&ptr, 32));
        bitlen -= 32;
    }
    if (xing.flags & 4) {
        if (bitlen < 800) return fail();
        for (auto& entry : xing.toc) entry = static_cast<unsigned char>(mad_bit_read(&ptr, 8));
        bitlen -= 800;
    }
    if (xing.flags & 8) {
        if (bitlen < 32) return fail();
        xing.scale = static_cast<std::uint32_t>(mad_bit_read(&ptr, 32));
    }
    return true;
}

// MPEG audio layers I-III through libmad, with dithered 16-bit output.
class MpegCodec final : public _AUDIO_CODEC {
public:
    MpegCodec() : input_(kInputSize + MAD_BUFFER_GUARD) {}
    ~MpegCodec() override { Close(); }

    int Open(const std::string& path) override {
        Close();
        if (!file_.Open(path)) return 0;
        audioStart_ = file_.GetKind() == 1 ? audio::SkipId3v2(file_) : 0;
        if (!file_.Seek(audioStart_)) {
            Close();
            return 0;
        }
        mad_header header;
        if (!Scan(header)) {
            Close();
            return 0;
        }
        // Scan has read ahead, so decoding starts over from the first frame.
        if (!file_.Seek(audioStart_)) {
            Close();
            return 0;
        }
        fileSize_ = file_.Length();

        info_ = {};
        if (xing_.flags & 1) {
            mad_timer_t length = header.duration;
            // Frame duration times frame count: at 44100 Hz, 1152 samples last about 26.12 ms, so
            // 10000 frames give 261 seconds.
            mad_timer_multiply(&length, static_cast<signed long>(xing_.frames));
            info_.nLength = static_cast<std::int32_t>(mad_timer_count(length, MAD_UNITS_SECONDS));
        } else if (header.bitrate >= 8) {
            // At 128000 bit/s, 4800000 bytes / 16000 give 300 seconds. The check above keeps the
            // divisor from being 0.
            info_.nLength = static_cast<std::int32_t>(fileSize_ / (header.bitrate / 8));
        }
        info_.nBitrate = static_cast<std::int32_t>(header.bitrate / 1000);
        info_.nSampleRate = static_cast<std::int32_t>(header.samplerate);
        info_.bStereo = header.mode == MAD_MODE_SINGLE_CHANNEL ? 0 : 1;
        info_.b16Bit = 1;

        mad_stream_init(&stream_);
        mad_frame_init(&frame_);
        mad_synth_init(&synth_);
        // Set only once all three are initialised; Close uses it to finish them once, however
        // often it is called.
        madReady_ = true;
        held_ = 0;
        atEnd_ = false;
        needInput_ = true;
        readIndex_ = 0;
        pcmLength_ = 0;
        bitrateSum_ = 0;
        frameCount_ = 0;
        position_ = mad_timer_zero;
        return 1;
    }

    void Close() override {
        if (madReady_) {
            mad_synth_finish(&synth_);
            mad_frame_finish(&frame_);
            mad_stream_finish(&stream_);
            madReady_ = false;
        }
        file_.Close();
    }

    void GetFileInfo(_AUDIO_FILE_INFO* info) const override { *info = info_; }

    // Fills the block across frame borders. 1 means it is full, 0 that decoding ended, with *bytes
    // then giving the possibly shorter rest.
    int GetPCMBlock(void* buffer, std::size_t* bytes) override {
        const std::size_t capacity = *bytes;
        *bytes = 0;
        if (!madReady_) return 0;
        const bool stereo = info_.bStereo != 0;
        std::size_t wanted = capacity / 2;
        if (stereo) wanted /= 2;
        auto* out = static_cast<std::int16_t*>(buffer);
        std::size_t delivered = 0;  // samples

        for (;;) {
            const std::size_t take = std::min<std::size_t>(pcmLength_ - readIndex_, wanted);
            if (take > 0) {
                const mad_fixed_t* left = synth_.pcm.samples[0] + readIndex_;
                const mad_fixed_t* right = synth_.pcm.samples[1] + readIndex_;
                // The layout follows the header found by Scan, not the current frame: in a stereo
                // file a mono frame is doubled, in a mono file only the left channel of a stereo
                // frame is used.
                if (stereo && synth_.pcm.channels == 2) {
                    for (std::size_t i = 0; i < take; ++i) {
                        out[delivered++] = audio::MadDitherSample(left[i], dither_[0]);
                        out[delivered++] = audio::MadDitherSample(right[i], dither_[1]);
                    }
                } else if (stereo) {
                    for (std::size_t i = 0; i < take; ++i) {
                        const std::int16_t s = audio::MadDitherSample(left[i], dither_[0]);
                        out[delivered++] = s;
                        out[delivered++] = s;
                    }
                } else {
                    for (std::size_t i = 0; i < take; ++i)
                        out[delivered++] = audio::MadDitherSample(left[i], dither_[0]);
                }
                readIndex_ += take;
                wanted -= take;
            }
            if (wanted == 0) {
                *bytes = delivered * 2;
                return 1;
            }
            if (!DecodeNextFrame()) {
                *bytes = delivered * 2;
                return 0;
            }
        }
    }

    int GetPosition() const override {
        return static_cast<int>(mad_timer_count(position_, MAD_UNITS_SECONDS));
    }

private:
    // Moves the unconsumed tail of `buffer` to its front and appends what the file gives. At the
    // end of the file libmad needs MAD_BUFFER_GUARD zero bytes to decode the last frame; they are
    // appended once. False when nothing more can be had.
    bool Refill(std::vector<unsigned char>& buffer, std::size_t limit, std::size_t& held,
                mad_stream& stream, bool& atEnd) {
        // The tail from next_frame on holds data not decoded yet, such as a frame cut off by the
        // buffer end. With 300 such bytes and a limit of 40000, up to 39700 more are read behind
        // them.
        if (stream.next_frame != nullptr) {
            const std::size_t rest = static_cast<std::size_t>(stream.bufend - stream.next_frame);
            std::memmove(buffer.data(), stream.next_frame, rest);
            held = rest;
        }
        if (atEnd) return false;
        if (held >= limit) return false;  // a window full of bytes that make no frame
        const std::size_t got = file_.Read(buffer.data() + held, limit - held);
        // held is below limit here, so the guard bytes fit.
        if (got == 0) {
            atEnd = true;
            std::memset(buffer.data() + held, 0, MAD_BUFFER_GUARD);
            held += MAD_BUFFER_GUARD;
        } else {
            held += got;
        }
        mad_stream_buffer(&stream, buffer.data(), held);
        return true;
    }

    // Accepts the file at the first frame if that carries a Xing header, otherwise only at the
    // second decoded frame. header receives the frame that decided it.
    bool Scan(mad_header& header) {
        std::vector<unsigned char> window(kScanWindow + MAD_BUFFER_GUARD);
        mad_stream stream;
        mad_frame frame;
        mad_stream_init(&stream);
        mad_frame_init(&frame);
        std::size_t held = 0;
        bool atEnd = false;
        int decoded = 0;
        bool found = false;
        xing_ = {};

        while (!found && Refill(window, kScanWindow, held, stream, atEnd)) {
            for (;;) {
                if (mad_frame_decode(&frame, &stream) != 0) {
                    if (MAD_RECOVERABLE(stream.error)) continue;
                    if (stream.error == MAD_ERROR_BUFLEN) break;
                    atEnd = true;  // any other error fails the scan
                    held = 0;
                    stream.next_frame = nullptr;
                    break;
                }
                ++decoded;
                if (decoded == 1 && ParseXing(xing_, stream.anc_ptr, stream.anc_bitlen)) {
                    found = true;
                } else if (decoded == 2) {
                    found = true;
                }
                if (found) {
                    header = frame.header;
                    break;
                }
            }
            if (!found && stream.error != MAD_ERROR_BUFLEN) break;
        }
        mad_frame_finish(&frame);
        mad_stream_finish(&stream);
        return found;
    }

    // Damaged frames are skipped and yield neither samples nor playing time. False at the end of
    // the data or on an error libmad cannot recover from.
    bool DecodeNextFrame() {
        for (;;) {
            if (needInput_) {
                if (!Refill(input_, kInputSize, held_, stream_, atEnd_)) return false;
                needInput_ = false;
            }
            if (mad_frame_decode(&frame_, &stream_) != 0) {
                if (MAD_RECOVERABLE(stream_.error)) continue;
                if (stream_.error == MAD_ERROR_BUFLEN) {
                    needInput_ = true;
                    continue;
                }
                return false;
            }
            break;
        }
        bitrateSum_ += frame_.header.bitrate / 1000;
        ++frameCount_;
        // From now on GetFileInfo reports the bit rate of the latest frame.
        info_.nBitrate = static_cast<std::int32_t>(frame_.header.bitrate / 1000);
        mad_synth_frame(&synth_, &frame_);
        // GetPCMBlock asks for a frame only when every sample of the previous one is delivered, so
        // none is lost here.
        readIndex_ = 0;
        pcmLength_ = synth_.pcm.length;
        mad_timer_add(&position_, frame_.header.duration);
        return true;
    }

    audio::FileReader file_;
    std::uint64_t audioStart_ = 0;
    std::uint64_t fileSize_ = 0;
    XingInfo xing_;
    mad_stream stream_{};
    mad_frame frame_{};
    mad_synth synth_{};
    bool madReady_ = false;
    std::vector<unsigned char> input_;
    std::size_t held_ = 0;
    bool atEnd_ = false;
    bool needInput_ = true;
    std::size_t readIndex_ = 0;
    std::size_t pcmLength_ = 0;
    // Counts whole decoded frames, so it can run ahead of the samples delivered.
    mad_timer_t position_ = mad_timer_zero;
    std::uint64_t bitrateSum_ = 0;
    std::uint64_t frameCount_ = 0;
    _AUDIO_FILE_INFO info_;
    audio::MadDitherState dither_[2];
};

}  // namespace

std::unique_ptr<_AUDIO_CODEC> InitMpegCodec() {
    return std::make_unique<MpegCodec>();
}
