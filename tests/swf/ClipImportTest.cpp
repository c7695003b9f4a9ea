/*
 * Checks that a finished SWF can be imported as a clip into another movie. ClipFixture writes a
 * small source movie with known ids, PrebuiltClip::FromSwf reads it, a host movie places it, and
 * the host's bytes are parsed again to see that definitions, references and exports agree on the
 * new ids. The refusal tests feed in clips that cannot be imported and files damaged byte by byte.
 * New ids are not predicted: the tests recognise the imported characters by their content.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Fixtures.h"
#include "swf/CharacterIds.h"
#include "swf/JpegBitmap.h"
#include "swf/Movie.h"
#include "swf/MovieClip.h"
#include "swf/PrebuiltClip.h"
#include "swf/SwfFile.h"

namespace swf {
namespace {

// A 10 pixel square, which is 200 twips a side, with one opaque fill. ClipFixture reuses it for
// the bitmap shape by overwriting that fill.
DefineShape SolidSquare(std::uint16_t id, Rgb colour) {
    DefineShape s;
    s.id = id;
    s.bounds = Rect{Twips{}, Twips::FromPixels(10), Twips{}, Twips::FromPixels(10)};
    FillStyle f;
    f.color = Rgba{colour.red, colour.green, colour.blue, 255};
    s.fills.push_back(f);
    ShapeRecord start;
    // The kind is left at its default, so this has to be the record that moves the pen and picks
    // the fill, ahead of the edges.
    start.moveX = Twips{};
    start.moveY = Twips{};
    // Fill styles are numbered from 1 here, because 0 means no fill; 1 is the entry pushed above.
    start.fillStyle1 = 1;
    s.records.push_back(start);
    // Right, down, left, up: the deltas add up to zero, so the outline closes.
    for (auto [dx, dy] : {std::pair{200, 0}, {0, 200}, {-200, 0}, {0, -200}}) {
        ShapeRecord e;
        e.kind = ShapeRecord::Kind::kStraightEdge;
        e.deltaX = Twips::FromTwips(dx);
        e.deltaY = Twips::FromTwips(dy);
        s.records.push_back(e);
    }
    return s;
}

// Runs the callback on a fresh writer and hands over its bytes, for tags that must be nested
// inside the body of another tag.
Bytes Encoded(auto write) {
    BitWriter w;
    write(w);
    return w.Take();
}

// A small movie written tag by tag with ids of its own choosing: a JPEG (5), a shape filled
// with it (7), a green square (9), a sprite placing the square (11) and exported, and a
// timeline placing the shape and the sprite.
struct ClipFixture {
    Bytes jpeg = test::MakeJpeg(8, 8, [](int, int) { return Rgb{200, 10, 10}; });
    Bytes swf;
    // The constructor builds the whole file, and definitions are written before the tags that use
    // them. It checks with EXPECT_TRUE at the end because gtest's ASSERT macros return from the
    // function and cannot be used in a constructor.
    ClipFixture(int compression = kNoCompression) {
        BitWriter tags;
        WriteSetBackgroundColor(tags, {Rgb{1, 2, 3}});
        WriteDefineBitsJpeg2(tags, {5, jpeg});
        DefineShape filled = SolidSquare(7, Rgb{});
        // The black colour passed to SolidSquare no longer counts once the fill type is a bitmap.
        // The scale of 20 maps one bitmap pixel to 20 twips.
        filled.fills[0].type = FillStyle::kClippedBitmap;
        filled.fills[0].bitmapId = 5;
        filled.fills[0].matrix.scaleX = filled.fills[0].matrix.scaleY = Fixed16::FromDouble(20);
        WriteDefineShape(tags, filled);
        WriteDefineShape(tags, SolidSquare(9, Rgb{0, 255, 0}));
        PlaceObject2 inner;
        inner.depth = 1;
        inner.characterId = 9;
        inner.matrix = Matrix{};
        // The sprite body needs its control tags as ready bytes, so they are encoded on their own
        // first.
        Bytes spriteTags = Encoded([&](BitWriter& w) {
            WritePlaceObject2(w, inner);
            WriteShowFrame(w);
        });
        WriteDefineSprite(tags, {11, 1, spriteTags});
        BitWriter exports;
        // The body is assembled by hand: one entry, then the sprite's id and its name. The import
        // test reads it back in the same order.
        exports.WriteU16(1);
        exports.WriteU16(11);
        exports.WriteString("square");
        WriteTag(tags, TagCode::kExportAssets, exports.bytes());
        PlaceObject2 a;
        a.depth = 1;
        a.characterId = 7;
        a.matrix = Matrix{};
        WritePlaceObject2(tags, a);
        PlaceObject2 b;
        b.depth = 2;
        b.characterId = 11;
        b.matrix = Matrix::Translation(Twips::FromPixels(20), Twips{});
        b.name = "inner";
        WritePlaceObject2(tags, b);
        WriteDoAction(tags, {Bytes{0x07}});
        WriteShowFrame(tags);
        WriteShowFrame(tags);
        SwfHeader header;
        header.frameSize = Rect{Twips{}, Twips::FromPixels(100), Twips{}, Twips::FromPixels(100)};
        // Has to match the two ShowFrame tags written above.
        header.frameCount = 2;
        EXPECT_TRUE(WriteSwfFile(header, tags.bytes(), compression, swf));
    }
};

// Every reference points at a character defined before it, no id is defined twice.
void ExpectConsistentIds(const std::vector<Tag>& tags) {
    // Filled in file order while the tags are walked, so a reference to a character that is
    // defined later fails just like one to a missing character.
    std::set<std::uint16_t> defined;
    for (const Tag& t : tags) {
        IdOffsets ids;
        std::string error;
        ASSERT_TRUE(FindCharacterIds(t.code, t.body, ids, &error)) << error;
        for (std::size_t at : ids.refers) {
            // Ids are stored low byte first: 0x0B, 0x00 reads as 11. For a sprite the offsets also
            // cover the placements inside it.
            std::uint16_t id = static_cast<std::uint16_t>(t.body[at] | (t.body[at + 1] << 8));
            EXPECT_TRUE(defined.count(id))
                << "tag " << ToNumber(t.code) << " refers to undefined " << id;
        }
        // Handled after the references, so a definition that refers to itself is reported as well.
        if (ids.defines) {
            std::uint16_t id =
                static_cast<std::uint16_t>(t.body[*ids.defines] | (t.body[*ids.defines + 1] << 8));
            EXPECT_TRUE(defined.insert(id).second) << "id " << id << " defined twice";
        }
    }
}

// Uses EXPECT and not ASSERT because the function returns a value. The sprite body must be well
// formed, since the result of ReadDefineSprite is dereferenced at once.
std::vector<Tag> Inner(const Tag& sprite) {
    std::vector<Tag> tags;
    EXPECT_TRUE(ReadTags(ReadDefineSprite(sprite.body)->controlTags, tags, nullptr));
    return tags;
}

class ClipImportTest : public ::testing::TestWithParam<int> {};

TEST_P(ClipImportTest, IdsAreRenumberedEverywhereTheyOccur) {
    ClipFixture fixture(GetParam());
    std::string error;
    auto clip = PrebuiltClip::FromSwf(fixture.swf, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frameCount(), 2);

    // The host movie takes ids 1 and 2 first, so the clip's 5..11 must move.
    Movie movie;
    auto own = MovieClip::Create();
    // A 4 by 4 black picture differs from the fixture's JPEG in bytes and in size, so the searches
    // below cannot mistake the host's own bitmap or shape for the clip's.
    own->Add(JpegBitmap::FromJpeg(test::MakeJpeg(4, 4, [](int, int) { return Rgb{}; })));
    own->NextFrame();
    movie.Add(own);
    movie.Add(clip).SetName("theme");
    movie.NextFrame();
    movie.Add(clip);  // a second placement reuses the definition
    movie.NextFrame();
    Bytes file;
    ASSERT_TRUE(movie.ToBytes(file));
    auto swf = ReadSwfFile(file);
    ASSERT_TRUE(swf);
    ExpectConsistentIds(swf->tags);

    // Find the imported pieces by their content.
    std::map<std::uint16_t, const Tag*> byId;
    // Zero means not found yet; the assertions after the loop rely on no character having id 0.
    std::uint16_t jpegId = 0, filledId = 0, greenId = 0;
    for (const Tag& t : swf->tags) {
        // The host never sets a background, so white is expected; the clip's own Rgb{1, 2, 3} must
        // not get through.
        if (t.code == TagCode::kSetBackgroundColor) {
            EXPECT_EQ(ReadSetBackgroundColor(t.body)->color, (Rgb{255, 255, 255}))
                << "clip background leaked";
        }
        if (t.code == TagCode::kDefineBitsJpeg2 &&
            ReadDefineBitsJpeg2(t.body)->imageData == fixture.jpeg) {
            jpegId = ReadDefineBitsJpeg2(t.body)->id;
        }
        if (t.code == TagCode::kDefineShape) {
            auto s = ReadDefineShape(t.body, 1);
            ASSERT_TRUE(s);
            // The host's bitmap shape is only 4 pixels wide, so a width of 10 pixels singles out
            // the clip's. jpegId is already known at this point because the bitmap is defined
            // before the shape that uses it.
            if (s->fills[0].IsBitmap() && s->bounds.xMax == Twips::FromPixels(10)) {
                filledId = s->id;
                EXPECT_EQ(s->fills[0].bitmapId, jpegId) << "bitmap fill not renumbered";
            }
            // The green square is the only solid fill in the file, as both other shapes are filled
            // with bitmaps.
            if (s->fills[0].type == FillStyle::kSolid) greenId = s->id;
        }
        // Keeps pointers into swf->tags, which stay valid because the vector is not changed
        // afterwards.
        if (t.code == TagCode::kDefineSprite) byId[ReadDefineSprite(t.body)->id] = &t;
    }
    ASSERT_NE(jpegId, 0);
    ASSERT_NE(filledId, 0);
    ASSERT_NE(greenId, 0);
    EXPECT_NE(jpegId, 5);

    // The clip's inner sprite places the renumbered green square; the clip's timeline sprite
    // places the bitmap shape and the inner sprite by their new ids.
    std::uint16_t innerId = 0, timelineId = 0;
    for (auto [id, tag] : byId) {
        auto inner = Inner(*tag);
        std::vector<std::uint16_t> placed;
        for (const Tag& t : inner) {
            // The character id is optional, so a placement that only moves something is passed
            // over.
            if (t.code == TagCode::kPlaceObject2 && ReadPlaceObject2(t.body)->characterId) {
                placed.push_back(*ReadPlaceObject2(t.body)->characterId);
            }
        }
        // Sprites are told apart by what they place: the inner one holds just the green square,
        // the timeline holds the bitmap shape first and one more character. The host's own sprite
        // matches neither.
        if (placed == std::vector<std::uint16_t>{greenId}) innerId = id;
        if (placed.size() == 2 && placed[0] == filledId) timelineId = id;
    }
    ASSERT_NE(innerId, 0);
    ASSERT_NE(timelineId, 0);
    auto timeline = Inner(*byId[timelineId]);
    std::vector<TagCode> codes;
    for (const Tag& t : timeline) codes.push_back(t.code);
    // Background, definitions and export are gone from the timeline; only what plays in the clip
    // remains, in its original order and with both frames.
    EXPECT_EQ(codes,
              (std::vector<TagCode>{TagCode::kPlaceObject2, TagCode::kPlaceObject2,
                                    TagCode::kDoAction, TagCode::kShowFrame, TagCode::kShowFrame}));
    EXPECT_EQ(ReadPlaceObject2(timeline[1].body)->characterId, innerId);
    EXPECT_EQ(ReadPlaceObject2(timeline[1].body)->name, "inner");
    EXPECT_EQ(ReadDefineSprite(byId[timelineId]->body)->frameCount, 2);

    // Exports follow the renumbering; the movie places the timeline sprite twice.
    int exports = 0;
    std::vector<std::uint16_t> rootPlaced;
    for (const Tag& t : swf->tags) {
        if (t.code == TagCode::kExportAssets) {
            ++exports;
            BitReader in(t.body);
            EXPECT_EQ(in.ReadU16(), 1);
            EXPECT_EQ(in.ReadU16(), innerId);
            EXPECT_EQ(in.ReadString(), "square");
        }
        // An empty optional never equals a plain id, so placements without a character are not
        // counted.
        if (t.code == TagCode::kPlaceObject2 &&
            ReadPlaceObject2(t.body)->characterId == timelineId) {
            rootPlaced.push_back(timelineId);
        }
    }
    // The clip is placed twice, yet its export must be written once, like its definitions.
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(rootPlaced.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, ClipImportTest, ::testing::Values(kNoCompression, 9),
                         [](const auto& p) {
                             // Names each run after the signature its file starts with, so a
                             // failure shows whether the plain or the compressed input broke.
                             return p.param == kNoCompression ? std::string("FWS")
                                                              : std::string("CWS");
                         });

// Wraps the given tags in a file with a default header, so the cases differ only in their tags.
Bytes MovieWith(auto writeTags) {
    BitWriter tags;
    writeTags(tags);
    Bytes swf;
    EXPECT_TRUE(WriteSwfFile(SwfHeader{}, tags.bytes(), kNoCompression, swf));
    return swf;
}

TEST(ClipImportRefusalTest, UnusableClipsAreRefusedWithAReason) {
    struct Case {
        const char* name;
        Bytes swf;
        const char* reason;
    };
    // Places character 42, which no tag in its movie defines.
    PlaceObject2 dangling;
    dangling.depth = 1;
    dangling.characterId = 42;
    // The reason is a fragment of the expected message. It proves that a clip failed for the
    // intended cause and not for some other defect in the hand-made bytes.
    const Case cases[] = {
        {"not a SWF", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}, "not a SWF"},
        {"ActionScript 3", MovieWith([](BitWriter& w) {
             WriteTag(w, TagCode::kDoAbc, Bytes{1, 2, 3});
         }),
         "cannot be imported"},
        {"import from another file", MovieWith([](BitWriter& w) {
             WriteTag(w, TagCode::kImportAssets, Bytes{'a', 0, 0, 0});
         }),
         "cannot be imported"},
        {"unknown tag",
         MovieWith([](BitWriter& w) { WriteTag(w, static_cast<TagCode>(200), Bytes{}); }),
         "cannot be imported"},
        {"reference to an undefined character",
         MovieWith([&](BitWriter& w) { WritePlaceObject2(w, dangling); }), "not defined"},
        {"definition inside a sprite", MovieWith([](BitWriter& w) {
             Bytes inner =
                 Encoded([](BitWriter& i) { WriteDefineShape(i, SolidSquare(3, Rgb{})); });
             WriteDefineSprite(w, {4, 1, inner});
         }),
         "top level"},
        {"truncated shape", MovieWith([](BitWriter& w) {
             WriteTag(w, TagCode::kDefineShape, Bytes{1, 0, 0xFF});
         }),
         "malformed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(PrebuiltClip::FromSwf(c.swf, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// A damaged resource file must be refused or read, never read out of bounds (run under the
// sanitizers): every truncation and a sweep of flipped bytes of a compressed and a plain clip.
TEST(ClipImportRefusalTest, DamagedFilesAreRefusedOrReadSafely) {
    for (int level : {kNoCompression, 9}) {
        ClipFixture fixture(level);
        const Bytes& good = fixture.swf;
        int refused = 0;
        // Covers every length from the empty file up to one byte short of the whole. A cut that
        // still reads is accepted, so the count only has to be above zero.
        for (std::size_t length = 0; length < good.size(); ++length) {
            Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
            std::string error;
            auto clip = PrebuiltClip::FromSwf(cut, &error);
            if (!clip) {
                ++refused;
                EXPECT_FALSE(error.empty());
            }
        }
        EXPECT_GT(refused, 0);
        // The first eight bytes hold signature, version and length, so the sweep starts behind
        // them, and it takes every third byte to limit the number of runs. In the compressed file
        // this damages the deflated data.
        for (std::size_t at = 8; at < good.size(); at += 3) {
            Bytes flipped = good;
            flipped[at] ^= 0xA5;
            auto clip = PrebuiltClip::FromSwf(flipped);
            // A clip that was accepted despite the damage must also be usable: placing it and
            // writing the movie has to succeed.
            if (clip) {
                Movie movie;
                movie.Add(clip);
                Bytes out;
                EXPECT_TRUE(movie.ToBytes(out));
            }
        }
    }
}

// The only tag is an action, so no frame is ever shown; the import still has to count one frame to
// hold that action.
TEST(ClipImportRefusalTest, TimelineWithoutShowFrameStillGetsAFrame) {
    Bytes swf = MovieWith([](BitWriter& w) { WriteDoAction(w, {Bytes{0x07}}); });
    auto clip = PrebuiltClip::FromSwf(swf);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frameCount(), 1);
}

}  // namespace
}  // namespace swf
