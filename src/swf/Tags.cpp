/*
 * Encodes tags to bytes and decodes tag bodies back into structs. A writer with content fills a
 * separate BitWriter first, because the tag header in front must state the body's length. A reader
 * gets the body without its header and tests the failure flag after a run of reads instead of
 * after each one. ReadTags splits a stream into raw tags whose bodies these readers can then
 * decode. Shape reading can also report where bitmap ids sit in the body, so a caller can find
 * them in the raw bytes.
 */
#include "swf/Tags.h"

#include <cassert>

namespace swf {
namespace {

// The low six bits of a tag header hold the length. All ones means that a 32-bit length follows,
// so the short form covers 0 to 62.
constexpr std::uint32_t kShortLengthLimit = 0x3F;

bool SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// Last step of a reader: after a failed read the value may be partly filled, so it is dropped and
// the caller gets an empty optional.
template <typename T>
std::optional<T> Finish(const BitReader& in, T value) {
    if (in.failed()) return std::nullopt;
    return value;
}

}  // namespace

void WriteTagHeader(BitWriter& out, TagCode code, std::uint32_t length, TagHeaderForm form) {
    // The code takes the upper ten bits and the length the lower six: code 9 with 3 bytes gives
    // 0x0240 | 3 = 0x0243. A 63-byte body needs the long form, since 63 is the marker itself.
    std::uint16_t word = static_cast<std::uint16_t>(ToNumber(code) << 6);
    if (form == TagHeaderForm::kShortWhenFits && length < kShortLengthLimit) {
        out.WriteU16(static_cast<std::uint16_t>(word | length));
    } else {
        out.WriteU16(static_cast<std::uint16_t>(word | kShortLengthLimit));
        out.WriteU32(length);
    }
}

void WriteTag(BitWriter& out, TagCode code, std::span<const std::uint8_t> body,
              TagHeaderForm form) {
    WriteTagHeader(out, code, static_cast<std::uint32_t>(body.size()), form);
    out.WriteBytes(body);
}

// Leaves the reader at the first byte of the body. The length is not compared with the data that
// is left; callers find out when they read the body.
std::optional<TagHeader> ReadTagHeader(BitReader& in) {
    std::uint16_t word = in.ReadU16();
    TagHeader h;
    h.code = static_cast<std::uint16_t>(word >> 6);
    h.length = word & kShortLengthLimit;
    if (h.length == kShortLengthLimit) h.length = in.ReadU32();
    if (in.failed()) return std::nullopt;
    return h;
}

bool ReadTags(std::span<const std::uint8_t> data, std::vector<Tag>& tags, std::string* error) {
    BitReader in(data);
    while (!in.AtEnd()) {
        // Offsets in messages point at the tag's header and count from the start of `data`, which
        // for ReadSwfFile is after the frame count and not the start of the file.
        std::size_t at = in.position();
        auto header = ReadTagHeader(in);
        if (!header) return SetError(error, "truncated tag header at offset " + std::to_string(at));
        // End is not stored, and bytes after it are ignored. Tags are appended to `tags`, so those
        // read before an error stay there.
        if (header->code == ToNumber(TagCode::kEnd)) return true;
        auto body = in.ReadBytes(header->length);
        if (in.failed()) {
            return SetError(error, "tag " + std::to_string(header->code) + " at offset " +
                                       std::to_string(at) + " runs past the end of the data");
        }
        // Copies the body, so the tag does not depend on the span it came from. A code without a
        // name is kept as it is.
        tags.push_back(Tag{static_cast<TagCode>(header->code), Bytes(body.begin(), body.end())});
    }
    // A stream that just stops without End is accepted: several writers omit it.
    return true;
}

void WriteEnd(BitWriter& out) {
    WriteTagHeader(out, TagCode::kEnd, 0, TagHeaderForm::kShortWhenFits);
}

void WriteShowFrame(BitWriter& out) {
    WriteTagHeader(out, TagCode::kShowFrame, 0, TagHeaderForm::kShortWhenFits);
}

void WriteSetBackgroundColor(BitWriter& out, const SetBackgroundColor& tag) {
    BitWriter body;
    body.WriteRgb(tag.color);
    WriteTag(out, TagCode::kSetBackgroundColor, body.bytes());
}

std::optional<SetBackgroundColor> ReadSetBackgroundColor(std::span<const std::uint8_t> body) {
    BitReader in(body);
    SetBackgroundColor tag;
    tag.color = in.ReadRgb();
    return Finish(in, tag);
}

// `tag.actions` must come without the closing zero, as ReadDoAction returns it, because one is
// added here.
void WriteDoAction(BitWriter& out, const DoAction& tag) {
    BitWriter body;
    body.WriteBytes(tag.actions);
    body.WriteU8(0);  // ActionEnd
    WriteTag(out, TagCode::kDoAction, body.bytes());
}

std::optional<DoAction> ReadDoAction(std::span<const std::uint8_t> body) {
    std::vector<ActionRecord> records;
    // Walks the records instead of searching for a zero byte, because a record's data may contain
    // zeros.
    if (!SplitActions(body, records)) return std::nullopt;
    // Keep everything before the ActionEnd that closes the records.
    std::size_t length = 0;
    // A code from 0x80 up is followed by a two-byte length and data. Code 0x96 with 5 data bytes
    // takes 3 + 5 = 8, a following 0x17 takes 1, so the closing zero must be at index 9.
    for (const auto& r : records) length += r.code >= 0x80 ? 3 + r.data.size() : 1;
    // SplitActions also accepts data that stops without ActionEnd. Then `length` equals the body
    // size, and the first test rejects it before the index is used.
    if (length >= body.size() || body[length] != 0) return std::nullopt;
    DoAction tag;
    tag.actions.assign(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length));
    return tag;
}

