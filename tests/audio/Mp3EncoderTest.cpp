/*
 * Runs CMp3Encoder from end to end: PCM goes in through a pipe, an MP3 file comes out, and
 * progress goes to a recording message sink. A test fills a Job with Prepare, starts the encoder,
 * waits for the done event and only then reads the exit code, the messages and the file.
 * PipeFeeder supplies the samples on a thread of its own, because a pipe holds only a limited
 * amount and a writer would otherwise block. The tests cover the ways a job can end: the writer
 * closing, the byte limit, a stop request, a file error and a refused start.
 */
#include "AudioFixtures.h"
#include "audio/AudioCodec.h"
#include "audio/AudioMessages.h"
#include "audio/Mp3Encoder.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "platform/Pipe.h"
#include "platform/ProcessSetup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace audiotest;
using namespace std::chrono_literals;

namespace {

// Writes bytes into a pipe from a thread; a closed reader simply ends it.
class PipeFeeder {
public:
    // The pipe is held by reference and must outlive the feeder. With close set to false the write
    // end stays open, so the encoder sees no end of input.
    PipeFeeder(platform::Pipe& pipe, std::vector<unsigned char> bytes, bool close = true)
        : bytes_(std::move(bytes)), thread_([this, &pipe, close] {
              // The result is ignored because the encoder may close its end before everything is
              // written, which is expected in the limit test.
              pipe.WriteAll(bytes_.data(), bytes_.size());
              if (close) pipe.CloseWrite();
          }) {}
    // Waits for the writer, which ends once the encoder has taken all the bytes or has closed the
    // read end.
    ~PipeFeeder() { thread_.join(); }

private:
    // Declared before the thread, so the bytes are in place when the thread starts to read them.
    std::vector<unsigned char> bytes_;
    std::thread thread_;
};

// The params point at the events and the sink in the same object, so a prepared Job must stay
// where it is. The encoder is declared after them and is therefore destroyed before them.
struct Job {
    platform::ManualResetEvent stop, done;
    platform::RecordingMessageSink sink;
    CMp3Encoder encoder;
    _MP3_ENCODER_PARAMS params;
};

// The channel count describes the MP3 and not the input: the tests feed interleaved stereo for
// mono jobs too. A limit of 0 means that the job runs until the pipe ends.
void Prepare(Job& job, platform::Pipe* pipe, const std::string& path, int rate, int channels,
             int bitrate, std::uint64_t limit = 0) {
    job.params.hPcmRead = pipe;
    job.params.hStopEvent = &job.stop;
    job.params.hDoneEvent = &job.done;
    job.params.hWnd = &job.sink;
    job.params.nByteLimit = limit;
    job.params.nSampleRate = rate;
    job.params.nChannels = channels;
    job.params.nBitrate = bitrate;
    job.params.szOutputPath = path;
}

struct FrameHeader {
    int versionBits, layerBits, protectionBit, bitrateIndex, rateIndex, privateBit, mode, copyright,
        original, emphasis;
};

// Splits the last three bytes of a four-byte MPEG header, leaving out the padding bit and the mode
// extension. A second byte of 0xFB, for example, gives version bits 3, layer bits 1 and protection
// bit 1. The values must stay in the order of the struct's fields.
FrameHeader ParseHeader(const unsigned char* h) {
    return {(h[1] >> 3) & 3, (h[1] >> 1) & 3, h[1] & 1,        h[2] >> 4,       (h[2] >> 2) & 3,
            h[2] & 1,        h[3] >> 6,       (h[3] >> 3) & 1, (h[3] >> 2) & 1, h[3] & 3};
}

// Gives an empty result if the file does not open, and then leaves info untouched. The block that
// comes with the result 0 is still added.
std::vector<unsigned char> DecodeAll(const std::string& path, _AUDIO_FILE_INFO* info = nullptr) {
    auto codec = InitMpegCodec();
    if (!codec->Open(path)) return {};
    if (info) codec->GetFileInfo(info);
    std::vector<unsigned char> out, buf(65536);
    for (;;) {
        std::size_t n = buf.size();
        const int r = codec->GetPCMBlock(buf.data(), &n);
        out.insert(out.end(), buf.begin(), buf.begin() + static_cast<long>(n));
        if (!r) break;
    }
    return out;
}

}  // namespace

