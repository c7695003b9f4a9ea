/*
 * Runs the playlist player against a fake sound card and checks how a run ends: after the last
 * file, by the stop event, by the next event or by destroying the player. The player takes its
 * files first and then a parameter block that points to the test's events and message sink. It
 * plays while the test goes on, sets the done event and sends WM_PLAYLIST_DONE at the end. Closing
 * the device may come later than done, so tests wait for it separately.
 */
#include "AudioFixtures.h"
#include "FakePcmOutput.h"
#include "audio/AudioMessages.h"
#include "audio/PlaylistPlayer.h"
#include "platform/BackgroundJoin.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace audiotest;
using namespace std::chrono_literals;

namespace {

// Holds what one run reports to. Params hands out pointers to these members, so the object must
// stay in place and outlive the run. The events are manual-reset and stay set, so a further run
// needs a fresh object.
struct PlayRun {
    platform::ManualResetEvent stop, done, next;
    platform::RecordingMessageSink sink;
    _PLAYLIST_PARAMS Params(int playOnce, int stopAfterCurrent = 0, bool withNext = false) {
        _PLAYLIST_PARAMS p;
        p.hStopEvent = &stop;
        p.hDoneEvent = &done;
        p.hWnd = &sink;
        p.bPlayOnce = playOnce;
        p.bStopAfterCurrent = stopAfterCurrent;
        // With a null pointer the run has no next event at all, which differs from having one that
        // is never set.
        p.hNextEvent = withNext ? &next : nullptr;
        return p;
    }
};

// Looks at one offset only and does not search. The size test comes first so that std::equal
// cannot read past the end: 14 bytes cannot hold a 5-byte needle at offset 10, and the answer is
// false.
bool Contains(const std::vector<unsigned char>& hay, const std::vector<unsigned char>& needle,
              std::size_t at) {
    return hay.size() >= at + needle.size() &&
           std::equal(needle.begin(), needle.end(), hay.begin() + static_cast<long>(at));
}

}  // namespace

TEST(PlaylistPlayer, IgnoresEmptyPathsAndATwentyFirstFile) {
    auto card = FakeSoundCard::Make();
    CPlaylistPlayer player(card->Factory());
    PlayRun run;
    EXPECT_EQ(player.Play(run.Params(1)), 0);
    EXPECT_TRUE(run.done.IsSet());  // nobody waits for a run that never started
    EXPECT_TRUE(run.sink.Messages().empty());
    player.AddFile("");
    EXPECT_EQ(player.GetCount(), 0u);
    // Paths 0 to 19 fill the list and number 20 is dropped without an error. The files need not
    // exist, as nothing is played here.
    for (int i = 0; i < 21; ++i) player.AddFile("/m/" + std::to_string(i) + ".mp3");
    EXPECT_EQ(player.GetCount(), 20u);
    player.RemoveAll();
    EXPECT_EQ(player.GetCount(), 0u);
}

TEST(PlaylistPlayer, PlayOnceEndsAfterTheLastFile) {
    TempDir dir;
    const auto a = Ramp(10000, 2), b = Tone(44100, 2, 0.5);
    WriteWav(dir.File("a.wav"), 44100, 2, a);
    WriteWav(dir.File("b.wav"), 44100, 2, b);
    auto card = FakeSoundCard::Make();
    CPlaylistPlayer player(card->Factory());
    player.AddFile(dir.File("a.wav"));
    player.AddFile(dir.File("b.wav"));
    PlayRun run;
    ASSERT_EQ(player.Play(run.Params(1)), 1);
    ASSERT_TRUE(run.done.WaitFor(10s));
    // Read right after the done event without waiting, so the message must be sent before the
    // event is set. Equality with a one-element list also rules out a second message.
    EXPECT_EQ(run.sink.Numbers(), std::vector<std::uint32_t>{WM_PLAYLIST_DONE});
    auto expected = Bytes(a);
    const auto bb = Bytes(b);
    expected.insert(expected.end(), bb.begin(), bb.end());
    EXPECT_EQ(card->Played(), expected);
    // The stop event belongs to the caller; a run that ends by itself must leave it alone.
    EXPECT_FALSE(run.stop.IsSet());
}

