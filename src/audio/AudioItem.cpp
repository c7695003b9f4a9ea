/*
 * Decodes one music file at a time to 16-bit stereo PCM and writes it to a pipe, fading the start
 * and the end of the joined stream. The codec is picked by file extension. DecodeToHandle pulls
 * blocks from it, widens them to 16-bit stereo, resamples them where the rates differ and hands
 * each to WriteWithFade. That method alone advances position, the byte count shared by successive
 * files, and derives the fades from it, so blocks must arrive in stream order.
 */
#include "audio/AudioItem.h"

#include "platform/Event.h"
#include "platform/Pipe.h"

#include <samplerate.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// "Song.MP3" gives "mp3"; a path without a dot gives an empty string. The cast to unsigned char is
// needed because tolower is undefined for other negative values.
std::string LowerExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Unsigned 8-bit samples widened in place to signed 16-bit (the buffer holds twice the bytes).
void EightToSixteen(unsigned char* buffer, std::size_t samples) {
    auto* out = reinterpret_cast<std::int16_t*>(buffer);
    // Runs backwards because output i covers bytes 2i and 2i+1, which hold samples already read by
    // then. Byte 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    for (std::size_t i = samples; i-- > 0;)
        out[i] = static_cast<std::int16_t>((static_cast<int>(buffer[i]) - 128) * 256);
}

struct SrcDeleter {
    void operator()(SRC_STATE* state) const { src_delete(state); }
};

// Gives sample x num / den. The product is formed in 64 bits, and the callers keep num at or below
// den, so the result fits 16 bits again.
std::int16_t Scale(std::int16_t sample, std::uint64_t num, std::uint64_t den) {
    // Truncated toward zero, as integer division does.
    return static_cast<std::int16_t>(static_cast<std::int64_t>(sample) *
                                     static_cast<std::int64_t>(num) /
                                     static_cast<std::int64_t>(den));
}

}  // namespace

std::unique_ptr<_AUDIO_CODEC> MakeCodecForPath(const std::string& path) {
    const std::string ext = LowerExtension(path);
    if (ext == "mp3") return InitMpegCodec();
    if (ext == "wav") return InitWavCodec();
    if (ext == "wma") return InitWmaCodec();
    return nullptr;
}

int GetAudioFileInfo(const std::string& path, _AUDIO_FILE_INFO* info) {
    *info = {};
    auto codec = MakeCodecForPath(path);
    if (!codec || !codec->Open(path)) return 0;
    codec->GetFileInfo(info);
    codec->Close();
    return 1;
}

int GetAudioFileDuration(const std::string& path) {
    _AUDIO_FILE_INFO info;
    return GetAudioFileInfo(path, &info) ? info.nLength : 0;
}

void CAudioItem::MonoToStereo(void* buffer, std::size_t bytes) {
    auto* s = static_cast<std::int16_t*>(buffer);
    // Backwards as well: frame i lands on samples 2i and 2i+1, which must have been read first.
    for (std::size_t i = bytes / 2; i-- > 0;) {
        s[2 * i] = s[i];
        s[2 * i + 1] = s[i];
    }
}

int CAudioItem::WriteWithFade(platform::Pipe* output, void* buffer, std::size_t bytes,
                              std::size_t* written, std::uint64_t totalBytes,
                              std::uint64_t& position, int rate) {
    if (written) *written = 0;
    // A block that just reaches the total still gives 1; only the next call gives 0 and so stops
    // the caller.
    if (totalBytes != 0 && position >= totalBytes) return 0;
    bytes -= bytes % 4;
    if (totalBytes != 0)
        bytes = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, totalBytes - position));

    // Fade length in bytes, the unit of position: 4 seconds at 44100 Hz and 4 bytes per frame give
    // 705600. Zero turns both fades off.
    const std::uint64_t d =
        fade_ && fadeSeconds_ > 0 && rate > 0
            ? static_cast<std::uint64_t>(fadeSeconds_) * static_cast<std::uint64_t>(rate) * 4
            : 0;
    if (d > 0) {
        auto* s = static_cast<std::int16_t*>(buffer);
        const std::size_t frames = bytes / 4;
        // Fade-in covers the first d bytes of the stream only.
        for (std::size_t i = 0; i < frames; ++i) {
            const std::uint64_t p = position + 4 * i;
            if (p >= d) break;
            s[2 * i] = Scale(s[2 * i], p, d);
            s[2 * i + 1] = Scale(s[2 * i + 1], p, d);
        }
        if (totalBytes != 0) {
            // Fade-out covers the frames whose distance to the total is below d.
            std::size_t first = 0;
            if (totalBytes > d) {
                // With total 1000, d 100 and position 800 the threshold is 901 and the first faded
                // frame is (901 - 800 + 3) / 4 = 26, at byte 904. A total no longer than d fades
                // out from the first frame on.
                const std::uint64_t threshold = totalBytes - d + 1;
                if (position < threshold)
                    first = static_cast<std::size_t>(
                        std::min<std::uint64_t>((threshold - position + 3) / 4, frames));
            }
            for (std::size_t i = first; i < frames; ++i) {
                const std::uint64_t t = totalBytes - (position + 4 * i);
                s[2 * i] = Scale(s[2 * i], t, d);
                s[2 * i + 1] = Scale(s[2 * i + 1], t, d);
            }
        }
    }

    position += bytes;
    if (bytes == 0) return 1;
    if (!output || !output->WriteAll(buffer, bytes)) return 0;
    if (written) *written = bytes;
    return 1;
}