TEST(Mp3Encoder, FrameHeadersCarryTheJobsSettingsAtTheInputRate) {
    // Writing to a pipe whose reader has gone raises SIGPIPE, which would end the whole test
    // process. When it is ignored the write simply fails.
    platform::IgnoreSigpipe();
    // The first three values are the job's settings, the rest the header bits expected for them.
    // Bit-rate indexes depend on the version: 64 kbit/s is index 8 in the MPEG-2 case, while index
    // 8 means 112 kbit/s in the MPEG-1 case.
    struct Case {
        int rate, channels, bitrate;
        int versionBits, bitrateIndex, rateIndex, mode;
    } cases[] = {
        {44100, 2, 128, 3, 9, 0, 0},  // MPEG-1, 128 kbit/s, 44100, plain stereo
        {44100, 2, 32, 3, 1, 0, 0},   // a low bit rate keeps 44100
        {44100, 1, 32, 3, 1, 0, 3},   // mono at 32 kbit/s keeps 44100 too
        {48000, 2, 112, 3, 8, 1, 0}, {22050, 2, 64, 2, 8, 0, 0},  // MPEG-2: 64 kbit/s is index 8
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz " + std::to_string(c.bitrate) + " kbit/s x" +
                     std::to_string(c.channels));
        auto pipe = platform::Pipe::Create();
        Job job;
        const auto path = dir.File("out.mp3");
        Prepare(job, &*pipe, path, c.rate, c.channels, c.bitrate);
        // Two channels even for the mono job, since the encoder does the mixing. The feeder is
        // declared after the pipe and the job, so it is joined before either of them goes away.
        PipeFeeder feeder(*pipe, Bytes(Tone(c.rate, 2, 2.0)));
        ASSERT_EQ(job.encoder.Start(job.params), 1);
        ASSERT_TRUE(job.done.WaitFor(30s));
        EXPECT_EQ(job.encoder.GetExitCode(), CMp3Encoder::kDone);
        const auto mp3 = ReadFile(path);
        ASSERT_GT(mp3.size(), 100u);
        ASSERT_EQ(mp3[0], 0xFF);
        // With the 0xFF before it this completes the 11 set bits of the frame sync.
        ASSERT_EQ(mp3[1] & 0xE0, 0xE0);
        // No tag frame in front: the first frame is audio.
        EXPECT_EQ(
            std::search(mp3.begin(), mp3.begin() + 200, std::begin("Info"), std::end("Info") - 1),
            mp3.begin() + 200);
        EXPECT_EQ(
            std::search(mp3.begin(), mp3.begin() + 200, std::begin("Xing"), std::end("Xing") - 1),
            mp3.begin() + 200);
        const auto h = ParseHeader(mp3.data());
        EXPECT_EQ(h.versionBits, c.versionBits);
        EXPECT_EQ(h.layerBits, 1);      // layer III
        EXPECT_EQ(h.protectionBit, 1);  // no CRC
        EXPECT_EQ(h.bitrateIndex, c.bitrateIndex);
        EXPECT_EQ(h.rateIndex, c.rateIndex);
        EXPECT_EQ(h.privateBit, 0);
        EXPECT_EQ(h.mode, c.mode);
        EXPECT_EQ(h.copyright, 0);
        EXPECT_EQ(h.original, 0);
        EXPECT_EQ(h.emphasis, 0);
        _AUDIO_FILE_INFO info;
        const auto pcm = DecodeAll(path, &info);
        EXPECT_EQ(info.nSampleRate, c.rate);
        EXPECT_EQ(info.bStereo, c.channels == 2 ? 1 : 0);
        // Two seconds came in; the decoder gives them back plus the codec's padding.
        const double seconds = static_cast<double>(pcm.size()) / (c.rate * c.channels * 2);
        // Allows a tenth of a second for padding. A wrong rate or channel count in the file would
        // be off by far more.
        EXPECT_NEAR(seconds, 2.0, 0.1);
    }
}

TEST(Mp3Encoder, ReportsProgressPerChunkUntilTheWriterCloses) {
    TempDir dir;
    auto pipe = platform::Pipe::Create();
    Job job;
    Prepare(job, &*pipe, dir.File("p.mp3"), 44100, 2, 128, 0);
    const std::size_t chunk = 1152 * 4;  // one MPEG-1 frame of stereo samples
    // Ten whole chunks and a partial one, 47080 bytes or 11770 stereo frames, so the end of the
    // input does not fall on a chunk boundary.
    const std::size_t bytes = chunk * 10 + 1000;
    PipeFeeder feeder(*pipe, Bytes(Tone(44100, 2, static_cast<double>(bytes / 4) / 44100)));
    ASSERT_EQ(job.encoder.Start(job.params), 1);
    ASSERT_TRUE(job.done.WaitFor(30s));
    EXPECT_EQ(job.encoder.GetExitCode(), CMp3Encoder::kDone);
    std::vector<platform::PostedMessage> expected;
    // The first number is the input consumed in KiB, rounded down: 0, 4, 9 and so on up to 46080 /
    // 1024 = 45. The second is the limit in KiB, which is 0 here as no limit is set.
    for (std::size_t i = 0; i <= 10; ++i)
        expected.push_back({WM_MP3ENCODE_PROGRESS, i * chunk / 1024, 0});
    EXPECT_EQ(job.sink.Messages(), expected);
    EXPECT_FALSE(pipe->ReadOpen());
}

