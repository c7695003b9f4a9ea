/*
 * Builds the inputs for the audio tests and gathers what the code under test puts out. Tone and
 * Ramp make 16-bit samples in memory. The WAV path packs them through Bytes, FmtBody and RiffWave
 * into a byte vector that WriteFile stores, while EncodeMp3 and WriteWma hand them to LAME and
 * FFmpeg. TempDir gives a test its folder for such files. PipeCollector drains a pipe on a second
 * thread, so a test can write more than the pipe holds, provided the write end is closed before
 * the result is taken.
 */
#include "AudioFixtures.h"

#include "platform/Pipe.h"
#include "platform/ProcessSetup.h"

#include <lame/lame.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>

namespace audiotest {

// Like every program of the system, the tests write to pipes whose reader may have gone.
const bool kSigpipeIgnored = (platform::IgnoreSigpipe(), true);

// The random number keeps test processes running side by side apart, and the serial keeps several
// folders within one test apart. Outside a running test there is no test info, so the name falls
// back to "audio".
TempDir::TempDir() {
    static std::atomic<int> serial{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "audio";
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("pictavo-audio-" + name + "-" + std::to_string(rd()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor,
    // which would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::int16_t> Tone(int rate, int channels, double seconds, double amplitude) {
    // Rounding rather than truncating lets a caller pass frames / rate as seconds and get exactly
    // that frame count back, even when the division is inexact.
    const auto frames = static_cast<std::size_t>(std::llround(rate * seconds));
    std::vector<std::int16_t> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (int c = 0; c < channels; ++c) {
            // The two channels differ in pitch, so swapped or mixed channels show up in the
            // samples.
            const double f = c == 0 ? 440.0 : 660.0;
            out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * f * t)));
        }
    }
    return out;
}

std::vector<std::int16_t> Ramp(std::size_t frames, int channels) {
    std::vector<std::int16_t> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        // The wrap at 30000 keeps both the value and its negation within 16 bits. Frame 30001
        // holds 1 on the left and -1 on the right.
        const auto v = static_cast<std::int16_t>(i % 30000);
        out[i * static_cast<std::size_t>(channels)] = v;
        if (channels == 2) out[i * 2 + 1] = static_cast<std::int16_t>(-v);
    }
    return out;
}

