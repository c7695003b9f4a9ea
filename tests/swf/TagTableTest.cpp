// Every tag the writer emits: the SWF version that introduced it, a value, and the exact
// bytes. Each row is written and compared, then read back and compared with the value.

#include <gtest/gtest.h>

#include <functional>

#include "swf/Movie.h"
#include "swf/Tags.h"

namespace swf {
namespace {

// One tag under test. `expected` has two uses: the writer's output is compared with it, and the
// reader is fed from it. The reader is therefore checked against fixed bytes and not against
// whatever the writer produced.
struct TagRow {
    const char* name;
    int version;  // first SWF version that knows the tag
    std::function<void(BitWriter&)> write;
    Bytes expected;
    // Reads the body back and says whether it equals the value written.
    std::function<bool(std::span<const std::uint8_t>)> readsBack;
};

// Used for the value written and again for the value expected back, as are the other builders
// below, so the two sides of a row cannot drift apart.
ColorTransform HalfAlpha() {
    ColorTransform cx;
    cx.multAlpha = Fixed8::FromDouble(0.5);
    return cx;
}

// About the smallest shape that still has a bounds, a fill, a style change and an edge. 20 twips
// are one pixel, so the edge is one pixel long and runs sideways; the outline is not closed, which
// does not matter for comparing bytes.
DefineShape OneEdgeShape() {
    DefineShape shape;
    shape.id = 1;
    shape.bounds = Rect{Twips{}, Twips::FromTwips(20), Twips{}, Twips::FromTwips(20)};
    FillStyle red;
    red.color = Rgba{0xFF, 0, 0, 0xFF};
    shape.fills.push_back(red);
    ShapeRecord style;
    style.fillStyle1 = 1;
    ShapeRecord edge;
    edge.kind = ShapeRecord::Kind::kStraightEdge;
    edge.deltaX = Twips::FromTwips(20);
    shape.records = {style, edge};
    return shape;
}

// Puts a new character at an empty depth, so it names the character and leaves `move` unset.
PlaceObject2 NewPlacement() {
    PlaceObject2 p;
    p.depth = 1;
    p.characterId = 1;
    p.matrix = Matrix{};
    return p;
}

// Changes what already sits at depth 2. Character and matrix are left unset on purpose, so that
// the row covers optional fields being absent as well as present.
PlaceObject2 MoveWithNameAndColour() {
    PlaceObject2 p;
    p.depth = 2;
    p.move = true;
    p.colorTransform = HalfAlpha();
    p.name = "mc";
    return p;
}

SoundStreamHead2 Mp3Head() {
    SoundStreamHead2 h;
    // One movie frame of sound at 44100 Hz and 25 fps: 44100 / 25 = 1764. The other fields keep
    // their defaults, so changing a default in SoundStreamHead2 can change this row's bytes.
    h.sampleCount = 1764;
    return h;
}

SoundStreamBlock Mp3Block() {
    return SoundStreamBlock{1152, 612, {0xFF, 0xFB}};
}

// Builds the table afresh on each call. To cover another tag, add a row with its first version, a
// writer, the exact bytes and a check of the value read back.
std::vector<TagRow> Rows() {
    return {
        {"End",
         1,
         [](BitWriter& o) { WriteEnd(o); },
         {0x00, 0x00},
         [](auto body) { return body.empty(); }},
        {"ShowFrame",
         1,
         [](BitWriter& o) { WriteShowFrame(o); },
         {0x40, 0x00},
         [](auto body) { return body.empty(); }},
        {"SetBackgroundColor",
         1,
         [](BitWriter& o) {
             WriteSetBackgroundColor(o, {Rgb{0xFF, 0x80, 0x00}});
         },
         {0x43, 0x02, 0xFF, 0x80, 0x00},
         [](auto body) {
             return ReadSetBackgroundColor(body)->color == Rgb{0xFF, 0x80, 0x00};
         }},
        {"DoAction",
         3,
         [](BitWriter& o) { WriteDoAction(o, {Bytes{0x07}}); },
         {0x02, 0x03, 0x07, 0x00},
         [](auto body) { return ReadDoAction(body)->actions == Bytes{0x07}; }},
        {"FrameLabel",
         3,
         [](BitWriter& o) { WriteFrameLabel(o, {"a"}); },
         {0xC2, 0x0A, 0x61, 0x00},
         [](auto body) { return ReadFrameLabel(body)->name == "a"; }},
        {"PlaceObject2 new",
         3,
         [](BitWriter& o) { WritePlaceObject2(o, NewPlacement()); },
         {0x86, 0x06, 0x06, 0x01, 0x00, 0x01, 0x00, 0x00},
         [](auto body) {
             auto p = ReadPlaceObject2(body);
             // Checks that the fields left out are really absent, not just that the given ones
             // match; a reader that filled in defaults would fail here.
             return p && p->depth == 1 && !p->move && p->characterId == 1 &&
                    p->matrix == Matrix{} && !p->colorTransform && !p->name;
         }},
        {"PlaceObject2 move",
         3,
         [](BitWriter& o) { WritePlaceObject2(o, MoveWithNameAndColour()); },
         {0x8C, 0x06, 0x29, 0x02, 0x00, 0x69, 0x00, 0x40, 0x10, 0x02, 0x00, 0x6D, 0x63, 0x00},
         [](auto body) {
             auto p = ReadPlaceObject2(body);
             // An absent matrix is not the same as an identity matrix: absent leaves the object
             // where it is, while identity would move it back to the origin.
             return p && p->depth == 2 && p->move && !p->characterId && !p->matrix &&
                    p->colorTransform == HalfAlpha() && p->name == "mc";
         }},
        {"DefineSprite",
         3,
         [](BitWriter& o) {
             // The control tags are passed without an end tag. The writer adds it, as the two
             // closing zero bytes show, and the reader takes it off again, so the value read back
             // equals the one given here.
             WriteDefineSprite(o, {3, 1, Bytes{0x40, 0x00}});
         },
         {0xC8, 0x09, 0x03, 0x00, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00},
         [](auto body) {
             auto s = ReadDefineSprite(body);
             return s && s->id == 3 && s->frameCount == 1 && s->controlTags == Bytes{0x40, 0x00};
         }},
        {"DefineBitsJPEG2",
         2,
         [](BitWriter& o) {
             WriteDefineBitsJpeg2(o, {1, Bytes{0xFF, 0xD8, 0xFF, 0xD9}});
         },
         {0x7F, 0x05, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xD8, 0xFF, 0xD9},
         [](auto body) {
             auto b = ReadDefineBitsJpeg2(body);
             return b && b->id == 1 && b->imageData == Bytes{0xFF, 0xD8, 0xFF, 0xD9};
         }},
        {"DefineShape",
         1,
         [](BitWriter& o) { WriteDefineShape(o, OneEdgeShape()); },
         {0x91, 0x00, 0x01, 0x00, 0x30, 0x0A, 0x00, 0xA0, 0x01, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x10,
          0x13, 0xA0, 0xA0, 0x00},
         [](auto body) { return ReadDefineShape(body, 1) == OneEdgeShape(); }},
        {"SoundStreamHead2",
         3,
         [](BitWriter& o) { WriteSoundStreamHead2(o, Mp3Head()); },
         {0x46, 0x0B, 0x0F, 0x2F, 0xE4, 0x06, 0x00, 0x00},
         [](auto body) { return ReadSoundStreamHead2(body) == Mp3Head(); }},
        {"SoundStreamBlock",
         1,
         [](BitWriter& o) { WriteSoundStreamBlock(o, Mp3Block()); },
         {0xC6, 0x04, 0x80, 0x04, 0x64, 0x02, 0xFF, 0xFB},
         [](auto body) { return ReadSoundStreamBlock(body) == Mp3Block(); }},
    };
}

TEST(TagTableTest, EveryWrittenTagMatchesItsBytesAndReadsBack) {
    for (const TagRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        // Movies are saved with one fixed version, so a tag introduced later than that would not
        // be understood by a player that goes by the header.
        EXPECT_LE(row.version, Movie::kVersion) << "a version 6 movie cannot hold this tag";
        BitWriter out;
        row.write(out);
        EXPECT_EQ(out.bytes(), row.expected);

        // Reads the table's bytes, not `out`, so a mistake in the writer does not also upset the
        // reading half of the row.
        BitReader in(row.expected);
        auto header = ReadTagHeader(in);
        ASSERT_TRUE(header);
        // The body is cut to the length in the tag header. A length too large makes the read fail,
        // and one too small leaves bytes over, which the AtEnd check catches.
        auto body = in.ReadBytes(header->length);
        ASSERT_FALSE(in.failed());
        EXPECT_TRUE(in.AtEnd());
        EXPECT_TRUE(row.readsBack(body));
    }
}

}  // namespace
}  // namespace swf