TEST(Mp3Encoder, LimitEndsTheJobAfterTheChunkThatReachesIt) {
    platform::IgnoreSigpipe();
    TempDir dir;
    auto pipe = platform::Pipe::Create();
    Job job;
    const std::uint64_t limit = 100000;
    Prepare(job, &*pipe, dir.File("l.mp3"), 44100, 2, 128, limit);
    // More than the limit, and the writer keeps its end open: only the limit can end the job.
    PipeFeeder feeder(*pipe, Bytes(Tone(44100, 2, 1.0)), false);
    ASSERT_EQ(job.encoder.Start(job.params), 1);
    ASSERT_TRUE(job.done.WaitFor(30s));
    EXPECT_EQ(job.encoder.GetExitCode(), CMp3Encoder::kDone);
    const auto messages = job.sink.Messages();
    const std::size_t chunk = 4608;
    // Rounds up: 21 chunks are 96768 bytes and stay below the limit, 22 are 101376 and pass it.
    const std::size_t chunks = (limit + chunk - 1) / chunk;  // 22: the last passes the limit
    // Progress from 0 to 22 chunks makes 23 messages, followed by the limit message and a closing
    // progress message.
    ASSERT_EQ(messages.size(), chunks + 1 + 2);
    for (std::size_t i = 0; i <= chunks; ++i)
        EXPECT_EQ(messages[i],
                  (platform::PostedMessage{WM_MP3ENCODE_PROGRESS, i * chunk / 1024, 97}));
    EXPECT_EQ(messages[chunks + 1], (platform::PostedMessage{WM_MP3ENCODE_LIMIT, 0, 0}));
    // The last chunk took the count to 101376 / 1024 = 99, beyond the total of 97, so the closing
    // message brings the progress back to exactly full.
    EXPECT_EQ(messages[chunks + 2], (platform::PostedMessage{WM_MP3ENCODE_PROGRESS, 97, 97}));
    // The read end is closed, so the writer sees a broken pipe instead of blocking.
    EXPECT_FALSE(pipe->ReadOpen());
}

TEST(Mp3Encoder, MonoIsTheMeanOfBothSidesRoundedTowardZero) {
    TempDir dir;
    const auto tone = Tone(44100, 1, 1.0);
    std::vector<std::int16_t> opposite, same;
    // The value -s - 1 fits into 16 bits for every s, as -32768 becomes 32767 and the other way
    // round, whereas plain -s would not fit for -32768.
    for (auto s : tone) {
        // (s + (-s - 1)) / 2 = -1 / 2 = 0: silence when rounded toward zero.
        opposite.insert(opposite.end(), {s, static_cast<std::int16_t>(-s - 1)});
        same.insert(same.end(), {s, s});
    }
    // Encodes the stereo input as mono and gives the largest absolute sample after decoding.
    auto peakOf = [&](const std::vector<std::int16_t>& stereo, const std::string& name) {
        auto pipe = platform::Pipe::Create();
        Job job;
        Prepare(job, &*pipe, dir.File(name), 44100, 1, 128);
        PipeFeeder feeder(*pipe, Bytes(stereo));
        EXPECT_EQ(job.encoder.Start(job.params), 1);
        EXPECT_TRUE(job.done.WaitFor(30s));
        const auto pcm = DecodeAll(dir.File(name));
        int peak = 0;
        for (std::size_t i = 0; i < pcm.size() / 2; ++i)
            peak = std::max(peak, std::abs(int{SampleAt(pcm, i)}));
        return peak;
    };
    // A margin of 2 leaves room for the rounding and dither of the codec. The second input has
    // equal sides, so its mean is the tone itself; it shows that the mix is not silent for
    // everything.
    EXPECT_LE(peakOf(opposite, "o.mp3"), 2);
    EXPECT_GT(peakOf(same, "s.mp3"), 10000);
}

