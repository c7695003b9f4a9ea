/*
 * Tests CBkMusicList, which plays a list of files into one pipe on a thread of its own. RunList
 * wires up the pipe, the events and the message sink, starts the list and waits for its end; tests
 * that stop the list midway or expect a refused start do the wiring themselves. Faded recomputes
 * the expected sample from its byte position in the whole stream, since fades run over the joined
 * files and not over each one. Expected values assume 44100 Hz stereo.
 */
#include "AudioFixtures.h"
#include "audio/AudioMessages.h"
#include "audio/BkMusicList.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "platform/Pipe.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace audiotest;
using namespace std::chrono_literals;

namespace {

// With a constant level, whatever change appears in the output comes from the fade alone.
std::vector<std::int16_t> Constant(std::size_t frames, std::int16_t left, std::int16_t right) {
    std::vector<std::int16_t> s(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        s[2 * i] = left;
        s[2 * i + 1] = right;
    }
    return s;
}

struct Run {
    int started = 0;
    std::vector<unsigned char> pcm;
    bool done = false;
    std::vector<std::uint32_t> messages;
};

// The events, the sink and the pipe live on this stack and the list gets pointers to them, so the
// function waits for the end of the run before it returns. The collector is made before Start so
// that the list's thread always finds a reader.
Run RunList(CBkMusicList& list, int playOnce, std::uint64_t total, int rate = 44100) {
    auto pipe = platform::Pipe::Create();
    platform::ManualResetEvent stop, done;
    platform::RecordingMessageSink sink;
    PipeCollector collector(*pipe);
    list.SetTotalBytes(total);
    list.SetFade(1);
    _BKMUSIC_PARAMS params;
    params.hStopEvent = &stop;
    params.hDoneEvent = &done;
    params.hPcmWrite = &*pipe;
    params.hWnd = &sink;
    params.bPlayOnce = playOnce;
    params.nSampleRate = rate;
    Run r;
    r.started = list.Start(params);
    // Returns only when the list has closed the write end, on a refused start as well.
    r.pcm = collector.Take();
    r.done = done.WaitFor(10s);
    // Read after the wait for the done event, so a test that compares messages relies on the
    // notice being in the sink by then.
    r.messages = sink.Numbers();
    return r;
}

// Expected value of a sample v at byte p. 705600 bytes are 4 s at 44100 Hz stereo. Each fade
// truncates on its own, so the order matters for exact results. Faded(10000, 352800, 5292000)
// gives 5000, halfway through the fade-in.
std::int64_t Faded(std::int64_t v, std::int64_t p, std::int64_t total) {
    const std::int64_t d = 705600;
    if (p < d) v = v * p / d;
    if (total - p < d) v = v * (total - p) / d;
    return v;
}

}  // namespace

