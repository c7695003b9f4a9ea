// The order in which a folder's photos are added: by name, numbers by their value.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "../../support/ScopedTemp.h"
#include "steps/photo/PhotoFileRules.h"

namespace {

using steps::NaturalNameLess;

TEST(PhotoFolderOrderTest, NamesCompareAsAUserReadsThem) {
    struct Case {
        const char* a;
        const char* b;
    };
    // Each a comes strictly before its b.
    const Case cases[] = {
        {"IMG_2.jpg", "IMG_10.jpg"},
        {"img_2.jpg", "IMG_3.jpg"},
        {"IMG_3.jpg", "img_4.jpg"},
        {"a.jpg", "B.jpg"},
        {"photo.jpg", "photo1.jpg"},
        {"x9y.jpg", "x10a.jpg"},
        {"1.jpg", "a.jpg"},
        {"007.jpg", "8.jpg"},
        {"2024-1-9.jpg", "2024-1-10.jpg"},
        {"IMG.jpg", "img.jpg"},  // equal but for case: byte order keeps them apart
        {"01.jpg", "1.jpg"},     // the same number: byte order again
        {"99999999999999999999.jpg", "100000000000000000000.jpg"},  // longer than any integer
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(NaturalNameLess(c.a, c.b)) << c.a << " < " << c.b;
        EXPECT_FALSE(NaturalNameLess(c.b, c.a)) << c.b << " < " << c.a;
    }
    EXPECT_FALSE(NaturalNameLess("same.jpg", "same.jpg"));
}

TEST(PhotoFolderOrderTest, AFolderIsListedInNameOrderWhateverTheFileSystemSays) {
    testsupport::ScopedTempFolder temp("folder-order");
    std::vector<std::string> names;
    for (int i = 0; i < 25; ++i) names.push_back("IMG_" + std::to_string(i) + ".jpg");
    names.insert(names.end(), {"beach.JPG", "Beach2.png", "beach10.tif", "notes.txt"});
    std::vector<std::string> written = names;
    std::shuffle(written.begin(), written.end(), std::mt19937(7));
    for (const std::string& name : written) std::ofstream(temp / name) << name;

    std::vector<std::string> listed;
    for (const std::string& path : steps::ListFolderPhotos(temp.Path())) {
        listed.push_back(std::filesystem::path(path).filename().string());
    }
    std::vector<std::string> expected = {"beach.JPG", "Beach2.png", "beach10.tif"};
    for (int i = 0; i < 25; ++i) expected.push_back("IMG_" + std::to_string(i) + ".jpg");
    EXPECT_EQ(listed, expected);
    EXPECT_TRUE(steps::ListFolderPhotos(temp / "missing").empty());
}

}  // namespace
