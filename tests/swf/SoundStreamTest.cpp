/*
 * Checks how MP3 sound is cut into the frames of a movie or a clip, and which MP3 data is
 * accepted. The stream tests generate an MP3, attach it to a timeline, write the movie to bytes
 * and read the tags back. One shared checker then walks the tags and keeps a running sample count
 * against the frame clock. The remaining tests cover the starting frame, the removal of tags and
 * the info frame, and the refusal of broken data.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Fixtures.h"
#include "swf/Movie.h"
#include "swf/MovieClip.h"
#include "swf/Mp3Stream.h"
#include "swf/SwfFile.h"

namespace swf {
namespace {

struct StreamCase {
    const char* name;
    int sampleRate;
    int channels;
    double fps;
};

// Reads every SoundStreamBlock of a tag list: whole MP3 frames, with cumulative sample
// counts that keep pace with the frame rate.
void CheckBlocksFollowTheFrameRate(const std::vector<Tag>& tags, const StreamCase& c,
                                   std::uint64_t expectedSamples) {
    // Samples delivered by the blocks seen so far. `frame` counts from 0 and moves on at each
    // ShowFrame, so a block belongs to the frame whose ShowFrame follows it.
    std::uint64_t written = 0;
    std::size_t frame = 0;
    bool sawHead = false;
    bool blockThisFrame = false;
    for (const Tag& t : tags) {
        if (t.code == TagCode::kSoundStreamHead2) {
            auto head = ReadSoundStreamHead2(t.body);
            ASSERT_TRUE(head);
            EXPECT_EQ(head->format, SoundFormat::kMp3);
            EXPECT_EQ(head->streamStereo, c.channels == 2);
            // The average number of samples in a movie frame, rounded: 44100 / 25 = 1764, and
            // 22050 / 12 = 1837.5 gives 1838.
            EXPECT_EQ(head->sampleCount, std::lround(c.sampleRate / c.fps));
            sawHead = true;
        } else if (t.code == TagCode::kSoundStreamBlock) {
            ASSERT_TRUE(sawHead) << "block before the head";
            EXPECT_FALSE(blockThisFrame) << "two blocks in frame " << frame;
            blockThisFrame = true;
            auto block = ReadSoundStreamBlock(t.body);
            ASSERT_TRUE(block);
            int samplesPerFrame = 0;
            int frames = test::CountWholeMp3Frames(block->mp3Frames, samplesPerFrame);
            ASSERT_GT(frames, 0) << "block in frame " << frame << " does not hold whole MP3 frames";
            EXPECT_EQ(block->sampleCount, frames * samplesPerFrame);
            // Where this movie frame starts and ends on the sample clock. At 44100 Hz and 25 fps
            // with 1152-sample MP3 frames, frame 0 ends at 1764 and has room for one MP3 frame.
            // Frame 1 ends at 3528 and takes two more, which makes 3456.
            auto frameStart = static_cast<std::uint64_t>(std::floor(frame * c.sampleRate / c.fps));
            auto frameEnd =
                static_cast<std::uint64_t>(std::floor((frame + 1) * c.sampleRate / c.fps));
            // The seek value is how far the frame's start lies past the sound already delivered:
            // in frame 1 of that example, 1764 - 1152 = 612. It must be compared before `written`
            // takes in this block.
            EXPECT_EQ(block->seekSamples, static_cast<std::int64_t>(frameStart - written));
            written += block->sampleCount;
            // Never ahead of the clock, never a whole MP3 frame behind it.
            EXPECT_LE(written, frameEnd) << "frame " << frame;
            if (written < expectedSamples) {  // the last block may end early: the data ran out
                EXPECT_GT(written + static_cast<std::uint64_t>(samplesPerFrame), frameEnd)
                    << "frame " << frame;
            }
        } else if (t.code == TagCode::kShowFrame) {
            ++frame;
            blockThisFrame = false;
        }
    }
    // Nothing may be lost or sent twice: the blocks together hold exactly the stream's samples.
    EXPECT_EQ(written, expectedSamples);
}

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(SoundStreamTest, MovieStreamBlocksHoldWholeFramesAtTheFrameRate) {
    const StreamCase& c = GetParam();
    Bytes mp3 = test::MakeMp3(2.0, c.sampleRate, c.channels, c.sampleRate >= 32000 ? 128 : 32);
    std::string error;
    auto stream = Mp3Stream::FromMp3(mp3, &error);
    ASSERT_TRUE(stream) << error;
    EXPECT_EQ(stream->sampleRate(), c.sampleRate);
    EXPECT_EQ(stream->stereo(), c.channels == 2);

    Movie movie;
    movie.SetRate(c.fps);
    movie.SetSoundStream(stream);
    // Enough frames for the whole sound, plus a spare: 88200 samples at 44100 Hz and 25 fps need
    // 50, so 51 are made. With too few, the tail would never be written and the final total would
    // not match.
    int frames = static_cast<int>(std::ceil(stream->TotalSamples() * c.fps / c.sampleRate)) + 1;
    for (int i = 0; i < frames; ++i) movie.NextFrame();
    Bytes file;
    ASSERT_TRUE(movie.ToBytes(file));
    auto swf = ReadSwfFile(file);
    ASSERT_TRUE(swf);
    CheckBlocksFollowTheFrameRate(swf->tags, c, stream->TotalSamples());
}

TEST_P(SoundStreamTest, ClipStreamUsesTheRateGivenForTheClip) {
    const StreamCase& c = GetParam();
    auto stream = Mp3Stream::FromMp3(test::MakeMp3(1.0, c.sampleRate, c.channels, 64));
    ASSERT_TRUE(stream);
    Movie movie;
    movie.SetRate(c.fps * 2);  // the clip's own rate applies, not this
    auto clip = MovieClip::Create();
    clip->SetSoundStream(stream, c.fps);
    int frames = static_cast<int>(std::ceil(stream->TotalSamples() * c.fps / c.sampleRate)) + 1;
    for (int i = 0; i < frames; ++i) clip->NextFrame();
    movie.Add(clip).SetName("music_mc");
    Bytes file;
    ASSERT_TRUE(movie.ToBytes(file));
    auto swf = ReadSwfFile(file);
    ASSERT_TRUE(swf);
    const Tag* sprite = nullptr;
    // The stream belongs to the clip, so its blocks may appear only inside the sprite; the movie's
    // own tag list must have none.
    for (const Tag& t : swf->tags) {
        if (t.code == TagCode::kDefineSprite) sprite = &t;
        EXPECT_NE(t.code, TagCode::kSoundStreamBlock) << "the movie itself has no stream";
    }
    ASSERT_TRUE(sprite);
    std::vector<Tag> inner;
    // The sprite body carries a tag list of its own, which can go through the same checker as a
    // movie's.
    ASSERT_TRUE(ReadTags(ReadDefineSprite(sprite->body)->controlTags, inner, nullptr));
    CheckBlocksFollowTheFrameRate(inner, c, stream->TotalSamples());
}

INSTANTIATE_TEST_SUITE_P(Rates, SoundStreamTest,
                         ::testing::Values(StreamCase{"44k stereo 25fps", 44100, 2, 25},
                                           StreamCase{"22k mono 12fps", 22050, 1, 12},
                                           StreamCase{"48k stereo 30fps", 48000, 2, 30},
                                           StreamCase{"11k mono 30fps", 11025, 1, 30}),
                         [](const auto& param) {
                             // Test names may not contain spaces, so "44k stereo 25fps" becomes
                             // 44k_stereo_25fps. Names must still differ after this replacement.
                             std::string n = param.param.name;
                             for (char& ch : n) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return n;
                         });

TEST(Mp3StreamTest, StreamStartsInTheFrameWhereItWasSet) {
    auto stream = Mp3Stream::FromMp3(test::MakeMp3(0.5, 44100, 2, 128));
    ASSERT_TRUE(stream);
    Movie movie;
    movie.SetRate(25);
    movie.NextFrame();
    movie.NextFrame();
    movie.SetSoundStream(stream);
    // 20 frames at 25 fps last 0.8 seconds, room enough for the half second of sound.
    for (int i = 0; i < 20; ++i) movie.NextFrame();
    Bytes file;
    ASSERT_TRUE(movie.ToBytes(file));
    auto swf = ReadSwfFile(file);
    ASSERT_TRUE(swf);
    int frame = 0, headFrame = -1, firstBlockFrame = -1;
    for (const Tag& t : swf->tags) {
        // Counting ShowFrame tags gives the index of the frame being filled. Two frames were
        // finished before the stream was set, so its head and first block belong to frame 2.
        if (t.code == TagCode::kShowFrame) ++frame;
        if (t.code == TagCode::kSoundStreamHead2) headFrame = frame;
        if (t.code == TagCode::kSoundStreamBlock && firstBlockFrame < 0) firstBlockFrame = frame;
    }
    EXPECT_EQ(headFrame, 2);
    EXPECT_EQ(firstBlockFrame, 2);
}

TEST(Mp3StreamTest, InfoFrameAndTagsAreLeftOut) {
    Bytes mp3 = test::MakeMp3(1.0, 44100, 2, 128);
    auto plain = Mp3Stream::FromMp3(mp3);
    ASSERT_TRUE(plain);
    // LAME puts an info frame first; it carries no audio.
    int spf = 0;
    int allFrames = test::CountWholeMp3Frames(mp3, spf);
    ASSERT_GT(allFrames, 0);
    // The raw count includes the info frame, so the stream must hold exactly one frame less.
    EXPECT_EQ(static_cast<int>(plain->frames().size()), allFrames - 1);

    // An ID3v2 tag: a ten-byte header whose last four bytes give the size, 5, followed by five
    // bytes of content.
    Bytes tagged{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 5, 1, 2, 3, 4, 5};
    tagged.insert(tagged.end(), mp3.begin(), mp3.end());
    // An ID3v1 tag is a fixed 128-byte block at the very end of the file, starting with TAG.
    Bytes v1(128, 0);
    v1[0] = 'T';
    v1[1] = 'A';
    v1[2] = 'G';
    tagged.insert(tagged.end(), v1.begin(), v1.end());
    std::string error;
    auto withTags = Mp3Stream::FromMp3(tagged, &error);
    ASSERT_TRUE(withTags) << error;
    EXPECT_EQ(withTags->data(), plain->data());
}

TEST(Mp3StreamTest, BrokenDataIsRefused) {
    Bytes mp3 = test::MakeMp3(0.5, 44100, 2, 128);
    Bytes garbageInside = mp3;
    // Placed in the middle, so the data starts and ends as proper MP3 and only a check of the
    // whole file can notice.
    garbageInside.insert(garbageInside.begin() + static_cast<std::ptrdiff_t>(mp3.size() / 2), 40,
                         'x');
    struct Case {
        const char* name;
        Bytes data;
    };
    const Case cases[] = {
        {"empty", Bytes{}},
        {"text", Bytes(1000, 'a')},
        {"garbage between frames", garbageInside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // A refusal means both no stream and a message that says why.
        EXPECT_FALSE(Mp3Stream::FromMp3(c.data, &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace swf
