#include "../DiscTestSupport.h"
#include "Picture.h"
#include "PlayerHarness.h"
#include "disc/DiscBurner.h"
#include "document/template/ThemeTemplateManager.h"
#include "image/Image.h"
#include "image/JpegCodec.h"
#include "platform/MessageSink.h"
#include "publish/HeadlessPublish.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace {

class YesPrompt : public publish::PublishPrompt {
public:
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void ShowMessage(const std::string&, const std::string&) override {}
};

const std::string kRuffle = PICTAVO_TEST_SOURCE_DIR "/tests/player/node_modules/@ruffle-rs/ruffle";

// Burns the tree into an image, extracts the image as a disc drive would show it and opens
// the start page in the browser.
nlohmann::json PlayDisc(const disc::DiscTree& tree, const std::string& work,
                        const std::string& screenshot) {
    CDriveManager manager;
    manager.SetScanSystemDrives(false);
    manager.AddDriveAddress("stdio:" + work + "/show.iso");
    if (manager.EnumerateDevices() != 1) return {{"failure", "no pseudo-drive"}};
    manager.SetSelection(0);
    platform::RecordingMessageSink host, progress;
    std::string error;
    if (disc::BurnDisc(manager, &tree, {}, host, progress, nullptr, &error) != 0)
        return {{"failure", "burn: " + error}};
    const std::string root = work + "/disc";
    disctest::Run("xorriso -osirrox on -indev '" + work + "/show.iso' -extract / '" + root +
                  "' >/dev/null 2>&1");
    const std::string out = disctest::Run(
        "node '" PICTAVO_TEST_SOURCE_DIR "/tests/disc/player/play_disc.mjs' --root '" + root +
        "' --page Pictavo.html --screenshot '" + screenshot + "' 2>&1");
    try {
        return nlohmann::json::parse(out);
    } catch (const std::exception&) {
        return {{"failure", "harness: " + out}};
    }
}

std::string ScreenshotPath(const std::string& work, const std::string& name) {
    const char* dir = std::getenv("PICTAVO_SCREENSHOT_DIR");
    if (!dir) return work + "/" + name;
    std::filesystem::create_directories(dir);
    return std::string(dir) + "/" + name;
}

}  // namespace

TEST(DiscPlayer, ClassicShowPlaysFromItsDiscStartPage) {
    const std::string unavailable = player::Unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    testsupport::ScopedTempFolder temp("disc-player");
    CAlbumProject project;
    project.SetTempFolder(temp / "temp/");
    project.SetThemeStyle(0);
    project.SetThemeId(56);  // the plain theme: the photo fills the stage
    project.SetDecorationId(0);
    project.SetDurations(1, 3);
    project.SetFrameRate(25);
    const image::Rgb colors[2] = {{200, 40, 40}, {40, 60, 200}};
    for (int i = 0; i < 2; ++i) {
        const std::string path = temp / ("photo" + std::to_string(i) + ".jpg");
        std::string error;
        ASSERT_TRUE(image::SaveJpeg(image::Image(640, 480, colors[i]), path, 90, error)) << error;
        project.AddPhoto(project.CreatePhotoNode(path));
    }
    project.GetDiscSettings()->bSaveOriginalPhotos = 1;
    YesPrompt prompt;
    platform::RecordingMessageSink sink;
    platform::ManualResetEvent cancel;
    const auto published =
        publish::PublishByThemeStyle(project, temp / "out/", sink, cancel, prompt);
    ASSERT_TRUE(published.ok) << (published.problems.empty() ? "" : published.problems.front());

    auto tree = disc::CreateDiscTreeFromSwf(project, {temp / "noapp", kRuffle, ""});
    ASSERT_TRUE(tree->Problems().empty()) << tree->Problems().front();
    const std::string shot = ScreenshotPath(temp.Path(), "disc_classic_start_page.png");
    const nlohmann::json r = PlayDisc(*tree, temp.Path(), shot);
    ASSERT_TRUE(r.value("loaded", false)) << r.dump(1);
    EXPECT_EQ(r.value("width", 0), 640) << r.dump(1);
    EXPECT_EQ(r.value("height", 0), 480);
    EXPECT_TRUE(r["missing"].empty()) << r.dump(1);
    EXPECT_TRUE(r["errors"].empty()) << r.dump(1);
    // The first photo fills the stage, which the start page centres in the 800 x 600 window.
    const auto centre = player::PixelAt(shot, 400, 300);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->r, colors[0].r, 40) << r.dump(1);
    EXPECT_NEAR(centre->g, colors[0].g, 40);
    EXPECT_NEAR(centre->b, colors[0].b, 40);
}

TEST(DiscPlayer, TemplateShowPlaysFromItsDiscStartPage) {
    const std::string unavailable = player::Unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    testsupport::ScopedTempFolder temp("disc-player");
    const char* app = std::getenv("PICTAVO_APP_FOLDER");
    const std::string data = app ? app : PICTAVO_TEST_BINARY_DIR "/data";
    GetThemeTemplateManager()->Clear();
    GetThemeTemplateManager()->SetFolders(data, temp / "userdata");
    CAlbumProject project;
    project.SetTempFolder(temp / "temp/");
    project.SetThemeStyle(1);
    project.strXmlFile = "cinema.xml";
    project.strXmlPath = "template/preset/classic";
    project.SetHtmlFileName("album.html");
    project.SetSwfFileName("album.swf");
    for (int i = 0; i < 3; ++i) {
        const std::string path = temp / ("photo" + std::to_string(i) + ".jpg");
        std::string error;
        ASSERT_TRUE(image::SaveJpeg(image::Image(640, 480, {60, 160, 60}), path, 90, error))
            << error;
        project.AddPhoto(project.CreatePhotoNode(path));
    }
    YesPrompt prompt;
    platform::RecordingMessageSink sink;
    platform::ManualResetEvent cancel;
    const auto published =
        publish::PublishByThemeStyle(project, temp / "out/", sink, cancel, prompt);
    ASSERT_TRUE(published.ok) << (published.problems.empty() ? "" : published.problems.front());

    auto tree = disc::CreateDiscTreeFromFolder(project, {temp / "noapp", kRuffle, ""});
    ASSERT_TRUE(tree->Problems().empty()) << tree->Problems().front();
    ASSERT_NE(tree->Root()->Find("album.html"), nullptr);
    const std::string shot = ScreenshotPath(temp.Path(), "disc_template_start_page.png");
    const nlohmann::json r = PlayDisc(*tree, temp.Path(), shot);
    ASSERT_TRUE(r.value("loaded", false)) << r.dump(1);
    EXPECT_GT(r.value("width", 0), 0) << r.dump(1);
    EXPECT_TRUE(r["missing"].empty()) << r.dump(1);
    EXPECT_TRUE(r["errors"].empty()) << r.dump(1);
    // Somewhere on the page the show's green photo is on stage.
    bool green = false;
    for (int y = 20; y < 600 && !green; y += 20) {
        for (int x = 20; x < 800 && !green; x += 20) {
            const auto p = player::PixelAt(shot, x, y);
            green = p && std::abs(p->r - 60) < 40 && std::abs(p->g - 160) < 40 &&
                    std::abs(p->b - 60) < 40;
        }
    }
    EXPECT_TRUE(green) << r.dump(1);
}