namespace {
// Low byte first, as RIFF wants, whatever the byte order of the machine. Bits above the sixteenth
// are dropped.
void Put16(std::vector<unsigned char>& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(std::vector<unsigned char>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
}  // namespace

// The 16-byte body of a "fmt " chunk. The byte rate and block size are derived from the other
// values: 44100 Hz, 2 channels and 16 bits give 176400 bytes per second and 4 bytes per frame.
std::vector<unsigned char> FmtBody(unsigned formatTag, unsigned channels, std::uint32_t rate,
                                   unsigned bits) {
    std::vector<unsigned char> b;
    Put16(b, formatTag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * channels * bits / 8);
    Put16(b, channels * bits / 8);
    Put16(b, bits);
    return b;
}

std::vector<unsigned char> Bytes(const std::vector<std::int16_t>& samples) {
    std::vector<unsigned char> b;
    b.reserve(samples.size() * 2);
    for (auto s : samples) Put16(b, static_cast<std::uint16_t>(s));
    return b;
}

// Each id must be four characters long, since it is copied as it stands. The RIFF size counts from
// "WAVE" on and so leaves out the first 8 bytes: 100 stereo frames with a 16-byte format body give
// 4 + 24 + 408 = 436, in a file of 444 bytes.
std::vector<unsigned char> RiffWave(const std::vector<RiffChunk>& chunks) {
    std::vector<unsigned char> body{'W', 'A', 'V', 'E'};
    for (const auto& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        Put32(body, static_cast<std::uint32_t>(c.body.size()));
        body.insert(body.end(), c.body.begin(), c.body.end());
        // The pad byte is not counted in the chunk's own size but is counted in the RIFF size. A
        // body of 5 bytes is stored with size 5 and takes up 6.
        if (c.body.size() & 1) body.push_back(0);
    }
    std::vector<unsigned char> out{'R', 'I', 'F', 'F'};
    Put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The size is stored as four groups of 7 bits with the top bit clear, and leaves out the 10-byte
// header. A bodySize of 300 becomes 0, 0, 2, 44 (2 * 128 + 44) and the tag is 310 bytes long.
// Sizes of 2^28 and up do not fit.
std::vector<unsigned char> Id3v2Tag(std::uint32_t bodySize) {
    std::vector<unsigned char> t{'I', 'D', '3', 3, 0, 0};
    t.push_back(static_cast<unsigned char>((bodySize >> 21) & 0x7F));
    t.push_back(static_cast<unsigned char>((bodySize >> 14) & 0x7F));
    t.push_back(static_cast<unsigned char>((bodySize >> 7) & 0x7F));
    t.push_back(static_cast<unsigned char>(bodySize & 0x7F));
    t.resize(10 + bodySize, 0);
    return t;
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an exception.
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteWav(const std::string& path, int rate, int channels,
              const std::vector<std::int16_t>& samples) {
    WriteFile(path, RiffWave({{"fmt ", FmtBody(1, static_cast<unsigned>(channels),
                                               static_cast<std::uint32_t>(rate), 16)},
                              {"data", Bytes(samples)}}));
}

std::vector<unsigned char> EncodeMp3(const std::vector<std::int16_t>& samples,
                                     const Mp3Options& o) {
    lame_global_flags* gf = lame_init();
    lame_set_num_channels(gf, o.channels);
    lame_set_in_samplerate(gf, o.rate);
    // Setting the output rate too stops LAME from choosing a lower one for itself and resampling.
    lame_set_out_samplerate(gf, o.rate);
    lame_set_mode(gf, o.channels == 1 ? MONO : JOINT_STEREO);
    if (o.vbr) {
        lame_set_VBR(gf, vbr_default);
        lame_set_VBR_quality(gf, 4);
        lame_set_bWriteVbrTag(gf, 1);
    } else {
        lame_set_brate(gf, o.bitrate);
        lame_set_bWriteVbrTag(gf, 0);
    }
    lame_set_quality(gf, 7);
    if (lame_init_params(gf) < 0) throw std::runtime_error("lame_init_params");
    const int frames = static_cast<int>(samples.size() / static_cast<std::size_t>(o.channels));
    // LAME's worst case for one call is 1.25 bytes per sample plus 7200; the other 16384 bytes
    // leave room for the flush. One second at 44100 Hz gets 55125 + 7200 + 16384 = 78709 bytes.
    std::vector<unsigned char> out(static_cast<std::size_t>(frames) * 5 / 4 + 7200 + 16384);
    int n = 0;
    if (o.channels == 2) {
        n = lame_encode_buffer_interleaved(gf, const_cast<short*>(samples.data()), frames,
                                           out.data(), static_cast<int>(out.size()));
    } else {
        n = lame_encode_buffer(gf, samples.data(), nullptr, frames, out.data(),
                               static_cast<int>(out.size()));
    }
    if (n < 0) throw std::runtime_error("lame_encode_buffer");
    // The encoder still holds the last samples. The flush appends them behind the n bytes already
    // there, so only the remaining space is offered.
    const int f = lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size()) - n);
    if (f < 0) throw std::runtime_error("lame_encode_flush");
    out.resize(static_cast<std::size_t>(n + f));
    if (o.vbr) {
        // The encoder left room for the tag frame at the front; fill it in.
        unsigned char tag[2880];
        // The tag describes the finished stream, so it can be fetched only after the flush and
        // before lame_close.
        const std::size_t size = lame_get_lametag_frame(gf, tag, sizeof tag);
        if (size == 0 || size > out.size()) throw std::runtime_error("lame_get_lametag_frame");
        std::copy(tag, tag + size, out.begin());
    }
    lame_close(gf);
    return out;
}

bool WriteWma(const std::string& path, int rate, int channels,
              const std::vector<std::int16_t>& samples) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    // False also means that this FFmpeg build has no WMA encoder, so a caller can tell that no
    // file was made.
    if (!codec) return false;
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "asf", path.c_str()) < 0) return false;
    AVStream* st = avformat_new_stream(oc, nullptr);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = rate;
    av_channel_layout_default(&ctx->ch_layout, channels);
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx->bit_rate = 128000;
    ctx->time_base = AVRational{1, rate};
    // Some containers keep the codec's setup data in the file header. The flag has to be set
    // before avcodec_open2 to take effect.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(ctx, codec, nullptr) >= 0 &&
              avcodec_parameters_from_context(st->codecpar, ctx) >= 0;
    st->time_base = ctx->time_base;
    ok = ok && avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(oc, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    const std::size_t total = samples.size() / static_cast<std::size_t>(channels);
    std::size_t done = 0;
    std::int64_t pts = 0;
    // Takes out every packet that is ready. The receive call ends the loop when the encoder wants
    // more input or, after the flush, has nothing left. Writing the header may have changed the
    // stream's time base, hence the rescaling.
    auto drain = [&] {
        while (avcodec_receive_packet(ctx, pkt) == 0) {
            av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
            pkt->stream_index = st->index;
            if (av_interleaved_write_frame(oc, pkt) < 0) ok = false;
        }
    };
    while (ok && done < total) {
        // Every block sent is frame_size long, and the last one is filled up with silence. With a
        // frame_size of 2048, 44100 frames make 21 full blocks and one of 1092 frames plus 956
        // zeros.
        const int n = static_cast<int>(
            std::min<std::size_t>(static_cast<std::size_t>(ctx->frame_size), total - done));
        // av_frame_unref at the end of each turn resets these fields, so they are set again before
        // a new buffer is requested.
        frame->nb_samples = ctx->frame_size;
        frame->format = ctx->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
        frame->sample_rate = rate;
        if (av_frame_get_buffer(frame, 0) < 0) {
            ok = false;
            break;
        }
        for (int c = 0; c < channels; ++c) {
            auto* plane = reinterpret_cast<float*>(frame->extended_data[c]);
            for (int i = 0; i < ctx->frame_size; ++i)
                plane[i] = i < n ? samples[(done + static_cast<std::size_t>(i)) *
                                               static_cast<std::size_t>(channels) +
                                           static_cast<std::size_t>(c)] /
                                       32768.0f
                                 : 0.0f;
        }
        // The time base is 1 / rate, so the timestamp is simply the number of samples sent before
        // this block.
        frame->pts = pts;
        pts += ctx->frame_size;
        done += static_cast<std::size_t>(n);
        if (avcodec_send_frame(ctx, frame) < 0) ok = false;
        av_frame_unref(frame);
        drain();
    }
    if (ok) {
        // A null frame tells the encoder that the input has ended, and the drain then collects the
        // packets it held back.
        avcodec_send_frame(ctx, nullptr);
        drain();
        ok = av_write_trailer(oc) >= 0;
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    // avformat_free_context does not close the output file, so that comes first. pb is still null
    // if opening failed.
    if (oc->pb) avio_closep(&oc->pb);
    avformat_free_context(oc);
    return ok;
}

// The thread starts inside the constructor and uses the pipe by reference, so the pipe must
// outlive the collector. bytes_ is declared before thread_ and therefore exists before the thread
// can append to it.
PipeCollector::PipeCollector(platform::Pipe& pipe, bool closeReadWhenDone)
    : thread_([this, &pipe, closeReadWhenDone] {
          std::vector<unsigned char> chunk(65536);
          for (;;) {
              const auto n = pipe.Read(chunk.data(), chunk.size());
              if (n <= 0) break;
              bytes_.insert(bytes_.end(), chunk.begin(), chunk.begin() + n);
          }
          if (closeReadWhenDone) pipe.CloseRead();
      }) {}

// Blocks until the pipe reports its end, so a collector going out of scope needs the write end to
// be closed.
PipeCollector::~PipeCollector() {
    if (thread_.joinable()) thread_.join();
}

std::vector<unsigned char> PipeCollector::Take() {
    // The join comes before bytes_ is touched, which is why the vector needs no lock.
    if (thread_.joinable()) thread_.join();
    return std::move(bytes_);
}

}  // namespace audiotest
