/*
 * Tests how CAudioItem and its kinds turn a file into 16-bit stereo PCM on a pipe. Most tests
 * write a small file, send it through Decode and compare the collected bytes with values worked
 * out by hand. Decode runs the item on the test's thread while a PipeCollector reads on another.
 * Fades are switched off where the raw samples matter and checked separately by byte position. Two
 * tests call WriteWithFade directly to reach states a whole decode would not show on its own.
 */
#include "AudioFixtures.h"
#include "audio/AudioItem.h"
#include "platform/Event.h"
#include "platform/Pipe.h"
#include "platform/ProcessSetup.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace audiotest;

namespace {

struct DecodeResult {
    // Starts at a value that no test expects, as they look for 0 or 1.
    int result = -1;
    std::uint64_t position = 0;
    std::vector<unsigned char> pcm;
};

// The collector has to be reading before the decode starts, or a long file would fill the pipe and
// block the writer. The pipe is declared before the collector, so it is destroyed after the
// collector's thread has been joined.
DecodeResult Decode(CAudioItem& item, const std::string& path, int rate, std::uint64_t total,
                    std::uint64_t start = 0, platform::Event* stop = nullptr) {
    auto pipe = platform::Pipe::Create();
    EXPECT_TRUE(pipe);
    PipeCollector collector(*pipe);
    DecodeResult r;
    r.position = start;
    r.result = item.DecodeToHandle(path, stop, &*pipe, rate, total, r.position);
    // Must come before Take, which waits for the end of the stream and would otherwise never
    // return.
    pipe->CloseWrite();
    r.pcm = collector.Take();
    return r;
}

}  // namespace

TEST(AudioItem, MonoAt22050BecomesStereoAtTwiceTheFrames) {
    TempDir dir;
    // The odd 77 frames keep the length off a whole second, so a lost tail would show: 66227
    // frames in, 132454 out, 529816 bytes.
    const std::size_t frames = 22050 * 3 + 77;
    WriteWav(dir.File("m.wav"), 22050, 1, Tone(22050, 1, static_cast<double>(frames) / 22050));
    CAudioItemWav item;
    item.SetFade(false, 4);
    const auto r = Decode(item, dir.File("m.wav"), 44100, 0);
    EXPECT_EQ(r.result, 1);
    ASSERT_EQ(r.pcm.size(), frames * 2 * 4);
    EXPECT_EQ(r.position, r.pcm.size());
    for (std::size_t i = 0; i < r.pcm.size() / 4; ++i)
        ASSERT_EQ(SampleAt(r.pcm, 2 * i), SampleAt(r.pcm, 2 * i + 1)) << i;
    // The tone survives: a 440 Hz sine of amplitude 12000.
    int peak = 0;
    // Skips the start and covers about 190 periods of the sine, enough to meet its crest. The
    // tolerance of 300 leaves room for ripple from the resampler.
    for (std::size_t i = 1000; i < 20000; ++i)
        peak = std::max(peak, std::abs(int{SampleAt(r.pcm, 2 * i)}));
    EXPECT_NEAR(peak, 12000, 300);
}

// A resampler holds back some frames until it is flushed, so an exact length shows that the tail
// was written. The four cases expect 48000, 110250, 13230 and 37485 frames.
TEST(AudioItem, ResamplerIsFlushedSoEveryFileKeepsItsLength) {
    TempDir dir;
    struct Case {
        int fileRate;
        int channels;
        double seconds;
        int outRate;
    } cases[] = {{44100, 2, 1.0, 48000},
                 {48000, 2, 2.5, 44100},
                 {22050, 2, 0.3, 44100},
                 {32000, 1, 1.7, 22050}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileRate) + " -> " + std::to_string(c.outRate));
        const auto samples = Tone(c.fileRate, c.channels, c.seconds);
        WriteWav(dir.File("r.wav"), c.fileRate, c.channels, samples);
        CAudioItemWav item;
        item.SetFade(false, 4);
        const auto r = Decode(item, dir.File("r.wav"), c.outRate, 0);
        EXPECT_EQ(r.result, 1);
        const auto inFrames = samples.size() / static_cast<std::size_t>(c.channels);
        const auto expected = static_cast<std::size_t>(
            std::llround(static_cast<double>(inFrames) * c.outRate / c.fileRate));
        // Four bytes per frame even for the mono case, because the output is stereo.
        EXPECT_EQ(r.pcm.size(), expected * 4);
    }
}

