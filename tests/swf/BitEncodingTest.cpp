/*
 * Checks the bit-level SWF encoders and decoders against byte sequences worked out by hand. Encode
 * runs a writer into a fresh BitWriter; the tests compare the bytes, then usually read them back
 * through a BitReader. The byte comparison matters because a writer and reader sharing the same
 * mistake would still round-trip. The last tests feed handmade input straight to the readers,
 * covering truncated data and where an action list stops.
 */
#include <gtest/gtest.h>

#include "swf/BitReader.h"
#include "swf/BitWriter.h"
#include "swf/Records.h"
#include "swf/Tags.h"

namespace swf {
namespace {

// Signed widths include a sign bit, and one width must fit the whole list. 11000 lies below 2^14,
// so it takes 14 bits plus the sign, 15 in all; -1 is a lone sign bit, and 0 needs none.
TEST(BitWidthTest, SignedAndUnsignedWidths) {
    EXPECT_EQ(BitWidth({0}, Signedness::kSigned), 0u);
    EXPECT_EQ(BitWidth({1}, Signedness::kSigned), 2u);
    EXPECT_EQ(BitWidth({-1}, Signedness::kSigned), 1u);
    EXPECT_EQ(BitWidth({-2}, Signedness::kSigned), 2u);
    EXPECT_EQ(BitWidth({11000, -5}, Signedness::kSigned), 15u);
    EXPECT_EQ(BitWidth({1}, Signedness::kUnsigned), 1u);
    EXPECT_EQ(BitWidth({255, 3}, Signedness::kUnsigned), 8u);
}

Bytes Encode(auto write) {
    BitWriter out;
    write(out);
    return out.Take();
}

TEST(RectTest, StageOf550By400PixelsMatchesHandEncoding) {
    Rect r{Twips{}, Twips::FromPixels(550), Twips{}, Twips::FromPixels(400)};
    Bytes bytes = Encode([&](BitWriter& out) { WriteRect(out, r); });
    // 550 and 400 pixels are 11000 and 8000 twips. The 5-bit width holds 15 (01111), then come
    // four 15-bit fields: 65 bits, zero-padded to nine bytes.
    EXPECT_EQ(bytes, (Bytes{0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00}));
    BitReader in(bytes);
    EXPECT_EQ(ReadRect(in), r);
    // Seven padding bits follow the last field, and they must not count as unread data.
    EXPECT_TRUE(in.AtEnd());
}

TEST(RectTest, NegativeCornerUsesTwosComplement) {
    Rect r{Twips::FromTwips(-1), Twips::FromTwips(1), Twips::FromTwips(0), Twips::FromTwips(0)};
    // Nbits 2: 00010 11 01 00 00, padded
    Bytes bytes = Encode([&](BitWriter& out) { WriteRect(out, r); });
    EXPECT_EQ(bytes, (Bytes{0x16, 0x80}));
    BitReader in(bytes);
    EXPECT_EQ(ReadRect(in), r);
}

TEST(MatrixTest, HandEncodedCases) {
    struct Case {
        const char* name;
        Matrix matrix;
        Bytes expected;
    };
    Matrix scaled;
    // 20.0 in 16.16 is 0x140000, 21 bits plus a sign. The width field is therefore 22 (10110),
    // giving 1 10110, two 22-bit values, 0 and 00000: exactly 56 bits.
    scaled.scaleX = scaled.scaleY = Fixed16::FromDouble(20.0);
    Matrix rotated;
    rotated.rotateSkew0 = Fixed16::FromRaw(1);
    rotated.rotateSkew1 = Fixed16::FromRaw(-1);
    const Case cases[] = {
        {"identity", Matrix{}, {0x00}},
        {"translate 20,40 twips",
         Matrix::Translation(Twips::FromTwips(20), Twips::FromTwips(40)),
         {0x0E, 0x51, 0x40}},
        {"scale 20", scaled, {0xD9, 0x40, 0x00, 0x05, 0x00, 0x00, 0x00}},
        // 0 1 00010 01 11 00000 -> 01000100 11100000
        {"skew +-1/65536", rotated, {0x44, 0xE0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = Encode([&](BitWriter& out) { WriteMatrix(out, c.matrix); });
        EXPECT_EQ(bytes, c.expected);
        BitReader in(bytes);
        EXPECT_EQ(ReadMatrix(in), c.matrix);
        EXPECT_FALSE(in.failed());
    }
}

TEST(ColorTransformTest, HandEncodedCases) {
    struct Case {
        const char* name;
        ColorTransform cx;
        Bytes expected;
    };
    ColorTransform halfAlpha;
    // In 8.8 fixed point 0.5 is 128, but the untouched colour multipliers stay at 256, which needs
    // 10 signed bits. All four terms share that width: 0 1 1010 and four 10-bit values, 46 bits.
    halfAlpha.multAlpha = Fixed8::FromDouble(0.5);
    ColorTransform addOnly;
    addOnly.addRed = 1;
    addOnly.addAlpha = -1;
    const Case cases[] = {
        {"neutral", ColorTransform{}, {0x00}},
        {"alpha 0.5", halfAlpha, {0x69, 0x00, 0x40, 0x10, 0x02, 0x00}},
        // 1 0 0010 01 00 00 11 -> 10001001 000011(00)
        {"add +1 red, -1 alpha", addOnly, {0x89, 0x0C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = Encode([&](BitWriter& out) { WriteColorTransformWithAlpha(out, c.cx); });
        EXPECT_EQ(bytes, c.expected);
        BitReader in(bytes);
        EXPECT_EQ(ReadColorTransformWithAlpha(in), c.cx);
    }
}

TEST(TagHeaderTest, ShortAndLongForms) {
    struct Case {
        TagCode code;
        std::uint32_t length;
        TagHeaderForm form;
        Bytes expected;
    };
    // The short header is a little-endian 16-bit code * 64 + length. DoAction (12) with length 62
    // gives 0x033E; 63 is the marker for a following 32-bit length, so a real length of 63 already
    // needs the long form. kLong forces that form even for 10.
    const Case cases[] = {
        {TagCode::kShowFrame, 0, TagHeaderForm::kShortWhenFits, {0x40, 0x00}},
        {TagCode::kDoAction, 62, TagHeaderForm::kShortWhenFits, {0x3E, 0x03}},
        {TagCode::kDoAction,
         63,
         TagHeaderForm::kShortWhenFits,
         {0x3F, 0x03, 0x3F, 0x00, 0x00, 0x00}},
        {TagCode::kDefineBitsJpeg2, 10, TagHeaderForm::kLong, {0x7F, 0x05, 0x0A, 0x00, 0x00, 0x00}},
        {TagCode::kDefineSprite,
         0x12345,
         TagHeaderForm::kShortWhenFits,
         {0xFF, 0x09, 0x45, 0x23, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        // Both DoAction cases trace as 12, so tell them apart by the length in the failure output.
        SCOPED_TRACE(static_cast<int>(c.code));
        Bytes bytes =
            Encode([&](BitWriter& out) { WriteTagHeader(out, c.code, c.length, c.form); });
        EXPECT_EQ(bytes, c.expected);
        BitReader in(bytes);
        auto header = ReadTagHeader(in);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->code, ToNumber(c.code));
        EXPECT_EQ(header->length, c.length);
    }
}

TEST(BitReaderTest, ReadingPastTheEndFails) {
    Bytes bytes{0x01};
    BitReader in(bytes);
    in.ReadU16();
    EXPECT_TRUE(in.failed());
}

TEST(TagStreamTest, TagRunningPastTheDataIsAnError) {
    Bytes bytes{0x05, 0x03, 0x07};  // DoAction claiming 5 bytes, one present
    std::vector<Tag> tags;
    std::string error;
    EXPECT_FALSE(ReadTags(bytes, tags, &error));
    EXPECT_NE(error.find("runs past"), std::string::npos) << error;
}

TEST(ActionRecordsTest, SplitsShortAndLongRecordsUpToActionEnd) {
    // ActionPush "a" (0x96, length 3: type 0, 'a', 0), ActionTrace (0x26), ActionEnd, junk.
    Bytes actions{0x96, 0x03, 0x00, 0x00, 'a', 0x00, 0x26, 0x00, 0x07};
    std::vector<ActionRecord> records;
    ASSERT_TRUE(SplitActions(actions, records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].code, 0x96);
    EXPECT_EQ(records[0].data, (Bytes{0x00, 'a', 0x00}));
    EXPECT_EQ(records[1].code, 0x26);
    EXPECT_TRUE(records[1].data.empty());

    // The push claims five bytes but has one; the error must name the action code.
    Bytes cut{0x96, 0x05, 0x00, 0x00};
    records.clear();
    std::string error;
    EXPECT_FALSE(SplitActions(cut, records, &error));
    EXPECT_NE(error.find("0x96"), std::string::npos) << error;
}

}  // namespace
}  // namespace swf
