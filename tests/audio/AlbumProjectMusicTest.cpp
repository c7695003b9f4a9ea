/*
 * Runs the project's background music encoding on generated sound files and judges it by the MP3
 * it leaves, by the length it reports and by the messages it posts. Each test sets the music list,
 * the show and the truncate flag on a project in its own temporary folder, calls the encoder, then
 * decodes the output again to measure it. Failing and cancelled runs are checked through the
 * return value, the events and the absence of output.
 */
#include "AudioFixtures.h"
#include "audio/AudioCodec.h"
#include "audio/AudioMessages.h"
#include "document/AlbumProject.h"
#include "platform/MessageSink.h"

#include <gtest/gtest.h>

using namespace audiotest;

namespace {

struct MusicProject {
    TempDir dir;
    CAlbumProject project;
    platform::RecordingMessageSink sink;
    MusicProject() {
        project.SetTempFolder(dir.File("temp"));
        project.SetProgressSink(&sink);
        project.SetSampleRate(44100);
        project.SetBitrate(128);
        project.SetStereo(1);
    }
    // Each photo adds its show and its transition time, the last one included: 3 photos with 3 and
    // 1 make 3 x (3 + 1) = 12 seconds.
    void AddShow(int photos, int show, int transition) {
        for (int i = 0; i < photos; ++i) {
            auto* node = project.AddPhoto(
                project.CreatePhotoNode(dir.File("p" + std::to_string(i) + ".jpg")));
            node->nShowDuration = show;
            node->nTransitionDuration = transition;
        }
    }
    std::string Output() const { return dir.File("temp") + "/bkmusic.mp3"; }
};

// Measures a file by decoding it to the end and dividing the bytes by the bytes per second, with 4
// bytes per stereo frame and 2 per mono frame of 16-bit sound. Returns -1 if the file does not
// open.
double DecodedSeconds(const std::string& path, _AUDIO_FILE_INFO& info) {
    auto codec = InitMpegCodec();
    if (!codec->Open(path)) return -1;
    codec->GetFileInfo(&info);
    std::vector<unsigned char> buf(1 << 16);
    std::size_t total = 0;
    for (;;) {
        // The size goes in as room in the buffer and comes back as bytes written, so it is reset
        // for each block. The last call can still deliver data, which is why it is added before
        // the result is tested.
        std::size_t n = buf.size();
        const int r = codec->GetPCMBlock(buf.data(), &n);
        total += n;
        if (!r) break;
    }
    return static_cast<double>(total) / (info.nSampleRate * (info.bStereo ? 4 : 2));
}

}  // namespace

TEST(EncodeBackgroundMusic, TwoFilesRepeatToTheShowsLength) {
    MusicProject m;
    WriteWav(m.dir.File("a.wav"), 44100, 2, Tone(44100, 2, 3.0));
    WriteFile(m.dir.File("b.mp3"), EncodeMp3(Tone(22050, 1, 4.0), {22050, 1, 64, false}));
    // The two files last 3 + 4 = 7 seconds, less than the show's 12, so the list has to start
    // over. They also differ in rate and channels, which the single output stream has to even out.
    m.project.GetMusicList() = {m.dir.File("a.wav"), m.dir.File("b.mp3")};
    m.AddShow(3, 3, 1);  // a show of 12 s
    m.project.bTruncateMusic = 1;
    int seconds = -1;
    ASSERT_EQ(m.project.EncodeBackgroundMusic(seconds), 1);
    EXPECT_EQ(seconds, 12);
    _AUDIO_FILE_INFO info;
    const double length = DecodedSeconds(m.Output(), info);
    EXPECT_EQ(info.nSampleRate, 44100);
    EXPECT_EQ(info.bStereo, 1);
    EXPECT_EQ(info.nBitrate, 128);
    // 12 s of PCM, plus at most the encoder's start and end padding (under two frames).
    EXPECT_GE(length, 12.0);
    EXPECT_LT(length, 12.0 + 2 * 1152.0 / 44100 + 0.001);
    std::vector<platform::PostedMessage> progress;
    for (const auto& msg : m.sink.Messages())
        if (msg.msg == WM_MP3ENCODE_PROGRESS) progress.push_back(msg);
    ASSERT_FALSE(progress.empty());
    // Progress runs up to the stream's end: 12 s x 44100 x 4 bytes = 2067 KiB.
    EXPECT_EQ(progress.back().lParam, 2067);
    EXPECT_GE(progress.back().wParam, 2060u);
    EXPECT_TRUE(m.sink.WaitFor(WM_BKMUSIC_DONE, std::chrono::seconds(1)));
}