TEST(AudioItem, FileAtTheOutputRateIsWrittenUnchangedWithoutFade) {
    TempDir dir;
    const auto samples = Ramp(100000, 2);
    WriteWav(dir.File("s.wav"), 44100, 2, samples);
    // A rate of 0 keeps the file's own rate, so both runs must give the same bytes.
    for (int rate : {44100, 0}) {
        CAudioItemWav item;
        item.SetFade(false, 4);
        const auto r = Decode(item, dir.File("s.wav"), rate, 0);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.pcm, Bytes(samples)) << rate;
    }
}

TEST(AudioItem, FadesInAndOutOnTheStreamPositionAndStopsAtTheTotal) {
    TempDir dir;
    // The file is 12 s long and the total 10 s, so it is the total and not the end of the file
    // that stops the decode.
    const auto samples = Ramp(44100 * 12, 2);
    WriteWav(dir.File("f.wav"), 44100, 2, samples);
    CAudioItemWav item;                   // fade on, 4 s, as made
    const std::uint64_t total = 1764000;  // 10 s
    const auto r = Decode(item, dir.File("f.wav"), 44100, total);
    EXPECT_EQ(r.result, 0);  // the total ends the stream
    ASSERT_EQ(r.pcm.size(), total);
    EXPECT_EQ(r.position, total);

    // The fade length in bytes: 4 s * 44100 frames * 4 bytes. Positions count bytes too, so a
    // frame's position is four times its index.
    const std::int64_t d = 705600;
    struct Check {
        std::size_t frame;
        std::int64_t num;  // the factor num / d applied to the ramp's value
    } checks[] = {
        {0, 0},            // the first frame is silent
        {1, 4},            // byte 4
        {88200, 352800},   // byte 352800: halved
        {176399, 705596},  // last faded-in frame
        {176400, d},       // untouched
        {264600, d},       // untouched
        {264601, 705596},  // first faded-out frame: 1764000 - 1058404
        {440999, 4},       // the last frame, at byte 1763996
    };
    // Integer division truncates toward zero, so both channels keep the same magnitude. Frame
    // 88200 holds 28200 and is halved to 14100; frame 264601 holds 24601 and comes out as 24600.
    for (const auto& c : checks) {
        const auto v = static_cast<std::int64_t>(c.frame % 30000);
        EXPECT_EQ(SampleAt(r.pcm, 2 * c.frame), static_cast<std::int16_t>(v * c.num / d))
            << c.frame;
        EXPECT_EQ(SampleAt(r.pcm, 2 * c.frame + 1), static_cast<std::int16_t>(-v * c.num / d))
            << c.frame;
    }
    // Fade values in between follow p / d and t / d, truncated toward zero.
    for (std::size_t f = 0; f < 441000; f += 997) {
        const std::int64_t p = 4 * static_cast<std::int64_t>(f);
        std::int64_t v = static_cast<std::int64_t>(f % 30000);
        if (p < d) v = v * p / d;
        if (static_cast<std::int64_t>(total) - p < d)
            v = v * (static_cast<std::int64_t>(total) - p) / d;
        ASSERT_EQ(SampleAt(r.pcm, 2 * f), v) << f;
    }

    // Once at the total, nothing more is written.
    auto pipe = platform::Pipe::Create();
    std::uint64_t position = total;
    std::vector<std::int16_t> block(400, 1000);
    // Preset to 99 so that the check for 0 proves the call sets it even when it writes nothing.
    std::size_t written = 99;
    EXPECT_EQ(item.WriteWithFade(&*pipe, block.data(), 800, &written, total, position, 44100), 0);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(position, total);
}