void WriteFrameLabel(BitWriter& out, const FrameLabel& tag) {
    BitWriter body;
    body.WriteString(tag.name);
    WriteTag(out, TagCode::kFrameLabel, body.bytes());
}

std::optional<FrameLabel> ReadFrameLabel(std::span<const std::uint8_t> body) {
    BitReader in(body);
    FrameLabel tag;
    tag.name = in.ReadString();
    // A trailing named-anchor flag byte may follow; it is ignored.
    return Finish(in, tag);
}

void WritePlaceObject2(BitWriter& out, const PlaceObject2& tag) {
    assert(!tag.clipActions && "clip actions are not written");
    BitWriter body;
    // Optional fields follow the depth in rising order of their flag bits, 0x02 first and 0x40
    // last. A new placement with an id and a matrix has flags 0x02 | 0x04 = 0x06.
    std::uint8_t flags = 0;
    if (tag.clipDepth) flags |= 0x40;
    if (tag.name) flags |= 0x20;
    if (tag.ratio) flags |= 0x10;
    if (tag.colorTransform) flags |= 0x08;
    if (tag.matrix) flags |= 0x04;
    if (tag.characterId) flags |= 0x02;
    if (tag.move) flags |= 0x01;
    body.WriteU8(flags);
    body.WriteU16(tag.depth);
    if (tag.characterId) body.WriteU16(*tag.characterId);
    if (tag.matrix) WriteMatrix(body, *tag.matrix);
    if (tag.colorTransform) WriteColorTransformWithAlpha(body, *tag.colorTransform);
    if (tag.ratio) body.WriteU16(*tag.ratio);
    if (tag.name) body.WriteString(*tag.name);
    if (tag.clipDepth) body.WriteU16(*tag.clipDepth);
    WriteTag(out, TagCode::kPlaceObject2, body.bytes());
}

std::optional<PlaceObject2> ReadPlaceObject2(std::span<const std::uint8_t> body) {
    BitReader in(body);
    PlaceObject2 tag;
    std::uint8_t flags = in.ReadU8();
    tag.move = (flags & 0x01) != 0;
    tag.depth = in.ReadU16();
    if (flags & 0x02) tag.characterId = in.ReadU16();
    if (flags & 0x04) tag.matrix = ReadMatrix(in);
    if (flags & 0x08) tag.colorTransform = ReadColorTransformWithAlpha(in);
    if (flags & 0x10) tag.ratio = in.ReadU16();
    if (flags & 0x20) tag.name = in.ReadString();
    if (flags & 0x40) tag.clipDepth = in.ReadU16();
    if (flags & 0x80) {
        // Clip actions stay undecoded and take all remaining bytes, so they must be read last.
        // WritePlaceObject2 does not take a tag that has them.
        auto rest = in.Rest();
        tag.clipActions = Bytes(rest.begin(), rest.end());
    }
    return Finish(in, tag);
}

