/*
 * Checks the image decoders against pictures that the fixtures encode in memory, so the expected
 * pixels are known without sample files. Most tests encode a four-colour picture, pass it to the
 * general entry point or straight to one format's decoder, then look at pixels, sizes or the error
 * text. The rest damage the encoded bytes, lower the pixel limit or serve the file in pieces
 * through a callback. Failure tests want a false result, and many also an empty image or a given
 * reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ImageFixtures.h"
#include "image/Decoders.h"

using namespace fixtures;
using image::Bytes;
using image::DecodeRequest;
using image::ImageType;

namespace {

// Many callers pass a temporary string. It lives until the end of the full expression, so its
// bytes are still there while the decoder in the same expression runs.
Bytes AsBytes(const std::string& s) {
    return Bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// One row of the format table: how to encode the picture, which type detection must report, and
// how far the colours may drift. The name also becomes part of the test's name.
struct FormatCase {
    const char* name;
    std::function<std::string(const Image&)> write;
    ImageType type;
    int tolerance;  // lossy formats differ a little
};

class QuadrantFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(QuadrantFormats, DecodesTheFourColoursAtKnownPoints) {
    const FormatCase& c = GetParam();
    // Width and height differ, so a decoder that swaps them fails at once.
    const int w = 64, h = 48;
    const std::string file = c.write(Quadrants(w, h));
    EXPECT_EQ(image::DetectImageType(AsBytes(file)), c.type);
    Image img;
    std::string error;
    ASSERT_TRUE(image::DecodeImage(AsBytes(file), DecodeRequest{}, img, error)) << error;
    ASSERT_EQ(img.Width(), w);
    ASSERT_EQ(img.Height(), h);
    EXPECT_EQ(img.Info().nSourceWidth, w);
    EXPECT_EQ(img.Info().nSourceHeight, h);
    // Four points lie near the corners and two just either side of the centre: for 64 x 48 these
    // are (29, 21) and (34, 26), around (32, 24). A picture shifted by a few pixels fails there,
    // while the small gap keeps the points off the colour edge, where lossy formats blur.
    const int pts[][2] = {{4, 4},
                          {w - 5, 4},
                          {4, h - 5},
                          {w - 5, h - 5},
                          {w / 2 - 3, h / 2 - 3},
                          {w / 2 + 2, h / 2 + 2}};
    for (const auto& p : pts) {
        const Rgb want = QuadrantColour(w, h, p[0], p[1]);
        const Rgb got = img.Pixel(p[0], p[1]);
        EXPECT_TRUE(Near(got, want, c.tolerance))
            << c.name << " at " << p[0] << "," << p[1] << ": got " << int(got.r) << " "
            << int(got.g) << " " << int(got.b);
    }
    // A quarter turn clockwise brings blue to the top-left and red to the top-right.
    ASSERT_TRUE(img.Rotate(90));
    // The turned picture is 48 wide and 64 high, so h now bounds x and w bounds y. A source pixel
    // (x, y) lands at (h - 1 - y, x): the blue one at (4, 43) moves to (4, 4), and the red one at
    // (4, 4) moves to (43, 4).
    ASSERT_EQ(img.Width(), h);
    EXPECT_TRUE(Near(img.Pixel(4, 4), kBlue, c.tolerance)) << c.name;
    EXPECT_TRUE(Near(img.Pixel(h - 5, 4), kRed, c.tolerance)) << c.name;
    EXPECT_TRUE(Near(img.Pixel(4, w - 5), kWhite, c.tolerance)) << c.name;
    EXPECT_TRUE(Near(img.Pixel(h - 5, w - 5), kGreen, c.tolerance)) << c.name;
}

// The case names must be unique and use only letters, digits and underscores, since GoogleTest
// builds test names from them. A writer that takes more than the image is wrapped in a lambda,
// because std::function does not carry default arguments. The JPEG rows allow a drift of 24; the
// others, JPEG 2000 included, use a tolerance of 0.
INSTANTIATE_TEST_SUITE_P(
    AllFormats, QuadrantFormats,
    ::testing::Values(
        FormatCase{"jpeg", [](const Image& i) { return Jpeg(i); }, ImageType::Jpeg, 24},
        FormatCase{"progressive_jpeg", ProgressiveJpeg, ImageType::Jpeg, 24},
        FormatCase{"cmyk_jpeg_adobe", [](const Image& i) { return CmykJpeg(i, true); },
                   ImageType::Jpeg, 24},
        FormatCase{"cmyk_jpeg_plain", [](const Image& i) { return CmykJpeg(i, false); },
                   ImageType::Jpeg, 24},
        FormatCase{"ycck_jpeg", [](const Image& i) { return CmykJpeg(i, true, true); },
                   ImageType::Jpeg, 24},
        FormatCase{"palette_png", PalettePng, ImageType::Png, 0},
        FormatCase{"rgba_png", [](const Image& i) { return RgbaPng(i, 255); }, ImageType::Png, 0},
        FormatCase{"palette_gif", [](const Image& i) { return PaletteGif(i, false); },
                   ImageType::Gif, 0},
        FormatCase{"interlaced_gif", [](const Image& i) { return PaletteGif(i, true); },
                   ImageType::Gif, 0},
        FormatCase{"tiff_16bit", Tiff16, ImageType::Tiff, 0},
        FormatCase{"tiff_palette", PaletteTiff, ImageType::Tiff, 0},
        FormatCase{"tiff_cmyk", CmykTiff, ImageType::Tiff, 0},
        FormatCase{"bmp24", [](const Image& i) { return Bmp24(i); }, ImageType::Bmp, 0},
        FormatCase{"bmp24_top_down", [](const Image& i) { return Bmp24(i, true); }, ImageType::Bmp,
                   0},
        FormatCase{"bmp_rle8", Bmp8Rle, ImageType::Bmp, 0},
        FormatCase{"bmp_rle4", Bmp4Rle, ImageType::Bmp, 0},
        FormatCase{"bmp16_bitfields", Bmp16, ImageType::Bmp, 0},
        FormatCase{"bmp32", Bmp32, ImageType::Bmp, 0}, FormatCase{"pcx8", Pcx8, ImageType::Pcx, 0},
        FormatCase{"pcx24", Pcx24, ImageType::Pcx, 0},
        FormatCase{"pcx_4_planes", Pcx4Planes, ImageType::Pcx, 0},
        FormatCase{"jp2", [](const Image& i) { return Jp2(i); }, ImageType::Jpeg2000, 0},
        FormatCase{"j2k_codestream", [](const Image& i) { return Jp2(i, true); },
                   ImageType::Jpeg2000, 0}),
    [](const ::testing::TestParamInfo<FormatCase>& p) { return std::string(p.param.name); });

TEST(GreyInput, GreyPngJpegAndJp2BecomeEqualRgb) {
    Image img;
    std::string error;
    // Column x has grey level 10 * x, so the 20 columns run from 0 to 190 and fit a byte. Column
    // 13 must therefore read 130 in all three channels.
    const std::string png =
        GreyPng(20, 10, [](int x, int) { return static_cast<std::uint8_t>(x * 10); });
    ASSERT_TRUE(image::DecodePng(AsBytes(png), DecodeRequest{}, img, error)) << error;
    EXPECT_EQ(img.Pixel(0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(img.Pixel(13, 5), (Rgb{130, 130, 130}));
    EXPECT_EQ(img.Pixel(19, 9), (Rgb{190, 190, 190}));

    ASSERT_TRUE(image::DecodeJpeg(AsBytes(GreyJpeg(16, 16, 77)), DecodeRequest{}, img, error))
        << error;
    // JPEG is lossy even for a flat grey, so one level of drift is allowed; the PNG and JPEG 2000
    // checks are exact.
    EXPECT_TRUE(Near(img.Pixel(8, 8), Rgb{77, 77, 77}, 1));

    ASSERT_TRUE(image::DecodeJpeg2000(AsBytes(GreyJp2(16, 16, 200)), DecodeRequest{}, img, error))
        << error;
    EXPECT_EQ(img.Pixel(3, 12), (Rgb{200, 200, 200}));
}

TEST(BlackAndWhiteBmp, UsesItsTwoColourPalette) {
    Image img;
    std::string error;
    // At one bit per pixel a row of 40 takes 5 bytes, which BMP pads to 8. A decoder that ignores
    // the padding would read the lower rows from the wrong place.
    ASSERT_TRUE(image::DecodeBmp(AsBytes(Bmp1(Quadrants(40, 20))), DecodeRequest{}, img, error))
        << error;
    EXPECT_EQ(img.Pixel(2, 2), kBlack);    // red is dark
    EXPECT_EQ(img.Pixel(37, 17), kWhite);  // white stays white
}

TEST(GifTransparency, TransparentPixelsShowTheBackground) {
    // Index 0 (red, the first colour met) is transparent; the screen background is index 0
    // too, so the red area keeps the background colour rather than turning black.
    Image img;
    std::string error;
    ASSERT_TRUE(image::DecodeGif(AsBytes(PaletteGif(Quadrants(16, 16), false, 1)), DecodeRequest{},
                                 img, error))
        << error;
    // Both points read red for different reasons. The first lies in the red quadrant and is drawn.
    // The second lies in the green one, whose pixels are skipped, so the background shows instead.
    EXPECT_EQ(img.Pixel(2, 2), kRed);
    EXPECT_EQ(img.Pixel(12, 2), kRed);  // green was transparent: background (palette 0) shows
}

TEST(Detection, ContentDecidesNotTheName) {
    // Text without a known signature and input with no bytes at all both give Unknown, so
    // detection has to check the length before it looks at leading bytes.
    EXPECT_EQ(image::DetectImageType(AsBytes(std::string("hello world"))), ImageType::Unknown);
    EXPECT_EQ(image::DetectImageType(AsBytes(std::string())), ImageType::Unknown);
    EXPECT_EQ(image::DetectImageType(AsBytes(PalettePng(Quadrants(4, 4)))), ImageType::Png);
}

// Every decoder must refuse damaged input cleanly: no crash, no half image.
TEST(CorruptInput, TruncatedFilesFailWithAnEmptyImage) {
    const Image q = Quadrants(64, 48);
    const std::vector<std::pair<const char*, std::string>> files = {
        {"jpeg", Jpeg(q)},   {"png", PalettePng(q)}, {"gif", PaletteGif(q, false)},
        {"tiff", Tiff16(q)}, {"bmp", Bmp24(q)},      {"bmp_rle", Bmp8Rle(q)},
        {"pcx", Pcx24(q)},   {"jp2", Jp2(q)},
    };
    for (const auto& [name, full] : files) {
        // The product is rounded down, and 0.0 gives an empty file. At 0.9 the headers and most of
        // the data are present, so a decoder may have filled many rows before it finds the end
        // missing, and still has to fail.
        for (double fraction : {0.0, 0.1, 0.5, 0.9}) {
            const std::string cut = full.substr(
                0, static_cast<std::size_t>(static_cast<double>(full.size()) * fraction));
            // Starting with a 5 x 5 image shows that a failed decode empties its output rather
            // than leaving the earlier picture in place.
            Image img(5, 5);
            std::string error;
            EXPECT_FALSE(image::DecodeImage(AsBytes(cut), DecodeRequest{}, img, error))
                << name << " cut at " << fraction;
            EXPECT_FALSE(img.IsValid()) << name << " cut at " << fraction;
            EXPECT_FALSE(error.empty()) << name;
        }
    }
}

// Calling the decoders directly skips type detection, so each has to recognise foreign data by
// itself. Six get a PNG, and the PNG decoder gets a JPEG.
TEST(CorruptInput, DecodersRejectOtherFormats) {
    const std::string png = PalettePng(Quadrants(8, 8));
    Image img;
    std::string error;
    EXPECT_FALSE(image::DecodeJpeg(AsBytes(png), DecodeRequest{}, img, error));
    EXPECT_FALSE(image::DecodeGif(AsBytes(png), DecodeRequest{}, img, error));
    EXPECT_FALSE(image::DecodeTiff(AsBytes(png), DecodeRequest{}, img, error));
    EXPECT_FALSE(image::DecodeBmp(AsBytes(png), DecodeRequest{}, img, error));
    EXPECT_FALSE(image::DecodePcx(AsBytes(png), DecodeRequest{}, img, error));
    EXPECT_FALSE(image::DecodeJpeg2000(AsBytes(png), DecodeRequest{}, img, error));
    EXPECT_FALSE(image::DecodePng(AsBytes(Jpeg(Quadrants(8, 8))), DecodeRequest{}, img, error));
}

TEST(CorruptInput, HugeDeclaredSizesAreRefusedBeforeAllocating) {
    DecodeRequest small;
    // The picture has 64 * 48 = 3072 pixels, about three times this limit, so these otherwise
    // valid files must fail on size alone.
    small.maxPixels = 1000;
    Image img;
    std::string error;
    const Image q = Quadrants(64, 48);
    EXPECT_FALSE(image::DecodeJpeg(AsBytes(Jpeg(q)), small, img, error));
    EXPECT_NE(error.find("not supported"), std::string::npos) << error;
    EXPECT_FALSE(image::DecodePng(AsBytes(PalettePng(q)), small, img, error));
    EXPECT_FALSE(image::DecodeBmp(AsBytes(Bmp24(q)), small, img, error));
    EXPECT_FALSE(image::DecodePcx(AsBytes(Pcx8(q)), small, img, error));
    EXPECT_FALSE(image::DecodeGif(AsBytes(PaletteGif(q, false)), small, img, error));
    EXPECT_FALSE(image::DecodeTiff(AsBytes(Tiff16(q)), small, img, error));
    EXPECT_FALSE(image::DecodeJpeg2000(AsBytes(Jp2(q)), small, img, error));

    // A bitmap header claiming 60000 x 60000 pixels in a few bytes.
    std::string bmp = Bmp24(Quadrants(4, 4));
    const std::uint32_t big = 60000;
    // Offsets 18 and 22 hold the width and height in a BMP header, low byte first: 60000 is
    // 0xEA60, stored as 60 EA 00 00. The product, 3.6 billion pixels, does not fit a signed 32-bit
    // integer, so a size check done in that type would go wrong.
    for (int i = 0; i < 4; ++i) {
        bmp[18 + i] = static_cast<char>((big >> (8 * i)) & 0xFF);
        bmp[22 + i] = static_cast<char>((big >> (8 * i)) & 0xFF);
    }
    // This uses the default request, so the refusal does not depend on the lowered limit above.
    EXPECT_FALSE(image::DecodeBmp(AsBytes(bmp), DecodeRequest{}, img, error));
    EXPECT_FALSE(img.IsValid());
}

}  // namespace

namespace {

// A few hundred bytes declaring thousands of one-pixel tiles once kept openjpeg busy for
// seconds while it prepared them; such files are refused from their size segment.
TEST(CorruptInput, TinyTileGridIsRefusedBeforeDecoding) {
    // The bare codestream is needed here, because the boxes of a JP2 file would shift the offsets
    // patched below.
    std::string j2k = Jp2(Quadrants(64, 48), true);
    // These fields are big-endian, so the bytes 0, 0, 0, 1 make each tile one pixel wide and high.
    // The 64 x 48 picture then declares 3072 tiles.
    for (int offset : {24, 28}) {  // XTsiz and YTsiz of the SIZ segment
        j2k[static_cast<std::size_t>(offset)] = 0;
        j2k[static_cast<std::size_t>(offset) + 1] = 0;
        j2k[static_cast<std::size_t>(offset) + 2] = 0;
        j2k[static_cast<std::size_t>(offset) + 3] = 1;
    }
    Image img;
    std::string error;
    EXPECT_FALSE(image::DecodeJpeg2000(AsBytes(j2k), DecodeRequest{}, img, error));
    // Checking for this word shows that the tile grid caused the refusal, not some other damage
    // from the patching.
    EXPECT_NE(error.find("tiles"), std::string::npos) << error;
    EXPECT_FALSE(img.IsValid());
}

}  // namespace

namespace {

// Serves `file` in pieces of `piece` bytes; fails with "disk gone" once `failAt` bytes are
// served.
image::ReadMore PieceReader(const std::string& file, std::size_t piece, std::size_t* at,
                            std::size_t failAt = std::string::npos) {
    // The file is captured by reference and the position belongs to the caller, so both must
    // outlive the returned reader.
    return [&file, piece, at, failAt](std::uint8_t* buffer, std::size_t size, std::string& error) {
        // The limit is tested only when a call starts, so a piece may run past it: with pieces of
        // 1000 and a limit of 1500, two are served and the third call fails at 2000.
        if (*at >= failAt) {
            error = "disk gone";
            // A negative result means failure, while 0 means the end of the file. The suffix
            // matters: a lambda's return type is deduced, so both returns must be long.
            return -1L;
        }
        // Serves the smallest of the buffer, the piece and what is left. With 20 bytes in pieces
        // of 7, a large enough buffer gets 7, 7, 6 and then 0.
        const std::size_t n = std::min({size, piece, file.size() - *at});
        std::memcpy(buffer, file.data() + *at, n);
        *at += n;
        return static_cast<long>(n);
    };
}

}  // namespace

// A picture read piece by piece decodes to the same pixels as the whole file, whatever the
// size of the pieces (JPEG markers and skipped segments straddle them), at every DCT scale.
TEST(PieceByPiece, DecodesTheSamePixelsAsTheWholeFile) {
    const Image q = Quadrants(64, 48);
    // The Exif case embeds a complete 16 x 12 JPEG, whose markers must not be taken for those of
    // the picture itself.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"jpeg", Jpeg(q)},
        {"jpeg with Exif",
         WithExif(Jpeg(q), "2024:05:01 10:00:00", 64, 48, Jpeg(Quadrants(16, 12)))},
        {"progressive jpeg", ProgressiveJpeg(q)},
        {"cmyk jpeg", CmykJpeg(q, true)},
        {"png", PalettePng(q)},
        {"bmp", Bmp24(q)},
    };
    for (const auto& [name, file] : files) {
        for (const int denom : {1, 4}) {
            DecodeRequest request;
            // The callback ignores its arguments and returns the same denominator for the whole
            // and the piecewise decode, so their sizes can be compared directly.
            request.jpegScale = [denom](int, int) { return denom; };
            Image whole;
            std::string error;
            ASSERT_TRUE(image::DecodeImage(AsBytes(file), request, whole, error)) << name << error;
            // Single bytes split every multi-byte field, and 7 keeps the cuts from lining up with
            // fields of two or four bytes. The largest size exceeds the bitmap's 9216 bytes of
            // pixels, so there the decoder's buffer sets the pace.
            for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{100000}}) {
                SCOPED_TRACE(std::string(name) + ", pieces of " + std::to_string(piece));
                // The position starts at 0 for each decode; carried over from the last one, it
                // would make the file look already finished.
                std::size_t at = 0;
                std::string kept;
                Image pieces;
                ASSERT_TRUE(image::DecodeImageFrom(PieceReader(file, piece, &at), request, pieces,
                                                   error, kept))
                    << error;
                ASSERT_EQ(pieces.Width(), whole.Width());
                ASSERT_EQ(pieces.Height(), whole.Height());
                // Whole strides are compared, so any bytes after the last pixel of a row have to
                // match too.
                for (int y = 0; y < whole.Height(); ++y)
                    ASSERT_EQ(std::memcmp(pieces.Row(y), whole.Row(y), whole.Stride()), 0) << y;
                // Even when the JPEG is decoded at a reduced scale, the reported source width
                // stays that of the file.
                EXPECT_EQ(pieces.Info().nSourceWidth, 64);
            }
        }
    }
}

// A file that ends early or cannot be read further fails with an empty image and the reason.
TEST(PieceByPiece, ShortOrUnreadableFilesFail) {
    const Image q = Quadrants(256, 192);
    const std::string jpeg = Jpeg(q), png = PalettePng(q);
    // A limit of npos means reading never fails and the file simply ends. The reason is a fragment
    // that the error text must contain.
    struct Case {
        const char* name;
        std::string file;
        std::size_t failAt;
        const char* reason;
    };
    // Ending early and failing to read are told apart: the first gets the decoder's own message,
    // while the reader's text must reach the caller even when the very first read fails. An empty
    // file counts as not being an image, not as a read error.
    const Case cases[] = {
        {"jpeg cut in its data", jpeg.substr(0, jpeg.size() * 9 / 10), std::string::npos,
         "ends before"},
        {"jpeg unreadable in its data", jpeg, jpeg.size() * 9 / 10, "disk gone"},
        {"jpeg unreadable at once", jpeg, 0, "disk gone"},
        {"png unreadable", png, png.size() / 2, "disk gone"},
        {"empty", std::string(), std::string::npos, "not an image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t at = 0;
        std::string error, kept;
        Image img(5, 5);
        EXPECT_FALSE(image::DecodeImageFrom(PieceReader(c.file, 1000, &at, c.failAt),
                                            DecodeRequest{}, img, error, kept));
        EXPECT_FALSE(img.IsValid());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Each decode counts once, whichever way the file comes in.
TEST(PieceByPiece, DecodesAreCounted) {
    const std::string jpeg = Jpeg(Quadrants(16, 16));
    // The counter already includes decodes made by earlier tests in the same process, so only the
    // difference is meaningful.
    const std::uint64_t before = image::DecodeImageCalls();
    Image img;
    std::string error, kept;
    std::size_t at = 0;
    ASSERT_TRUE(image::DecodeImage(AsBytes(jpeg), DecodeRequest{}, img, error));
    ASSERT_TRUE(
        image::DecodeImageFrom(PieceReader(jpeg, 64, &at), DecodeRequest{}, img, error, kept));
    // Two calls must add exactly 2: the piecewise route must not count itself again if it shares
    // code with the other one.
    EXPECT_EQ(image::DecodeImageCalls() - before, 2u);
}
