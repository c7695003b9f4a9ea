/*
 * Builds small pictures in memory and checks what comes back from rotating, copying, resizing, box
 * fitting and JPEG encoding them. Quadrant pictures carry a different colour in each quarter, so a
 * few pixel reads tell whether the content moved, mirrored or stayed. Lossless steps are compared
 * exactly, while pixels that went through JPEG are compared within a tolerance. The failure tests
 * also look at what a refused call leaves behind: the image, the output list or the file on disk.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ImageFixtures.h"
#include "image/Decoders.h"
#include "image/JpegCodec.h"
#include "image/Resize.h"

using namespace fixtures;

namespace {

image::Bytes AsBytes(const std::string& s) {
    return image::Bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Corner colours of a quadrant image after each rotation (clockwise): top-left, top-right,
// bottom-left, bottom-right.
struct RotationCase {
    int degrees;
    Rgb tl, tr, bl, br;
    // True for an odd number of quarter turns, where width and height change places.
    bool swapsSize;
};

class Rotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(Rotation, MovesTheCornersClockwise) {
    const RotationCase& c = GetParam();
    Image img = Quadrants(30, 20);
    // Set by hand to the width before the turn, so that a rotation that rewrote it to the new
    // width of 20 would be caught.
    img.Info().nSourceWidth = 30;
    ASSERT_TRUE(img.Rotate(c.degrees));
    EXPECT_EQ(img.Width(), c.swapsSize ? 20 : 30);
    EXPECT_EQ(img.Height(), c.swapsSize ? 30 : 20);
    // Read after the turn: the far corners of a 30x20 picture turned by 90 degrees are at x = 19
    // and y = 29.
    const int w = img.Width(), h = img.Height();
    EXPECT_EQ(img.Pixel(0, 0), c.tl);
    EXPECT_EQ(img.Pixel(w - 1, 0), c.tr);
    EXPECT_EQ(img.Pixel(0, h - 1), c.bl);
    EXPECT_EQ(img.Pixel(w - 1, h - 1), c.br);
    EXPECT_EQ(img.Info().nSourceWidth, 30);  // the information block stays
}

// Angles count modulo 360, so -90 expects the same corners as 270, and 450 the same as 90. At 90
// degrees clockwise the bottom-left blue comes to the top left and the top-left red to the top
// right. Zero must succeed too and change nothing.
INSTANTIATE_TEST_SUITE_P(Angles, Rotation,
                         ::testing::Values(RotationCase{0, kRed, kGreen, kBlue, kWhite, false},
                                           RotationCase{90, kBlue, kRed, kWhite, kGreen, true},
                                           RotationCase{180, kWhite, kBlue, kGreen, kRed, false},
                                           RotationCase{270, kGreen, kWhite, kRed, kBlue, true},
                                           RotationCase{-90, kGreen, kWhite, kRed, kBlue, true},
                                           RotationCase{450, kBlue, kRed, kWhite, kGreen, true}));

TEST(Rotation, OddSizedImageTurnsHalfWayExactly) {
    Image img(3, 3);
    // The red value of a pixel is its index in reading order, so a half turn must bring index i to
    // place 8 - i. The centre, 4, stays where it is.
    for (int i = 0; i < 9; ++i) img.SetPixel(i % 3, i / 3, Rgb{static_cast<std::uint8_t>(i), 0, 0});
    ASSERT_TRUE(img.Rotate(180));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(img.Pixel(i % 3, i / 3).r, 8 - i);
}

TEST(Rotation, RefusesAnglesThatAreNotQuarterTurns) {
    Image img = Quadrants(4, 4);
    EXPECT_FALSE(img.Rotate(45));
    EXPECT_EQ(img.Pixel(0, 0), kRed);
}

TEST(Copy, IsIndependentOfTheOriginal) {
    Image a = Quadrants(8, 8);
    Image b = a;
    // The copy is changed both by a direct pixel write and by a rotation; neither may reach the
    // pixels of the source.
    b.SetPixel(0, 0, kBlack);
    b.Rotate(90);
    EXPECT_EQ(a.Pixel(0, 0), kRed);
    EXPECT_EQ(a.Width(), 8);
}

TEST(Resize, KeepsFlatColoursExactAndQuadrantsInPlace) {
    const Image src = Quadrants(400, 300);
    Image out;
    std::string error;
    ASSERT_TRUE(image::Resize(src, 64, 48, out, &error)) << error;
    ASSERT_EQ(out.Width(), 64);
    ASSERT_EQ(out.Height(), 48);
    // The points lie well away from the seams at x = 32 and y = 24, where filtering may blend
    // neighbouring colours.
    EXPECT_EQ(out.Pixel(5, 5), kRed);
    EXPECT_EQ(out.Pixel(58, 5), kGreen);
    EXPECT_EQ(out.Pixel(5, 42), kBlue);
    EXPECT_EQ(out.Pixel(58, 42), kWhite);

    // The same output image is used again for an enlargement. Pixel (10, 10) of the result falls
    // on source pixel (1, 1), inside the red quarter.
    ASSERT_TRUE(image::Resize(Quadrants(10, 10), 100, 100, out, &error)) << error;
    EXPECT_EQ(out.Pixel(10, 10), kRed);
    EXPECT_EQ(out.Pixel(90, 90), kWhite);
}

TEST(Resize, AveragesFineDetailInsteadOfDroppingIt) {
    // One-pixel black and white stripes shrunk 8 times come out mid grey, not black or white.
    Image stripes(256, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 256; ++x) stripes.SetPixel(x, y, x % 2 ? kWhite : kBlack);
    Image out;
    ASSERT_TRUE(image::Resize(stripes, 32, 2, out));
    const Rgb mid = out.Pixel(16, 1);
    // Each output pixel spans 256 / 32 = 8 columns, four black and four white, which average to
    // about 128. Picking single source pixels would give an extreme instead.
    EXPECT_NEAR(mid.r, 128, 12);
    EXPECT_NEAR(mid.g, 128, 12);
}

TEST(Resize, RefusesEmptyAndInvalidSizes) {
    // Starts with pixels of its own, so the check below shows that a refused resize clears the
    // output.
    Image out(2, 2);
    EXPECT_FALSE(image::Resize(Image{}, 10, 10, out));
    EXPECT_FALSE(out.IsValid());
    EXPECT_FALSE(image::Resize(Quadrants(4, 4), 0, 10, out));
}

// Several sizes at once give each the very bytes that resizing to it alone gives, the source's
// own size (a plain copy) among them.
TEST(Resize, SeveralSizesAtOnceMatchEachAlone) {
    Image src(203, 151);
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x) {
            std::uint8_t* p = src.Row(y) + 3 * x;
            // The products are formed before the exclusive or, and the cast keeps the low eight
            // bits: x = 60, y = 10 gives 300 ^ 30 = 306, stored as 50.
            p[0] = static_cast<std::uint8_t>(x * 5 ^ y * 3);
            p[1] = static_cast<std::uint8_t>(y * 255 / src.Height());
            p[2] = ((x / 3 + y / 2) % 2) ? 240 : 10;
        }
    // Covers two reductions, the source's own size, and a shape that gets narrower while growing
    // taller.
    const std::vector<image::Size> sizes = {{64, 48}, {203, 151}, {120, 90}, {7, 300}};
    std::vector<Image> together;
    ASSERT_TRUE(image::ResizeEach(src, sizes, together));
    ASSERT_EQ(together.size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(i);
        Image alone;
        ASSERT_TRUE(image::Resize(src, sizes[i].width, sizes[i].height, alone));
        ASSERT_EQ(together[i].Width(), sizes[i].width);
        ASSERT_EQ(together[i].Height(), sizes[i].height);
        // Compares whole rows byte for byte, as a tolerance would hide a difference between the
        // two ways of scaling.
        for (int y = 0; y < alone.Height(); ++y)
            ASSERT_EQ(std::memcmp(together[i].Row(y), alone.Row(y), alone.Stride()), 0) << y;
    }
    // One unusable size fails the whole call.
    EXPECT_FALSE(image::ResizeEach(src, {{64, 48}, {0, 10}}, together));
    // The list held four images from the first call, and the valid 64x48 comes before the bad
    // size, yet no image may remain.
    EXPECT_TRUE(together.empty());
}

TEST(FitSize, KeepsTheAspectRatio) {
    // The tighter side decides: 3000x4000 in 640x480 is limited by its height, giving 3000 * 480 /
    // 4000 = 360 wide. A side never falls to zero, so 1x1000 keeps a width of 1. Smaller pictures
    // are enlarged, as 100x100 becomes 120x120.
    struct Case {
        int w, h, bw, bh, ew, eh;
    } cases[] = {{4000, 3000, 640, 480, 640, 480},
                 {3000, 4000, 640, 480, 360, 480},
                 {1000, 250, 640, 480, 640, 160},
                 {1, 1000, 640, 480, 1, 480},
                 {100, 100, 160, 120, 120, 120}};
    for (const Case& c : cases) {
        const image::Size s = image::FitSize(c.w, c.h, c.bw, c.bh);
        EXPECT_EQ(s.width, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(s.height, c.eh) << c.w << "x" << c.h;
    }
}

TEST(JpegOutput, IsBaselineAndHonoursQuality) {
    const Image src = Quadrants(120, 80);
    std::string low, high, error;
    ASSERT_TRUE(image::EncodeJpeg(src, 10, low, error)) << error;
    ASSERT_TRUE(image::EncodeJpeg(src, 100, high, error)) << error;
    // 0xC0 is the JPEG start-of-frame marker for baseline coding; a progressive file would carry
    // 0xC2.
    EXPECT_EQ(FrameMarker(low), 0xC0);
    EXPECT_EQ(FrameMarker(high), 0xC0);
    EXPECT_LT(low.size(), high.size());
    Image back;
    ASSERT_TRUE(image::DecodeJpeg(AsBytes(high), image::DecodeRequest{}, back, error)) << error;
    EXPECT_TRUE(Near(back.Pixel(10, 10), kRed, 6));
    EXPECT_TRUE(Near(back.Pixel(110, 70), kWhite, 6));
}

TEST(JpegOutput, FailedWriteKeepsTheOldFile) {
    TempFolder dir;
    const std::string path = dir.Write("keep.jpg", "old");
    std::string error;
    EXPECT_FALSE(image::SaveJpeg(Image{}, path, 90, error));
    EXPECT_EQ(ReadFile(path), "old");
    // The parent folders do not exist, so this save fails at the file, whereas the one above has
    // no picture to encode.
    EXPECT_FALSE(image::SaveJpeg(Quadrants(8, 8), dir.Path() + "missing/sub/x.jpg", 90, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