// The stream is far shorter than the fade, so both factors apply to each frame, with a truncation
// after each. At frame 500, p is 2000: 20000 * 2000 / 705600 gives 56, and 56 * 2000 / 705600
// gives 0.
TEST(AudioItem, ShortStreamIsFadedInAndOutInTheSameFrames) {
    CAudioItemMp3 item;
    auto pipe = platform::Pipe::Create();
    std::vector<std::int16_t> block(2 * 1000, 20000);
    std::uint64_t position = 0;
    const std::uint64_t total = 4000;  // 1000 frames, fade length 4 s at 44100
    std::size_t written = 0;
    // Writing and reading happen on the same thread here, so the 4000 bytes must fit in the pipe.
    ASSERT_EQ(item.WriteWithFade(&*pipe, block.data(), block.size() * 2, &written, total, position,
                                 44100),
              1);
    EXPECT_EQ(written, 4000u);
    std::vector<unsigned char> out(4000);
    ASSERT_EQ(pipe->ReadFull(out.data(), out.size()), 4000u);
    const std::int64_t d = 705600;
    for (std::size_t f : {0u, 1u, 500u, 999u}) {
        const std::int64_t p = 4 * static_cast<std::int64_t>(f);
        const std::int64_t v = 20000 * p / d * (4000 - p) / d;
        EXPECT_EQ(SampleAt(out, 2 * f), v) << f;
    }
}

TEST(AudioItem, EightBitWavIsWidenedNotReadAsNoise) {
    TempDir dir;
    std::vector<unsigned char> data = {0, 64, 128, 200, 255, 128};
    WriteFile(dir.File("e.wav"), RiffWave({{"fmt ", FmtBody(1, 2, 8000, 8)}, {"data", data}}));
    CAudioItemWav item;
    item.SetFade(false, 4);
    const auto r = Decode(item, dir.File("e.wav"), 0, 0);
    ASSERT_EQ(r.pcm.size(), 12u);
    // Eight-bit WAV samples are unsigned with silence at 128, so the widened value is (v - 128) *
    // 256: 200 becomes 72 * 256 = 18432.
    const std::int16_t expected[] = {-32768, -16384, 0, 18432, 32512, 0};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(SampleAt(r.pcm, i), expected[i]) << i;
}

TEST(AudioItem, UnreadableFilesAreSkippedAndUnknownKindsStop) {
    TempDir dir;
    WriteFile(dir.File("bad.wav"), std::vector<unsigned char>(100, 'x'));
    CAudioItemWav item;
    EXPECT_EQ(Decode(item, dir.File("bad.wav"), 44100, 0).result, 1);
    EXPECT_EQ(Decode(item, dir.File("missing.mp3"), 44100, 0).result, 1);
    EXPECT_EQ(Decode(item, dir.File("x.ogg"), 44100, 0).result, 0);
}

TEST(AudioItem, StopEventAndClosedReaderEndTheDecode) {
    // Writing to a pipe without a reader raises SIGPIPE, which by default kills the process;
    // ignored, it becomes a write error.
    platform::IgnoreSigpipe();
    TempDir dir;
    WriteWav(dir.File("s.wav"), 44100, 2, Ramp(44100 * 5, 2));
    CAudioItemWav item;
    // The event is set before the decode begins, so not a single byte may come out.
    platform::ManualResetEvent stop(true);
    const auto r = Decode(item, dir.File("s.wav"), 44100, 0, 0, &stop);
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.pcm.empty());

    auto pipe = platform::Pipe::Create();
    pipe->CloseRead();
    std::uint64_t position = 0;
    EXPECT_EQ(item.DecodeToHandle(dir.File("s.wav"), nullptr, &*pipe, 44100, 0, position), 0);
}

// The 8 counts samples after widening, from 4 mono ones. Working in place from the front would
// overwrite -2 with the copy of 1 before it was read.
TEST(AudioItem, MonoToStereoDuplicatesInPlace) {
    std::int16_t buf[8] = {1, -2, 3, 32767};
    CAudioItem::MonoToStereo(buf, 8);
    const std::int16_t expected[] = {1, 1, -2, -2, 3, 3, 32767, 32767};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(buf[i], expected[i]);
}