void WriteDefineSprite(BitWriter& out, const DefineSprite& tag) {
    BitWriter body;
    body.WriteU16(tag.id);
    body.WriteU16(tag.frameCount);
    // The control tags must be encoded without End, since it is added here. That End belongs to
    // the sprite's own body and does not close the movie.
    body.WriteBytes(tag.controlTags);
    WriteEnd(body);
    WriteTag(out, TagCode::kDefineSprite, body.bytes());
}

std::optional<DefineSprite> ReadDefineSprite(std::span<const std::uint8_t> body) {
    BitReader in(body);
    DefineSprite tag;
    tag.id = in.ReadU16();
    tag.frameCount = in.ReadU16();
    // Everything up to the End that closes the control tags.
    std::size_t start = in.position();
    // Steps from header to header, because a zero inside a tag's body could be mistaken for End.
    // `at` marks where End begins, so neither End nor anything after it is kept.
    while (!in.AtEnd()) {
        std::size_t at = in.position();
        auto header = ReadTagHeader(in);
        if (!header) return std::nullopt;
        if (header->code == ToNumber(TagCode::kEnd)) {
            tag.controlTags.assign(body.begin() + static_cast<std::ptrdiff_t>(start),
                                   body.begin() + static_cast<std::ptrdiff_t>(at));
            return tag;
        }
        in.ReadBytes(header->length);
        if (in.failed()) return std::nullopt;
    }
    // Reached when the body stops without End; the rest then counts as control tags. A body too
    // short for the id and frame count must be turned away before `subspan`.
    if (in.failed()) return std::nullopt;
    auto rest = body.subspan(start);
    tag.controlTags.assign(rest.begin(), rest.end());
    return tag;
}

void WriteDefineBitsJpeg2(BitWriter& out, const DefineBitsJpeg2& tag) {
    BitWriter body;
    body.WriteU16(tag.id);
    body.WriteBytes(tag.imageData);
    // Bitmap tags always take the long header: some players insist on it.
    WriteTag(out, TagCode::kDefineBitsJpeg2, body.bytes(), TagHeaderForm::kLong);
}

std::optional<DefineBitsJpeg2> ReadDefineBitsJpeg2(std::span<const std::uint8_t> body) {
    BitReader in(body);
    DefineBitsJpeg2 tag;
    tag.id = in.ReadU16();
    auto rest = in.Rest();
    tag.imageData.assign(rest.begin(), rest.end());
    return Finish(in, tag);
}

// --- Shapes -------------------------------------------------------------------------------

