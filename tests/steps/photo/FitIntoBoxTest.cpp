#include <gtest/gtest.h>

#include "steps/photo/FitIntoBox.h"
#include "steps/photo/PhotoFileRules.h"

namespace {

using steps::FitIntoBox;
using steps::FittedRect;

struct FitCase {
    int w, h, bw, bh;
    FittedRect expected;
};

TEST(FitIntoBoxTest, SmallStaysNaturalLargeShrinksKeepingTheAspectRatio) {
    const FitCase cases[] = {
        {100, 50, 160, 120, {30, 35, 100, 50}},    // smaller in both directions: natural size
        {1600, 1200, 160, 120, {0, 0, 160, 120}},  // landscape fills the box
        {1200, 1600, 160, 120, {35, 0, 90, 120}},  // portrait: height first
        {160, 120, 160, 120, {0, 0, 160, 120}},    // exactly the box takes the scaling path
        {4000, 1000, 160, 120, {0, 40, 160, 40}},  // panorama
        {300, 280, 160, 120, {16, 0, 128, 120}},   // wide but taller than the box allows
        {100, 100, 80, 60, {10, 0, 60, 60}},       // square into the explorer's small box
        {159, 200, 160, 120, {32, 0, 95, 120}},    // narrower but too tall
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(FitIntoBox(c.w, c.h, c.bw, c.bh), c.expected) << c.w << "x" << c.h;
    }
}

TEST(FitIntoBoxTest, DegenerateSizesGiveNothing) {
    EXPECT_EQ(FitIntoBox(0, 10, 160, 120), FittedRect{});
    EXPECT_EQ(FitIntoBox(10, -1, 160, 120), FittedRect{});
    EXPECT_EQ(FitIntoBox(10, 10, 0, 120), FittedRect{});
}

TEST(PhotoFileRulesTest, FolderAndDropExtensionsIgnoreCaseAndLeaveGifOut) {
    for (const char* yes :
         {"/a/b.jpg", "/a/b.JPEG", "/a/c.Tiff", "/a/d.tif", "/a/e.BMP", "/a/f.pcx", "/a/g.png"}) {
        EXPECT_TRUE(steps::HasPhotoExtension(yes)) << yes;
    }
    for (const char* no :
         {"/a/d.gif", "/a/e.mp3", "/a/f.jp2", "/a/jpg", "/a.jpg/readme", "/a/.txt"}) {
        EXPECT_FALSE(steps::HasPhotoExtension(no)) << no;
    }
    EXPECT_EQ(steps::PhotoLabel("/photos/2007/beach.day.jpg"), "beach.day");
    EXPECT_EQ(steps::PhotoLabel("/photos/.hidden"), ".hidden");
}

}  // namespace
