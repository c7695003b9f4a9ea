/*
 * Tests the background music both as a lone encoding step and inside a whole classic publish. The
 * publish tests write a tone file, describe it in settings and a MusicJob, give the builder a
 * callback that encodes this job, and read the saved movie back to examine the clip placed as
 * music_mc. The failure cases spoil a good job and compare the error text. A job only points to
 * the settings, cancel event and sink, so these have to live until the encoding is over.
 */
#include "../TempFolder.h"
#include "Fixtures.h"
#include "MovieModel.h"

#include "platform/MessageSink.h"
#include "publish/BackgroundMusic.h"
#include "publish/ClassicBuilder.h"
#include "publish/PublishMessages.h"
#include "swf/Movie.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Two photos of 2 s with 1 s transitions: a 6-second show.
struct TwoPhotos {
    TwoPhotos() {
        for (int i = 0; i < 2; ++i) {
            nodes.push_back(std::make_unique<_PHOTO_LIST_NODE>());
            // Gives every field the test does not set a known zero value.
            std::memset(nodes.back().get(), 0, sizeof(_PHOTO_LIST_NODE));
            nodes.back()->nShowDuration = 2;
            nodes.back()->nTransitionDuration = 1;
            photos.push_back(nodes.back().get());
        }
    }
    // Owns the nodes, while photos borrows them in the same order. Each node has its own
    // allocation, so the borrowed pointers stay valid when this vector grows.
    std::vector<std::unique_ptr<_PHOTO_LIST_NODE>> nodes;
    std::vector<_PHOTO_LIST_NODE*> photos;
};

// A builder context whose photos render as solid JPEGs; music, cancel and sink are the test's.
publish::ClassicRunContext SolidPhotoRun(const publish::ClassicPublishSettings& s,
                                         const std::vector<_PHOTO_LIST_NODE*>& photos,
                                         const publish::ClipLoader& clips) {
    publish::ClassicRunContext ctx;
    ctx.settings = s;
    ctx.photos = photos;
    // Writes a plain JPEG of the requested size to path and returns 0 for success or -1 for
    // failure. Every photo gets the same colour, so tests using this context cannot tell photos
    // apart by their pictures.
    ctx.render = [](const std::string& path, int, int w, int h, int q) -> long {
        return fixtures::WriteSolidJpeg(path, w, h, {10, 20, 30}, q) ? 0 : -1;
    };
    ctx.loadClip = clips;
    return ctx;
}

}  // namespace

TEST(MovieMusicSampleRate, OnlyRatesAStreamCanDeclare) {
    EXPECT_EQ(publish::MovieMusicSampleRate(48000), 44100);
    EXPECT_EQ(publish::MovieMusicSampleRate(44100), 44100);
    // A rate between two allowed ones goes down, not to the nearest: 32000 becomes 22050 although
    // 44100 exists, and 16000 becomes 11025.
    EXPECT_EQ(publish::MovieMusicSampleRate(32000), 22050);
    EXPECT_EQ(publish::MovieMusicSampleRate(22050), 22050);
    EXPECT_EQ(publish::MovieMusicSampleRate(16000), 11025);
    EXPECT_EQ(publish::MovieMusicSampleRate(0), 11025);
}