int CAudioItem::DecodeToHandle(const std::string& path, platform::Event* stop,
                               platform::Pipe* output, int outputRate, std::uint64_t totalBytes,
                               std::uint64_t& position) {
    auto codec = MakeCodecForPath(path);
    // An extension without a codec ends the stream with 0, while a file that does not open is
    // skipped with 1 and the next one can follow.
    if (!codec) return 0;
    if (!codec->Open(path)) return 1;
    _AUDIO_FILE_INFO info;
    codec->GetFileInfo(&info);
    if (info.nSampleRate <= 0) return 1;

    const std::size_t channels = info.bStereo ? 2 : 1;
    const std::size_t sampleBytes = info.b16Bit ? 2 : 1;
    // Sized for the source format so that the widened block fits: 40960 mono 8-bit samples are
    // 40960 bytes and double twice to the 163840 bytes of block.
    const std::size_t request = kBlockFrames * channels * sampleBytes;
    // Room for the block widened to 16-bit stereo.
    std::vector<std::int16_t> block(kBlockFrames * 2);

    const bool resample = outputRate != 0 && outputRate != info.nSampleRate;
    const double ratio = resample ? static_cast<double>(outputRate) / info.nSampleRate : 1.0;
    std::unique_ptr<SRC_STATE, SrcDeleter> converter;
    std::vector<float> floatIn, floatOut;
    std::vector<std::int16_t> pcmOut;
    std::size_t outCapacityFrames = 0;
    if (resample) {
        int error = 0;
        converter.reset(src_new(SRC_SINC_BEST_QUALITY, 2, &error));
        if (!converter || src_set_ratio(converter.get(), ratio) != 0) return 1;
        // Expected output of one block plus 1024 spare frames: 48000 to 44100 Hz gives 77312 / 2 =
        // 38656 frames for 37632 expected.
        outCapacityFrames = static_cast<std::size_t>(2.0 * ratio * kBlockFrames + 2048.5) / 2;
        floatIn.resize(kBlockFrames * 2);
        floatOut.resize(outCapacityFrames * 2);
        pcmOut.resize(outCapacityFrames * 2);
    }
    const int writeRate = resample ? outputRate : info.nSampleRate;

    // The converter lags its input; at the end it is flushed and the output cut (or padded) to
    // exactly input frames x ratio, so that every file keeps its length.
    std::uint64_t framesIn = 0;
    std::uint64_t framesOut = 0;

    // No frames is a success here; WriteWithFade would answer 0 once the total is reached.
    auto emit = [&](std::int16_t* data, std::size_t frames) -> bool {
        if (frames == 0) return true;
        return WriteWithFade(output, data, frames * 4, nullptr, totalBytes, position, writeRate) !=
               0;
    };

    auto convert = [&](std::size_t frames, bool endOfInput) -> int {
        SRC_DATA data{};
        data.data_in = floatIn.data();
        data.input_frames = static_cast<long>(frames);
        data.src_ratio = ratio;
        data.end_of_input = endOfInput ? 1 : 0;
        // framesIn must already include this block. For 100000 input frames from 48000 to 44100 Hz
        // this is 91875.
        const std::uint64_t expected = static_cast<std::uint64_t>(std::llround(framesIn * ratio));
        for (;;) {
            data.data_out = floatOut.data();
            data.output_frames = static_cast<long>(outCapacityFrames);
            if (src_process(converter.get(), &data) != 0) return 0;
            std::size_t made = static_cast<std::size_t>(data.output_frames_gen);
            if (endOfInput)
                made = static_cast<std::size_t>(
                    std::min<std::uint64_t>(made, expected > framesOut ? expected - framesOut : 0));
            if (made > 0) {
                ConvertSamples(floatOut.data(), kSampleFormatFloat, pcmOut.data(),
                               kSampleFormatInt16, made * 2);
                framesOut += made;
                if (!emit(pcmOut.data(), made)) return 0;
            }
            data.data_in += data.input_frames_used * 2;
            data.input_frames -= data.input_frames_used;
            // Mid-file the loop ends once the input is used up. At the end of input it goes on
            // with none left until the converter yields nothing more, which drains its delayed
            // tail.
            const bool progressed = data.input_frames_used > 0 || data.output_frames_gen > 0;
            if (!progressed) break;
            if (data.input_frames == 0 && !endOfInput) break;
        }
        if (endOfInput && framesOut < expected) {
            // Pad a converter that delivered slightly short with silence.
            std::fill(pcmOut.begin(), pcmOut.end(), std::int16_t{0});
            while (framesOut < expected) {
                const std::size_t n = static_cast<std::size_t>(
                    std::min<std::uint64_t>(expected - framesOut, outCapacityFrames));
                framesOut += n;
                if (!emit(pcmOut.data(), n)) return 0;
            }
        }
        return 1;
    };

    for (;;) {
        if (stop && stop->IsSet()) return 0;
        std::size_t n = request;
        // A return of 0 marks the last block, which can still carry samples, so it is processed
        // before the loop ends.
        const int r = codec->GetPCMBlock(block.data(), &n);
        n -= n % (channels * sampleBytes);
        // Width before channels, as MonoToStereo works on 16-bit samples.
        if (sampleBytes == 1) {
            EightToSixteen(reinterpret_cast<unsigned char*>(block.data()), n);
            n *= 2;
        }
        if (channels == 1) {
            MonoToStereo(block.data(), n);
            n *= 2;
        }
        const std::size_t frames = n / 4;
        if (!resample) {
            if (!emit(block.data(), frames)) return 0;
        } else {
            ConvertSamples(block.data(), kSampleFormatInt16, floatIn.data(), kSampleFormatFloat,
                           frames * 2);
            framesIn += frames;
            // Flushes the converter exactly once, even when the last block is empty.
            const bool last = r == 0 || n == 0;
            if (!convert(frames, last)) return 0;
        }
        if (r == 0 || n == 0) return 1;
    }
}
