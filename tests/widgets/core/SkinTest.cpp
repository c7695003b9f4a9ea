/*
 * Checks that numbered skin pictures load as pixmaps of the expected size and that an unusable
 * file gives a null pixmap. Loaded pictures are cached between calls, so each test starts by
 * clearing the cache; the last one also works in a temporary application folder and clears the
 * cache afterwards, so that its pictures do not reach other tests.
 */
#include "widgets/core/Skin.h"

#include <QImage>

#include <fstream>

#include <gtest/gtest.h>

#include "../../support/ScopedTemp.h"

namespace {

// The pictures the shell draws with, at the sizes its layouts count on.
TEST(SkinTest, ShippedPicturesHaveTheirSizes) {
    app::ClearSkinCache();
    struct Case {
        int id;
        QSize size;
    };
    const Case cases[] = {{345, {1015, 688}}, {325, {529, 47}},  {327, {529, 47}}, {322, {529, 47}},
                          {326, {529, 47}},   {166, {400, 250}}, {128, {64, 64}}};
    for (const auto& c : cases) {
        const QPixmap pixmap = app::LoadSkinPixmap(c.id);
        ASSERT_FALSE(pixmap.isNull()) << c.id << " at " << app::SkinPath(c.id).toStdString();
        EXPECT_EQ(pixmap.size(), c.size) << c.id;
    }
}

TEST(SkinTest, StepBarPicturesDifferWhereTheButtonsAre) {
    app::ClearSkinCache();
    const QImage normal = app::LoadSkinPixmap(325).toImage();
    const QImage current = app::LoadSkinPixmap(326).toImage();
    // Inside the first button the current-step picture is light, the normal one dark.
    EXPECT_GT(qGray(current.pixel(160, 39)), 200);
    EXPECT_LT(qGray(normal.pixel(160, 39)), 100);
}

TEST(SkinTest, MissingOrDamagedPictureIsNull) {
    testsupport::ScopedTempFolder folder;
    testsupport::ScopedEnv env;
    env.Set("PICTAVO_APP_FOLDER", folder.Path());
    app::ClearSkinCache();
    EXPECT_TRUE(app::LoadSkinPixmap(345).isNull());
    std::filesystem::create_directories(folder / "skin");
    // The text stops inside the root element's start tag, so it is not well-formed XML.
    std::ofstream(folder / "skin/901.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=";
    EXPECT_TRUE(app::LoadSkinPixmap(901).isNull());
    // A good file in the same folder shows that the null results come from the pictures and not
    // from a folder that is never read. Each file has a number of its own, so a cached result
    // cannot answer for another.
    std::ofstream(folder / "skin/902.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"7\" height=\"5\">"
           "<rect width=\"7\" height=\"5\" fill=\"#ff0000\"/></svg>";
    const QImage small = app::LoadSkinPixmap(902).toImage();
    ASSERT_EQ(small.size(), QSize(7, 5));
    EXPECT_EQ(QColor(small.pixel(3, 2)), QColor(255, 0, 0));
    app::ClearSkinCache();
}

}  // namespace
