/*
 * Checks an image cache that is limited by a byte budget and hands out shared pointers, and the
 * two application caches that exist between a create and a destroy call. Each cache test builds
 * its own cache, adds small solid images and then looks names up to see which entries survived.
 * Hits are compared by pointer, so an equal picture in another object would not pass. The
 * concurrency test runs a loader thread against the drawing loop, and the last test works on
 * process-wide state that it must leave empty.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ImageFixtures.h"
#include "image/ImageCache.h"

using namespace fixtures;

namespace {

// Each call allocates a new object, which lets the tests tell two images of the same size and
// colour apart by address.
std::shared_ptr<const Image> Shared(int w, int h, Rgb c = kRed) {
    return std::make_shared<const Image>(w, h, c);
}

TEST(ImageCache, SamePathTwiceKeepsTheFirstImage) {
    CImageCache cache(1 << 20);
    auto first = Shared(4, 4, kRed);
    EXPECT_TRUE(cache.Add("/photos/a.jpg", first));
    EXPECT_FALSE(cache.Add("/photos/a.jpg", Shared(4, 4, kBlue)));
    EXPECT_EQ(cache.Lookup("/photos/a.jpg"), first);
    EXPECT_EQ(cache.Count(), 1u);
}

TEST(ImageCache, NamesDifferingInCaseAreDifferentFiles) {
    CImageCache cache(1 << 20);
    auto lower = Shared(4, 4, kRed), upper = Shared(4, 4, kBlue);
    EXPECT_TRUE(cache.Add("/photos/a.jpg", lower));
    EXPECT_TRUE(cache.Add("/photos/A.JPG", upper));
    EXPECT_EQ(cache.Lookup("/photos/a.jpg"), lower);
    EXPECT_EQ(cache.Lookup("/photos/A.JPG"), upper);
    EXPECT_EQ(cache.Lookup("/PHOTOS/A.JPG"), nullptr);
}

TEST(ImageCache, TheTwoNumbersArePartOfTheKey) {
    CImageCache cache(1 << 20);
    // "a1" with (2, 3) and "a" with (12, 3) must not collide.
    auto x = Shared(2, 2), y = Shared(2, 2);
    EXPECT_TRUE(cache.Add("a1", x, 2, 3));
    EXPECT_TRUE(cache.Add("a", y, 12, 3));
    EXPECT_EQ(cache.Lookup("a1", 2, 3), x);
    EXPECT_EQ(cache.Lookup("a", 12, 3), y);
    EXPECT_EQ(cache.Lookup("a1"), nullptr);
}

TEST(ImageCache, EvictsOldestUntilTheNewEntryFits) {
    // The budget is measured with EntryCost instead of a fixed number, and the names p0 to p2 have
    // equal length, so three entries fill it exactly.
    const std::size_t one = CImageCache::EntryCost("p0", Image(10, 10));
    CImageCache cache(one * 3);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(cache.Add("p" + std::to_string(i), Shared(10, 10)));
    EXPECT_EQ(cache.Count(), 3u);
    EXPECT_LE(cache.TotalCost(), cache.Budget());

    // An entry twice the size needs two old ones out: the two oldest go.
    ASSERT_TRUE(cache.Add("q", Shared(10, 20)));
    EXPECT_EQ(cache.Lookup("p0"), nullptr);
    EXPECT_EQ(cache.Lookup("p1"), nullptr);
    EXPECT_NE(cache.Lookup("p2"), nullptr);
    EXPECT_NE(cache.Lookup("q"), nullptr);
    EXPECT_LE(cache.TotalCost(), cache.Budget());
}

TEST(ImageCache, TinyBudgetSecondImageEvictsTheFirst) {
    // At three bytes a pixel an 8 by 8 image holds 192 bytes, so a single one already exceeds this
    // budget.
    CImageCache cache(100);
    ASSERT_TRUE(cache.Add("one", Shared(8, 8)));
    ASSERT_TRUE(cache.Add("two", Shared(8, 8)));
    EXPECT_EQ(cache.Lookup("one"), nullptr);
    EXPECT_NE(cache.Lookup("two"), nullptr);
    EXPECT_EQ(cache.Count(), 1u);
}

TEST(ImageCache, ImageLargerThanBudgetIsKeptAloneUntilTheNextAdd) {
    CImageCache cache(1000);
    ASSERT_TRUE(cache.Add("huge", Shared(100, 100)));
    EXPECT_NE(cache.Lookup("huge"), nullptr);
    ASSERT_TRUE(cache.Add("small", Shared(1, 1)));
    EXPECT_EQ(cache.Lookup("huge"), nullptr);
    EXPECT_LE(cache.TotalCost(), cache.Budget());
}

TEST(ImageCache, LookedUpImageOutlivesEvictionAndTheCache) {
    // The weak pointer watches an entry without keeping it alive, while held owns its image past
    // the inner scope.
    std::weak_ptr<const Image> watch;
    std::shared_ptr<const Image> held;
    {
        CImageCache cache(100);
        cache.Add("a", Shared(8, 8, kGreen));
        held = cache.Lookup("a");
        cache.Add("b", Shared(8, 8));  // evicts "a"
        EXPECT_EQ(cache.Lookup("a"), nullptr);
        cache.Add("c", Shared(8, 8));
        // The pointer Lookup returns dies with this statement, so "c" is left with the cache as
        // its owner until the scope closes.
        watch = cache.Lookup("c");
    }
    ASSERT_TRUE(held);
    EXPECT_EQ(held->Pixel(7, 7), kGreen);  // still drawable
    EXPECT_TRUE(watch.expired());          // the cache let go of what nobody else held
}

TEST(ImageCache, NullImageIsRefused) {
    CImageCache cache(1000);
    EXPECT_FALSE(cache.Add("x", nullptr));
    EXPECT_EQ(cache.Count(), 0u);
}

TEST(ImageCache, LoaderThreadAndDrawingThreadShareIt) {
    // The sample name is as long as the longest real one, "path/299", so the budget covers about
    // twenty entries.
    CImageCache cache(CImageCache::EntryCost("path/000", Image(16, 16)) * 20);
    std::atomic<bool> done{false};
    std::thread loader([&] {
        // Three hundred names rotate through room for about twenty, so a name has been evicted
        // again by the time it comes round and adds keep evicting while the other thread looks up.
        for (int i = 0; i < 2000; ++i)
            cache.Add("path/" + std::to_string(i % 300), Shared(16, 16, kBlue));
        done = true;
    });
    long drawn = 0;  // touches the pixels so a freed image would show up under ASan
    while (!done) {
        for (int i = 0; i < 300; ++i)
            if (auto img = cache.Lookup("path/" + std::to_string(i))) drawn += img->Pixel(15, 15).b;
    }
    // The totals are read after the join, when nothing changes the cache any more.
    loader.join();
    EXPECT_LE(cache.TotalCost(), cache.Budget());
    EXPECT_LE(cache.Count(), 20u);
}

TEST(ApplicationCaches, ExistOnlyBetweenCreateAndDestroy) {
    // This holds only if no earlier test in the same process left the caches created.
    EXPECT_EQ(GetThumbnailCache(), nullptr);
    EXPECT_EQ(GetTransitionIconCache(), nullptr);
    image::CreateImageCaches();
    ASSERT_NE(GetThumbnailCache(), nullptr);
    ASSERT_NE(GetTransitionIconCache(), nullptr);
    // The budgets are 50 * 1024 * 1024 and 10 * 1024 * 1024 bytes.
    EXPECT_EQ(GetThumbnailCache()->Budget(), 52428800u);
    EXPECT_EQ(GetTransitionIconCache()->Budget(), 10485760u);
    image::DestroyImageCaches();
    EXPECT_EQ(GetThumbnailCache(), nullptr);
    EXPECT_EQ(GetTransitionIconCache(), nullptr);
}

}  // namespace