TEST(EncodeBackgroundMusic, WithoutCuttingTheMusicPlaysOnce) {
    MusicProject m;
    WriteWav(m.dir.File("a.wav"), 22050, 1, Tone(22050, 1, 2.0));
    WriteWav(m.dir.File("b.wav"), 44100, 2, Tone(44100, 2, 3.0));
    // The missing file is skipped and the rest play: 2 + 3 = 5 seconds. The show lasts 10 x (5 +
    // 2) = 70, so a result of 5 also proves that the music was not stretched to it.
    m.project.GetMusicList() = {m.dir.File("a.wav"), m.dir.File("missing.wav"),
                                m.dir.File("b.wav")};
    m.AddShow(10, 5, 2);
    m.project.bTruncateMusic = 0;
    m.project.SetStereo(0);
    int seconds = 0;
    ASSERT_EQ(m.project.EncodeBackgroundMusic(seconds), 1);
    EXPECT_EQ(seconds, 5);
    _AUDIO_FILE_INFO info;
    const double length = DecodedSeconds(m.Output(), info);
    EXPECT_EQ(info.bStereo, 0);
    EXPECT_GE(length, 5.0);
    EXPECT_LT(length, 5.0 + 2 * 1152.0 / 44100 + 0.001);
}

TEST(EncodeBackgroundMusic, NoMusicMissingFilesAndFailuresGiveZero) {
    MusicProject m;
    int seconds = 0;
    EXPECT_EQ(m.project.EncodeBackgroundMusic(seconds), 0);
    m.project.GetMusicList() = {m.dir.File("gone.mp3")};
    EXPECT_EQ(m.project.EncodeBackgroundMusic(seconds), 0);
    EXPECT_TRUE(m.sink.Messages().empty());  // nothing was started

    // A temporary folder that cannot take the file: the encoder fails and so does the run.
    WriteWav(m.dir.File("a.wav"), 44100, 2, Tone(44100, 2, 2.0));
    m.project.GetMusicList() = {m.dir.File("a.wav")};
    m.project.bTruncateMusic = 0;
    std::filesystem::create_directories(m.Output());  // a folder where the file should go
    EXPECT_EQ(m.project.EncodeBackgroundMusic(seconds), 0);
    // Both events must be set after a failure too, or whoever waits for them would wait for good.
    EXPECT_TRUE(m.project.GetMusicDoneEvent().IsSet());
    EXPECT_TRUE(m.project.GetEncodeDoneEvent().IsSet());
}

TEST(EncodeBackgroundMusic, CancelledRunGivesZero) {
    MusicProject m;
    WriteWav(m.dir.File("a.wav"), 44100, 2, Tone(44100, 2, 2.0));
    m.project.GetMusicList() = {m.dir.File("a.wav")};
    m.AddShow(100, 100, 0);  // a long show, repeated music
    m.project.bTruncateMusic = 1;
    platform::ManualResetEvent cancel;
    m.project.SetCancelEvent(&cancel);
    // Waits for the first progress message, so that the cancel arrives while the encoder is at
    // work and not before it starts. The 10000 second show leaves plenty of time for it.
    std::thread canceller([&] {
        m.sink.WaitFor(WM_MP3ENCODE_PROGRESS, std::chrono::seconds(10));
        cancel.Set();
    });
    int seconds = 0;
    EXPECT_EQ(m.project.EncodeBackgroundMusic(seconds), 0);
    canceller.join();
    // The planned length, 100 photos x 100 seconds, is reported even though the run was cut off.
    EXPECT_EQ(seconds, 10000);
}

namespace {

// The rate chosen in the options and the rate the file must then have.
struct RateCase {
    int setting;
    int encoded;
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.setting << " Hz -> " << c.encoded << " Hz";
}

class EncodeBackgroundMusicRate : public ::testing::TestWithParam<RateCase> {};

}  // namespace