TEST(ClassicMusic, MusicIsEncodedAndStreamedByMusicMc) {
    TempFolder dir;
    const std::string wav = dir / "tone.wav";
    // The tone lasts 3 s and the show 6 s, so the music has to be repeated to fill the show.
    fixtures::WriteToneWav(wav, 3, 48000);

    publish::ClassicPublishSettings s;
    s.tempFolder = dir.Folder() + "temp/";
    s.outputFolder = dir.Folder();
    // The second file is never created. The run must still end without problems, so a missing
    // entry is passed over while another one can be used.
    s.musicList = {wav, dir / "deleted.mp3"};
    s.sampleRate = 48000;  // the movie gets 44100
    s.truncateMusic = true;
    s.frameRate = 10;
    // The encoder fails when its temporary folder is not there, as the NoTemporaryFolder case
    // shows, so the folder is made before the run.
    fs::create_directories(s.tempFolder);

    const TwoPhotos two;
    const std::vector<_PHOTO_LIST_NODE*>& photos = two.photos;

    platform::ManualResetEvent cancel;
    platform::RecordingMessageSink sink;
    publish::MusicJob job;
    job.settings = &s;
    job.showSeconds = publish::TotalShowSeconds(photos);
    // Two photos of 2 s, each with a 1 s transition: 2 x (2 + 1) = 6.
    EXPECT_EQ(job.showSeconds, 6);
    job.cancel = &cancel;
    job.sink = &sink;
    job.sampleRate = publish::MovieMusicSampleRate(s.sampleRate);

    std::string error;
    auto clips = fixtures::LabelledClips();
    auto movie = publish::BuildClassicSkeleton(s, 2, clips, &error);
    ASSERT_TRUE(movie) << error;
    publish::ClassicRunContext ctx = SolidPhotoRun(s, photos, clips);
    // The callback holds job by reference and is called during Run, so job must be complete by
    // then and outlive the builder.
    ctx.encodeMusic = [&](int& seconds, std::string* why) {
        return publish::EncodeBackgroundMusic(job, seconds, why);
    };
    ctx.cancel = &cancel;
    ctx.sink = &sink;
    // The context and the movie are moved into the builder, so everything in ctx has to be set
    // before this line.
    publish::ClassicBuilder builder(std::move(ctx), std::move(movie));
    EXPECT_EQ(builder.Run(), 0);
    EXPECT_TRUE(builder.Problems().empty()) << builder.Problems().front();

    const auto numbers = sink.Numbers();
    // Guards the indexing below. Only the first two messages and the last are fixed here; what
    // comes between is left open.
    ASSERT_GE(numbers.size(), 3u);
    EXPECT_EQ(numbers[0], WM_PUBLISH_PRODUCING);
    EXPECT_EQ(numbers[1], WM_PUBLISH_MUSIC);
    EXPECT_EQ(numbers.back(), WM_PUBLISH_DONE);

    auto m = ReadMovie(s.outputFolder + s.swfFileName, &error);
    ASSERT_TRUE(m) << error;
    ASSERT_TRUE(m->rootStreamHead);
    EXPECT_EQ(m->rootStreamHead->format, swf::SoundFormat::kMp3);
    EXPECT_EQ(m->rootStreamHead->streamRate, swf::SoundRate::k44100);
    int frame = -1;
    const swf::PlaceObject2* music = m->root.Find("music_mc", &frame);
    ASSERT_TRUE(music);
    // Find counts frames from 0, so this is the third frame of the root.
    EXPECT_EQ(frame, 2);
    // A placement without a matrix passes too, since it sits at the origin just like one with zero
    // translation.
    EXPECT_FALSE(music->matrix &&
                 (music->matrix->translateX.value || music->matrix->translateY.value));
    const TimelineModel& clip = m->spriteTimelines.at(*music->characterId);
    EXPECT_EQ(clip.frames.size(), 10u * 6u);  // frame rate x seconds
    ASSERT_FALSE(clip.frames.empty());
    EXPECT_TRUE(clip.frames[0].streamHead);
    int blocks = 0;
    for (const FrameModel& f : clip.frames) blocks += f.streamBlocks;
    // At 10 frames a second the 3 s tone alone covers about 30 frames. With one block a frame,
    // more than 50 blocks means that the sound goes on after the first pass of the tone.
    EXPECT_GT(blocks, 50);
}

namespace {

struct MusicFailureCase {
    const char* name;
    // Spoils an otherwise good job: one 1 s tone file, played once, into an existing folder.
    void (*spoil)(const TempFolder& dir, publish::ClassicPublishSettings& s, publish::MusicJob& job,
                  platform::Event& cancel);
    // The whole expected text; the test compares it exactly.
    const char* error;
};

// GoogleTest finds this through the argument's namespace and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const MusicFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ClassicMusicFailure : public ::testing::TestWithParam<MusicFailureCase> {};

// The lambdas capture nothing, which lets them convert to the plain function pointer in spoil; all
// they change comes in through the parameters.
const MusicFailureCase kMusicFailures[] = {
    {"NoMusic",
     [](const TempFolder&, publish::ClassicPublishSettings& s, publish::MusicJob&,
        platform::Event&) { s.musicList.clear(); },
     "There is no background music."},
    // A folder named like a music file would decode to nothing: a silent movie, not music.
    {"OnlyAMissingFileAndAFolder",
     [](const TempFolder& dir, publish::ClassicPublishSettings& s, publish::MusicJob&,
        platform::Event&) {
         fs::create_directories(dir / "album.mp3");
         // Unlike NoMusic, the list has entries here, but none of them is a file that can be
         // played.
         s.musicList = {dir / "deleted.mp3", dir / "album.mp3"};
     },
     "None of the music files can be found."},
    {"EmptyShow",
     [](const TempFolder&, publish::ClassicPublishSettings& s, publish::MusicJob& job,
        platform::Event&) {
         // The good job plays its music once. Cut to the show's length instead, the music would
         // last 0 s.
         s.truncateMusic = true;
         job.showSeconds = 0;
     },
     "The background music has no length."},
    {"CancelledBefore",
     [](const TempFolder&, publish::ClassicPublishSettings&, publish::MusicJob&,
        platform::Event& cancel) { cancel.Set(); },
     "The music encoding was cancelled."},
    {"NoTemporaryFolder",
     [](const TempFolder& dir, publish::ClassicPublishSettings& s, publish::MusicJob&,
        platform::Event&) { s.tempFolder = dir.Folder() + "gone/"; },
     "The MP3 encoder stopped with code 4."},
};

}  // namespace

