/*
 * Checks how a Movie turns its frames, clips and display items into SWF tags. Nearly every test
 * builds a movie, writes it to bytes in memory, parses those bytes with ReadSwfFile and compares
 * the tags, so writer and reader are exercised together. The main subjects are the header,
 * compression, the order of definitions and placements, the choice of depths and the counting of
 * frames.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "TempFolder.h"
#include "platform/AtomicFile.h"
#include "swf/Movie.h"
#include "swf/MovieClip.h"
#include "swf/SwfFile.h"

namespace swf {
namespace {

const Bytes kStop{0x07};
const Bytes kPlay{0x06};

// Writes and parses in one step. When parsing fails it records the failure and returns an empty
// file, so callers must check the number of tags before they index them.
SwfFile WriteAndRead(const Movie& movie, int level = kNoCompression) {
    Bytes file;
    std::string error;
    EXPECT_TRUE(movie.ToBytes(file, level, &error)) << error;
    auto swf = ReadSwfFile(file, &error);
    EXPECT_TRUE(swf) << error;
    return swf ? *swf : SwfFile{};
}

// Collects the placements in file order and only from the list it is given; those inside a sprite
// need SpriteTags first.
std::vector<PlaceObject2> Placements(const std::vector<Tag>& tags) {
    std::vector<PlaceObject2> out;
    for (const Tag& t : tags) {
        if (t.code == TagCode::kPlaceObject2) out.push_back(*ReadPlaceObject2(t.body));
    }
    return out;
}

std::vector<Tag> SpriteTags(const Tag& sprite) {
    auto def = ReadDefineSprite(sprite.body);
    std::vector<Tag> tags;
    // The check on def comes first, so a sprite that cannot be read is reported and not
    // dereferenced.
    EXPECT_TRUE(def && ReadTags(def->controlTags, tags, nullptr));
    return tags;
}

TEST(MovieWriterTest, HeaderCarriesVersionStageBackgroundAndRate) {
    Movie movie;
    movie.SetDimension(640, 480);
    movie.SetBackground(Rgb{0x99, 0x66, 0x33});
    movie.SetRate(25);
    movie.AddActions(kStop);
    movie.NextFrame();
    SwfFile swf = WriteAndRead(movie);
    EXPECT_FALSE(swf.compressed);
    EXPECT_EQ(swf.header.version, 6);
    EXPECT_EQ(swf.header.frameSize,
              (Rect{Twips{}, Twips::FromPixels(640), Twips{}, Twips::FromPixels(480)}));
    // The rate is 8.8 fixed point: 25 frames per second are stored as 25 * 256 = 6400.
    EXPECT_EQ(swf.header.frameRate, Fixed8::FromRaw(25 * 256));
    EXPECT_EQ(swf.header.frameCount, 1);
    ASSERT_GE(swf.tags.size(), 3u);
    EXPECT_EQ(swf.tags[0].code, TagCode::kSetBackgroundColor);
    EXPECT_EQ(ReadSetBackgroundColor(swf.tags[0].body)->color, (Rgb{0x99, 0x66, 0x33}));
    EXPECT_EQ(swf.tags[1].code, TagCode::kDoAction);
    EXPECT_EQ(ReadDoAction(swf.tags[1].body)->actions, kStop);
    EXPECT_EQ(swf.tags[2].code, TagCode::kShowFrame);
}

// Fifty equal frames give the compressor enough repetition for the packed file to be clearly
// smaller.
TEST(MovieWriterTest, CompressedFileHoldsTheSameTagsAndDeclaresTheInflatedLength) {
    Movie movie;
    for (int i = 0; i < 50; ++i) {
        movie.AddActions(kPlay);
        movie.NextFrame();
    }
    Bytes plain, packed;
    ASSERT_TRUE(movie.ToBytes(plain, kNoCompression));
    ASSERT_TRUE(movie.ToBytes(packed, 9));
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + 3), "FWS");
    EXPECT_EQ(std::string(packed.begin(), packed.begin() + 3), "CWS");
    EXPECT_LT(packed.size(), plain.size());
    auto a = ReadSwfFile(plain);
    auto b = ReadSwfFile(packed);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(b->compressed);
    EXPECT_EQ(a->declaredLength, plain.size());
    // A compressed file still declares the length it has after inflating, header included, which
    // is the size of the plain file and not its own.
    EXPECT_EQ(b->declaredLength, plain.size());
    ASSERT_EQ(a->tags.size(), b->tags.size());
    for (std::size_t i = 0; i < a->tags.size(); ++i) EXPECT_EQ(a->tags[i].body, b->tags[i].body);
}

TEST(MovieWriterTest, BadCompressionLevelIsAnError) {
    Movie movie;
    Bytes file;
    std::string error;
    // Levels end at 9, as in zlib, so 10 is the first one too high.
    EXPECT_FALSE(movie.ToBytes(file, 10, &error));
    EXPECT_FALSE(error.empty());
}

TEST(MovieWriterTest, ClipIsDefinedBeforeItsPlacementWithItsOwnFrames) {
    Movie movie;
    auto clip = MovieClip::Create();
    clip->AddActions(kStop);
    clip->AddFrameLabel("first");
    clip->NextFrame();
    clip->AddActions(kPlay);
    clip->NextFrame();
    // The returned reference is used for several calls, and each one changes the same item until
    // its frame is written.
    DisplayItem& item = movie.Add(clip);
    item.SetName("ctrl_mc");
    item.MoveTo(10, 20);
    item.Move(1.5, -2);
    item.MultiplyColor(1, 1, 1, 0.5);
    movie.NextFrame();

    SwfFile swf = WriteAndRead(movie);
    ASSERT_GE(swf.tags.size(), 4u);
    ASSERT_EQ(swf.tags[1].code, TagCode::kDefineSprite);
    auto sprite = ReadDefineSprite(swf.tags[1].body);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->frameCount, 2);
    std::vector<TagCode> codes;
    for (const Tag& t : SpriteTags(swf.tags[1])) codes.push_back(t.code);
    // The label was added after the action but is written ahead of it, and each frame ends with
    // its own ShowFrame.
    EXPECT_EQ(codes,
              (std::vector<TagCode>{TagCode::kFrameLabel, TagCode::kDoAction, TagCode::kShowFrame,
                                    TagCode::kDoAction, TagCode::kShowFrame}));

    auto places = Placements(swf.tags);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].characterId, sprite->id);
    EXPECT_EQ(places[0].name, "ctrl_mc");
    // MoveTo sets the position and Move adds to it: (10 + 1.5) * 20 = 230 twips across and (20 -
    // 2) * 20 = 360 down.
    EXPECT_EQ(places[0].matrix, Matrix::Translation(Twips::FromTwips(230), Twips::FromTwips(360)));
    ASSERT_TRUE(places[0].colorTransform);
    // A factor of 0.5 is 128 in 8.8 fixed point, where 256 stands for 1.
    EXPECT_EQ(places[0].colorTransform->multAlpha, Fixed8::FromRaw(128));
    EXPECT_EQ(places[0].colorTransform->multRed, Fixed8::One());
}

TEST(MovieWriterTest, ColourFactorsBeyondTheFieldAreClamped) {
    Movie movie;
    movie.Add(MovieClip::Create()).MultiplyColor(1000, -1000, 0, 1);
    // NextFrame was never called, so writing also has to include the frame that is still open.
    SwfFile swf = WriteAndRead(movie);
    auto places = Placements(swf.tags);
    ASSERT_EQ(places.size(), 1u);
    ASSERT_TRUE(places[0].colorTransform);
    // The limits are those of a signed 15-bit field in 8.8 format: 16383 / 256 is about 63.996 and
    // -16384 / 256 is exactly -64. The tolerance of 0.02 covers the missing step at the upper end.
    EXPECT_NEAR(places[0].colorTransform->multRed.ToDouble(), 64, 0.02);
    EXPECT_NEAR(places[0].colorTransform->multGreen.ToDouble(), -64, 0.02);
    EXPECT_EQ(places[0].colorTransform->multBlue.raw, 0);
}

TEST(MovieWriterTest, AutomaticDepthsNeverTakeAnExplicitDepth) {
    Movie movie;
    auto clip = MovieClip::Create();
    movie.Add(clip);              // auto
    movie.Add(clip).SetDepth(2);  // explicit
    movie.Add(clip);              // auto
    movie.NextFrame();
    movie.Add(clip);              // auto, later frame
    movie.Add(clip).SetDepth(4);  // explicit, set after the earlier autos were added
    movie.NextFrame();
    SwfFile swf = WriteAndRead(movie);
    std::vector<int> depths;
    for (const auto& p : Placements(swf.tags)) depths.push_back(p.depth);
    // Listed in the order of the Add calls. The fourth item skips 4 and gets 5 although
    // SetDepth(4) is called after it was added, so an automatic depth cannot be final at the
    // moment of Add.
    EXPECT_EQ(depths, (std::vector<int>{1, 2, 3, 5, 4}));
    EXPECT_EQ(std::set<int>(depths.begin(), depths.end()).size(), depths.size());
}

TEST(MovieWriterTest, SlideShowDepthsStayApartFromFixedOnes) {
    // The slide-show layout: fixed depths 5010, 220 and 5090 among hundreds of clips that
    // take automatic depths, one photo per frame.
    Movie movie;
    auto clip = MovieClip::Create();
    movie.Add(clip).SetDepth(5010);
    movie.Add(clip);
    movie.NextFrame();
    movie.NextFrame();
    movie.Add(clip).SetDepth(220);
    movie.Add(clip).SetDepth(5090);
    for (int k = 0; k < 300; ++k) {
        movie.Add(clip).SetName("mc_" + std::to_string(k));
        movie.NextFrame();
    }
    SwfFile swf = WriteAndRead(movie);
    std::set<int> depths;
    for (const auto& p : Placements(swf.tags)) {
        EXPECT_TRUE(depths.insert(p.depth).second) << "depth " << p.depth << " used twice";
    }
    // Three fixed depths, one automatic clip in the first frame and 300 in the loop make 304, all
    // different.
    EXPECT_EQ(depths.size(), 304u);
    EXPECT_TRUE(depths.count(220) && depths.count(5010) && depths.count(5090));
    // Automatic depths start at the bottom and fill the gaps; they do not continue above the
    // highest fixed depth.
    EXPECT_EQ(*depths.begin(), 1);
}

// Both placements share one clip object, so one definition has to serve both frames.
TEST(MovieWriterTest, ClipPlacedTwiceIsDefinedOnce) {
    Movie movie;
    auto clip = MovieClip::Create();
    movie.Add(clip);
    movie.NextFrame();
    movie.Add(clip);
    movie.NextFrame();
    SwfFile swf = WriteAndRead(movie);
    int sprites = 0;
    for (const Tag& t : swf.tags) sprites += t.code == TagCode::kDefineSprite;
    EXPECT_EQ(sprites, 1);
    auto places = Placements(swf.tags);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].characterId, places[1].characterId);
}

TEST(MovieWriterTest, ChangeAfterItsFrameBecomesAMoveInTheNextFrame) {
    Movie movie;
    auto clip = MovieClip::Create();
    DisplayItem& item = movie.Add(clip);
    item.SetDepth(7);
    movie.NextFrame();
    // The reference from Add is still used after NextFrame, so a movie must keep its items in
    // place. The first placement is already settled and must not pick up this change.
    item.MoveTo(5, 5);
    movie.NextFrame();
    SwfFile swf = WriteAndRead(movie);
    auto places = Placements(swf.tags);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_FALSE(places[0].move);
    EXPECT_TRUE(places[1].move);
    EXPECT_EQ(places[1].depth, 7);
    // A move finds its target by depth alone, so it carries depth 7 and no character id.
    EXPECT_FALSE(places[1].characterId);
    EXPECT_EQ(places[1].matrix, Matrix::Translation(Twips::FromPixels(5), Twips::FromPixels(5)));
    EXPECT_EQ(swf.header.frameCount, 2);
}

TEST(MovieWriterTest, FrameCountCountsFinishedFramesAndANonEmptyOpenOne) {
    Movie movie;
    // An untouched movie reports one frame and not zero. After two calls of NextFrame the open
    // frame is empty and is not counted, but a single action makes it the third.
    EXPECT_EQ(movie.FrameCount(), 1);
    movie.NextFrame();
    movie.NextFrame();
    EXPECT_EQ(movie.FrameCount(), 2);
    movie.AddActions(kStop);
    EXPECT_EQ(movie.FrameCount(), 3);
    SwfFile swf = WriteAndRead(movie);
    EXPECT_EQ(swf.header.frameCount, 3);
    int shows = 0;
    for (const Tag& t : swf.tags) shows += t.code == TagCode::kShowFrame;
    // The header's count and the number of ShowFrame tags must agree, which means the open frame
    // is closed on writing.
    EXPECT_EQ(shows, 3);
}

TEST(MovieWriterTest, ClipWithMoreFramesThanTheFormatHoldsIsAnError) {
    // A long music clip at a high rate: 65536 frames cannot be counted in a sprite.
    Movie movie;
    auto clip = MovieClip::Create();
    // 65535 is the largest value of the sprite's 16-bit frame count, so this is the last length
    // that can be written.
    for (int i = 0; i < 65535; ++i) clip->NextFrame();
    movie.Add(clip);
    Bytes file;
    std::string error;
    EXPECT_TRUE(movie.ToBytes(file, kNoCompression, &error)) << error;
    // The movie shares the clip and does not copy it, so a frame added after Add still counts and
    // tips the next write over the limit.
    clip->NextFrame();
    EXPECT_FALSE(movie.ToBytes(file, kNoCompression, &error));
    EXPECT_NE(error.find("65535 frames"), std::string::npos) << error;
}

TEST(MovieWriterTest, SaveWritesTheFile) {
    test::TempFolder dir;
    Movie movie;
    movie.AddActions(kStop);
    std::string path = dir.File("m.swf");
    std::string error;
    // The only frame was never finished with NextFrame, yet saving must succeed. Level 6 is why
    // the signature below is the compressed one.
    ASSERT_TRUE(movie.Save(path, 6, &error)) << error;
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes.substr(0, 3), "CWS");
    // The folder does not exist, and Save has to report that as a failure and not create it.
    EXPECT_FALSE(movie.Save(dir.File("missing/m.swf"), kNoCompression, &error));
}

}  // namespace
}  // namespace swf