namespace {

// Shapes before version 3 store no alpha, so it is dropped here and ReadShapeColor returns 255,
// fully opaque, in its place.
void WriteShapeColor(BitWriter& out, Rgba color, int version) {
    if (version >= 3) {
        out.WriteRgba(color);
    } else {
        out.WriteRgb(Rgb{color.red, color.green, color.blue});
    }
}

Rgba ReadShapeColor(BitReader& in, int version) {
    if (version >= 3) return in.ReadRgba();
    Rgb c = in.ReadRgb();
    return Rgba{c.red, c.green, c.blue, 255};
}

void WriteFillStyle(BitWriter& out, const FillStyle& fill, int version) {
    out.WriteU8(fill.type);
    if (fill.type == FillStyle::kSolid) {
        WriteShapeColor(out, fill.color, version);
    } else if (fill.IsGradient()) {
        WriteMatrix(out, fill.matrix);
        // Flags share a byte with the stop count: flags 0x10 and 3 stops give 0x13. Four bits
        // limit a gradient to 15 stops.
        out.WriteU8(
            static_cast<std::uint8_t>((fill.gradientFlags & 0xF0) | (fill.stops.size() & 0x0F)));
        for (const auto& stop : fill.stops) {
            out.WriteU8(stop.ratio);
            WriteShapeColor(out, stop.color, version);
        }
        if (fill.type == FillStyle::kFocalRadialGradient) {
            out.WriteS16(static_cast<std::int16_t>(fill.focalPoint.raw));
        }
    } else {
        assert(fill.IsBitmap());
        out.WriteU16(fill.bitmapId);
        WriteMatrix(out, fill.matrix);
    }
}

// The type byte decides what follows, so an unknown type fails at once: its length cannot be known
// and later reads would be out of step. Stops are appended, so `fill` must start empty.
bool ReadFillStyle(BitReader& in, int version, FillStyle& fill,
                   std::vector<std::size_t>* bitmapIdOffsets) {
    fill.type = in.ReadU8();
    if (fill.type == FillStyle::kSolid) {
        fill.color = ReadShapeColor(in, version);
    } else if (fill.IsGradient()) {
        fill.matrix = ReadMatrix(in);
        std::uint8_t head = in.ReadU8();
        fill.gradientFlags = head & 0xF0;
        for (int i = 0; i < (head & 0x0F); ++i) {
            GradientStop stop;
            stop.ratio = in.ReadU8();
            stop.color = ReadShapeColor(in, version);
            fill.stops.push_back(stop);
        }
        if (fill.type == FillStyle::kFocalRadialGradient) {
            fill.focalPoint = Fixed8::FromRaw(in.ReadS16());
        }
    } else if (fill.IsBitmap()) {
        // Noted before the read moves on. The offset counts from the start of the reader's data,
        // and the id starts on a byte because the type byte was read just before.
        if (bitmapIdOffsets) bitmapIdOffsets->push_back(in.position());
        fill.bitmapId = in.ReadU16();
        fill.matrix = ReadMatrix(in);
    } else {
        return false;
    }
    return !in.failed();
}

void WriteStyleCount(BitWriter& out, std::size_t count) {
    if (count < 0xFF) {
        out.WriteU8(static_cast<std::uint8_t>(count));
    } else {
        out.WriteU8(0xFF);
        out.WriteU16(static_cast<std::uint16_t>(count));
    }
}

// From version 2 on, 0xFF means that a 16-bit count follows. In version 1 it is simply 255.
std::size_t ReadStyleCount(BitReader& in, int version) {
    std::size_t count = in.ReadU8();
    if (count == 0xFF && version >= 2) count = in.ReadU16();
    return count;
}

void WriteStyles(BitWriter& out, const std::vector<FillStyle>& fills,
                 const std::vector<LineStyle>& lines, int version) {
    // Version 4 line styles have extra fields that the loop below does not write. Shape records
    // refer to entries by position, counting from 1, so the order of both lists must be kept.
    assert(version < 4 && "LINESTYLE2 is not written");
    WriteStyleCount(out, fills.size());
    for (const auto& f : fills) WriteFillStyle(out, f, version);
    WriteStyleCount(out, lines.size());
    for (const auto& l : lines) {
        out.WriteU16(static_cast<std::uint16_t>(l.width.value));
        WriteShapeColor(out, l.color, version);
    }
}

bool ReadLineStyles(BitReader& in, int version, std::vector<LineStyle>& lines,
                    std::vector<std::size_t>* bitmapIdOffsets) {
    std::size_t count = ReadStyleCount(in, version);
    // The failure test stops a damaged count, which can be as high as 65535, from adding styles
    // long after the body has run out.
    for (std::size_t i = 0; i < count && !in.failed(); ++i) {
        LineStyle line;
        line.width = Twips::FromTwips(in.ReadU16());
        if (version >= 4) {
            line.flags = in.ReadU16();
            unsigned join = (line.flags >> 12) & 0x3;
            bool hasFill = (line.flags & 0x0800) != 0;
            if (join == 2) line.miterLimit = Fixed8::FromRaw(in.ReadU16());
            if (hasFill) {
                FillStyle fill;
                if (!ReadFillStyle(in, version, fill, bitmapIdOffsets)) return false;
                line.fill = fill;
            } else {
                line.color = in.ReadRgba();
            }
        } else {
            line.color = ReadShapeColor(in, version);
        }
        lines.push_back(line);
    }
    return !in.failed();
}

}  // namespace

