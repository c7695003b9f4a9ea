#include "AudioFixtures.h"
#include "FakePcmOutput.h"
#include "audio/AudioMessages.h"
#include "audio/WaveOutPlayer.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "platform/Pipe.h"
#include "platform/ProcessSetup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>

using namespace audiotest;
using namespace std::chrono_literals;

namespace {

std::vector<unsigned char> Pattern(std::size_t n) {
    std::vector<unsigned char> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>((i * 7 + i / 251) & 0xFF);
    return v;
}

struct Stream {
    std::optional<platform::Pipe> pipe = platform::Pipe::Create();
    platform::ManualResetEvent stop, done;
    platform::RecordingMessageSink sink;
    _PCMPLAYER_PARAMS Params(std::uint64_t limit = 0) {
        _PCMPLAYER_PARAMS p;
        p.hPcmRead = &*pipe;
        p.hStopEvent = &stop;
        p.hDoneEvent = &done;
        p.hWnd = &sink;
        p.nByteLimit = limit;
        return p;
    }
};

// Plays one buffer's worth of sound to its end.
void PlayShortStream(CWaveOutPlayer& player) {
    Stream s;
    ASSERT_TRUE(player.Play(s.Params()));
    const auto data = Pattern(4096);
    ASSERT_TRUE(s.pipe->WriteAll(data.data(), data.size()));
    s.pipe->CloseWrite();
    ASSERT_TRUE(s.done.WaitFor(10s));
}

}  // namespace

TEST(WaveOutPlayer, PartialBufferWaitsForTheEndOfTheStreamAndIsThenPlayed) {
    auto card = FakeSoundCard::Make(FakeSoundCard::Mode::Manual);
    CWaveOutPlayer player(card->Factory());
    Stream s;
    ASSERT_TRUE(player.Play(s.Params()));
    const auto data = Pattern(4095);
    ASSERT_TRUE(s.pipe->WriteAll(data.data(), data.size()));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(card->Writes().empty());  // the ring buffer is not full yet
    s.pipe->CloseWrite();
    ASSERT_TRUE(card->WaitUntil([](const FakeSoundCard& c) { return c.QueuedLocked() == 1; }));
    EXPECT_EQ(card->Writes(), std::vector<std::size_t>{4095});
    EXPECT_FALSE(s.done.IsSet());  // still playing the end
    card->Play();
    ASSERT_TRUE(s.done.WaitFor(10s));
    EXPECT_EQ(card->Played(), data);
    EXPECT_EQ(s.sink.Numbers(), std::vector<std::uint32_t>{WM_PCMPLAYER_DONE});
    EXPECT_FALSE(s.pipe->ReadOpen());
}

TEST(WaveOutPlayer, EndOfTheStreamIsPlayedNotDropped) {
    auto card = FakeSoundCard::Make(FakeSoundCard::Mode::Paced, 2ms);
    CWaveOutPlayer player(card->Factory());
    Stream s;
    const auto data = Pattern(4096 * 60 + 100);  // more than the 40 buffers of the ring
    ASSERT_TRUE(player.Play(s.Params()));
    std::thread writer([&] {
        s.pipe->WriteAll(data.data(), data.size());
        s.pipe->CloseWrite();
    });
    ASSERT_TRUE(s.done.WaitFor(30s));
    writer.join();
    EXPECT_EQ(card->Played(), data);
    EXPECT_EQ(player.GetPosition(), 0u);  // the device was reset after the stream
}

TEST(WaveOutPlayer, LimitEndsTheStreamAndBreaksThePipe) {
    platform::IgnoreSigpipe();
    auto card = FakeSoundCard::Make(FakeSoundCard::Mode::Instant);
    CWaveOutPlayer player(card->Factory());
    Stream s;
    ASSERT_TRUE(player.Play(s.Params(176400)));
    bool writerFailed = false;
    std::thread writer([&] {
        const auto data = Pattern(1 << 20);
        for (int i = 0; i < 8 && !writerFailed; ++i)
            writerFailed = !s.pipe->WriteAll(data.data(), data.size());
    });
    ASSERT_TRUE(s.done.WaitFor(10s));
    writer.join();
    EXPECT_TRUE(writerFailed);
    // The read that reached the limit is played whole: 44 reads of 4096 bytes.
    EXPECT_EQ(card->Played().size(), 44u * 4096);
}