// AddFile returns the count after the call, so a refused file shows as an unchanged number. None
// of these paths needs to exist, and case does not matter in the extension.
TEST(BkMusicList, TakesOnlyKnownExtensionsAndAtMostOneHundredFiles) {
    CBkMusicList list;
    EXPECT_EQ(list.AddFile("/music/a.ogg"), 0);
    // The dot belongs to a folder name, so the file itself has no extension.
    EXPECT_EQ(list.AddFile("/music.mp3/noext"), 0);
    EXPECT_EQ(list.AddFile("/music/A.MP3"), 1);
    EXPECT_EQ(list.AddFile("/music/b.Wav"), 2);
    EXPECT_EQ(list.AddFile("/music/c.wma"), 3);
    // Adds 97 files to the 3 already taken, which fills the list to its limit.
    for (int i = 3; i < 100; ++i) list.AddFile("/music/x" + std::to_string(i) + ".mp3");
    EXPECT_EQ(list.GetCount(), 100);
    EXPECT_EQ(list.AddFile("/music/one-too-many.mp3"), 100);
    EXPECT_EQ(list.GetCount(), 100);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(BkMusicList, PlayOnceJoinsTheFilesInOrderWithFades) {
    TempDir dir;
    WriteWav(dir.File("a.wav"), 44100, 2, Constant(44100 * 10, 10000, -10000));
    WriteWav(dir.File("b.wav"), 44100, 2, Ramp(44100 * 20, 2));
    CBkMusicList list;
    list.AddFile(dir.File("a.wav"));
    list.AddFile(dir.File("b.wav"));
    ASSERT_EQ(list.GetTotalDuration(), 30);
    const std::int64_t total = 30LL * 44100 * 4;
    ASSERT_EQ(total, 5292000);
    const auto r = RunList(list, 1, static_cast<std::uint64_t>(total));
    ASSERT_EQ(r.started, 1);
    EXPECT_TRUE(r.done);
    ASSERT_EQ(r.pcm.size(), static_cast<std::size_t>(total));
    EXPECT_EQ(r.messages, std::vector<std::uint32_t>{WM_BKMUSIC_DONE});
    for (std::size_t f = 0; f < static_cast<std::size_t>(total / 4); f += 1201) {
        const std::int64_t p = 4 * static_cast<std::int64_t>(f);
        // Frame 441000 is the first of b.wav, where the ramp starts again at 0. The join lies
        // between the fades, which cover the frames before 176400 and after 1146600, so the level
        // must not dip there.
        const std::int64_t v = f < 441000 ? 10000 : static_cast<std::int64_t>((f - 441000) % 30000);
        ASSERT_EQ(SampleAt(r.pcm, 2 * f), Faded(v, p, total)) << f;
        ASSERT_EQ(SampleAt(r.pcm, 2 * f + 1), Faded(-v, p, total)) << f;
    }
}

TEST(BkMusicList, RepeatFillsTheShowAndFadesOutBeforeTheTotal) {
    TempDir dir;
    WriteWav(dir.File("a.wav"), 44100, 2, Ramp(44100 * 10, 2));
    CBkMusicList list;
    list.AddFile(dir.File("a.wav"));
    // 25 s from a 10 s file: two full passes and half of a third, 1102500 frames in all.
    const std::int64_t total = 25LL * 44100 * 4;
    const auto r = RunList(list, 0, static_cast<std::uint64_t>(total));
    ASSERT_EQ(r.started, 1);
    ASSERT_EQ(r.pcm.size(), 4410000u);
    for (std::size_t f = 0; f < 1102500; f += 1303) {
        const std::int64_t v = static_cast<std::int64_t>((f % 441000) % 30000);
        ASSERT_EQ(SampleAt(r.pcm, 2 * f), Faded(v, 4 * static_cast<std::int64_t>(f), total)) << f;
    }
    // The very last frame is faded by 4 / 705600.
    const std::size_t last = 1102499;
    // The last frame is number 220499 of its pass and holds 10499, and 10499 * 4 / 705600
    // truncates to 0.
    EXPECT_EQ(SampleAt(r.pcm, 2 * last),
              static_cast<std::int64_t>((last % 441000) % 30000) * 4 / 705600);
}

TEST(BkMusicList, BrokenFilesAreSkippedAndATruncatedMp3PlaysAsFarAsItGoes) {
    TempDir dir;
    auto mp3 = EncodeMp3(Tone(44100, 2, 2.0), {});
    // The constant bit rate makes half the bytes about half the playing time.
    mp3.resize(mp3.size() / 2);
    WriteFile(dir.File("cut.mp3"), mp3);
    WriteFile(dir.File("broken.wav"), std::vector<unsigned char>(64, 'z'));
    WriteWav(dir.File("b.wav"), 44100, 2, Constant(44100, 5000, 5000));
    CBkMusicList list;
    list.AddFile(dir.File("broken.wav"));
    list.AddFile(dir.File("cut.mp3"));
    list.AddFile(dir.File("missing.wma"));
    list.AddFile(dir.File("b.wav"));
    // A total of 0 means no limit, so the run ends after the last file.
    const auto r = RunList(list, 1, 0);
    ASSERT_EQ(r.started, 1);
    // About a second of the cut MP3, then the whole WAV file (no total: no fade-out).
    ASSERT_GT(r.pcm.size(), 44100u * 4 + 40000u * 4);
    ASSERT_LT(r.pcm.size(), 44100u * 4 + 50000u * 4);
    // Counted back from the end, because the number of frames decoded from the cut MP3 is known
    // only roughly, between 40000 and 50000.
    const std::size_t wavStart = r.pcm.size() / 4 - 44100;
    for (std::size_t f = wavStart; f < wavStart + 44100; f += 500) {
        const std::int64_t p = 4 * static_cast<std::int64_t>(f);  // still inside the fade-in
        // The fade-in goes on counting across files. At frame 70000 the 5000 has risen only to
        // 5000 * 280000 / 705600 = 1984.
        ASSERT_EQ(SampleAt(r.pcm, 2 * f), 5000 * p / 705600) << f;
    }
}

// Without an end condition for this case, a repeating list would spin through its files for ever,
// as no byte would ever bring it nearer to the total. Start still returns 1, because the files
// fail only once the thread is playing.
TEST(BkMusicList, RepeatingListWhoseFilesAllFailEnds) {
    TempDir dir;
    WriteFile(dir.File("bad.mp3"), std::vector<unsigned char>(3000, 0));
    WriteFile(dir.File("bad.wav"), std::vector<unsigned char>(3000, 0));
    CBkMusicList list;
    list.AddFile(dir.File("bad.mp3"));
    list.AddFile(dir.File("bad.wav"));
    const auto r = RunList(list, 0, 44100ULL * 4 * 60);
    EXPECT_EQ(r.started, 1);
    EXPECT_TRUE(r.done);
    EXPECT_TRUE(r.pcm.empty());
}

TEST(BkMusicList, StopEndsTheThreadWithinABlock) {
    TempDir dir;
    WriteWav(dir.File("a.wav"), 44100, 2, Ramp(44100, 2));
    CBkMusicList list;
    list.AddFile(dir.File("a.wav"));
    auto pipe = platform::Pipe::Create();
    platform::ManualResetEvent stop, done;
    platform::RecordingMessageSink sink;
    _BKMUSIC_PARAMS params;
    params.hStopEvent = &stop;
    params.hDoneEvent = &done;
    params.hPcmWrite = &*pipe;
    params.hWnd = &sink;
    params.bPlayOnce = 0;  // no total: it would repeat for ever
    ASSERT_EQ(list.Start(params), 1);
    std::vector<unsigned char> buf(1 << 20);
    // One MiB is almost six passes of the one-second file, so the list is known to be repeating
    // when the stop comes.
    ASSERT_EQ(pipe->ReadFull(buf.data(), buf.size()), buf.size());
    stop.Set();
    std::size_t after = 0;
    // Goes on until the list closes its write end, which also frees a writer waiting on a full
    // pipe.
    for (;;) {
        const auto n = pipe->Read(buf.data(), buf.size());
        if (n <= 0) break;
        after += static_cast<std::size_t>(n);
    }
    // What the pipe held plus at most one block in flight.
    EXPECT_LE(after, pipe->Capacity() + 2 * 40960 * 4);
    EXPECT_TRUE(done.WaitFor(5s));
    EXPECT_FALSE(pipe->WriteOpen());
    EXPECT_TRUE(sink.WaitFor(WM_BKMUSIC_DONE, 5s));
}

// A caller that waits for the done event or reads the pipe must not hang when nothing was started.
// The event is checked without a wait, so it has to be set before Start returns.
TEST(BkMusicList, RefusedStartSetsTheDoneEventAndClosesThePipe) {
    TempDir dir;
    WriteWav(dir.File("a.wav"), 44100, 2, Ramp(100, 2));
    struct Case {
        const char* name;
        bool withFile, withPipe, withStop;
    } cases[] = {{"empty list", false, true, true},
                 {"no pipe", true, false, true},
                 {"no stop event", true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBkMusicList list;
        if (c.withFile) list.AddFile(dir.File("a.wav"));
        auto pipe = platform::Pipe::Create();
        platform::ManualResetEvent stop, done;
        _BKMUSIC_PARAMS params;
        params.hStopEvent = c.withStop ? &stop : nullptr;
        params.hDoneEvent = &done;
        params.hPcmWrite = c.withPipe ? &*pipe : nullptr;
        EXPECT_EQ(list.Start(params), 0);
        EXPECT_TRUE(done.IsSet());
        // In the "no pipe" case the list never received this pipe, so its write end stays open.
        if (c.withPipe) {
            EXPECT_FALSE(pipe->WriteOpen());
        }
    }
}
