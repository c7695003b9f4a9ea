/*
 * Drives the playback engine against a fake sound card, which records the bytes, formats, writes
 * and volume it is given. A fixture creates the engine with two events and the card's factory; a
 * test then writes sound files to a temporary folder, opens and plays them, waits on the events
 * and compares what the card recorded. streamEnd means that the sound has been handed over,
 * playbackEnd that the device has played it. The engine works while the test goes on, so results
 * are awaited with a time limit.
 */
#include "AudioFixtures.h"
#include "FakePcmOutput.h"
#include "audio/PlaybackEngine.h"
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace audiotest;
using namespace std::chrono_literals;

namespace {

struct EngineFixture {
    std::shared_ptr<FakeSoundCard> card;
    // The engine is given pointers to both events. The destructor body runs before members are
    // destroyed, so EngineDestroy finishes while the events still exist.
    platform::AutoResetEvent streamEnd, playbackEnd;
    _PLAYBACK_ENGINE* engine = nullptr;
    explicit EngineFixture(FakeSoundCard::Mode mode = FakeSoundCard::Mode::Instant,
                           std::chrono::milliseconds pace = 5ms)
        : card(FakeSoundCard::Make(mode, pace)) {
        engine = EngineCreate(nullptr, &streamEnd, &playbackEnd, card->Factory());
    }
    ~EngineFixture() { EngineDestroy(engine); }
};

// Interleaved stereo: two samples for a frame, so Constant(1000, 5) returns 2000 samples.
std::vector<std::int16_t> Constant(std::size_t frames, std::int16_t v) {
    return std::vector<std::int16_t>(frames * 2, v);
}

}  // namespace

TEST(PlaybackEngine, TheNewestOpenWins) {
    TempDir dir;
    WriteWav(dir.File("a.wav"), 44100, 2, Constant(30000, 111));
    const auto b = Ramp(20000, 2);
    WriteWav(dir.File("b.wav"), 44100, 2, b);
    EngineFixture f;
    ASSERT_NE(f.engine, nullptr);
    EngineOpenFile(f.engine, dir.File("a.wav"));
    EngineOpenFile(f.engine, dir.File("b.wav"));
    EnginePlay(f.engine);
    ASSERT_TRUE(f.playbackEnd.WaitFor(10s));
    // Comparing the whole record, not just its tail, shows that not one sample of a.wav reached
    // the device.
    EXPECT_EQ(f.card->Played(), Bytes(b));
}

TEST(PlaybackEngine, StreamEndComesFirstAndPlaybackEndWhenTheDeviceHasPlayedIt) {
    TempDir dir;
    const auto samples = Ramp(44100 * 3, 2);  // 529200 bytes: three buffers
    WriteWav(dir.File("a.wav"), 44100, 2, samples);
    EngineFixture f(FakeSoundCard::Mode::Manual);
    EngineOpenFile(f.engine, dir.File("a.wav"));
    EnginePlay(f.engine);
    ASSERT_TRUE(f.streamEnd.WaitFor(10s));
    // Writes are 256 KiB each except the last: 529200 - 2 x 262144 leaves 4912 bytes. The manual
    // card has played nothing yet, so streamEnd does not depend on the device's progress.
    EXPECT_EQ(f.card->Writes(), (std::vector<std::size_t>{0x40000, 0x40000, 529200 - 2 * 0x40000}));
    EXPECT_FALSE(f.playbackEnd.WaitFor(200ms));
    // Two of the three buffers are played; the 4912 bytes still queued must hold playbackEnd back.
    f.card->Play(2);
    EXPECT_FALSE(f.playbackEnd.WaitFor(200ms));
    f.card->Play();
    ASSERT_TRUE(f.playbackEnd.WaitFor(10s));
    EXPECT_EQ(f.card->Played(), Bytes(samples));
    EXPECT_EQ(f.card->Opens(), (std::vector<audio::PcmFormat>{{44100, 2, 16}}));
    EXPECT_TRUE(f.card->WaitUntil([](const FakeSoundCard& c) { return !c.OpenLocked(); }));
}

TEST(PlaybackEngine, LongFileIsFedAsTheDeviceHandsBuffersBack) {
    TempDir dir;
    const auto samples = Tone(44100, 2, 40.0);  // more than 16 buffers of 256 KiB
    WriteWav(dir.File("long.wav"), 44100, 2, samples);
    EngineFixture f(FakeSoundCard::Mode::Paced, 1ms);
    EngineOpenFile(f.engine, dir.File("long.wav"));
    EnginePlay(f.engine);
    ASSERT_TRUE(f.playbackEnd.WaitFor(30s));
    EXPECT_EQ(f.card->Played(), Bytes(samples));
}