TEST(WaveOutPlayer, StopWhileTheWriterIsIdleEndsAfterTheCurrentReadAndDropsTheSound) {
    platform::IgnoreSigpipe();
    auto card = FakeSoundCard::Make(FakeSoundCard::Mode::Manual);
    CWaveOutPlayer player(card->Factory());
    Stream s;
    ASSERT_TRUE(player.Play(s.Params()));
    const auto first = Pattern(4096 * 3);
    ASSERT_TRUE(s.pipe->WriteAll(first.data(), first.size()));
    ASSERT_TRUE(card->WaitUntil([](const FakeSoundCard& c) { return c.QueuedLocked() == 3; }));
    s.stop.Set();
    // The thread is (or soon will be) blocked in its read; a read that returns after the stop
    // is not queued. The write fails when the player already left.
    const auto more = Pattern(4096);
    s.pipe->WriteAll(more.data(), more.size());
    ASSERT_TRUE(s.done.WaitFor(10s));
    EXPECT_EQ(card->Writes().size(), 3u);
    EXPECT_TRUE(card->Played().empty());  // the queued sound is dropped
    EXPECT_EQ(card->Queued(), 0u);
    EXPECT_GE(card->Resets(), 1);
    EXPECT_FALSE(s.pipe->ReadOpen());
}

TEST(WaveOutPlayer, SetFormatKeepsAnEqualDeviceAndReopensForAnother) {
    auto card = FakeSoundCard::Make();
    CWaveOutPlayer player(card->Factory());
    EXPECT_TRUE(card->Opens().empty());  // the first stream opens the device
    PlayShortStream(player);
    ASSERT_EQ(card->Opens().size(), 1u);
    EXPECT_EQ(card->Opens()[0], (audio::PcmFormat{44100, 2, 16}));
    EXPECT_EQ(player.SetFormat(44100, 2), 1);
    PlayShortStream(player);
    EXPECT_EQ(card->Opens().size(), 1u);
    EXPECT_EQ(player.SetFormat(22050, 1), 1);
    EXPECT_EQ(card->Opens().size(), 1u);  // the next stream brings the new format
    PlayShortStream(player);
    ASSERT_EQ(card->Opens().size(), 2u);
    EXPECT_EQ(card->Opens()[1], (audio::PcmFormat{22050, 1, 16}));
    EXPECT_EQ(card->Closes(), 1);
    EXPECT_EQ(card->Played().size(), 3u * 4096);
}

// Fault: the player opened its device when it was made, on the caller's thread (the window
// thread of the audio-CD dialog), which waited as long as the sound server took to answer.
TEST(WaveOutPlayer, MakingThePlayerOpenedTheDeviceOnTheCallersThread) {
    auto card = FakeSoundCard::Make(FakeSoundCard::Mode::Instant);
    card->HoldOpens();
    audiotest::OpenWatchdog dog(card, 20s);
    {
        CWaveOutPlayer player(card->Factory());
        EXPECT_FALSE(dog.Fired()) << "making the player waited for the device";
        Stream s;
        ASSERT_TRUE(player.Play(s.Params()));
        // The open waits on the player's thread; the caller is answered meanwhile.
        ASSERT_TRUE(
            card->WaitUntil([](const FakeSoundCard& c) { return c.OpenHeldLocked(); }, 20s));
        EXPECT_EQ(player.GetPosition(), 0u);
        EXPECT_EQ(player.SetFormat(44100, 2), 1);
        EXPECT_FALSE(dog.Fired()) << "the caller waited for the device being opened";
        const auto data = Pattern(4096 * 3 + 7);
        ASSERT_TRUE(s.pipe->WriteAll(data.data(), data.size()));
        s.pipe->CloseWrite();
        card->ReleaseOpens();
        ASSERT_TRUE(s.done.WaitFor(10s));
        EXPECT_EQ(card->Played(), data);
        const auto threads = card->OpenThreads();
        ASSERT_EQ(threads.size(), 1u);
        EXPECT_NE(threads[0], std::this_thread::get_id());
    }
}

