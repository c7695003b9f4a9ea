/*
 * Writes picture files into a temporary folder, loads them through the Image constructor or Load,
 * and checks the pixels, the reported source size and the photo date. The third and fourth
 * constructor arguments switch thumbnail mode on and give the thumbnail size. In that mode a JPEG
 * yields its embedded Exif thumbnail or a scaled decode, and other formats are reduced after
 * decoding. The source size stays that of the full photo in either case. The date comes from Exif,
 * with the file's modification time as the fallback.
 */
#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstring>
#include <ctime>

#include "ImageFixtures.h"
#include "image/PhotoLoader.h"

using namespace fixtures;
using image::ImageType;

namespace {

// Sets a file's modification time to a local date and time.
void SetLocalModificationTime(const std::string& path, int year, int month, int day, int hour,
                              int minute, int second) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from zero, so May 2007 is stored as 107 and 4.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving applies on that date; a fixed
    // 0 could shift summer times by an hour.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // The first entry is the access time and the second the modification time, both at whole
    // seconds.
    timeval times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

std::string Date(const Image& img) {
    // Room for the 19 characters of "YYYY:MM:DD HH:MM:SS" and the terminator.
    char buf[20];
    img.GetPhotoDataTime(buf, sizeof buf);
    return buf;
}

TEST(ThumbnailScale, TableForSize160) {
    // The divisor is the largest of 1, 2, 4 and 8 for which the width is at least that many times
    // the thumbnail size. With 160 the steps are at 320, 640 and 1280, so each is tested on both
    // sides.
    struct Case {
        int width, denom;
    } cases[] = {{100, 1}, {300, 1},  {319, 1},  {320, 2}, {639, 2},
                 {640, 4}, {1279, 4}, {1280, 8}, {4000, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(image::ThumbnailScaleDenominator(c.width, 160), c.denom) << c.width;
    // A thumbnail size of zero asks for no reduction, although any width would pass the multiples
    // of zero.
    EXPECT_EQ(image::ThumbnailScaleDenominator(4000, 0), 1);
}

TEST(ThumbnailMode, LargeJpegIsDecodedAtOneEighthAndReportsItsFullSize) {
    TempFolder dir;
    const std::string path = dir.Write("big.jpg", Jpeg(Quadrants(4000, 3000), 80));
    const Image img(path, ImageType::Unknown, 1, 160);
    ASSERT_TRUE(img.IsValid()) << img.LastError();
    // 4000 / 8 = 500 and 3000 / 8 = 375: the scaled decode is the result, with no further
    // reduction to 160.
    EXPECT_EQ(img.Width(), 500);
    EXPECT_EQ(img.Height(), 375);
    int w = 0, h = 0;
    img.GetPhotoWidthHeight(&w, &h);
    EXPECT_EQ(w, 4000);
    EXPECT_EQ(h, 3000);
    EXPECT_TRUE(Near(img.Pixel(20, 20), kRed, 12));
    EXPECT_TRUE(Near(img.Pixel(480, 360), kWhite, 12));
}

TEST(ThumbnailMode, ScaleFollowsTheWidth) {
    TempFolder dir;
    // With a size of 160, width 300 stays whole, 400 is halved to 200, and 800 is divided by 4 to
    // 200 as well.
    struct Case {
        int w, h, ew, eh;
    } cases[] = {{300, 200, 300, 200}, {400, 300, 200, 150}, {800, 600, 200, 150}};
    for (const Case& c : cases) {
        const std::string path = dir.Write("p.jpg", Jpeg(Quadrants(c.w, c.h)));
        const Image img(path, ImageType::Jpeg, 1, 160);
        EXPECT_EQ(img.Width(), c.ew) << c.w;
        EXPECT_EQ(img.Height(), c.eh) << c.w;
        EXPECT_EQ(img.Info().nSourceWidth, c.w);
    }
    // Without thumbnail mode a JPEG is decoded at full size.
    const std::string path = dir.Write("q.jpg", Jpeg(Quadrants(800, 600)));
    const Image full(path, ImageType::Jpeg, 0, 160);
    EXPECT_EQ(full.Width(), 800);
}

TEST(ExifThumbnail, UsedInThumbnailModeOnly) {
    TempFolder dir;
    Image thumb(16, 12, kGreen);  // a thumbnail unlike the photo, to tell them apart
    const std::string photo =
        WithExif(Jpeg(Quadrants(1600, 1200)), "2009:07:14 09:08:07", 1600, 1200, Jpeg(thumb));
    const std::string path = dir.Write("camera.jpg", photo);

    const Image small(path, ImageType::Unknown, 1, 160);
    ASSERT_TRUE(small.IsValid()) << small.LastError();
    EXPECT_EQ(small.Width(), 16);
    EXPECT_EQ(small.Height(), 12);
    EXPECT_TRUE(Near(small.Pixel(8, 6), kGreen, 10));
    // The size reported is that of the photo, not of the 16x12 thumbnail whose pixels were loaded.
    EXPECT_EQ(small.Info().nSourceWidth, 1600);
    EXPECT_EQ(small.Info().nSourceHeight, 1200);
    EXPECT_EQ(Date(small), "2009:07:14 09:08:07");

    const Image full(path, ImageType::Unknown, 0, 160);
    EXPECT_EQ(full.Width(), 1600);
    EXPECT_EQ(full.Info().nSourceWidth, 1600);
    EXPECT_TRUE(Near(full.Pixel(10, 10), kRed, 10));
    EXPECT_EQ(Date(full), "2009:07:14 09:08:07");
}

TEST(ExifThumbnail, DamagedThumbnailFallsBackToTheScaledPhoto) {
    TempFolder dir;
    // The thumbnail begins with JPEG marker bytes but has no picture behind them, so it is only
    // found to be bad when decoded. The load must then go on to the main image instead of failing.
    const std::string path =
        dir.Write("bad-thumb.jpg", WithExif(Jpeg(Quadrants(1600, 1200)), "", 1600, 1200,
                                            std::string("\xFF\xD8\xFF\xE0junk", 8)));
    const Image img(path, ImageType::Unknown, 1, 160);
    ASSERT_TRUE(img.IsValid()) << img.LastError();
    EXPECT_EQ(img.Width(), 200);  // 1600 / 8
    EXPECT_EQ(img.Info().nSourceWidth, 1600);
}

TEST(ExifThumbnail, NoThumbnailMeansTheScaledPhoto) {
    TempFolder dir;
    const std::string path = dir.Write(
        "nothumb.jpg", WithExif(Jpeg(Quadrants(700, 500)), "2001:02:03 04:05:06", 700, 500, ""));
    const Image img(path, ImageType::Unknown, 1, 160);
    EXPECT_EQ(img.Width(), 175);  // 700 < 8 * 160: one quarter (rounded up by libjpeg)
    EXPECT_EQ(Date(img), "2001:02:03 04:05:06");
}

TEST(ExifSize, StaleExifSizeDoesNotHideTheRealOne) {
    TempFolder dir;
    // Exif claims 4000x3000 for a JPEG of 320x240, as happens when a photo is resized and its Exif
    // block kept. The frame's own size must win.
    const std::string path =
        dir.Write("resized.jpg", WithExif(Jpeg(Quadrants(320, 240)), "", 4000, 3000, ""));
    const Image img(path, ImageType::Unknown, 0, 0);
    EXPECT_EQ(img.Info().nSourceWidth, 320);
    EXPECT_EQ(img.Info().nSourceHeight, 240);
}

TEST(PhotoDate, WithoutExifDateTheFileTimeIsUsed) {
    TempFolder dir;
    const std::string path = dir.Write("plain.jpg", Jpeg(Quadrants(64, 48)));
    SetLocalModificationTime(path, 2007, 5, 25, 14, 30, 5);
    EXPECT_EQ(Date(Image(path, ImageType::Unknown, 0, 0)), "2007:05:25 14:30:05");

    // An Exif date of only blanks and colons counts as no date, so the file time is used here too.
    const std::string blank = dir.Write(
        "blank-date.jpg", WithExif(Jpeg(Quadrants(64, 48)), "    :  :     :  :  ", 0, 0, ""));
    SetLocalModificationTime(blank, 2010, 1, 2, 3, 4, 5);
    EXPECT_EQ(Date(Image(blank, ImageType::Unknown, 0, 0)), "2010:01:02 03:04:05");

    const std::string png =
        dir.Write("grey.png", GreyPng(30, 20, [](int, int) { return std::uint8_t{99}; }));
    SetLocalModificationTime(png, 2007, 5, 25, 14, 30, 5);
    // PNG takes another decoding path, which must fill in the date and source size as well. At
    // 30x20 the picture is below the thumbnail size and keeps its pixels.
    const Image grey(png, ImageType::Png, 1, 160);
    ASSERT_TRUE(grey.IsValid()) << grey.LastError();
    EXPECT_EQ(grey.Pixel(5, 5), (Rgb{99, 99, 99}));
    EXPECT_EQ(Date(grey), "2007:05:25 14:30:05");
    EXPECT_EQ(grey.Info().nSourceWidth, 30);
    EXPECT_EQ(grey.Info().nSourceHeight, 20);
}

TEST(PhotoDate, ShortBuffersAreStillTerminated) {
    TempFolder dir;
    const std::string path =
        dir.Write("d.jpg", WithExif(Jpeg(Quadrants(16, 16)), "2009:07:14 09:08:07", 0, 0, ""));
    const Image img(path, ImageType::Unknown, 0, 0);
    char buf[32];
    std::memset(buf, 'x', sizeof buf);
    // 20 bytes hold the 19 characters and the terminator exactly, and the call reports 1 for a
    // complete date.
    EXPECT_EQ(img.GetPhotoDataTime(buf, 20), 1);
    EXPECT_STREQ(buf, "2009:07:14 09:08:07");
    std::memset(buf, 'x', sizeof buf);
    // 11 bytes leave room for the ten characters of the day and the terminator. The text is cut
    // there and the result is 0.
    EXPECT_EQ(img.GetPhotoDataTime(buf, 11), 0);
    EXPECT_STREQ(buf, "2009:07:14");
    EXPECT_EQ(buf[11], 'x');  // nothing written past the given length
    // A length of zero leaves no room even for a terminator and also reports 0.
    EXPECT_EQ(img.GetPhotoDataTime(buf, 0), 0);
}

TEST(ContentNotExtension, MislabelledFilesLoadByContent) {
    TempFolder dir;
    const Image q = Quadrants(40, 30);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {{"png-named.jpg", PalettePng(q)},
                 {"jpeg-named.png", Jpeg(q)},
                 {"bmp-named.gif", Bmp24(q)},
                 {"tiff-named.bmp", Tiff16(q)},
                 {"gif-named.JPE", PaletteGif(q, false)},
                 {"noext", Pcx8(q)}};
    for (const Case& c : cases) {
        // The type passed is Jpeg for every file, so neither it nor the extension may decide which
        // decoder runs.
        const Image img(dir.Write(c.name, c.bytes), ImageType::Jpeg, 0, 0);
        ASSERT_TRUE(img.IsValid()) << c.name << ": " << img.LastError();
        EXPECT_TRUE(Near(img.Pixel(3, 3), kRed, 10)) << c.name;
        EXPECT_EQ(img.Width(), 40) << c.name;
    }
}

TEST(ContentNotExtension, JpeExtensionTakesTheJpegRoute) {
    TempFolder dir;
    const Image img(dir.Write("photo.JPE", Jpeg(Quadrants(800, 600))), ImageType::Unknown, 1, 160);
    EXPECT_EQ(img.Width(), 200);  // DCT-scaled: the JPEG route
}

TEST(ThumbnailMode, LargeNonJpegIsReducedAfterDecoding) {
    TempFolder dir;
    // The longer side is brought to the thumbnail size: 1200x900 becomes 160x120, and the 300x600
    // picture below, with a size of 120, becomes 60x120.
    const Image big(dir.Write("big.png", PalettePng(Quadrants(1200, 900))), ImageType::Png, 1, 160);
    ASSERT_TRUE(big.IsValid()) << big.LastError();
    EXPECT_EQ(big.Width(), 160);
    EXPECT_EQ(big.Height(), 120);
    EXPECT_EQ(big.Info().nSourceWidth, 1200);
    EXPECT_EQ(big.Info().nSourceHeight, 900);
    // PNG is lossless and the point lies far from the seams, so the colour must match exactly.
    EXPECT_EQ(big.Pixel(5, 5), kRed);
    EXPECT_EQ(big.Pixel(155, 115), kWhite);

    const Image tall(dir.Write("tall.bmp", Bmp24(Quadrants(300, 600))), ImageType::Bmp, 1, 120);
    EXPECT_EQ(tall.Width(), 60);
    EXPECT_EQ(tall.Height(), 120);

    // Small pictures and full-size loads are left alone.
    EXPECT_EQ(
        Image(dir.Write("small.gif", PaletteGif(Quadrants(100, 80), false)), ImageType::Gif, 1, 160)
            .Width(),
        100);
    // The same picture with thumbnail mode off keeps its width, though a thumbnail size is still
    // passed.
    EXPECT_EQ(Image(dir.Write("full.png", PalettePng(Quadrants(1200, 900))), ImageType::Png, 0, 160)
                  .Width(),
              1200);
}

TEST(LoadFailures, MissingUnsupportedAndCorruptFilesLeaveNoImage) {
    TempFolder dir;
    const Image missing(dir.Path() + "nothing-here.jpg", ImageType::Unknown, 1, 160);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.Info().nSourceWidth, 0);

    const Image text(dir.Write("notes.jpg", "just some text, not a picture"), ImageType::Jpeg, 0,
                     0);
    EXPECT_FALSE(text.IsValid());
    EXPECT_FALSE(text.LastError().empty());

    const std::string jpeg = Jpeg(Quadrants(200, 100));
    // Half of a valid JPEG has a good header but lacks the rest of its picture data. It must count
    // as a failure, not as a partly filled image.
    const Image cut(dir.Write("cut.jpg", jpeg.substr(0, jpeg.size() / 2)), ImageType::Unknown, 0,
                    0);
    EXPECT_FALSE(cut.IsValid());

    const Image folder(dir.Path(), ImageType::Unknown, 0, 0);
    EXPECT_FALSE(folder.IsValid());

    // A reload that fails leaves no pixels of the earlier picture behind.
    Image reused(dir.Write("ok.png", PalettePng(Quadrants(10, 10))), ImageType::Unknown, 0, 0);
    ASSERT_TRUE(reused.IsValid());
    // The truncated file written above exists, so this reload fails in decoding rather than in
    // opening the file.
    EXPECT_FALSE(reused.Load(dir.Path() + "cut.jpg"));
    EXPECT_FALSE(reused.IsValid());
}

}  // namespace
