/*
 * Decodes ASF audio into 16-bit PCM on demand. Open sets up the demuxer, decoder and resampler;
 * each GetPCMBlock call copies from pending_ and, when that is drained, has DecodeMore pull
 * packets and frames until Convert has filled it again. Nothing is decoded ahead beyond what one
 * frame gives. Close releases all the library objects and also clears up after an Open that failed
 * halfway.
 */
#include "audio/AudioCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// WMA files (the ASF container) decoded by libavformat/libavcodec and delivered as 16-bit
// interleaved PCM at the file's own rate: mono stays mono, two or more channels become stereo.
class WmaCodec final : public _AUDIO_CODEC {
public:
    ~WmaCodec() override { Close(); }

    int Open(const std::string& path) override {
        Close();
        // Naming the demuxer keeps libavformat from probing for other containers, so files that
        // are not ASF are refused.
        const AVInputFormat* asf = av_find_input_format("asf");
        if (!asf || avformat_open_input(&format_, path.c_str(), asf, nullptr) < 0) {
            format_ = nullptr;
            return 0;
        }
        if (!OpenDecoder()) {
            Close();
            return 0;
        }
        return 1;
    }

    // Can run at any stage of set-up: the library's free functions accept null pointers and set
    // the freed ones to null, so a second call does no harm.
    void Close() override {
        swr_free(&resampler_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&decoder_);
        if (format_) avformat_close_input(&format_);
        pending_.clear();
        pendingPos_ = 0;
        inputEnded_ = false;
        finished_ = false;
        info_ = {};
        byteCounter_ = 0;
    }

    void GetFileInfo(_AUDIO_FILE_INFO* info) const override { *info = info_; }

    // Gives 1 only when the buffer was filled to its last whole frame. The final, shorter piece
    // comes with 0 and its size in *bytes, so a caller has to look at both.
    int GetPCMBlock(void* buffer, std::size_t* bytes) override {
        const std::size_t frameBytes = info_.bStereo ? 4 : 2;
        // Rounded down to whole frames: 4098 bytes of stereo become 4096.
        const std::size_t capacity = *bytes - *bytes % frameBytes;
        *bytes = 0;
        if (!decoder_) return 0;
        auto* out = static_cast<unsigned char*>(buffer);
        std::size_t done = 0;
        while (done < capacity) {
            if (pendingPos_ == pending_.size()) {
                pending_.clear();
                pendingPos_ = 0;
                // The end of the data and an error look the same here; what was copied before is
                // still delivered.
                if (!DecodeMore()) break;
                continue;
            }
            const std::size_t n = std::min(capacity - done, pending_.size() - pendingPos_);
            std::memcpy(out + done, pending_.data() + pendingPos_, n);
            pendingPos_ += n;
            done += n;
        }
        *bytes = done;
        byteCounter_ += done;
        return done == capacity && capacity > 0 ? 1 : 0;
    }

    int GetPosition() const override {
        if (info_.nSampleRate <= 0) return 0;
        // Bytes are divided by rate, channels and sample width in turn: 882000 bytes at 44100 Hz
        // in 16-bit stereo give 20, then 10, then 5 seconds.
        std::uint64_t v = byteCounter_ / static_cast<std::uint64_t>(info_.nSampleRate);
        if (info_.bStereo) v /= 2;
        if (info_.b16Bit) v /= 2;
        return static_cast<int>(v);
    }

private:
    // May leave some objects allocated when it fails; Open then calls Close, which frees them.
    bool OpenDecoder() {
        if (avformat_find_stream_info(format_, nullptr) < 0) return false;
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) return false;
        const AVStream* stream = format_->streams[stream_];
        decoder_ = avcodec_alloc_context3(codec);
        if (!decoder_ || avcodec_parameters_to_context(decoder_, stream->codecpar) < 0)
            return false;
        // Keeps the decoder from starting worker threads of its own.
        decoder_->thread_count = 1;
        if (avcodec_open2(decoder_, codec, nullptr) < 0) return false;
        if (decoder_->sample_rate <= 0 || decoder_->ch_layout.nb_channels <= 0) return false;

