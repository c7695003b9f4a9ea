/*
 * Renders the photos of a CImageObj list to JPEG slides and checks the result by reading it back.
 * A photo is written to a temporary folder, its record is added to the list, SaveNodeToFile
 * produces the slide, and the slide is decoded again so that pixels can be compared with the known
 * quadrant colours. Later tests cover edits such as crop and brightness, how they follow a photo
 * through reorders and the XML info file, the choice of decode scale, and rendering several sizes
 * in one call. Pixel comparisons use a tolerance where JPEG loss or resampling changes the values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "ImageFixtures.h"
#include "image/Decoders.h"
#include "image/ImageObj.h"

using namespace fixtures;

namespace {

constexpr Rgb kBackground{10, 40, 200};
// The same colour as kBackground, packed with red in the lowest byte, then green, then blue.
// Change both together, because the rotation test compares the rendered margins with kBackground.
constexpr std::int32_t kBackgroundColorRef = 10 | (40 << 8) | (200 << 16);

class RenderTest : public ::testing::Test {
protected:
    // The list is handed a raw pointer while nodes_ owns the record. Each record is a separate
    // heap object, so its address stays the same when nodes_ grows.
    _PHOTO_LIST_NODE* AddPhoto(const std::string& path, int angle = 0) {
        auto node = std::make_unique<_PHOTO_LIST_NODE>();
        image::SetNodeText(node->szPath, path);
        node->nRotateAngle = angle;
        node->crBackground = kBackgroundColorRef;
        node->nReserved = 1;
        nodes_.push_back(std::move(node));
        obj_.AddFlashPhotoNode(nodes_.back().get());
        return nodes_.back().get();
    }

    // Saves one slide, then decodes the file again, so a check covers the written JPEG and not an
    // image in memory. The checks here are EXPECT because ASSERT needs a function that returns
    // void; after a failure the caller still gets an image, possibly an empty one.
    Image Render(const std::string& name, int index, int w, int h, int quality = 92) {
        const std::string out = dir_.Path() + name;
        EXPECT_EQ(obj_.SaveNodeToFile(out, index, w, h, quality, 1), 0);
        const std::string bytes = ReadFile(out);
        Image img;
        std::string error;
        EXPECT_TRUE(image::DecodeJpeg(
            image::Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
            image::DecodeRequest{}, img, error))
            << error;
        // Keeps the encoded bytes of the latest slide for tests that look at the file itself, such
        // as its frame marker. The next Render replaces them.
        last_ = bytes;
        return img;
    }

    TempFolder dir_;
    CImageObj obj_;
    std::vector<std::unique_ptr<_PHOTO_LIST_NODE>> nodes_;
    std::string last_;
};

// One rotation and the quadrant colour expected in each corner of the photo after turning.
struct AngleCase {
    int angle;
    Rgb tl, tr, bl, br;  // colours near the corners of the photo area
};

class RenderRotation : public RenderTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(RenderRotation, BaselineJpegOfTheAskedSizeWithTheRotationApplied) {
    const AngleCase& c = GetParam();
    // 400 x 300 photo into a 300 x 200 slide: upright it fills 267 x 200, sideways 150 x 200.
    AddPhoto(dir_.Write("photo.jpg", Jpeg(Quadrants(400, 300))), c.angle);
    const Image img = Render("slide.jpg", 0, 300, 200);
    ASSERT_EQ(img.Width(), 300);
    ASSERT_EQ(img.Height(), 200);
    EXPECT_EQ(FrameMarker(last_), 0xC0);
    // A quarter turn swaps the photo's sides. Upright, 267 columns centred in 300 run from 16 to
    // 282; sideways, 150 columns run from 75 to 224.
    const bool sideways = c.angle % 180 != 0;
    const int left = sideways ? 75 : 16, right = sideways ? 224 : 282;
    // Samples lie 8 pixels inside the photo's corners, away from the blended edge and the JPEG
    // ringing around it.
    const int in = 8;
    EXPECT_TRUE(Near(img.Pixel(left + in, in), c.tl, 30)) << c.angle;
    EXPECT_TRUE(Near(img.Pixel(right - in, in), c.tr, 30)) << c.angle;
    EXPECT_TRUE(Near(img.Pixel(left + in, 199 - in), c.bl, 30)) << c.angle;
    EXPECT_TRUE(Near(img.Pixel(right - in, 199 - in), c.br, 30)) << c.angle;
    // The margins show the record's background colour.
    EXPECT_TRUE(Near(img.Pixel(3, 100), kBackground, 12)) << c.angle;
    // The upright photo leaves the narrower margins, columns 0 to 15 and 283 to 299, so columns 3
    // and 296 are background at every angle tested.
    EXPECT_TRUE(Near(img.Pixel(296, 100), kBackground, 12)) << c.angle;
}

// Angles turn clockwise: at 90 the blue bottom-left quadrant arrives at the top left and red moves
// to the top right.
INSTANTIATE_TEST_SUITE_P(Angles, RenderRotation,
                         ::testing::Values(AngleCase{0, kRed, kGreen, kBlue, kWhite},
                                           AngleCase{90, kBlue, kRed, kWhite, kGreen},
                                           AngleCase{180, kWhite, kBlue, kGreen, kRed},
                                           AngleCase{270, kGreen, kWhite, kRed, kBlue}));

TEST_F(RenderTest, EveryFormatRenders) {
    // 120 x 90 has the same 4:3 shape as the 160 x 120 slide, so the photo fills it and pixel (10,
    // 10) lies in the top-left quadrant without a margin.
    const Image q = Quadrants(120, 90);
    const std::vector<std::string> files = {
        dir_.Write("a.png", GreyPng(120, 90, [](int, int) { return std::uint8_t{160}; })),
        dir_.Write("b.gif", PaletteGif(q, false)),
        dir_.Write("c.jpg", CmykJpeg(q, true)),
        dir_.Write("d.tif", Tiff16(q)),
        dir_.Write("e.bmp", Bmp8Rle(q)),
        dir_.Write("f.pcx", Pcx8(q)),
        dir_.Write("g.jp2", Jp2(q))};
    for (const auto& f : files) AddPhoto(f);
    for (int i = 0; i < static_cast<int>(files.size()); ++i) {
        const Image img = Render("out" + std::to_string(i) + ".jpg", i, 160, 120);
        ASSERT_EQ(img.Width(), 160) << files[static_cast<std::size_t>(i)];
        // File 0 is the flat grey PNG of value 160; the others hold the quadrants and show red
        // here.
        const Rgb want = i == 0 ? Rgb{160, 160, 160} : kRed;
        EXPECT_TRUE(Near(img.Pixel(10, 10), want, 30)) << files[static_cast<std::size_t>(i)];
    }
}

// The photo grows tenfold from 40 x 30 to 400 x 300. If it were only centred at its own size, both
// sampled corners would show background.
TEST_F(RenderTest, SmallPhotoIsEnlargedToFit) {
    AddPhoto(dir_.Write("small.png", PalettePng(Quadrants(40, 30))));
    const Image img = Render("big.jpg", 0, 400, 300);
    EXPECT_TRUE(Near(img.Pixel(10, 10), kRed, 30));
    EXPECT_TRUE(Near(img.Pixel(390, 290), kWhite, 30));
}

TEST_F(RenderTest, CropBrightnessAndContrastAreApplied) {
    AddPhoto(dir_.Write("p.png", PalettePng(Quadrants(200, 100))));
    image::PhotoEdits left;
    // Crop values are edge positions as fractions of the photo, not amounts cut off: a right edge
    // at 0.5 keeps columns 0 to 99 of 200.
    left.cropRight = 0.5;  // only the red and blue quadrants remain
    ASSERT_EQ(obj_.SetPhotoEdits(0, left), 0);
    Image img = Render("crop.jpg", 0, 100, 100);
    // 100 x 100 of red over blue fills the square: no background anywhere.
    EXPECT_TRUE(Near(img.Pixel(50, 5), kRed, 30));
    EXPECT_TRUE(Near(img.Pixel(95, 5), kRed, 30));
    EXPECT_TRUE(Near(img.Pixel(50, 95), kBlue, 30));

    // A fresh PhotoEdits replaces the whole earlier set, crop included. With the crop still active
    // the photo would be only 100 wide, centred in the 200 wide slide, and x = 10 would fall in
    // the margin.
    image::PhotoEdits bright;
    bright.brightness = 100;
    obj_.SetPhotoEdits(0, bright);
    img = Render("bright.jpg", 0, 200, 100);
    EXPECT_TRUE(Near(img.Pixel(10, 10), kWhite, 8));
    EXPECT_TRUE(Near(img.Pixel(10, 90), kWhite, 8));

    image::PhotoEdits flat;
    // The lowest contrast draws every channel to the middle value, so the red and the white
    // quadrant both end at 128 grey.
    flat.contrast = -100;
    obj_.SetPhotoEdits(0, flat);
    img = Render("flat.jpg", 0, 200, 100);
    EXPECT_TRUE(Near(img.Pixel(10, 10), (Rgb{128, 128, 128}), 8));
    EXPECT_TRUE(Near(img.Pixel(190, 90), (Rgb{128, 128, 128}), 8));
}

TEST_F(RenderTest, EditsMoveWithTheirPhotoInAReorder) {
    AddPhoto(dir_.Write("a.png", PalettePng(Quadrants(20, 20))));
    AddPhoto(dir_.Write("b.png", PalettePng(Quadrants(20, 20))));
    image::PhotoEdits e;
    e.brightness = 42;
    obj_.SetPhotoEdits(0, e);
    // Move photo 0 behind photo 1 the way the timeline does.
    CImageObj::NodeData* data = nullptr;
    // The entry's data must be fetched before RemoveAt, while index 0 still means this photo. The
    // data carries the edits, and InsertNode takes it back below.
    ASSERT_EQ(obj_.GetNodeData(0, &data), 0);
    ASSERT_EQ(obj_.RemoveAt(0), 0);
    CImageObj::Position end;
    // Index -1 asks for the end of the list; inserting before that position appends.
    ASSERT_EQ(obj_.GetPositionByIndex(-1, &end), 0);
    CImageObj::Position inserted;
    ASSERT_GE(obj_.InsertNode(end, data, 1, &inserted), 0);
    image::PhotoEdits got;
    ASSERT_EQ(obj_.GetPhotoEdits(1, &got), 0);
    EXPECT_EQ(got.brightness, 42);
    // The photo that moved up to index 0 must not pick up the edits that used to stand there.
    ASSERT_EQ(obj_.GetPhotoEdits(0, &got), 0);
    EXPECT_TRUE(got.IsIdentity());
}

TEST_F(RenderTest, FailuresWriteNothing) {
    AddPhoto(dir_.Path() + "missing.jpg");
    // The first 300 bytes still begin like a JPEG, but the image cannot be decoded.
    AddPhoto(dir_.Write("broken.jpg", Jpeg(Quadrants(200, 100)).substr(0, 300)));
    AddPhoto(dir_.Write("ok.png", PalettePng(Quadrants(20, 20))));
    const std::string out = dir_.Path() + "out.jpg";
    // All five calls share one output path, so the single exists check after them notices a file
    // left by whichever call failed. They cover a missing file, a broken file, an index past the
    // end, a negative index and a zero width.
    EXPECT_LT(obj_.SaveNodeToFile(out, 0, 100, 100, 90, 1), 0);
    EXPECT_LT(obj_.SaveNodeToFile(out, 1, 100, 100, 90, 1), 0);
    EXPECT_LT(obj_.SaveNodeToFile(out, 7, 100, 100, 90, 1), 0);
    EXPECT_LT(obj_.SaveNodeToFile(out, -1, 100, 100, 90, 1), 0);
    EXPECT_LT(obj_.SaveNodeToFile(out, 2, 0, 100, 90, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_LT(obj_.SaveNodeToFile(dir_.Path() + "no/such/folder/x.jpg", 2, 100, 100, 90, 1), 0);
}

TEST(RenderScale, LargeJpegDecodesAtTheSmallestCoveringScale) {
    const image::PhotoEdits none;
    // 12 megapixels into 640 x 480: one quarter (1000 x 750) still covers it, one eighth not.
    EXPECT_EQ(image::RenderScaleDenominator(4000, 3000, none, 640, 480), 4);
    // One eighth gives 500 x 375. One sixteenth would still cover 120 x 90, yet the answer stays
    // at 8, the largest reduction.
    EXPECT_EQ(image::RenderScaleDenominator(4000, 3000, none, 120, 90), 8);
    // Halving 800 x 600 gives 400 x 300, too small for 640 x 480, so it is decoded in full.
    EXPECT_EQ(image::RenderScaleDenominator(800, 600, none, 640, 480), 1);
    EXPECT_EQ(image::RenderScaleDenominator(1600, 1200, none, 640, 480), 2);
    // A crop to a quarter of the width needs four times the detail.
    image::PhotoEdits crop;
    crop.cropRight = 0.25;
    crop.cropBottom = 0.25;
    // The crop leaves 1000 x 750 pixels at full size. Half of that, 500 x 375, no longer covers
    // the slide.
    EXPECT_EQ(image::RenderScaleDenominator(4000, 3000, crop, 640, 480), 1);
}

TEST_F(RenderTest, InfoFileRestoresEditsByPositionAndPath) {
    const std::string a = dir_.Write("a.png", PalettePng(Quadrants(20, 20)));
    // The name holds characters that XML must escape, so this path only matches after loading if
    // it survives writing and reading unchanged.
    const std::string b = dir_.Write("b & <c>.png", PalettePng(Quadrants(20, 20)));
    const std::string c = dir_.Write("c.png", PalettePng(Quadrants(20, 20)));
    AddPhoto(a);
    AddPhoto(b);
    AddPhoto(c);
    image::PhotoEdits eb, ec;
    eb.brightness = -30;
    // One eighth is exact in binary, which suits the equality checks after the trip through text.
    eb.cropLeft = 0.125;
    ec.contrast = 55;
    obj_.SetPhotoEdits(1, eb);
    obj_.SetPhotoEdits(2, ec);
    const std::string info = dir_.Path() + "project.info";
    ASSERT_EQ(obj_.SaveToXMLFile(info), 0);

    auto editsOf = [](const CImageObj& o, int i) {
        image::PhotoEdits e;
        EXPECT_EQ(o.GetPhotoEdits(i, &e), 0);
        return e;
    };
    {  // Same project: by position.
        CImageObj again;
        std::vector<std::unique_ptr<_PHOTO_LIST_NODE>> keep;
        for (const auto& p : {a, b, c}) {
            keep.push_back(std::make_unique<_PHOTO_LIST_NODE>());
            image::SetNodeText(keep.back()->szPath, p);
            again.AddTail(keep.back().get());
        }
        ASSERT_EQ(again.LoadFromXMLFile(info), 0);
        EXPECT_TRUE(editsOf(again, 0).IsIdentity());
        EXPECT_EQ(editsOf(again, 1), eb);
        EXPECT_EQ(editsOf(again, 2), ec);
    }
    {  // Reordered and one photo replaced: edits follow the paths, none land on a stranger.
        CImageObj moved;
        std::vector<std::unique_ptr<_PHOTO_LIST_NODE>> keep;
        // new.png is never written to disk: loading the info file compares path texts and does not
        // need the image. By position alone, the edits of b, saved at index 1, would land on it.
        for (const auto& p : {c, std::string(dir_.Path() + "new.png"), a, b}) {
            keep.push_back(std::make_unique<_PHOTO_LIST_NODE>());
            image::SetNodeText(keep.back()->szPath, p);
            moved.AddTail(keep.back().get());
        }
        ASSERT_EQ(moved.LoadFromXMLFile(info), 0);
        EXPECT_EQ(editsOf(moved, 0), ec);
        EXPECT_TRUE(editsOf(moved, 1).IsIdentity());
        EXPECT_TRUE(editsOf(moved, 2).IsIdentity());
        EXPECT_EQ(editsOf(moved, 3), eb);
    }
}

TEST_F(RenderTest, UnreadableInfoFileLeavesEditsAlone) {
    AddPhoto(dir_.Write("a.png", PalettePng(Quadrants(20, 20))));
    image::PhotoEdits e;
    e.contrast = 12;
    obj_.SetPhotoEdits(0, e);
    // Three ways to fail: no file, XML that breaks off inside a tag, and well-formed XML with a
    // different root element. The contrast of 12 must survive all three.
    EXPECT_LT(obj_.LoadFromXMLFile(dir_.Path() + "none.info"), 0);
    EXPECT_LT(obj_.LoadFromXMLFile(dir_.Write("bad.info", "<PhotoEdits><Photo index=")), 0);
    EXPECT_LT(obj_.LoadFromXMLFile(dir_.Write("other.info", "<Something/>")), 0);
    image::PhotoEdits got;
    obj_.GetPhotoEdits(0, &got);
    EXPECT_EQ(got.contrast, 12);

    // Values out of range are brought back into range.
    const std::string wild =
        dir_.Write("wild.info", "<PhotoEdits version=\"1\"><Photo index=\"0\" path=\"" +
                                    std::string(image::NodeText(nodes_[0]->szPath)) +
                                    "\" cropLeft=\"-3\" cropRight=\"nan\" brightness=\"900\" "
                                    "contrast=\"-900\"/></PhotoEdits>");
    // Bad values do not make the load fail. Brightness 900 becomes 100, contrast -900 becomes
    // -100, and the crop edges -3 and nan end up as no crop at all.
    ASSERT_EQ(obj_.LoadFromXMLFile(wild), 0);
    obj_.GetPhotoEdits(0, &got);
    EXPECT_EQ(got.brightness, 100);
    EXPECT_EQ(got.contrast, -100);
    EXPECT_FALSE(got.HasCrop());
}

}  // namespace

namespace {

// One decode for several sizes gives each size exactly what rendering it alone gives, turned
// photos included; the slide of a photo and its thumbnail come from one read of the file.
TEST_F(RenderTest, SeveralSizesFromOneDecodeMatchRenderingEachAlone) {
    AddPhoto(dir_.Write("wide.jpg", Jpeg(Quadrants(1600, 1000))));
    AddPhoto(dir_.Write("turned.jpg", Jpeg(Quadrants(1200, 900))), 90);
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        // The results come back in the order of this list, the slide first and the thumbnail
        // second.
        const std::vector<image::Size> sizes = {{640, 480}, {120, 90}};
        std::vector<Image> together;
        std::string error;
        ASSERT_EQ(obj_.RenderNodeSizes(index, sizes, together, &error), 0) << error;
        ASSERT_EQ(together.size(), 2u);
        // The slide: the largest size decides the decode scale, so it is unchanged.
        Image slide;
        ASSERT_EQ(obj_.RenderNode(index, 640, 480, slide, &error), 0) << error;
        ASSERT_EQ(together[0].Width(), 640);
        ASSERT_EQ(together[0].Height(), 480);
        for (int y = 0; y < 480; ++y)
            ASSERT_EQ(std::memcmp(together[0].Row(y), slide.Row(y), 640 * 3), 0) << "row " << y;
        // The thumbnail comes from a finer decode than alone; it shows the same picture.
        Image thumb;
        ASSERT_EQ(obj_.RenderNode(index, 120, 90, thumb, &error), 0) << error;
        ASSERT_EQ(together[1].Width(), 120);
        ASSERT_EQ(together[1].Height(), 90);
        long diff = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 360; ++x) diff += std::abs(together[1].Row(y)[x] - thumb.Row(y)[x]);
        // Each row has 360 bytes, 120 pixels of three channels, so this is the mean difference per
        // channel value. The division drops the fraction, which lets a mean just below 6 pass.
        EXPECT_LT(diff / (90 * 360), 6);
    }

    const std::string slidePath = dir_.Path() + "slide.jpg", thumbPath = dir_.Path() + "t.jpg";
    std::vector<long> results;
    // Each target gets its own entry in results besides the overall return value.
    EXPECT_EQ(obj_.SaveNodeToFiles(0, {{slidePath, 640, 480}, {thumbPath, 120, 90}}, 92, results),
              0);
    EXPECT_EQ(results, (std::vector<long>{0, 0}));
    // The comma expression runs Render first and then yields last_, the bytes it just stored. The
    // files can only be identical while Render's default quality equals the 92 passed above.
    EXPECT_EQ(ReadFile(slidePath), (Render("alone.jpg", 0, 640, 480), last_));
    std::vector<Image> none;
    // One impossible size fails the whole call, and the valid size before it must not leave an
    // image behind.
    EXPECT_LT(obj_.RenderNodeSizes(0, {{640, 480}, {0, 90}}, none), 0);
    EXPECT_TRUE(none.empty());
}

}  // namespace
