/*
 * Checks the text summary of a photo's EXIF data at three levels. Some tests write a small JPEG,
 * let the album project create a node from it and compare the node's description. Others fill an
 * ExifInfo record by hand and pass it to FormatExifSummary, which isolates the rule for a single
 * line. One test calls ReadExifInfo directly to check the record and its return value. Lines end
 * in CR LF, and a summary closes with an empty line.
 */
#include <gtest/gtest.h>

#include <libexif/exif-ifd.h>
#include <libexif/exif-tag.h>
#include <fstream>

#include "../support/ScopedTemp.h"
#include "JpegFixture.h"
#include "document/AlbumProject.h"
#include "document/ExifSummary.h"
#include "image/ExifInfo.h"

namespace {

using namespace testsupport;

constexpr int kIfd0 = EXIF_IFD_0;
constexpr int kExif = EXIF_IFD_EXIF;

class ExifSummaryTest : public ::testing::Test {
protected:
    // Takes the whole route from file to description: writes the JPEG, creates the node and
    // returns its text. The counter gives each call its own file name, so one test may call it
    // repeatedly. A null node is recorded as a failure and yields an empty string, since a fatal
    // assertion cannot be used in a function that returns a value.
    std::string Description(const JpegSpec& spec) {
        const std::string path = temp_ / ("photo" + std::to_string(++count_) + ".jpg");
        WriteJpeg(path, spec);
        auto node = project_.CreatePhotoNode(path);
        EXPECT_NE(node, nullptr);
        return node ? std::string(image::NodeText(node->szDescription)) : std::string();
    }