TEST(PlaylistPlayer, RepeatPlaysTheFilesAgainUntilStopped) {
    TempDir dir;
    const auto a = Bytes(Ramp(5000, 2)), b = Bytes(Tone(44100, 2, 0.2));
    WriteWav(dir.File("a.wav"), 44100, 2, Ramp(5000, 2));
    WriteWav(dir.File("b.wav"), 44100, 2, Tone(44100, 2, 0.2));
    auto card = FakeSoundCard::Make();
    CPlaylistPlayer player(card->Factory());
    player.AddFile(dir.File("a.wav"));
    player.AddFile(dir.File("b.wav"));
    PlayRun run;
    ASSERT_EQ(player.Play(run.Params(0)), 1);
    const std::size_t pass = a.size() + b.size();
    // Waiting for three full passes ensures that the offsets used in the loop below lie within the
    // record.
    ASSERT_TRUE(
        card->WaitUntil([&](const FakeSoundCard& c) { return c.PlayedLocked() >= 3 * pass; }));
    // With bPlayOnce at 0 the end of the list does not end the run, even after three passes.
    EXPECT_FALSE(run.done.IsSet());
    run.stop.Set();
    ASSERT_TRUE(run.done.WaitFor(10s));
    const auto played = card->Played();
    for (std::size_t i = 0; i < 3; ++i) {
        // Pass i starts at i * pass. File a is 5000 stereo frames of 4 bytes, so b begins 20000
        // bytes into each pass. Sound beyond the third pass is not compared, since the stop may
        // cut it anywhere.
        EXPECT_TRUE(Contains(played, a, i * pass)) << i;
        EXPECT_TRUE(Contains(played, b, i * pass + a.size())) << i;
    }
}

TEST(PlaylistPlayer, NextWithStopAfterCurrentLetsTheFileFinish) {
    TempDir dir;
    const auto a = Tone(44100, 2, 2.0);
    WriteWav(dir.File("a.wav"), 44100, 2, a);
    WriteWav(dir.File("b.wav"), 44100, 2, Ramp(1000, 2));
    // Slow enough that the player polls the next event long before the file ends.
    auto card = FakeSoundCard::Make(FakeSoundCard::Mode::Paced, 300ms);
    CPlaylistPlayer player(card->Factory());
    player.AddFile(dir.File("a.wav"));
    player.AddFile(dir.File("b.wav"));
    PlayRun run;
    ASSERT_EQ(player.Play(run.Params(1, 1, true)), 1);
    // The next event must arrive while the first file is playing; a queued buffer proves that the
    // run has got that far.
    ASSERT_TRUE(card->WaitUntil([](const FakeSoundCard& c) { return c.QueuedLocked() > 0; }));
    run.next.Set();
    ASSERT_TRUE(run.done.WaitFor(10s));
    const auto played = card->Played();
    // Comparing sizes first makes a cut-off file or an unwanted second one show up as two plain
    // numbers.
    EXPECT_EQ(played.size(), Bytes(a).size());
    EXPECT_EQ(played, Bytes(a));  // the first file whole, the second not at all
}

TEST(PlaylistPlayer, NextWithoutStopAfterCurrentEndsAtOnce) {
    TempDir dir;
    WriteWav(dir.File("a.wav"), 44100, 2, Tone(44100, 2, 10.0));
    auto card = FakeSoundCard::Make(FakeSoundCard::Mode::Paced, 1000ms);
    CPlaylistPlayer player(card->Factory());
    player.AddFile(dir.File("a.wav"));
    PlayRun run;
    // The same next event as in the test above, but with bStopAfterCurrent at 0, so the current
    // file is abandoned.
    ASSERT_EQ(player.Play(run.Params(1, 0, true)), 1);
    ASSERT_TRUE(card->WaitUntil([](const FakeSoundCard& c) { return c.QueuedLocked() > 0; }));
    run.next.Set();
    ASSERT_TRUE(run.done.WaitFor(10s));
    EXPECT_TRUE(card->WaitUntil(
        [](const FakeSoundCard& c) { return !c.OpenLocked() && c.QueuedLocked() == 0; }));
}