TEST_P(ClassicMusicFailure, FailsWithItsText) {
    TempFolder dir;
    publish::ClassicPublishSettings s;
    s.tempFolder = dir.Folder();
    s.musicList = {dir / "tone.wav"};
    s.truncateMusic = false;
    fixtures::WriteToneWav(s.musicList.front(), 1, 22050);
    platform::ManualResetEvent cancel;
    platform::RecordingMessageSink sink;
    publish::MusicJob job;
    job.settings = &s;
    job.showSeconds = 4;
    job.cancel = &cancel;
    job.sink = &sink;
    job.sampleRate = 22050;
    // Runs after all fields are filled in, because the cases overwrite some of these values.
    GetParam().spoil(dir, s, job, cancel);
    int seconds = 0;
    std::string error;
    EXPECT_FALSE(publish::EncodeBackgroundMusic(job, seconds, &error));
    EXPECT_EQ(error, GetParam().error);
    // A failed encoding must not leave a music file behind in the test's folder.
    EXPECT_FALSE(fs::exists(dir.Folder() + s.musicFileName));
}

INSTANTIATE_TEST_SUITE_P(Cases, ClassicMusicFailure, ::testing::ValuesIn(kMusicFailures),
                         [](const ::testing::TestParamInfo<MusicFailureCase>& param) {
                             // The name becomes part of the test's name, so table names must be
                             // unique and made only of letters, digits and underscores.
                             return std::string(param.param.name);
                         });

// Music that is under a second long (or a file that does not tell its length) counts as 0
// seconds; played once, that means no limit: the publish goes on and music_mc streams all of it.
TEST(ClassicMusic, MusicUnderASecondIsPublishedWhole) {
    TempFolder dir;
    const std::string wav = dir / "short.wav";
    // 600 ms is 0 in whole seconds, which is the case under test.
    ASSERT_TRUE(fixtures::WriteToneWavMs(wav, 600, 44100));

    publish::ClassicPublishSettings s;
    s.tempFolder = dir.Folder() + "temp/";
    s.outputFolder = dir.Folder();
    s.musicList = {wav};
    s.sampleRate = 44100;
    // With this off, the 6 s show must not stretch the music: the clip stays near 6 frames instead
    // of the 60 that a full-length one would have.
    s.truncateMusic = false;
    s.frameRate = 10;
    fs::create_directories(s.tempFolder);

    const TwoPhotos two;
    const std::vector<_PHOTO_LIST_NODE*>& photos = two.photos;
    platform::ManualResetEvent cancel;
    platform::RecordingMessageSink sink;
    publish::MusicJob job;
    job.settings = &s;
    job.showSeconds = publish::TotalShowSeconds(photos);
    job.cancel = &cancel;
    job.sink = &sink;
    job.sampleRate = 44100;

    std::string error;
    auto clips = fixtures::LabelledClips();
    auto movie = publish::BuildClassicSkeleton(s, 2, clips, &error);
    ASSERT_TRUE(movie) << error;
    publish::ClassicRunContext ctx = SolidPhotoRun(s, photos, clips);
    // Starts at -1 so that a callback that is never called cannot pass for a reported length of 0.
    int reported = -1;
    ctx.encodeMusic = [&](int& seconds, std::string* why) {
        const bool ok = publish::EncodeBackgroundMusic(job, seconds, why);
        reported = seconds;
        return ok;
    };
    ctx.cancel = &cancel;
    ctx.sink = &sink;
    publish::ClassicBuilder builder(std::move(ctx), std::move(movie));
    EXPECT_EQ(builder.Run(), 0);
    ASSERT_TRUE(builder.Problems().empty()) << builder.Problems().front();
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(sink.Numbers().back(), WM_PUBLISH_DONE);

    auto m = ReadMovie(s.outputFolder + s.swfFileName, &error);
    ASSERT_TRUE(m) << error;
    ASSERT_TRUE(m->rootStreamHead);
    const swf::PlaceObject2* music = m->root.Find("music_mc");
    ASSERT_TRUE(music);
    // 0.6 s at 10 frames a second, and the encoder's padding of at most a few MP3 frames.
    const TimelineModel& clip = m->spriteTimelines.at(*music->characterId);
    EXPECT_GE(clip.frames.size(), 6u);
    // The three frames above the exact 6 leave 0.3 s for padding; an MP3 frame at 44100 Hz lasts
    // about 26 ms.
    EXPECT_LE(clip.frames.size(), 9u);
    int blocks = 0;
    for (const FrameModel& f : clip.frames) blocks += f.streamBlocks;
    // Shows that the clip carries sound and is not just a run of empty frames.
    EXPECT_GT(blocks, 3);
}