    ScopedTempFolder temp_{"exif"};
    CAlbumProject project_;
    int count_ = 0;
};

// The summary has its own line order, independent of the order of the tags: the date is given
// after the orientation but printed before it. The sensor width is 64 / (640/53) = 5.30 mm, and
// the equivalent focal length is 7.2 / 5.3 * 36 = 48.9, printed as 49. A subject distance with the
// numerator 0xFFFFFFFF reads as infinite, and the bias of -2/3 is rounded to -0.67.
TEST_F(ExifSummaryTest, CameraValuesGiveOneLineEachInOrder) {
    JpegSpec spec;
    spec.exif = BuildExifBlock({
        Ascii(kIfd0, EXIF_TAG_MAKE, "Maker Co"),
        Ascii(kIfd0, EXIF_TAG_MODEL, "Cam 1"),
        Rational(kIfd0, EXIF_TAG_X_RESOLUTION, 72, 1),
        Rational(kIfd0, EXIF_TAG_Y_RESOLUTION, 72, 1),
        Short(kIfd0, EXIF_TAG_RESOLUTION_UNIT, 2),
        Short(kIfd0, EXIF_TAG_ORIENTATION, 6),
        Ascii(kExif, EXIF_TAG_DATE_TIME_ORIGINAL, "2007:05:25 14:30:05"),
        Undefined(kExif, EXIF_TAG_EXIF_VERSION, "0220"),
        Short(kExif, EXIF_TAG_FLASH, 1),
        Rational(kExif, EXIF_TAG_FOCAL_LENGTH, 72, 10),
        // 64 pixels over a 5.3 mm sensor: 640/53 pixels per millimetre.
        Long(kExif, EXIF_TAG_PIXEL_X_DIMENSION, 64),
        Long(kExif, EXIF_TAG_PIXEL_Y_DIMENSION, 48),
        Rational(kExif, EXIF_TAG_FOCAL_PLANE_X_RESOLUTION, 640, 53),
        Short(kExif, EXIF_TAG_FOCAL_PLANE_RESOLUTION_UNIT, 4),
        Rational(kExif, EXIF_TAG_EXPOSURE_TIME, 1, 250),
        SRational(kExif, EXIF_TAG_BRIGHTNESS_VALUE, 5, 2),
        Rational(kExif, EXIF_TAG_FNUMBER, 28, 10),
        Rational(kExif, EXIF_TAG_SUBJECT_DISTANCE, 0xFFFFFFFFu, 1),
        Short(kExif, EXIF_TAG_ISO_SPEED_RATINGS, 100),
        SRational(kExif, EXIF_TAG_EXPOSURE_BIAS_VALUE, -2, 3),
        Short(kExif, EXIF_TAG_LIGHT_SOURCE, 1),
        Short(kExif, EXIF_TAG_METERING_MODE, 5),
        Short(kExif, EXIF_TAG_EXPOSURE_PROGRAM, 2),
        Rational(kExif, EXIF_TAG_COMPRESSED_BITS_PER_PIXEL, 4, 1),
    });
    EXPECT_EQ(Description(spec),
              "Camera maker : Maker Co\r\n"
              "Camera model : Cam 1\r\n"
              "Date/Time    : 2007:05:25 14:30:05\r\n"
              "Exif version : 0220\r\n"
              "Width x Height   : 64 x 48\r\n"
              "X resolution (dpi) :  72.0\r\n"
              "Y resolution (dpi) :  72.0\r\n"
              "Orientation  : 6\r\n"
              "Flash used   : Yes\r\n"
              "Focal length :  7.2mm  (35mm equivalent: 49mm)\r\n"
              "CCD width    : 5.30mm\r\n"
              "Exposure time: 0.004 s  (1/250)\r\n"
              "Brightness :  2.500\r\n"
              "Aperture     : f/2.8\r\n"
              "Focus dist.  : Infinite\r\n"
              "ISO equiv.   : 100\r\n"
              "Exposure bias:-0.67\r\n"
              "Whitebalance : sunny\r\n"
              "Metering Mode: matrix\r\n"
              "Exposure     : program (auto)\r\n"
              "Jpeg Quality : fine\r\n"
              "Encoding      : Baseline\r\n"
              "\r\n");
}

// The block holds nothing but an orientation, so 40 x 30 has to come from the JPEG itself.
// Orientation 1 gets no line, whereas a missing flash tag is reported as "No".
TEST_F(ExifSummaryTest, MinimalExifStillGivesSizeFlashAndEncoding) {
    JpegSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.exif = BuildExifBlock({Short(kIfd0, EXIF_TAG_ORIENTATION, 1)});
    EXPECT_EQ(Description(spec),
              "Width x Height   : 40 x 30\r\n"
              "Flash used   : No\r\n"
              "Encoding      : Baseline\r\n"
              "\r\n");
}

// Having no description is not an error: a JPEG without EXIF, a file with only a PNG signature and
// a path that does not exist all still give a node, each with empty text.
TEST_F(ExifSummaryTest, PhotosWithoutExifGetNoDescription) {
    EXPECT_EQ(Description(JpegSpec{}), "");

    const std::string png = temp_ / "image.png";
    std::ofstream(png, std::ios::binary) << "\x89PNG\r\n\x1a\n";
    auto node = project_.CreatePhotoNode(png);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(image::NodeText(node->szDescription), "");

    auto missing = project_.CreatePhotoNode(temp_ / "missing.jpg");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(image::NodeText(missing->szDescription), "");
}

// The line rules one value at a time, on the record the reader fills.
TEST(ExifSummaryLines, ConditionalLines) {
    // A plain function pointer is enough for set because the lambdas capture nothing.
    struct Case {
        const char* name;
        void (*set)(image::ExifInfo&);
        const char* expectedLine;  // must appear
        const char* absentText;    // must not appear (nullptr: no check)
    };
    // Rows come in contrasting pairs where a line depends on a second value: 0.5 s gets the
    // fraction (1/2) but 2.0 s none, and the 35mm equivalent appears only once a sensor width is
    // known. A maker without a model still prints an empty model line, but a model without a maker
    // prints none. In the last row 1 / 1e-300 is far beyond an int, so the denominator is held at
    // 2147483647.
    const Case cases[] = {
        {"MakerWithoutModel", [](image::ExifInfo& e) { e.cameraMake = "Acme"; },
         "Camera model : \r\n", nullptr},
        {"NoMakerNoModelLine", [](image::ExifInfo& e) { e.cameraModel = "X"; }, "Encoding",
         "Camera model"},
        {"LongExposure", [](image::ExifInfo& e) { e.exposureTime = 2.0; },
         "Exposure time: 2.000 s \r\n", "(1/"},
        {"HalfSecond", [](image::ExifInfo& e) { e.exposureTime = 0.5; },
         "Exposure time: 0.500 s  (1/2)\r\n", nullptr},
        {"FocalWithoutCcd", [](image::ExifInfo& e) { e.focalLength = 7.2; },
         "Focal length :  7.2mm\r\n", "equivalent"},
        {"FocalWithCcd",
         [](image::ExifInfo& e) {
             e.focalLength = 7.2;
             e.ccdWidth = 5.3;
         },
         "Focal length :  7.2mm  (35mm equivalent: 49mm)\r\n", nullptr},
        {"Grayscale", [](image::ExifInfo& e) { e.isColor = 0; },
         "Color/bw     : Black and white\r\n", nullptr},
        {"FocusDistance", [](image::ExifInfo& e) { e.distance = 3.5; }, "Focus dist.  : 3.50m\r\n",
         nullptr},
        {"Fluorescent", [](image::ExifInfo& e) { e.whitebalance = 2; },
         "Whitebalance : fluorescent\r\n", nullptr},
        {"OtherLightIsCloudy", [](image::ExifInfo& e) { e.whitebalance = 10; },
         "Whitebalance : cloudy\r\n", nullptr},
        {"Spot", [](image::ExifInfo& e) { e.meteringMode = 3; }, "Metering Mode: spot\r\n",
         nullptr},
        {"UnknownMetering", [](image::ExifInfo& e) { e.meteringMode = 1; }, "Encoding", "Metering"},
        {"ShutterPriority", [](image::ExifInfo& e) { e.exposureProgram = 4; },
         "Exposure     : shutter priority (semi-auto)\r\n", nullptr},
        {"Basic", [](image::ExifInfo& e) { e.compressionLevel = 1; }, "Jpeg Quality : basic\r\n",
         nullptr},
        {"Orientation1Omitted", [](image::ExifInfo& e) { e.orientation = 1; }, "Encoding",
         "Orientation"},
        {"Progressive", [](image::ExifInfo& e) { e.process = 0xC2; },
         "Encoding      : Progressive\r\n", nullptr},
        {"ArithmeticLossless", [](image::ExifInfo& e) { e.process = 0xCF; },
         "Encoding      : Differential lossless, arithmetic coding\r\n", nullptr},
        {"UnknownProcess", [](image::ExifInfo& e) { e.process = 0xC4; },
         "Encoding      : Unknown\r\n", nullptr},
        {"CentimetreResolution",
         [](image::ExifInfo& e) {
             // The unit is the length in inches that the resolution refers to, here one
             // centimetre: 118.11 / (1 / 2.54) = 300.0 dpi.
             e.xResolution = 118.11;
             e.resolutionUnit = 1 / 2.54;
         },
         "X resolution (dpi) : 300.0\r\n", "Y resolution"},
        {"AbsurdExposureStaysDefined", [](image::ExifInfo& e) { e.exposureTime = 1e-300; },
         "(1/2147483647)", nullptr},
    };
    for (const Case& c : cases) {
        // A new record for each row keeps values from leaking into the next. The two common fields
        // must be set before c.set runs, because the Grayscale row turns isColor back to 0.
        image::ExifInfo e;
        e.isExif = true;
        e.isColor = 1;
        c.set(e);
        const std::string s = FormatExifSummary(e);
        EXPECT_NE(s.find(c.expectedLine), std::string::npos) << c.name << "\n" << s;
        if (c.absentText) {
            EXPECT_EQ(s.find(c.absentText), std::string::npos) << c.name;
        }
        // The first CR LF ends the last line and the second is the empty line after it. A summary
        // shorter than four bytes would make substr throw, which also fails the test.
        EXPECT_EQ(s.substr(s.size() - 4), "\r\n\r\n") << c.name;
    }
}

// Size, colour and coding process are set through the JpegSpec, while the EXIF block holds only a
// maker, so these values must come from the frame header. The odd size of 33 x 17 differs in both
// directions, which would reveal swapped sides.
TEST_F(ExifSummaryTest, ReaderReportsFrameHeaderOfGrayscaleProgressiveFiles) {
    JpegSpec spec;
    spec.components = 1;
    spec.progressive = true;
    spec.width = 33;
    spec.height = 17;
    spec.exif = BuildExifBlock({Ascii(kIfd0, EXIF_TAG_MAKE, "Acme")});
    const std::string path = temp_ / "gray.jpg";
    WriteJpeg(path, spec);
    image::ExifInfo exif;
    // Nonzero means success. It is fatal here because the checks below read the record that this
    // call fills.
    ASSERT_NE(ReadExifInfo(path, &exif), 0);
    EXPECT_TRUE(exif.isExif);
    EXPECT_EQ(exif.width, 33);
    EXPECT_EQ(exif.height, 17);
    EXPECT_EQ(exif.isColor, 0);
    EXPECT_EQ(exif.process, 0xC2);
    // A null record and a missing file both return 0, so a caller can test the result without
    // checking either beforehand.
    EXPECT_EQ(ReadExifInfo(path, nullptr), 0);
    EXPECT_EQ(ReadExifInfo(temp_ / "none.jpg", &exif), 0);
}

// One of the 1000 bytes goes to the terminator. The label takes 15 of the other 999, leaving 984
// for exactly 492 characters of two bytes. Since the maker alone fills the description, no later
// line appears.
TEST_F(ExifSummaryTest, DescriptionIsCutOnACharacterBoundary) {
    // A maker of 600 two-byte characters overflows the 1000-byte description.
    std::string maker;
    for (int i = 0; i < 600; ++i) maker += "\xC3\xA9";
    JpegSpec spec;
    spec.exif = BuildExifBlock({Ascii(kIfd0, EXIF_TAG_MAKE, maker)});
    const std::string d = Description(spec);
    ASSERT_EQ(d.size(), 1000u - 1u);  // 15 + 984 bytes; the next character would not fit
    EXPECT_EQ(d.substr(0, 15), "Camera maker : ");
    // 0xA9 is the second byte of é, so the text ends on a complete character; 0xC3 here would mean
    // that one was split.
    EXPECT_EQ(static_cast<unsigned char>(d.back()), 0xA9);
}

}  // namespace