        const int channels = decoder_->ch_layout.nb_channels >= 2 ? 2 : 1;
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, channels);
        AVChannelLayout inLayout;
        // Such a file gives only the number of channels, not their places, so the usual layout for
        // that number is assumed to let the resampler mix down.
        if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inLayout, decoder_->ch_layout.nb_channels);
        else if (av_channel_layout_copy(&inLayout, &decoder_->ch_layout) < 0)
            return false;
        // The rate is the same on both sides, so only the sample format and the channels are
        // converted.
        const int rc =
            swr_alloc_set_opts2(&resampler_, &outLayout, AV_SAMPLE_FMT_S16, decoder_->sample_rate,
                                &inLayout, decoder_->sample_fmt, decoder_->sample_rate, 0, nullptr);
        // The resampler has its own copies of the layouts by now.
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        if (rc < 0 || swr_init(resampler_) < 0) return false;

        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (!packet_ || !frame_) return false;

        info_.nSampleRate = decoder_->sample_rate;
        info_.bStereo = channels == 2 ? 1 : 0;
        info_.b16Bit = 1;
        // The stream's own rate is preferred, the container's is the fallback. The result is in
        // thousands: 128000 becomes 128, and a negative rate becomes 0.
        std::int64_t bitRate =
            stream->codecpar->bit_rate > 0 ? stream->codecpar->bit_rate : format_->bit_rate;
        info_.nBitrate = static_cast<std::int32_t>(std::max<std::int64_t>(bitRate, 0) / 1000);
        // The container's duration counts in units of AV_TIME_BASE, the stream's in its own time
        // base. With neither, nLength keeps its default.
        if (format_->duration > 0)
            info_.nLength = WholeSeconds(format_->duration, AVRational{1, AV_TIME_BASE});
        else if (stream->duration > 0)
            info_.nLength = WholeSeconds(stream->duration, stream->time_base);
        return true;
    }

    // A duration the header gives in `base` units, in whole seconds; 0 (unknown) when it is
    // negative or too long to be true, as a damaged header's can be.
    static std::int32_t WholeSeconds(std::int64_t value, AVRational base) {
        if (value <= 0 || base.num <= 0 || base.den <= 0) return 0;
        // Rescaling avoids overflow in the intermediate product, and a result that doesn't fit
        // comes back negative, which the next line turns into 0. With a base of 1/1000, 5999 gives
        // 5.
        const std::int64_t seconds = av_rescale_rnd(value, base.num, base.den, AV_ROUND_DOWN);
        if (seconds < 0 || seconds > std::numeric_limits<std::int32_t>::max()) return 0;
        return static_cast<std::int32_t>(seconds);
    }

    // Converts the decoder's next frame (or the resampler's tail) into pending_; false at the
    // end of the data or on an error.
    bool DecodeMore() {
        // Frames are fetched before packets are sent: a new packet goes in only once the decoder
        // has asked for input, so it has room for it.
        while (!finished_) {
            const int got = avcodec_receive_frame(decoder_, frame_);
            if (got == 0) {
                const bool ok =
                    Convert(const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
                av_frame_unref(frame_);
                if (!ok) return false;
                // A frame can yield no samples yet when the resampler holds them back; the loop
                // then goes on to the next one.
                if (!pending_.empty()) return true;
                continue;
            }
            if (got == AVERROR_EOF) {
                // Set before the tail is converted, so later calls return at once instead of
                // draining again.
                finished_ = true;
                // The resampler may still hold a few samples.
                if (!Convert(nullptr, 0)) return false;
                return !pending_.empty();
            }
            if (got != AVERROR(EAGAIN)) return false;
            // After the end was signalled no more input can follow, so going on would loop without
            // progress.
            if (inputEnded_) return false;
            const int read = av_read_frame(format_, packet_);
            if (read < 0) {
                inputEnded_ = true;
                // A null packet starts draining: the decoder gives out the frames it still holds
                // and then reports the end. A read error is handled the same way.
                avcodec_send_packet(decoder_, nullptr);
                continue;
            }
            if (packet_->stream_index == stream_) {
                const int sent = avcodec_send_packet(decoder_, packet_);
                // A damaged packet is skipped, like a damaged MPEG frame.
                if (sent < 0 && sent != AVERROR_INVALIDDATA) {
                    av_packet_unref(packet_);
                    return false;
                }
            }
            // Each packet read holds a reference that must be released before packet_ is used
            // again, also for packets of other streams.
            av_packet_unref(packet_);
        }
        return false;
    }

    // Sizes pending_ for the most the resampler could give, then cuts it to what came out: 1024
    // stereo samples take 4096 bytes. Null input with 0 samples fetches the tail. With no room
    // needed, pending_ stays as it is, which is empty because GetPCMBlock cleared it.
    bool Convert(const uint8_t** input, int samples) {
        const int room = swr_get_out_samples(resampler_, samples);
        if (room < 0) return false;
        if (room == 0) return true;
        const std::size_t frameBytes = info_.bStereo ? 4 : 2;
        pending_.resize(static_cast<std::size_t>(room) * frameBytes);
        uint8_t* out = pending_.data();
        const int made = swr_convert(resampler_, &out, room, input, samples);
        if (made < 0) return false;
        pending_.resize(static_cast<std::size_t>(made) * frameBytes);
        pendingPos_ = 0;
        return true;
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    std::vector<uint8_t> pending_;
    // Bytes of pending_ already handed out; when it equals the size, the buffer is drained.
    std::size_t pendingPos_ = 0;
    // Says that the decoder was told of the end of input; finished_ says that it has also given
    // out its last frame.
    bool inputEnded_ = false;
    bool finished_ = false;
    _AUDIO_FILE_INFO info_;
    std::uint64_t byteCounter_ = 0;
};

}  // namespace

// The module's one entry point (see WmaModule.cpp): libavformat and libavcodec come into the
// process only with this file, when the program first opens WMA music.
extern "C" __attribute__((visibility("default"))) _AUDIO_CODEC* PictavoCreateWmaCodec() {
    // Null when memory runs out; otherwise the object belongs to the caller.
    return new (std::nothrow) WmaCodec();
}