TEST(PlaybackEngine, UppercaseWmaIsTriedByEveryModuleAndLowercaseOnlyByWma) {
    TempDir dir;
    ASSERT_TRUE(WriteWma(dir.File("song.WMA"), 44100, 2, Tone(44100, 2, 1.0)));
    WriteWav(dir.File("wave.WMA"), 44100, 2, Constant(1000, 5));
    WriteWav(dir.File("wave.wma"), 44100, 2, Constant(1000, 5));
    // The two WAV files differ only in the case of their extension, so a difference in outcome
    // comes from the name and not from the data.
    struct Case {
        const char* name;
        bool plays;
    } cases[] = {{"song.WMA", true}, {"wave.WMA", true}, {"wave.wma", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture f;
        EngineOpenFile(f.engine, dir.File(c.name));
        EnginePlay(f.engine);
        // A file that should play gets up to 10s, but returns as soon as it ends; the silent case
        // always costs its full 300ms.
        EXPECT_EQ(f.playbackEnd.WaitFor(c.plays ? 10s : 300ms), c.plays);
        EXPECT_EQ(f.card->Played().empty(), !c.plays);
    }
}

TEST(PlaybackEngine, DestroyWhilePlayingStopsTheSoundAtOnce) {
    TempDir dir;
    WriteWav(dir.File("long.wav"), 44100, 2, Tone(44100, 2, 30.0));
    auto f = std::make_unique<EngineFixture>(FakeSoundCard::Mode::Paced, 1000ms);
    // A second reference keeps the card alive after the fixture is gone, so that its state can
    // still be examined.
    auto card = f->card;
    EngineOpenFile(f->engine, dir.File("long.wav"));
    EnginePlay(f->engine);
    // Thirty seconds of sound is 5292000 bytes, over 20 buffers, so the queue can reach its 16
    // with sound still left to feed.
    ASSERT_TRUE(card->WaitUntil([](const FakeSoundCard& c) { return c.QueuedLocked() == 16; }));
    f.reset();  // EngineDestroy
    // Checked without waiting: EngineDestroy must have closed the device and emptied its queue by
    // the time it returns.
    EXPECT_FALSE(card->IsOpen());
    EXPECT_EQ(card->Queued(), 0u);
    EXPECT_LE(card->Played().size(), 0x40000u);
}

TEST(PlaybackEngine, VolumeAndFormatChanges) {
    TempDir dir;
    WriteWav(dir.File("a.wav"), 44100, 2, Tone(44100, 2, 3.0));
    const auto mono = Ramp(22050, 1);
    WriteWav(dir.File("m.wav"), 22050, 1, mono);
    EngineFixture f(FakeSoundCard::Mode::Manual);
    EngineSetVolume(f.engine, 50);
    EngineOpenFile(f.engine, dir.File("a.wav"));
    EnginePlay(f.engine);
    ASSERT_TRUE(f.streamEnd.WaitFor(10s));
    EXPECT_EQ(f.card->Volume(), 50 * 656);
    EngineSetVolume(f.engine, 100);
    ASSERT_TRUE(f.card->WaitUntil([](const FakeSoundCard&) { return true; }));
    // A file of another format waits until the device has played what it holds.
    EngineOpenFile(f.engine, dir.File("m.wav"));
    // Gives the engine time to reopen the card too early; the count of one open below means
    // something only after this pause.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(f.card->Opens().size(), 1u);
    EXPECT_EQ(f.card->Play(3), 3u);  // exactly the first file's buffers
    // The mono file is 22050 x 2 = 44100 bytes, less than one buffer, so a single queued buffer is
    // the whole file.
    ASSERT_TRUE(f.card->WaitUntil([](const FakeSoundCard& c) { return c.QueuedLocked() == 1; }));
    ASSERT_EQ(f.card->Opens().size(), 2u);
    EXPECT_EQ(f.card->Opens()[1], (audio::PcmFormat{22050, 1, 16}));
    // Volume 100 was set while the first device was open, so this also shows that it holds for the
    // reopened one: 65600 is limited to 65535.
    EXPECT_EQ(f.card->Volume(), 0xFFFF);  // 100 x 656 is capped
    f.card->Play();
    ASSERT_TRUE(f.playbackEnd.WaitFor(10s));
    const auto played = f.card->Played();
    // The record begins with the first file's sound, so only the tail is compared. This size check
    // keeps the iterator below from going before the beginning.
    ASSERT_GE(played.size(), mono.size() * 2);
    EXPECT_TRUE(std::equal(played.end() - static_cast<long>(mono.size() * 2), played.end(),
                           Bytes(mono).begin()));
}

TEST(PlaybackEngine, WithoutADeviceBothEventsStillCome) {
    TempDir dir;
    WriteWav(dir.File("a.wav"), 44100, 2, Ramp(44100, 2));
    EngineFixture f;
    // Set after the engine is created, yet in time, because the device is opened for a file and
    // not by EngineCreate.
    f.card->SetFailOpen(true);
    EngineOpenFile(f.engine, dir.File("a.wav"));
    EnginePlay(f.engine);
    EXPECT_TRUE(f.streamEnd.WaitFor(10s));
    EXPECT_TRUE(f.playbackEnd.WaitFor(10s));
}

TEST(PlaybackEngine, UnreadableFileSetsNeitherEvent) {
    TempDir dir;
    WriteFile(dir.File("bad.mp3"), std::vector<unsigned char>(5000, 0));
    EngineFixture f;
    EngineOpenFile(f.engine, dir.File("bad.mp3"));
    EnginePlay(f.engine);
    EXPECT_FALSE(f.streamEnd.WaitFor(300ms));
    // A short wait is enough here, as the 300ms above have already given the engine its time.
    EXPECT_FALSE(f.playbackEnd.WaitFor(10ms));
    EXPECT_TRUE(f.card->Opens().empty());
}