// The file becomes the movie's sound stream, whose head can only declare 44100, 22050 or
// 11025 Hz; the options also offer 48 kHz.
TEST_P(EncodeBackgroundMusicRate, IsARateTheMovieCanDeclare) {
    const RateCase c = GetParam();
    MusicProject m;
    m.project.SetSampleRate(c.setting);
    WriteWav(m.dir.File("a.wav"), 44100, 2, Tone(44100, 2, 2.0));
    m.project.GetMusicList() = {m.dir.File("a.wav")};
    m.project.bTruncateMusic = 0;
    int seconds = 0;
    ASSERT_EQ(m.project.EncodeBackgroundMusic(seconds), 1);
    EXPECT_EQ(seconds, 2);
    _AUDIO_FILE_INFO info;
    const double length = DecodedSeconds(m.Output(), info);
    EXPECT_EQ(info.nSampleRate, c.encoded);
    // The stream's byte count is taken at the same rate: two seconds of music, not more.
    EXPECT_GE(length, 2.0);
    // The allowance follows the encoded rate, as a frame of 1152 samples lasts longer at a lower
    // one: two frames are about 0.05 s at 44100 Hz and 0.10 s at 22050 Hz.
    EXPECT_LT(length, 2.0 + 2 * 1152.0 / c.encoded + 0.001);
    std::vector<platform::PostedMessage> progress;
    for (const auto& msg : m.sink.Messages())
        if (msg.msg == WM_MP3ENCODE_PROGRESS) progress.push_back(msg);
    ASSERT_FALSE(progress.empty());
    // Whole KiB of stereo PCM for two seconds: 344 at 44100 Hz and 172 at 22050 Hz. Counting at
    // the 48000 Hz setting would give 375.
    EXPECT_EQ(progress.back().lParam, 2 * c.encoded * 4 / 1024);
}

INSTANTIATE_TEST_SUITE_P(Settings, EncodeBackgroundMusicRate,
                         ::testing::Values(RateCase{48000, 44100}, RateCase{44100, 44100},
                                           RateCase{22050, 22050}),
                         [](const ::testing::TestParamInfo<RateCase>& param) {
                             return "Setting" + std::to_string(param.param.setting);
                         });

TEST(EncodeBackgroundMusic, AFolderNamedLikeMusicIsNotMusic) {
    MusicProject m;
    // The path exists and has a music extension, so only a check for a regular file can turn it
    // down.
    std::filesystem::create_directories(m.dir.File("album.mp3"));
    m.project.GetMusicList() = {m.dir.File("album.mp3")};
    m.AddShow(2, 2, 0);
    m.project.bTruncateMusic = 1;
    int seconds = 0;
    EXPECT_EQ(m.project.EncodeBackgroundMusic(seconds), 0);
    EXPECT_TRUE(m.sink.Messages().empty());  // nothing was started
    EXPECT_FALSE(std::filesystem::exists(m.Output()));
}

// The publish page's cancel event is only read: a cancel pressed before the music step must
// still stop the publish run afterwards.
TEST(EncodeBackgroundMusic, ACancelSetBeforeTheRunIsKept) {
    MusicProject m;
    WriteWav(m.dir.File("a.wav"), 44100, 2, Tone(44100, 2, 1.0));
    m.project.GetMusicList() = {m.dir.File("a.wav")};
    m.project.bTruncateMusic = 0;
    platform::ManualResetEvent cancel(true);
    m.project.SetCancelEvent(&cancel);
    int seconds = 0;
    EXPECT_EQ(m.project.EncodeBackgroundMusic(seconds), 0);
    EXPECT_TRUE(cancel.IsSet());
    // No output file means that the run stopped before any encoding.
    EXPECT_FALSE(std::filesystem::exists(m.Output()));

    // A manual-reset event stays set until it is reset. The second run succeeds with the same
    // project, so the refused one left nothing behind that blocks it.
    cancel.Reset();
    EXPECT_EQ(m.project.EncodeBackgroundMusic(seconds), 1);
    // The event is declared after the project and is destroyed first, so the project lets go of
    // the pointer here.
    m.project.SetCancelEvent(nullptr);
}