TEST(PlaylistPlayer, StopEndsTheRunAndTheSoundAndTheNextPlayWorks) {
    TempDir dir;
    WriteWav(dir.File("long.wav"), 44100, 2, Tone(44100, 2, 10.0));
    WriteWav(dir.File("short.wav"), 44100, 2, Ramp(2000, 2));
    auto card = FakeSoundCard::Make(FakeSoundCard::Mode::Paced, 1000ms);
    CPlaylistPlayer player(card->Factory());
    player.AddFile(dir.File("long.wav"));
    PlayRun run;
    ASSERT_EQ(player.Play(run.Params(1)), 1);
    ASSERT_TRUE(card->WaitUntil([](const FakeSoundCard& c) { return c.QueuedLocked() > 0; }));
    run.stop.Set();
    // Ten seconds of sound on a card this slow cannot finish within 2s, so a timely done event
    // shows that the stop cut the file short.
    ASSERT_TRUE(run.done.WaitFor(2s));
    EXPECT_TRUE(run.sink.WaitFor(WM_PLAYLIST_DONE, 1s));
    // The done event does not promise a closed device, so the closing and the emptied queue are
    // awaited.
    EXPECT_TRUE(card->WaitUntil(
        [](const FakeSoundCard& c) { return !c.OpenLocked() && c.QueuedLocked() == 0; }));

    // The page plays again after the done event.
    player.RemoveAll();
    player.AddFile(dir.File("short.wav"));
    // The first run's stop and done events are still set. Reusing them would stop the new run and
    // satisfy the wait below at once.
    PlayRun again;
    ASSERT_EQ(player.Play(again.Params(1)), 1);
    ASSERT_TRUE(again.done.WaitFor(10s));
}

TEST(PlaylistPlayer, DestroyingAPlayingPlayerEndsItsThread) {
    TempDir dir;
    WriteWav(dir.File("long.wav"), 44100, 2, Tone(44100, 2, 10.0));
    auto card = FakeSoundCard::Make(FakeSoundCard::Mode::Paced, 1000ms);
    // Declared outside the block so that the events and the sink are still there while the
    // player's destructor ends the run.
    PlayRun run;
    {
        CPlaylistPlayer player(card->Factory());
        player.AddFile(dir.File("long.wav"));
        ASSERT_EQ(player.Play(run.Params(0)), 1);
        ASSERT_TRUE(card->WaitUntil([](const FakeSoundCard& c) { return c.QueuedLocked() > 0; }));
    }
    // Not awaited: the destructor has to end the run, although it repeats forever, before it
    // returns.
    EXPECT_TRUE(run.done.IsSet());
    // The engine closes the card on a thread of its own.
    ASSERT_TRUE(platform::WaitForBackgroundJoins(20s));
    EXPECT_FALSE(card->IsOpen());
}

// Fault: destroying the player (the music page going, on the window thread) stopped its
// engine there and waited while the engine closed the sound device.
TEST(PlaylistPlayer, DestroyingAPlayingPlayerClosedTheDeviceOnTheCallersThread) {
    TempDir dir;
    WriteWav(dir.File("long.wav"), 44100, 2, Tone(44100, 2, 10.0));
    auto card = FakeSoundCard::Make(FakeSoundCard::Mode::Paced, 1000ms);
    audiotest::OpenWatchdog dog(card, 20s);
    PlayRun run;
    {
        CPlaylistPlayer player(card->Factory());
        player.AddFile(dir.File("long.wav"));
        ASSERT_EQ(player.Play(run.Params(0)), 1);
        ASSERT_TRUE(card->WaitUntil([](const FakeSoundCard& c) { return c.QueuedLocked() > 0; }));
        // Placed last in the block, so the close caused by the destructor is the one held. The
        // block can then be left only if the destructor does not wait for that close.
        card->HoldCloses();
    }
    EXPECT_FALSE(dog.Fired()) << "destroying the player waited for the device to close";
    // The close is still held here, so the done event and the message must not depend on the
    // device being closed.
    EXPECT_TRUE(run.done.IsSet());
    EXPECT_EQ(run.sink.Numbers(), std::vector<std::uint32_t>{WM_PLAYLIST_DONE});
    // Shows that a close was really begun and is being held; without this the test could pass with
    // no close attempted.
    ASSERT_TRUE(card->WaitUntil([](const FakeSoundCard& c) { return c.CloseHeldLocked(); }, 20s));
    card->ReleaseCloses();
    ASSERT_TRUE(platform::WaitForBackgroundJoins(20s));
    EXPECT_FALSE(card->IsOpen());
    const auto threads = card->CloseThreads();
    // Exactly one close is expected, and the check also guards the index below. The recorded
    // thread must differ from the test's own, which ran the destructor.
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
}