TEST(Mp3Encoder, FileThatCannotBeCreatedEndsWithoutMessages) {
    TempDir dir;
    auto pipe = platform::Pipe::Create();
    Job job;
    Prepare(job, &*pipe, dir.File("no/such/folder/x.mp3"), 44100, 2, 128);
    // The start succeeds even though the path is unusable; the failure appears only in the exit
    // code once the job is done. No feeder is needed, as the job ends without any input.
    ASSERT_EQ(job.encoder.Start(job.params), 1);
    ASSERT_TRUE(job.done.WaitFor(10s));
    EXPECT_EQ(job.encoder.GetExitCode(), CMp3Encoder::kCannotCreateFile);
    EXPECT_TRUE(job.sink.Messages().empty());
    EXPECT_FALSE(pipe->ReadOpen());
}

TEST(Mp3Encoder, FailedWriteIsAFailureNotDone) {
    platform::IgnoreSigpipe();
    // On Linux this device can be opened for writing, but writes to it fail as if the disk were
    // full, which gets the job past creating the file and into the write error.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto pipe = platform::Pipe::Create();
    Job job;
    Prepare(job, &*pipe, "/dev/full", 44100, 2, 128);
    PipeFeeder feeder(*pipe, Bytes(Tone(44100, 2, 2.0)));
    ASSERT_EQ(job.encoder.Start(job.params), 1);
    ASSERT_TRUE(job.done.WaitFor(30s));
    EXPECT_EQ(job.encoder.GetExitCode(), CMp3Encoder::kWriteFailed);
}

TEST(Mp3Encoder, StopLeavesAFlushedFileWithWhatWasEncoded) {
    platform::IgnoreSigpipe();
    TempDir dir;
    auto pipe = platform::Pipe::Create();
    Job job;
    Prepare(job, &*pipe, dir.File("s.mp3"), 44100, 2, 128);
    // Two seconds arrive, then the writer idles with its end open until the test ends.
    const auto first = Bytes(Tone(44100, 2, 2.0));
    ASSERT_EQ(job.encoder.Start(job.params), 1);
    // Written from the test's own thread, so this returns only when the encoder has taken all but
    // what the pipe can hold.
    ASSERT_TRUE(pipe->WriteAll(first.data(), first.size()));
    ASSERT_TRUE(job.sink.WaitFor(WM_MP3ENCODE_PROGRESS, 10s));
    // Wait until everything written has been consumed.
    for (int i = 0; i < 1000; ++i) {
        const auto m = job.sink.Messages();
        // True when less than one chunk can be left. Two seconds are 352800 bytes: after 76 chunks
        // the report is 342 KiB, and 350208 + 4608 passes that size, while after 75 it does not.
        // The loop gives up after about ten seconds.
        if (!m.empty() && m.back().wParam * 1024 + 4608 > first.size()) break;
        std::this_thread::sleep_for(10ms);
    }
    job.stop.Set();
    // The encoder is blocked in a read; one more chunk lets it see the stop.
    std::vector<unsigned char> more(4608 * 2, 0);
    // The result is not checked, because the encoder may close the pipe after the first of these
    // two chunks.
    pipe->WriteAll(more.data(), more.size());
    ASSERT_TRUE(job.done.WaitFor(10s));
    // A stop counts as a normal end, not as a failure.
    EXPECT_EQ(job.encoder.GetExitCode(), CMp3Encoder::kDone);
    const auto pcm = DecodeAll(dir.File("s.mp3"));
    // The margin is wider than in the header test because up to 9216 bytes of silence, about 0.05
    // s, may be encoded after the tone.
    EXPECT_NEAR(static_cast<double>(pcm.size()) / (44100 * 4), 2.0, 0.15);
}

TEST(Mp3Encoder, RefusedStartSetsTheDoneEvent) {
    auto pipe = platform::Pipe::Create();
    // Each case leaves out one thing that the job needs and names the exit code for it.
    struct Case {
        const char* name;
        bool withPipe, withStop;
        std::string path;
        int code;
    } cases[] = {{"no read end", false, true, "x.mp3", CMp3Encoder::kNoReadHandle},
                 {"no path", true, true, "", CMp3Encoder::kNoJob},
                 {"no stop event", true, false, "x.mp3", CMp3Encoder::kNoStopEvent}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Job job;
        Prepare(job, c.withPipe ? &*pipe : nullptr, c.path, 44100, 2, 128);
        // Has to come after Prepare, which fills in the stop event.
        if (!c.withStop) job.params.hStopEvent = nullptr;
        EXPECT_EQ(job.encoder.Start(job.params), 0);
        // The event is set even though no job ran, so code that waits on it after a refused start
        // does not hang.
        EXPECT_TRUE(job.done.IsSet());
        EXPECT_EQ(job.encoder.GetExitCode(), c.code);
    }
}
