// Where each importable tag keeps its character ids, on hand-assembled bodies.

#include <gtest/gtest.h>

#include "swf/CharacterIds.h"
#include "swf/Tags.h"

namespace swf {
namespace {

// One tag body and the places of its ids. Offsets count bytes from the start of the body, without
// the tag header, and point at the low byte of a two-byte id.
struct IdRow {
    const char* name;
    TagCode code;
    Bytes body;
    // Empty for tags that only refer to characters, such as placements and exports.
    std::optional<std::size_t> defines;
    // Compared as an ordered list, so the offsets have to be reported in the order they occur in
    // the body.
    std::vector<std::size_t> refers;
};

// In the DefineButton2 row the button's own id fills bytes 0 and 1 and the record's character is
// 0x05, 0x00 at offset 6, hence 0 and {6}. In the DefineSprite row the offsets count from the
// sprite's body, not from the inner tag: the placed 5 is at 9 and the sound 6 at 13. An id that
// stands for no character is left out, as with 0xFFFF in a fill or the zeros after the first sound
// in DefineButtonSound.
std::vector<IdRow> Rows() {
    return {
        {"DefineButton2: record character",
         TagCode::kDefineButton2,
         {0x0A, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
         0,
         {6}},
        {"DefineButton: record character",
         TagCode::kDefineButton,
         {0x0A, 0x00, 0x01, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
         0,
         {3}},
        // id, RECT, MATRIX, glyph and advance bits, record (font, colour, x), two glyphs, end
        {"DefineText: font of a text record",
         TagCode::kDefineText,
         {0x07, 0x00, 0x00, 0x00, 0x01, 0x01, 0x8D, 0x03, 0x00, 0xFF, 0x00, 0x00, 0x0A, 0x00, 0xF0,
          0x00, 0x02, 0x50, 0x00},
         0,
         {7}},
        {"DefineEditText: font",
         TagCode::kDefineEditText,
         {0x08, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00, 0x40, 0x00},
         0,
         {5}},
        {"DefineMorphShape: bitmap fill",
         TagCode::kDefineMorphShape,
         {0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x41, 0x05, 0x00, 0x00, 0x00, 0x00},
         0,
         {10}},
        {"DefineButtonSound: button and one sound",
         TagCode::kDefineButtonSound,
         {0x0A, 0x00, 0x06, 0x00, 0x04, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         std::nullopt,
         {0, 2}},
        {"PlaceObject3: character",
         TagCode::kPlaceObject3,
         {0x02, 0x00, 0x01, 0x00, 0x05, 0x00},
         std::nullopt,
         {4}},
        {"PlaceObject2 move: no character",
         TagCode::kPlaceObject2,
         {0x01, 0x01, 0x00},
         std::nullopt,
         {}},
        // A bitmap fill that only appears in a style-change record's new styles.
        {"DefineShape3: bitmap in new styles",
         TagCode::kDefineShape3,
         {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x01, 0x41, 0x05, 0x00, 0x00, 0x00, 0x10, 0x00},
         0,
         {9}},
        {"DefineShape3: 0xFFFF is no bitmap",
         TagCode::kDefineShape3,
         {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x01, 0x41, 0xFF, 0xFF, 0x00, 0x00, 0x10, 0x00},
         0,
         {}},
        {"DefineFontInfo: font",
         TagCode::kDefineFontInfo,
         {0x03, 0x00, 0x01, 'a', 0x00},
         std::nullopt,
         {0}},
        {"DefineSound", TagCode::kDefineSound, {0x06, 0x00, 0x2E, 0x00, 0x00, 0x00, 0x00}, 0, {}},
        {"ExportAssets: every entry",
         TagCode::kExportAssets,
         {0x02, 0x00, 0x05, 0x00, 'a', 0x00, 0x06, 0x00, 'b', 0x00},
         std::nullopt,
         {2, 6}},
        {"DoInitAction: sprite", TagCode::kDoInitAction, {0x0B, 0x00, 0x00}, std::nullopt, {0}},
        // sprite 11, one frame: PlaceObject2 of 5, StartSound of 6, End
        {"DefineSprite: control tags inside",
         TagCode::kDefineSprite,
         {0x0B, 0x00, 0x01, 0x00, 0x85, 0x06, 0x02, 0x01, 0x00, 0x05, 0x00, 0xC3, 0x03, 0x06, 0x00,
          0x00, 0x00, 0x00},
         0,
         {9, 13}},
    };
}

TEST(CharacterIdsTest, EveryImportableTagGivesItsIdOffsets) {
    for (const IdRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        IdOffsets ids;
        std::string error;
        // A failure here ends the whole test, so later rows are not tried; the trace names the row
        // that stopped it.
        ASSERT_TRUE(FindCharacterIds(row.code, row.body, ids, &error)) << error;
        EXPECT_EQ(ids.defines, row.defines);
        EXPECT_EQ(ids.refers, row.refers);
    }
}

// Refusing matters as much as finding: an id that was overlooked would keep its old number and
// could point at another character once the rest is renumbered.
TEST(CharacterIdsTest, TagsThatCannotBeRenumberedAreRefused) {
    struct Case {
        const char* name;
        TagCode code;
        Bytes body;
    };
    // Each body fails for one reason. The truncated export, for example, announces two entries but
    // ends inside the first name, before its terminating zero.
    const Case cases[] = {
        {"placement by class name",
         TagCode::kPlaceObject3,
         {0x02, 0x08, 0x01, 0x00, 'C', 0x00, 0x05, 0x00}},
        {"button record with filters",
         TagCode::kDefineButton2,
         {0x0A, 0x00, 0x00, 0x00, 0x00, 0x11, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}},
        {"text record without its type bit",
         TagCode::kDefineText,
         {0x07, 0x00, 0x00, 0x00, 0x01, 0x01, 0x0D, 0x03, 0x00}},
        {"morph fill of an unknown type",
         TagCode::kDefineMorphShape,
         {0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x77}},
        {"sprite holding a definition",
         TagCode::kDefineSprite,
         {0x0B, 0x00, 0x01, 0x00, 0x82, 0x03, 0x07, 0x00, 0x00, 0x00}},
        {"truncated export", TagCode::kExportAssets, {0x02, 0x00, 0x05, 0x00, 'a'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdOffsets ids;
        std::string error;
        EXPECT_FALSE(FindCharacterIds(c.code, c.body, ids, &error));
        // The wording is left open here; a refusal only has to come with some message.
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace swf