bool ReadFillStyles(BitReader& in, int version, std::vector<FillStyle>& fills,
                    std::vector<std::size_t>* bitmapIdOffsets) {
    std::size_t count = ReadStyleCount(in, version);
    for (std::size_t i = 0; i < count; ++i) {
        FillStyle fill;
        if (!ReadFillStyle(in, version, fill, bitmapIdOffsets)) return false;
        fills.push_back(std::move(fill));
    }
    return !in.failed();
}

void WriteDefineShape(BitWriter& out, const DefineShape& tag) {
    constexpr int kVersion = 1;
    BitWriter body;
    body.WriteU16(tag.id);
    WriteRect(body, tag.bounds);
    WriteStyles(body, tag.fills, tag.lines, kVersion);
    // Index 0 means no style, so indexes run from 0 to the list size and the size itself must fit:
    // 3 fills need two bits, 4 fills need three.
    unsigned fillBits =
        BitWidth({static_cast<std::int64_t>(tag.fills.size())}, Signedness::kUnsigned);
    unsigned lineBits =
        BitWidth({static_cast<std::int64_t>(tag.lines.size())}, Signedness::kUnsigned);
    body.WriteUBits(fillBits, 4);
    body.WriteUBits(lineBits, 4);
    for (const ShapeRecord& r : tag.records) {
        switch (r.kind) {
            case ShapeRecord::Kind::kStyleChange: {
                assert(!r.newStyles && "new styles are not written");
                assert(r.moveX.has_value() == r.moveY.has_value());
                body.WriteUBits(0, 1);  // non-edge
                body.WriteUBits(0, 1);  // new styles
                body.WriteUBits(r.lineStyle ? 1 : 0, 1);
                body.WriteUBits(r.fillStyle1 ? 1 : 0, 1);
                body.WriteUBits(r.fillStyle0 ? 1 : 0, 1);
                body.WriteUBits(r.moveX ? 1 : 0, 1);
                // Values do not follow the order of their flags: the flags go line, fill 1, fill
                // 0, move, and the values move, fill 0, fill 1, line. ReadDefineShape depends on
                // this. A style change must set at least one flag, as six zero bits end the shape.
                if (r.moveX) {
                    unsigned bits = BitWidth({r.moveX->value, r.moveY->value}, Signedness::kSigned);
                    body.WriteUBits(bits, 5);
                    body.WriteSBits(r.moveX->value, bits);
                    body.WriteSBits(r.moveY->value, bits);
                }
                if (r.fillStyle0) body.WriteUBits(*r.fillStyle0, fillBits);
                if (r.fillStyle1) body.WriteUBits(*r.fillStyle1, fillBits);
                if (r.lineStyle) body.WriteUBits(*r.lineStyle, lineBits);
                break;
            }
            case ShapeRecord::Kind::kStraightEdge: {
                body.WriteUBits(1, 1);  // edge
                body.WriteUBits(1, 1);  // straight
                unsigned bits = BitWidth({r.deltaX.value, r.deltaY.value}, Signedness::kSigned);
                // The four-bit field stores the width minus 2, so widths run from 2 to 17. A width
                // of 9 is stored as 7, and the reader adds 2 back.
                if (bits < 2) bits = 2;
                body.WriteUBits(bits - 2, 4);
                // A horizontal or vertical edge stores one delta instead of two: deltas 0 and 200
                // take 17 bits in all, against 25 in the general form. If both are zero the edge
                // is written as vertical.
                bool general = r.deltaX.value != 0 && r.deltaY.value != 0;
                body.WriteUBits(general ? 1 : 0, 1);
                if (general) {
                    body.WriteSBits(r.deltaX.value, bits);
                    body.WriteSBits(r.deltaY.value, bits);
                } else {
                    bool vertical = r.deltaX.value == 0;
                    body.WriteUBits(vertical ? 1 : 0, 1);
                    body.WriteSBits(vertical ? r.deltaY.value : r.deltaX.value, bits);
                }
                break;
            }
            case ShapeRecord::Kind::kCurvedEdge: {
                body.WriteUBits(1, 1);
                body.WriteUBits(0, 1);
                // The control point and the anchor point share one width, so the largest of the
                // four deltas sets the size of the whole record.
                unsigned bits = BitWidth(
                    {r.deltaX.value, r.deltaY.value, r.anchorDeltaX.value, r.anchorDeltaY.value},
                    Signedness::kSigned);
                if (bits < 2) bits = 2;
                body.WriteUBits(bits - 2, 4);
                body.WriteSBits(r.deltaX.value, bits);
                body.WriteSBits(r.deltaY.value, bits);
                body.WriteSBits(r.anchorDeltaX.value, bits);
                body.WriteSBits(r.anchorDeltaY.value, bits);
                break;
            }
        }
    }
    body.WriteUBits(0, 6);  // end of shape
    body.Align();
    WriteTag(out, TagCode::kDefineShape, body.bytes());
}

