#pragma once

// One writer function per tag the movie writer emits, and a reader of the same name that
// parses the tag's body back. Writers build the body in a buffer first, then the header.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "swf/BitReader.h"
#include "swf/BitWriter.h"
#include "swf/Records.h"
#include "swf/TagCode.h"

namespace swf {

// A tag as it stands in a file: its code and its body.
struct Tag {
    TagCode code = TagCode::kEnd;
    Bytes body;
};

enum class TagHeaderForm { kShortWhenFits, kLong };

// The record header: code and length in one 16-bit word when the length is below 63,
// else the word with length 63 followed by a 32-bit length.
void WriteTagHeader(BitWriter& out, TagCode code, std::uint32_t length, TagHeaderForm form);
void WriteTag(BitWriter& out, TagCode code, std::span<const std::uint8_t> body,
              TagHeaderForm form = TagHeaderForm::kShortWhenFits);

struct TagHeader {
    std::uint16_t code = 0;
    std::uint32_t length = 0;
};
// Reads one header; nullopt (reader failed) when the bytes end first.
std::optional<TagHeader> ReadTagHeader(BitReader& in);

// Splits a tag stream (a file body after its header, or a sprite's control tags) into
// tags up to and excluding End. Fails with a message naming the offset when a tag runs past
// the end of the data.
bool ReadTags(std::span<const std::uint8_t> data, std::vector<Tag>& tags, std::string* error);

// --- Control tags -------------------------------------------------------------------------

void WriteEnd(BitWriter& out);
void WriteShowFrame(BitWriter& out);

struct SetBackgroundColor {
    Rgb color;
};
void WriteSetBackgroundColor(BitWriter& out, const SetBackgroundColor& tag);
std::optional<SetBackgroundColor> ReadSetBackgroundColor(std::span<const std::uint8_t> body);

// Action records as the ActionScript compiler produces them: WITHOUT the closing ActionEnd
// (0x00). WriteDoAction appends it; ReadDoAction strips it.
struct DoAction {
    Bytes actions;
};
void WriteDoAction(BitWriter& out, const DoAction& tag);
std::optional<DoAction> ReadDoAction(std::span<const std::uint8_t> body);

struct FrameLabel {
    std::string name;
};
void WriteFrameLabel(BitWriter& out, const FrameLabel& tag);
std::optional<FrameLabel> ReadFrameLabel(std::span<const std::uint8_t> body);

struct PlaceObject2 {
    std::uint16_t depth = 0;
    bool move = false;
    std::optional<std::uint16_t> characterId;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<std::uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<std::uint16_t> clipDepth;
    // Clip actions are read (their raw bytes) but never written by this library.
    std::optional<Bytes> clipActions;
};
void WritePlaceObject2(BitWriter& out, const PlaceObject2& tag);
std::optional<PlaceObject2> ReadPlaceObject2(std::span<const std::uint8_t> body);

// --- Definitions --------------------------------------------------------------------------

struct DefineSprite {
    std::uint16_t id = 0;
    std::uint16_t frameCount = 0;
    Bytes controlTags;  // the encoded control tags, without the closing End (see ReadTags)
};
void WriteDefineSprite(BitWriter& out, const DefineSprite& tag);
std::optional<DefineSprite> ReadDefineSprite(std::span<const std::uint8_t> body);

// The JPEG stream is stored as given (a whole baseline JPEG file).
struct DefineBitsJpeg2 {
    std::uint16_t id = 0;
    Bytes imageData;
};
void WriteDefineBitsJpeg2(BitWriter& out, const DefineBitsJpeg2& tag);
std::optional<DefineBitsJpeg2> ReadDefineBitsJpeg2(std::span<const std::uint8_t> body);

struct GradientStop {
    std::uint8_t ratio = 0;
    Rgba color;
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct FillStyle {
    enum Type : std::uint8_t {
        kSolid = 0x00,
        kLinearGradient = 0x10,
        kRadialGradient = 0x12,
        kFocalRadialGradient = 0x13,
        kRepeatingBitmap = 0x40,
        kClippedBitmap = 0x41,
        kNonSmoothedRepeatingBitmap = 0x42,
        kNonSmoothedClippedBitmap = 0x43,
    };
    std::uint8_t type = kSolid;
    Rgba color;                       // solid
    Matrix matrix;                    // gradient and bitmap
    std::uint8_t gradientFlags = 0;   // spread and interpolation modes
    std::vector<GradientStop> stops;  // gradient
    Fixed8 focalPoint;                // focal gradient
    std::uint16_t bitmapId = 0;       // bitmap
    bool IsBitmap() const { return type >= kRepeatingBitmap && type <= kNonSmoothedClippedBitmap; }
    bool IsGradient() const {
        return type == kLinearGradient || type == kRadialGradient || type == kFocalRadialGradient;
    }
    friend bool operator==(const FillStyle&, const FillStyle&) = default;
};

struct LineStyle {
    Twips width;
    Rgba color;
    // DefineShape4 only (LINESTYLE2): the flag bits, miter limit and fill.
    std::uint16_t flags = 0;
    Fixed8 miterLimit;
    std::optional<FillStyle> fill;
    friend bool operator==(const LineStyle&, const LineStyle&) = default;
};

struct ShapeRecord {
    enum class Kind { kStyleChange, kStraightEdge, kCurvedEdge };
    Kind kind = Kind::kStyleChange;
    // Style change: every field optional.
    std::optional<Twips> moveX, moveY;
    std::optional<std::uint32_t> fillStyle0, fillStyle1, lineStyle;
    bool newStyles = false;
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    // Straight edge: delta; curved edge: control delta then anchor delta.
    Twips deltaX, deltaY, anchorDeltaX, anchorDeltaY;
    friend bool operator==(const ShapeRecord&, const ShapeRecord&) = default;
};

// DefineShape1..4. The writer emits version 1 (RGB colours) only; the reader takes all four
// and reports where each bitmap id sits in the body so that imports can renumber them.
struct DefineShape {
    int version = 1;
    std::uint16_t id = 0;
    Rect bounds;
    Rect edgeBounds;  // version 4
    std::uint8_t shape4Flags = 0;
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    std::vector<ShapeRecord> records;
    friend bool operator==(const DefineShape&, const DefineShape&) = default;
};
void WriteDefineShape(BitWriter& out, const DefineShape& tag);
std::optional<DefineShape> ReadDefineShape(std::span<const std::uint8_t> body, int version,
                                           std::vector<std::size_t>* bitmapIdOffsets = nullptr);
// Reads a FILLSTYLEARRAY (shape versions 1-4) and notes the offsets of bitmap ids.
bool ReadFillStyles(BitReader& in, int version, std::vector<FillStyle>& fills,
                    std::vector<std::size_t>* bitmapIdOffsets);

// --- Sound --------------------------------------------------------------------------------

enum class SoundRate : std::uint8_t { k5512 = 0, k11025 = 1, k22050 = 2, k44100 = 3 };
enum class SoundFormat : std::uint8_t { kUncompressed = 0, kAdpcm = 1, kMp3 = 2 };

struct SoundStreamHead2 {
    SoundRate playbackRate = SoundRate::k44100;
    bool playback16Bit = true;
    bool playbackStereo = true;
    SoundFormat format = SoundFormat::kMp3;
    SoundRate streamRate = SoundRate::k44100;
    bool stream16Bit = true;
    bool streamStereo = true;
    std::uint16_t sampleCount = 0;  // average samples per frame
    std::int16_t latencySeek = 0;   // MP3 only
    friend bool operator==(const SoundStreamHead2&, const SoundStreamHead2&) = default;
};
void WriteSoundStreamHead2(BitWriter& out, const SoundStreamHead2& tag);
std::optional<SoundStreamHead2> ReadSoundStreamHead2(std::span<const std::uint8_t> body);

// MP3 stream block: the samples it holds, the samples to skip, then whole MP3 frames.
struct SoundStreamBlock {
    std::uint16_t sampleCount = 0;
    std::int16_t seekSamples = 0;
    Bytes mp3Frames;
    friend bool operator==(const SoundStreamBlock&, const SoundStreamBlock&) = default;
};
void WriteSoundStreamBlock(BitWriter& out, const SoundStreamBlock& tag);
std::optional<SoundStreamBlock> ReadSoundStreamBlock(std::span<const std::uint8_t> body);

// --- Actions ------------------------------------------------------------------------------

struct ActionRecord {
    std::uint8_t code = 0;
    Bytes data;  // empty for codes below 0x80
};
// Splits action bytes into records, stopping at ActionEnd or the end of the data.
bool SplitActions(std::span<const std::uint8_t> actions, std::vector<ActionRecord>& records,
                  std::string* error = nullptr);

}  // namespace swf
