#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "ImageFixtures.h"
#include "image/Image.h"
#include "image/PixelBlocks.h"
#include "image/Resize.h"

namespace {

using image::Image;
using image::KeepPixelBlocks;
using image::ThreadPixelBlockCounts;

// A photo decoded at a quarter of 12 megapixels.
constexpr int kPhotoW = 1000, kPhotoH = 750;

TEST(PixelBlocks, ARenderThreadReusesTheBlocksOfTheLastPhoto) {
    const KeepPixelBlocks keep;
    for (int photo = 0; photo < 4; ++photo) {
        Image decoded;
        ASSERT_TRUE(decoded.CreateUninitialized(kPhotoW, kPhotoH));
        const Image canvas(640, 480, image::Rgb{10, 20, 30});
        ASSERT_EQ(canvas.Pixel(639, 479), (image::Rgb{10, 20, 30}));
    }
    const image::PixelBlockCounts counts = ThreadPixelBlockCounts();
    EXPECT_EQ(counts.fresh, 2u);   // the first photo's two buffers
    EXPECT_EQ(counts.reused, 6u);  // and every later photo's
    EXPECT_GT(counts.keptBytes, 0u);
}

TEST(PixelBlocks, AKeptBlockIsNotSpentOnAMuchSmallerRequest) {
    const KeepPixelBlocks keep;
    { Image big(kPhotoW, kPhotoH); }
    { Image small(400, 300); }  // 360 KB: far below the kept 2.25 MB block
    EXPECT_EQ(ThreadPixelBlockCounts().reused, 0u);
    { Image again(kPhotoW, kPhotoH); }
    EXPECT_EQ(ThreadPixelBlockCounts().reused, 1u);
}

TEST(PixelBlocks, WithoutAKeepNothingIsKept) {
    { const KeepPixelBlocks keep; }
    for (int i = 0; i < 3; ++i) Image decoded(kPhotoW, kPhotoH);
    const image::PixelBlockCounts counts = ThreadPixelBlockCounts();
    EXPECT_EQ(counts.reused, 0u);
    EXPECT_EQ(counts.fresh, 0u);
    EXPECT_EQ(counts.keptBytes, 0u);
}

TEST(PixelBlocks, BlocksCrossTheKeepsEdgeAndOtherThreads) {
    // Made before the keep and freed inside it, made inside and freed after it, made on one
    // thread and freed on another: each block is freed once (the sanitizers watch).
    auto outer = std::make_unique<Image>(kPhotoW, kPhotoH);
    std::unique_ptr<Image> escaped;
    {
        const KeepPixelBlocks keep;
        outer.reset();
        escaped = std::make_unique<Image>(kPhotoW, kPhotoH);
        EXPECT_EQ(ThreadPixelBlockCounts().reused, 1u);  // the block freed inside the keep
    }
    std::thread other([&] {
        const KeepPixelBlocks keep;
        escaped.reset();
        EXPECT_GT(ThreadPixelBlockCounts().keptBytes, 0u);
    });
    other.join();
    EXPECT_EQ(escaped, nullptr);
}

TEST(PixelBlocks, AKeepInsideAnotherLeavesTheBlocksToTheOuterOne) {
    const KeepPixelBlocks outer;
    {
        const KeepPixelBlocks inner;
        Image decoded(kPhotoW, kPhotoH);
    }
    EXPECT_GT(ThreadPixelBlockCounts().keptBytes, 0u);
    Image next(kPhotoW, kPhotoH);
    EXPECT_EQ(ThreadPixelBlockCounts().reused, 1u);
}

TEST(PixelBlocks, AThreadKeepsAtMostSixtyFourMegabytes) {
    const KeepPixelBlocks keep;
    std::vector<Image> many;
    for (int i = 0; i < 12; ++i) many.emplace_back(2000 + 8 * i, 1500);  // 9 MB each
    many.clear();
    EXPECT_LE(ThreadPixelBlockCounts().keptBytes, std::size_t{64} << 20);
    EXPECT_GT(ThreadPixelBlockCounts().keptBytes, std::size_t{0});
}

TEST(PixelBlocks, AScalerUsedAgainGivesTheSameResult) {
    // Scalers are kept per thread: a reused one must carry nothing over from the last photo.
    const Image first = fixtures::Quadrants(kPhotoW, kPhotoH);
    Image second(kPhotoW, kPhotoH, image::Rgb{200, 40, 90});
    const std::vector<image::Size> sizes = {{640, 480}, {64, 48}};
    std::vector<Image> before, between, after;
    ASSERT_TRUE(image::ResizeEach(first, sizes, before, nullptr));
    ASSERT_TRUE(image::ResizeEach(second, sizes, between, nullptr));
    ASSERT_TRUE(image::ResizeEach(first, sizes, after, nullptr));
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        ASSERT_EQ(before[i].Width(), after[i].Width());
        ASSERT_EQ(before[i].Height(), after[i].Height());
        EXPECT_EQ(0,
                  std::memcmp(before[i].Data(), after[i].Data(),
                              before[i].Stride() * static_cast<std::size_t>(before[i].Height())));
    }
}

}  // namespace