// `version` selects the layout: colours gain alpha from 3, and edge bounds and a flag byte appear
// from 4. A null `bitmapIdOffsets` means the caller does not need the offsets, which count from
// the start of `body`.
std::optional<DefineShape> ReadDefineShape(std::span<const std::uint8_t> body, int version,
                                           std::vector<std::size_t>* bitmapIdOffsets) {
    BitReader in(body);
    DefineShape tag;
    tag.version = version;
    tag.id = in.ReadU16();
    tag.bounds = ReadRect(in);
    if (version >= 4) {
        tag.edgeBounds = ReadRect(in);
        tag.shape4Flags = in.ReadU8();
    }
    if (!ReadFillStyles(in, version, tag.fills, bitmapIdOffsets)) return std::nullopt;
    if (!ReadLineStyles(in, version, tag.lines, bitmapIdOffsets)) return std::nullopt;
    unsigned fillBits = in.ReadUBits(4);
    unsigned lineBits = in.ReadUBits(4);
    // Ends on the end record or on a failed read; in the second case Finish drops the records
    // collected so far.
    while (!in.failed()) {
        ShapeRecord r;
        if (in.ReadUBits(1) == 0) {
            unsigned flags = in.ReadUBits(5);
            if (flags == 0) break;  // end of shape
            r.kind = ShapeRecord::Kind::kStyleChange;
            if (flags & 0x01) {
                unsigned bits = in.ReadUBits(5);
                r.moveX = Twips::FromTwips(in.ReadSBits(bits));
                r.moveY = Twips::FromTwips(in.ReadSBits(bits));
            }
            if (flags & 0x02) r.fillStyle0 = in.ReadUBits(fillBits);
            if (flags & 0x04) r.fillStyle1 = in.ReadUBits(fillBits);
            if (flags & 0x08) r.lineStyle = in.ReadUBits(lineBits);
            // New tables bring new index widths for the records that follow; the indexes just read
            // used the old ones. Align comes first because style tables start on a byte while
            // records are packed bit by bit.
            if (flags & 0x10) {
                r.newStyles = true;
                in.Align();
                if (!ReadFillStyles(in, version, r.fills, bitmapIdOffsets)) return std::nullopt;
                if (!ReadLineStyles(in, version, r.lines, bitmapIdOffsets)) return std::nullopt;
                fillBits = in.ReadUBits(4);
                lineBits = in.ReadUBits(4);
            }
        } else if (in.ReadUBits(1) == 1) {
            r.kind = ShapeRecord::Kind::kStraightEdge;
            unsigned bits = in.ReadUBits(4) + 2;
            if (in.ReadUBits(1)) {
                r.deltaX = Twips::FromTwips(in.ReadSBits(bits));
                r.deltaY = Twips::FromTwips(in.ReadSBits(bits));
            } else if (in.ReadUBits(1)) {
                r.deltaY = Twips::FromTwips(in.ReadSBits(bits));
            } else {
                r.deltaX = Twips::FromTwips(in.ReadSBits(bits));
            }
        } else {
            r.kind = ShapeRecord::Kind::kCurvedEdge;
            unsigned bits = in.ReadUBits(4) + 2;
            r.deltaX = Twips::FromTwips(in.ReadSBits(bits));
            r.deltaY = Twips::FromTwips(in.ReadSBits(bits));
            r.anchorDeltaX = Twips::FromTwips(in.ReadSBits(bits));
            r.anchorDeltaY = Twips::FromTwips(in.ReadSBits(bits));
        }
        tag.records.push_back(std::move(r));
    }
    return Finish(in, std::move(tag));
}

