#include "AudioFixtures.h"
#include "audio/AudioMessages.h"
#include "audio/PlaylistPlayer.h"
#include "audio/WaveOutPlayer.h"
#include "platform/Event.h"
#include "platform/Pipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

using namespace audiotest;
using namespace std::chrono_literals;

namespace {

// SDL's disk driver writes what it would play into a file. Without a delay it runs at the
// pace of the sound; a fast driver suits only a player that queues everything at once (a
// feeder that falls behind a fast driver leaves gaps of silence).
void UseDiskDriver(const std::string& file, bool fast) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    if (fast) {
        setenv("SDL_DISKAUDIODELAY", "1", 1);
    } else {
        unsetenv("SDL_DISKAUDIODELAY");
    }
}

bool ContainsRun(const std::vector<unsigned char>& hay, const std::vector<unsigned char>& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// A feeder held up by a loaded machine lets the device play silence between its chunks, as a
// sound card would; what must hold is that every sound frame arrives, once and in order.
std::vector<unsigned char> WithoutSilentFrames(const std::vector<unsigned char>& pcm,
                                               std::size_t frameBytes) {
    std::vector<unsigned char> out;
    out.reserve(pcm.size());
    for (std::size_t i = 0; i + frameBytes <= pcm.size(); i += frameBytes) {
        const auto first = pcm.begin() + static_cast<std::ptrdiff_t>(i);
        const auto last = first + static_cast<std::ptrdiff_t>(frameBytes);
        if (std::any_of(first, last, [](unsigned char b) { return b != 0; }))
            out.insert(out.end(), first, last);
    }
    return out;
}

}  // namespace

TEST(SdlOutput, PlaylistPlaysAFileThroughTheDiskDriver) {
    TempDir dir;
    UseDiskDriver(dir.File("sound.raw"), true);
    const auto samples = Ramp(44100 / 2, 2);
    WriteWav(dir.File("a.wav"), 44100, 2, samples);
    platform::ManualResetEvent stop, done;
    {
        CPlaylistPlayer player;  // the SDL2 backend
        player.AddFile(dir.File("a.wav"));
        _PLAYLIST_PARAMS p;
        p.hStopEvent = &stop;
        p.hDoneEvent = &done;
        p.bPlayOnce = 1;
        ASSERT_EQ(player.Play(p), 1);
        ASSERT_TRUE(done.WaitFor(20s));
    }
    EXPECT_TRUE(ContainsRun(ReadFile(dir.File("sound.raw")), Bytes(samples)));
}

TEST(SdlOutput, PcmPlayerPlaysAPipeThroughTheDiskDriver) {
    TempDir dir;
    UseDiskDriver(dir.File("pcm.raw"), false);
    const auto data = Bytes(Tone(44100, 2, 0.4));
    platform::ManualResetEvent stop, done;
    {
        CWaveOutPlayer player;
        auto pipe = platform::Pipe::Create();
        _PCMPLAYER_PARAMS p;
        p.hPcmRead = &*pipe;
        p.hStopEvent = &stop;
        p.hDoneEvent = &done;
        ASSERT_TRUE(player.Play(p));
        ASSERT_TRUE(pipe->WriteAll(data.data(), data.size()));
        pipe->CloseWrite();
        ASSERT_TRUE(done.WaitFor(20s));
    }
    // The driver finishes its file when the device is closed, after the player has gone.
    ASSERT_TRUE(CWaveOutPlayer::WaitForClosedDevices(20s));
    EXPECT_TRUE(ContainsRun(WithoutSilentFrames(ReadFile(dir.File("pcm.raw")), 4),
                            WithoutSilentFrames(data, 4)));
}

TEST(SdlOutput, DummyDriverPlaysToTheEnd) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempDir dir;
    WriteWav(dir.File("a.wav"), 44100, 2, Ramp(44100 / 4, 2));
    platform::ManualResetEvent stop, done;
    CPlaylistPlayer player;
    player.AddFile(dir.File("a.wav"));
    _PLAYLIST_PARAMS p;
    p.hStopEvent = &stop;
    p.hDoneEvent = &done;
    p.bPlayOnce = 1;
    ASSERT_EQ(player.Play(p), 1);
    EXPECT_TRUE(done.WaitFor(20s));
}