// Fault: destroying the player closed its device on the caller's thread (the window thread of
// the audio-CD dialog), which waited as long as the sound server took to let the device go.
TEST(WaveOutPlayer, DestroyingThePlayerClosedTheDeviceOnTheCallersThread) {
    auto card = FakeSoundCard::Make(FakeSoundCard::Mode::Instant);
    audiotest::OpenWatchdog dog(card, 20s);
    {
        CWaveOutPlayer player(card->Factory());
        PlayShortStream(player);
        ASSERT_TRUE(card->IsOpen());
        card->HoldCloses();
    }
    EXPECT_FALSE(dog.Fired()) << "destroying the player waited for the device to close";
    // The device closes on another thread, which keeps it (and its ring) until then.
    ASSERT_TRUE(card->WaitUntil([](const FakeSoundCard& c) { return c.CloseHeldLocked(); }, 20s));
    EXPECT_TRUE(card->IsOpen());
    card->ReleaseCloses();
    ASSERT_TRUE(CWaveOutPlayer::WaitForClosedDevices(20s));
    EXPECT_FALSE(card->IsOpen());
    EXPECT_EQ(card->Closes(), 1);
    const auto threads = card->CloseThreads();
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_EQ(card->Played().size(), 4096u);
}

// Fault: the player's thread kept its lock while it handed a buffer to the device, which waits
// for a free buffer and for the sound server's own lock; asking for the position (the played
// time of the audio-CD dialog, on the window thread) waited as long.
TEST(WaveOutPlayer, AskingThePositionWaitedForTheDeviceToTakeABuffer) {
    auto card = FakeSoundCard::Make(FakeSoundCard::Mode::Instant);
    audiotest::OpenWatchdog dog(card, 20s);
    CWaveOutPlayer player(card->Factory());
    Stream s;
    ASSERT_TRUE(player.Play(s.Params()));
    const auto data = Pattern(4096 * 2);
    ASSERT_TRUE(s.pipe->WriteAll(data.data(), 4096));
    ASSERT_TRUE(card->WaitUntil([](const FakeSoundCard& c) { return c.PlayedLocked() == 4096; }));
    card->HoldWrites();
    ASSERT_TRUE(s.pipe->WriteAll(data.data() + 4096, 4096));
    ASSERT_TRUE(card->WaitUntil([](const FakeSoundCard& c) { return c.WriteHeldLocked(); }, 20s));
    EXPECT_EQ(player.GetPosition(), 4096u);
    EXPECT_FALSE(dog.Fired()) << "the position waited for the device to take a buffer";
    card->ReleaseWrites();
    s.pipe->CloseWrite();
    ASSERT_TRUE(s.done.WaitFor(10s));
    EXPECT_EQ(card->Played(), data);
}

TEST(WaveOutPlayer, WithoutADeviceTheStreamIsReadToItsEnd) {
    auto card = FakeSoundCard::Make();
    card->SetFailOpen(true);
    CWaveOutPlayer player(card->Factory());
    Stream s;
    ASSERT_TRUE(player.Play(s.Params()));
    const auto data = Pattern(4096 * 100);  // more than 40 buffers: a wait would hang
    std::thread writer([&] {
        EXPECT_TRUE(s.pipe->WriteAll(data.data(), data.size()));
        s.pipe->CloseWrite();
    });
    ASSERT_TRUE(s.done.WaitFor(10s));
    writer.join();
    EXPECT_EQ(player.GetPosition(), 0u);
    EXPECT_TRUE(card->Played().empty());
    // The next stream tries the device again.
    card->SetFailOpen(false);
    PlayShortStream(player);
    EXPECT_EQ(card->Opens().size(), 2u);
    EXPECT_EQ(card->Played().size(), 4096u);
}

TEST(WaveOutPlayer, PositionFollowsWhatThePlayedAndTheNextStreamPlaysToo) {
    auto card = FakeSoundCard::Make(FakeSoundCard::Mode::Manual);
    CWaveOutPlayer player(card->Factory());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Stream s;
        ASSERT_TRUE(player.Play(s.Params()));
        const auto data = Pattern(4096 * 5);
        ASSERT_TRUE(s.pipe->WriteAll(data.data(), data.size()));
        ASSERT_TRUE(card->WaitUntil([](const FakeSoundCard& c) { return c.QueuedLocked() == 5; }));
        card->Play(2);
        EXPECT_EQ(player.GetPosition(), 2u * 4096);
        s.pipe->CloseWrite();
        card->Play();
        ASSERT_TRUE(s.done.WaitFor(10s));
    }
    EXPECT_EQ(card->Played().size(), 2u * 5 * 4096);
}