// --- Sound --------------------------------------------------------------------------------

void WriteSoundStreamHead2(BitWriter& out, const SoundStreamHead2& tag) {
    BitWriter body;
    // Two groups of 4 + 2 + 1 + 1 bits fill two whole bytes, so the sample count starts on a byte
    // without an Align call.
    body.WriteUBits(0, 4);
    body.WriteUBits(static_cast<std::uint32_t>(tag.playbackRate), 2);
    body.WriteUBits(tag.playback16Bit ? 1 : 0, 1);
    body.WriteUBits(tag.playbackStereo ? 1 : 0, 1);
    body.WriteUBits(static_cast<std::uint32_t>(tag.format), 4);
    body.WriteUBits(static_cast<std::uint32_t>(tag.streamRate), 2);
    body.WriteUBits(tag.stream16Bit ? 1 : 0, 1);
    body.WriteUBits(tag.streamStereo ? 1 : 0, 1);
    body.WriteU16(tag.sampleCount);
    if (tag.format == SoundFormat::kMp3) body.WriteS16(tag.latencySeek);
    WriteTag(out, TagCode::kSoundStreamHead2, body.bytes());
}

std::optional<SoundStreamHead2> ReadSoundStreamHead2(std::span<const std::uint8_t> body) {
    BitReader in(body);
    SoundStreamHead2 tag;
    in.ReadUBits(4);
    tag.playbackRate = static_cast<SoundRate>(in.ReadUBits(2));
    tag.playback16Bit = in.ReadUBits(1) != 0;
    tag.playbackStereo = in.ReadUBits(1) != 0;
    tag.format = static_cast<SoundFormat>(in.ReadUBits(4));
    tag.streamRate = static_cast<SoundRate>(in.ReadUBits(2));
    tag.stream16Bit = in.ReadUBits(1) != 0;
    tag.streamStereo = in.ReadUBits(1) != 0;
    tag.sampleCount = in.ReadU16();
    // The latency field exists only for MP3. A body that stops right after the sample count is
    // accepted too, and `latencySeek` keeps its default.
    if (tag.format == SoundFormat::kMp3 && !in.AtEnd()) tag.latencySeek = in.ReadS16();
    return Finish(in, tag);
}

void WriteSoundStreamBlock(BitWriter& out, const SoundStreamBlock& tag) {
    BitWriter body;
    body.WriteU16(tag.sampleCount);
    body.WriteS16(tag.seekSamples);
    // The frames run to the end of the tag with no length of their own, so they must come last.
    body.WriteBytes(tag.mp3Frames);
    WriteTag(out, TagCode::kSoundStreamBlock, body.bytes());
}

std::optional<SoundStreamBlock> ReadSoundStreamBlock(std::span<const std::uint8_t> body) {
    BitReader in(body);
    SoundStreamBlock tag;
    tag.sampleCount = in.ReadU16();
    tag.seekSamples = in.ReadS16();
    auto rest = in.Rest();
    tag.mp3Frames.assign(rest.begin(), rest.end());
    return Finish(in, std::move(tag));
}

// --- Actions ------------------------------------------------------------------------------

bool SplitActions(std::span<const std::uint8_t> actions, std::vector<ActionRecord>& records,
                  std::string* error) {
    // Appends one record per action. The walk ends at ActionEnd, which is not recorded, or at the
    // end of the data; both count as success. After an error the records read so far remain in
    // `records`.
    BitReader in(actions);
    while (!in.AtEnd()) {
        std::size_t at = in.position();
        ActionRecord r;
        r.code = in.ReadU8();
        if (r.code == 0) return true;
        if (r.code >= 0x80) {
            std::uint16_t length = in.ReadU16();
            auto data = in.ReadBytes(length);
            if (in.failed()) {
                static const char* digits = "0123456789ABCDEF";
                std::string hex{'0', 'x', digits[r.code >> 4], digits[r.code & 15]};
                return SetError(error, "action " + hex + " at offset " + std::to_string(at) +
                                           " runs past the end");
            }
            r.data.assign(data.begin(), data.end());
        }
        records.push_back(std::move(r));
    }
    return true;
}

}  // namespace swf
