/*
 * Checks that JPEG data becomes a bitmap object or is refused with a reason, and that a placed
 * bitmap survives being written into a movie. The pictures are generated in memory by
 * test::MakeJpeg. The last test makes the whole trip: the bitmap goes into a clip, the clip into a
 * movie, the movie to bytes, and the bytes are parsed again so that each tag can be compared with
 * what went in.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "swf/JpegBitmap.h"
#include "swf/Movie.h"
#include "swf/MovieClip.h"
#include "swf/SwfFile.h"

namespace swf {
namespace {

Rgb Grey(int, int) {
    return Rgb{128, 128, 128};
}

TEST(JpegBitmapTest, BaselinePictureGivesItsSize) {
    Bytes jpeg = test::MakeJpeg(37, 21, Grey);
    std::string error;
    auto bitmap = JpegBitmap::FromJpeg(jpeg, &error);
    ASSERT_TRUE(bitmap) << error;
    EXPECT_EQ(bitmap->width(), 37);
    EXPECT_EQ(bitmap->height(), 21);
}

TEST(JpegBitmapTest, UnusableDataIsRefusedWithAReason) {
    Bytes baseline = test::MakeJpeg(16, 16, Grey);
    // The gradient gives the blocks different content, so the scan is far longer than the ten
    // bytes cut from its end. x * 4 peaks at 63 * 4 = 252, which still fits a byte.
    Bytes busy = test::MakeJpeg(64, 64, [](int x, int y) {
        return Rgb{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 0};
    });
    Bytes cut(busy.begin(), busy.end() - 10);
    // libjpeg starts with a 2-byte marker and an 18-byte JFIF segment, so 20 bytes end before the
    // tables and the picture size.
    Bytes headerOnly(baseline.begin(), baseline.begin() + 20);
    struct Case {
        const char* name;
        Bytes data;
        const char* reason;
    };
    const Case cases[] = {
        {"progressive", test::MakeJpeg(16, 16, Grey, true), "progressive"},
        {"cut in the middle of the scan", cut, "cut off"},
        {"cut in the headers", headerOnly, "JPEG"},
        {"not a JPEG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, "not a JPEG"},
        {"empty", Bytes{}, "not a JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(JpegBitmap::FromJpeg(c.data, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(JpegBitmapTest, PlacedBitmapIsARectangleFilledWithThePicture) {
    Bytes jpeg = test::MakeJpeg(40, 30, Grey);
    auto bitmap = JpegBitmap::FromJpeg(jpeg);
    ASSERT_TRUE(bitmap);
    Movie movie;
    auto clip = MovieClip::Create();
    clip->Add(bitmap).MoveTo(0, 0);
    clip->NextFrame();
    movie.Add(clip).SetName("mc_0");
    movie.NextFrame();
    Bytes file;
    ASSERT_TRUE(movie.ToBytes(file));
    auto swf = ReadSwfFile(file);
    ASSERT_TRUE(swf);

    ASSERT_GE(swf->tags.size(), 4u);
    // Indices 1 to 3 rely on definitions coming before their users: bitmap, shape, then the sprite
    // that places the shape.
    ASSERT_EQ(swf->tags[1].code, TagCode::kDefineBitsJpeg2);
    auto bits = ReadDefineBitsJpeg2(swf->tags[1].body);
    ASSERT_TRUE(bits);
    EXPECT_EQ(bits->imageData, jpeg);

    ASSERT_EQ(swf->tags[2].code, TagCode::kDefineShape);
    auto shape = ReadDefineShape(swf->tags[2].body, 1);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->bounds,
              (Rect{Twips{}, Twips::FromPixels(40), Twips{}, Twips::FromPixels(30)}));
    ASSERT_EQ(shape->fills.size(), 1u);
    EXPECT_TRUE(shape->fills[0].IsBitmap());
    EXPECT_EQ(shape->fills[0].bitmapId, bits->id);
    // One bitmap pixel has to cover 20 twips, so 40 pixels fill the 800 twips of the bounds.
    EXPECT_EQ(shape->fills[0].matrix.scaleX, Fixed16::FromDouble(20.0));
    // The outline is closed: the edges add up to nothing.
    int dx = 0, dy = 0, edges = 0;
    for (const auto& r : shape->records) {
        if (r.kind != ShapeRecord::Kind::kStraightEdge) continue;
        dx += r.deltaX.value;
        dy += r.deltaY.value;
        ++edges;
    }
    EXPECT_EQ(edges, 4);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);

    ASSERT_EQ(swf->tags[3].code, TagCode::kDefineSprite);
    auto sprite = ReadDefineSprite(swf->tags[3].body);
    std::vector<Tag> inner;
    ASSERT_TRUE(ReadTags(sprite->controlTags, inner, nullptr));
    ASSERT_FALSE(inner.empty());
    // The sprite's first control tag must already be the placement, with the shape's id and not
    // the bitmap's.
    auto place = ReadPlaceObject2(inner[0].body);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->characterId, shape->id);
}

}  // namespace
}  // namespace swf
