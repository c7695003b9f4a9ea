/*
 * Locates the character ids in the body of one SWF tag and reports them as byte offsets, not
 * values: where the tag names what it defines and where it refers to other characters.
 * FindCharacterIds picks a walker by tag code, and the walker steps over the variable-length
 * fields that flags and counts announce. A sprite sends its inner tags back through
 * FindCharacterIds, with RoleOf deciding which of them may stand there. After a false result the
 * offsets may be partly filled and must not be used.
 */
#include "swf/CharacterIds.h"

#include "swf/BitReader.h"
#include "swf/Records.h"
#include "swf/Tags.h"

namespace swf {
namespace {

// Returns false so that a caller can report and leave in one statement; `error` may be null.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

bool Malformed(TagCode code, std::string* error) {
    return Fail(error, "tag " + std::to_string(ToNumber(code)) + " is malformed");
}

// A bitmap fill may name 0xFFFF for "no bitmap"; that is not a reference.
constexpr std::uint16_t kNoBitmap = 0xFFFF;

void AddBitmapRefs(std::span<const std::uint8_t> body, const std::vector<std::size_t>& offsets,
                   IdOffsets& ids) {
    // The two bytes at each offset are read without a bounds check, so this may run only after the
    // parser has read past them successfully. The bytes 34 12 give id 0x1234. An id of 0 is passed
    // over like kNoBitmap.
    for (std::size_t at : offsets) {
        std::uint16_t id = static_cast<std::uint16_t>(body[at] | (body[at + 1] << 8));
        if (id != kNoBitmap && id != 0) ids.refers.push_back(at);
    }
}

// MORPHFILLSTYLE: start and end values of a FILLSTYLE.
bool ReadMorphFillStyle(BitReader& in, std::vector<std::size_t>& bitmapOffsets) {
    std::uint8_t type = in.ReadU8();
    if (type == FillStyle::kSolid) {
        in.ReadRgba();
        in.ReadRgba();
    } else if (type == FillStyle::kLinearGradient || type == FillStyle::kRadialGradient) {
        ReadMatrix(in);
        ReadMatrix(in);
        // Only the low four bits are the count: 0x43 means three entries, each with a start and an
        // end pair of ratio and colour.
        int count = in.ReadU8() & 0x0F;
        for (int i = 0; i < count; ++i) {
            in.ReadU8();
            in.ReadRgba();
            in.ReadU8();
            in.ReadRgba();
        }
    } else if (type >= FillStyle::kRepeatingBitmap &&
               type <= FillStyle::kNonSmoothedClippedBitmap) {
        // The position is taken before the id is read. It is a whole-byte offset because the type
        // byte came just before.
        bitmapOffsets.push_back(in.position());
        in.ReadU16();
        ReadMatrix(in);
        ReadMatrix(in);
    } else {
        // The length of a style depends on its type, so after an unknown type the following data
        // cannot be found.
        return false;
    }
    return !in.failed();
}

std::size_t ReadCount(BitReader& in) {
    std::size_t count = in.ReadU8();
    // 0xFF announces a 16-bit count: the bytes FF 2C 01 give 300.
    if (count == 0xFF) count = in.ReadU16();
    return count;
}

bool MorphShapeIds(TagCode code, std::span<const std::uint8_t> body, IdOffsets& ids,
                   std::string* error) {
    bool v2 = code == TagCode::kDefineMorphShape2;
    BitReader in(body);
    // The body begins with the shape's own id, so its offset is 0; the read that follows just
    // steps over it.
    ids.defines = 0;
    in.ReadU16();
    ReadRect(in);
    ReadRect(in);
    if (v2) {
        ReadRect(in);
        ReadRect(in);
        in.ReadU8();
    }
    in.ReadU32();
    std::vector<std::size_t> bitmaps;
    std::size_t fills = ReadCount(in);
    for (std::size_t i = 0; i < fills; ++i) {
        // A body that ends early also returns false here, so a large count does not keep the loop
        // running over missing data.
        if (!ReadMorphFillStyle(in, bitmaps)) return Malformed(code, error);
    }
    std::size_t lines = ReadCount(in);
    for (std::size_t i = 0; i < lines; ++i) {
        in.ReadU16();
        in.ReadU16();
        if (!v2) {
            in.ReadRgba();
            in.ReadRgba();
            continue;
        }
        std::uint16_t flags = in.ReadU16();
        if (((flags >> 12) & 3) == 2) in.ReadU16();
        if (flags & 0x0800) {
            if (!ReadMorphFillStyle(in, bitmaps)) return Malformed(code, error);
        } else {
            in.ReadRgba();
            in.ReadRgba();
        }
    }
    // Parsing stops after the line styles; the edge data behind them is not examined. The check
    // has to come before AddBitmapRefs, which trusts the offsets.
    if (in.failed()) return Malformed(code, error);
    AddBitmapRefs(body, bitmaps, ids);
    return true;
}

bool TextIds(TagCode code, std::span<const std::uint8_t> body, IdOffsets& ids, std::string* error) {
    bool rgba = code == TagCode::kDefineText2;
    BitReader in(body);
    ids.defines = 0;
    in.ReadU16();
    ReadRect(in);
    ReadMatrix(in);
    unsigned glyphBits = in.ReadU8();
    unsigned advanceBits = in.ReadU8();
    while (!in.failed()) {
        std::uint8_t flags = in.ReadU8();
        // A zero byte ends the records, but a read past the end also yields zero. The check after
        // the loop tells the two apart.
        if (flags == 0) break;
        // The top bit marks a text record; without it the walker has lost its place or the data is
        // wrong.
        if ((flags & 0x80) == 0) return Malformed(code, error);
        if (flags & 0x08) {
            ids.refers.push_back(in.position());
            in.ReadU16();
        }
        if (flags & 0x04) rgba ? (void)in.ReadRgba() : (void)in.ReadRgb();
        if (flags & 0x01) in.ReadS16();
        if (flags & 0x02) in.ReadS16();
        // The text height belongs to the same flag as the font id but stands after the colour and
        // the offsets, hence the second test.
        if (flags & 0x08) in.ReadU16();
        unsigned glyphs = in.ReadU8();
        for (unsigned i = 0; i < glyphs; ++i) {
            // Glyph entries are packed without gaps: 10 glyphs of 5 + 9 bits take 140 bits, and
            // Align then moves on to the 18-byte mark.
            in.ReadUBits(glyphBits);
            in.ReadUBits(advanceBits);
        }
        in.Align();
    }
    return in.failed() ? Malformed(code, error) : true;
}

bool EditTextIds(TagCode code, std::span<const std::uint8_t> body, IdOffsets& ids,
                 std::string* error) {
    BitReader in(body);
    ids.defines = 0;
    in.ReadU16();
    ReadRect(in);
    std::uint8_t flags1 = in.ReadU8();
    in.ReadU8();
    // The font id follows directly after the two flag bytes, so the rest of the tag need not be
    // parsed.
    if (flags1 & 0x01) {
        ids.refers.push_back(in.position());
        in.ReadU16();
    }
    return in.failed() ? Malformed(code, error) : true;
}

bool ButtonIds(TagCode code, std::span<const std::uint8_t> body, IdOffsets& ids,
               std::string* error) {
    bool v2 = code == TagCode::kDefineButton2;
    BitReader in(body);
    ids.defines = 0;
    in.ReadU16();
    if (v2) {
        in.ReadU8();
        in.ReadU16();
    }
    while (!in.failed()) {
        std::uint8_t flags = in.ReadU8();
        if (flags == 0) break;
        // A filter list would stand before the blend mode and has its own variable length, which
        // this walker does not step over.
        if (flags & 0x10) return Fail(error, "button records with filters cannot be imported");
        ids.refers.push_back(in.position());
        in.ReadU16();
        in.ReadU16();
        ReadMatrix(in);
        if (v2) ReadColorTransformWithAlpha(in);
        // The blend mode is one byte and exists only in the newer button tag; leaving it unread
        // would shift the records after it.
        if (v2 && (flags & 0x20)) in.ReadU8();
    }
    return in.failed() ? Malformed(code, error) : true;
}

bool ButtonSoundIds(TagCode code, std::span<const std::uint8_t> body, IdOffsets& ids,
                    std::string* error) {
    BitReader in(body);
    // The tag attaches sounds to an existing button, so its leading id is a reference and
    // `defines` stays unset.
    ids.refers.push_back(0);
    in.ReadU16();
    for (int state = 0; state < 4 && !in.failed(); ++state) {
        std::size_t at = in.position();
        // Id 0 means no sound for this button state, and then no SOUNDINFO follows either.
        if (in.ReadU16() == 0) continue;
        ids.refers.push_back(at);
        std::uint8_t flags = in.ReadU8();  // SOUNDINFO
        if (flags & 0x01) in.ReadU32();
        if (flags & 0x02) in.ReadU32();
        if (flags & 0x04) in.ReadU16();
        // Each envelope point takes 8 bytes, so a count of 3 skips 24.
        if (flags & 0x08) in.ReadBytes(static_cast<std::size_t>(in.ReadU8()) * 8);
    }
    return in.failed() ? Malformed(code, error) : true;
}

bool ExportIds(TagCode code, std::span<const std::uint8_t> body, IdOffsets& ids,
               std::string* error) {
    BitReader in(body);
    std::uint16_t count = in.ReadU16();
    for (std::uint16_t i = 0; i < count && !in.failed(); ++i) {
        // Names vary in length, so each id's offset is known only after the previous string has
        // been read.
        ids.refers.push_back(in.position());
        in.ReadU16();
        in.ReadString();
    }
    return in.failed() ? Malformed(code, error) : true;
}

bool PlaceObject2Ids(TagCode code, std::span<const std::uint8_t> body, IdOffsets& ids,
                     std::string* error) {
    if (body.size() < 3) return Malformed(code, error);
    if (body[0] & 0x02) {
        if (body.size() < 5) return Malformed(code, error);
        // One flag byte and a two-byte depth come before the id, so it covers bytes 3 and 4, and
        // five bytes are needed.
        ids.refers.push_back(3);
    }
    return true;
}

bool PlaceObject3Ids(TagCode code, std::span<const std::uint8_t> body, IdOffsets& ids,
                     std::string* error) {
    if (body.size() < 4) return Malformed(code, error);
    bool hasCharacter = (body[0] & 0x02) != 0;
    // A class name would stand between the depth and the id, so the id would no longer be at
    // offset 4. The image flag counts as a class name only together with a character.
    bool hasClassName = (body[1] & 0x08) != 0 || ((body[1] & 0x10) != 0 && hasCharacter);
    if (hasClassName) return Fail(error, "placements by class name cannot be imported");
    if (hasCharacter) {
        if (body.size() < 6) return Malformed(code, error);
        ids.refers.push_back(4);
    }
    return true;
}

bool SpriteIds(std::span<const std::uint8_t> body, IdOffsets& ids, std::string* error) {
    BitReader in(body);
    ids.defines = 0;
    in.ReadU16();
    in.ReadU16();
    // A sprite that ends exactly after a tag is accepted even without a closing kEnd.
    while (!in.AtEnd() && !in.failed()) {
        auto header = ReadTagHeader(in);
        if (!header) break;
        auto code = static_cast<TagCode>(header->code);
        // This has to come before the role test, since RoleOf does not list kEnd and would refuse
        // it. Whatever follows the end tag is ignored.
        if (code == TagCode::kEnd) return true;
        std::size_t start = in.position();
        auto inner = in.ReadBytes(header->length);
        if (in.failed()) break;
        // Definitions are turned away here, nested sprites included, so the recursion below goes
        // one level deep at most.
        if (RoleOf(code) != TagRole::kControl) {
            return Fail(error, "a sprite holds tag " + std::to_string(header->code) +
                                   ", which only belongs at the top level");
        }
        // A separate object is needed because FindCharacterIds clears the one it is given, which
        // would wipe the sprite's own results.
        IdOffsets innerIds;
        if (!FindCharacterIds(code, inner, innerIds, error)) return false;
        // Inner offsets count from the inner tag's body and are shifted to the sprite's. After the
        // 4 bytes of id and frame count and a 2-byte tag header, the first inner body starts at 6,
        // so a PlaceObject2 id at 3 becomes 9.
        for (std::size_t at : innerIds.refers) ids.refers.push_back(start + at);
    }
    return in.failed() ? Malformed(TagCode::kDefineSprite, error) : true;
}

}  // namespace

// Sorts tag codes by how they may be used. A code that is not listed counts as refused, so
// supporting another tag starts with an entry here.
TagRole RoleOf(TagCode code) {
    switch (code) {
        case TagCode::kDefineShape:
        case TagCode::kDefineShape2:
        case TagCode::kDefineShape3:
        case TagCode::kDefineShape4:
        case TagCode::kDefineMorphShape:
        case TagCode::kDefineMorphShape2:
        case TagCode::kDefineBits:
        case TagCode::kDefineBitsJpeg2:
        case TagCode::kDefineBitsJpeg3:
        case TagCode::kDefineBitsJpeg4:
        case TagCode::kDefineBitsLossless:
        case TagCode::kDefineBitsLossless2:
        case TagCode::kJpegTables:
        case TagCode::kDefineFont:
        case TagCode::kDefineFont2:
        case TagCode::kDefineFont3:
        case TagCode::kDefineFont4:
        case TagCode::kDefineFontInfo:
        case TagCode::kDefineFontInfo2:
        case TagCode::kDefineFontAlignZones:
        case TagCode::kDefineFontName:
        case TagCode::kCsmTextSettings:
        case TagCode::kDefineText:
        case TagCode::kDefineText2:
        case TagCode::kDefineEditText:
        case TagCode::kDefineButton:
        case TagCode::kDefineButton2:
        case TagCode::kDefineButtonCxform:
        case TagCode::kDefineButtonSound:
        case TagCode::kDefineSound:
        case TagCode::kDefineSprite:
        case TagCode::kDefineVideoStream:
        case TagCode::kDefineBinaryData:
        case TagCode::kDefineScalingGrid:
            return TagRole::kDefinition;
        case TagCode::kShowFrame:
        case TagCode::kPlaceObject:
        case TagCode::kPlaceObject2:
        case TagCode::kPlaceObject3:
        case TagCode::kRemoveObject:
        case TagCode::kRemoveObject2:
        case TagCode::kDoAction:
        case TagCode::kFrameLabel:
        case TagCode::kStartSound:
        case TagCode::kSoundStreamHead:
        case TagCode::kSoundStreamHead2:
        case TagCode::kSoundStreamBlock:
        case TagCode::kVideoFrame:
            return TagRole::kControl;
        // These name characters like control tags do, but SpriteIds rejects them inside a sprite.
        case TagCode::kExportAssets:
        case TagCode::kDoInitAction:
            return TagRole::kTopLevelReference;
        case TagCode::kSetBackgroundColor:
        case TagCode::kFileAttributes:
        case TagCode::kMetadata:
        case TagCode::kProtect:
        case TagCode::kEnableDebugger:
        case TagCode::kEnableDebugger2:
        case TagCode::kScriptLimits:
        case TagCode::kSetTabIndex:
        case TagCode::kDefineSceneAndFrameLabelData:
            return TagRole::kDropped;
        default:
            return TagRole::kRefused;
    }
}

bool FindCharacterIds(TagCode code, std::span<const std::uint8_t> body, IdOffsets& ids,
                      std::string* error) {
    // Clears results of an earlier call, so one object can be reused for several tags.
    ids = IdOffsets{};
    auto needs = [&](std::size_t bytes) {
        return body.size() >= bytes ? true : Malformed(code, error);
    };
    switch (code) {
        case TagCode::kDefineShape:
        case TagCode::kDefineShape2:
        case TagCode::kDefineShape3:
        case TagCode::kDefineShape4: {
            int version = code == TagCode::kDefineShape    ? 1
                          : code == TagCode::kDefineShape2 ? 2
                          : code == TagCode::kDefineShape3 ? 3
                                                           : 4;
            std::vector<std::size_t> bitmaps;
            // The shape parser also collects where bitmap ids stand; the version selects the
            // layout it expects.
            if (!ReadDefineShape(body, version, &bitmaps)) return Malformed(code, error);
            ids.defines = 0;
            AddBitmapRefs(body, bitmaps, ids);
            return true;
        }
        case TagCode::kDefineMorphShape:
        case TagCode::kDefineMorphShape2:
            return MorphShapeIds(code, body, ids, error);
        case TagCode::kDefineText:
        case TagCode::kDefineText2:
            return TextIds(code, body, ids, error);
        case TagCode::kDefineEditText:
            return EditTextIds(code, body, ids, error);
        case TagCode::kDefineButton:
        case TagCode::kDefineButton2:
            return ButtonIds(code, body, ids, error);
        case TagCode::kDefineButtonSound:
            return ButtonSoundIds(code, body, ids, error);
        case TagCode::kDefineSprite:
            return SpriteIds(body, ids, error);
        case TagCode::kExportAssets:
            return ExportIds(code, body, ids, error);
        case TagCode::kPlaceObject2:
            return PlaceObject2Ids(code, body, ids, error);
        case TagCode::kPlaceObject3:
            return PlaceObject3Ids(code, body, ids, error);
        case TagCode::kDefineBits:
        case TagCode::kDefineBitsJpeg2:
        case TagCode::kDefineBitsJpeg3:
        case TagCode::kDefineBitsJpeg4:
        case TagCode::kDefineBitsLossless:
        case TagCode::kDefineBitsLossless2:
        case TagCode::kDefineFont:
        case TagCode::kDefineFont2:
        case TagCode::kDefineFont3:
        case TagCode::kDefineFont4:
        case TagCode::kDefineSound:
        case TagCode::kDefineVideoStream:
        case TagCode::kDefineBinaryData:
            // The tag's own id fills the first two bytes. Nothing behind it is examined, so a true
            // result says nothing about the rest of the body.
            if (!needs(2)) return false;
            ids.defines = 0;
            return true;
        case TagCode::kDefineFontInfo:
        case TagCode::kDefineFontInfo2:
        case TagCode::kDefineFontAlignZones:
        case TagCode::kDefineFontName:
        case TagCode::kCsmTextSettings:
        case TagCode::kDefineScalingGrid:
        case TagCode::kDefineButtonCxform:
        case TagCode::kDoInitAction:
        case TagCode::kPlaceObject:
        case TagCode::kRemoveObject:
        case TagCode::kStartSound:
        case TagCode::kVideoFrame:
            // These begin with the id of a character defined elsewhere. That includes tags which
            // RoleOf sorts as definitions, such as kDefineFontInfo: they add to an existing
            // character and define no id.
            if (!needs(2)) return false;
            ids.refers.push_back(0);
            return true;
        default:
            // A tag that RoleOf accepts but that has no case above is taken to hold no ids. A new
            // tag that carries ids therefore needs an entry in both switches, or its references go
            // unreported.
            if (RoleOf(code) == TagRole::kRefused) {
                return Fail(error, "tag " + std::to_string(ToNumber(code)) + " cannot be imported");
            }
            return true;  // no ids
    }
}

}  // namespace swf
