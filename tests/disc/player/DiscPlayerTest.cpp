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

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

class YesPrompt : public publish::PublishPrompt {
public:
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void ShowMessage(const std::string&, const std::string&) override {}
};

const std::string kRuffle = PICTAVO_TEST_SOURCE_DIR "/tests/player/node_modules/@ruffle-rs/ruffle";

// How long after its "shown" line a screenshot must have been taken to show that photo alone:
// the shows hold each photo 8 seconds.
constexpr int kShotWithinMs = 6000;

bool TakenInTime(const player::Result& r) {
    if (!r.ok() || r.screenshots.size() != 2) return false;
    return std::all_of(r.screenshots.begin(), r.screenshots.end(), [](const auto& shot) {
        return shot.ok && shot.atMs + shot.lateMs + shot.tookMs < kShotWithinMs;
    });
}

// Burns the tree into an image, extracts the image as a disc drive would show it and opens
// the start page from the extracted files (file://), as a recipient opens the disc.
// `first` and `second` are the trace lines of the first and second photo on stage; a
// screenshot is taken shortly after each.
::testing::AssertionResult PlayDisc(const disc::DiscTree& tree, const std::string& work,
                                    const std::string& first, const std::string& second,
                                    const std::vector<std::string>& shots, player::Result& r) {
    CDriveManager manager;
    manager.SetScanSystemDrives(false);
    manager.AddDriveAddress("stdio:" + work + "/show.iso");
    if (manager.EnumerateDevices() != 1) return ::testing::AssertionFailure() << "no pseudo-drive";
    manager.SetSelection(0);
    platform::RecordingMessageSink host, progress;
    std::string error;
    if (disc::BurnDisc(manager, &tree, {}, host, progress, nullptr, &error) != 0)
        return ::testing::AssertionFailure() << "burn: " << error;
    const std::string root = work + "/disc";
    disctest::Run("xorriso -osirrox on -indev '" + work + "/show.iso' -extract / '" + root +
                  "' >/dev/null 2>&1");
    if (!std::filesystem::exists(root + "/Pictavo.html"))
        return ::testing::AssertionFailure() << "the image holds no start page";
    player::Job job;
    job.page = root + "/Pictavo.html";
    job.timeMs = 120000;  // a starved browser plays slowly; playing ends at `second`
    job.untilTrace = second;
    job.screenshots = {{100, shots[0], first}, {100, shots[1], second}};
    // A starved browser may miss a screenshot, or take one so late that the next photo may be
    // coming in: such a play is played again (three plays at most) before it is judged.
    for (int play = 0; play < 3; ++play) {
        std::vector<player::Result> results;
        if (!player::PlayAll({job}, results, &error)) return ::testing::AssertionFailure() << error;
        r = results[0];
        if (TakenInTime(r)) break;
    }
    return ::testing::AssertionSuccess();
}

// How many pixels of a screenshot have the colour `want`.
int CountOf(const std::string& png, const image::Rgb& want) {
    const auto picture = player::ReadPicture(png);
    if (!picture) return -1;
    int n = 0;
    for (int y = 0; y < picture->height; y += 2) {
        for (int x = 0; x < picture->width; x += 2) {
            const player::Pixel p = picture->At(x, y);
            n += std::abs(p.r - want.r) < 30 && std::abs(p.g - want.g) < 30 &&
                 std::abs(p.b - want.b) < 30;
        }
    }
    return n;
}

bool Traced(const player::Result& r, const std::string& line) {
    return std::find(r.traces.begin(), r.traces.end(), line) != r.traces.end();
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
    project.SetDurations(1, 8);  // long: screenshots may be slow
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

    auto tree = disc::CreateDiscTreeFromSwf(
        project, disctest::ClassicSources(project, temp / "noapp", kRuffle));
    ASSERT_TRUE(tree->Problems().empty()) << tree->Problems().front();
    const std::vector<std::string> shots = {
        temp / "first.png", ScreenshotPath(temp.Path(), "disc_classic_start_page.png")};
    player::Result r;
    ASSERT_TRUE(PlayDisc(*tree, temp.Path(), "pv:shown 0", "pv:shown 1", shots, r));
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_TRUE(r.errors.empty()) << r.Describe();
    EXPECT_TRUE(Traced(r, "pv:shown 1")) << r.Describe();
    // Each photo fills the stage in its turn.
    ASSERT_EQ(r.screenshots.size(), 2u) << r.Describe();
    for (int i = 0; i < 2; ++i) {
        const auto& shot = r.screenshots[static_cast<std::size_t>(i)];
        ASSERT_TRUE(shot.ok) << r.Describe();
        const auto centre = player::PixelAt(shot.path, 320, 240);
        ASSERT_TRUE(centre);
        EXPECT_NEAR(centre->r, colors[i].r, 40) << "photo " << i << "\n" << r.Describe();
        EXPECT_NEAR(centre->g, colors[i].g, 40);
        EXPECT_NEAR(centre->b, colors[i].b, 40);
    }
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
    // Long slides: a busy machine may take seconds for a screenshot.
    project.SetDurations(1, 8);
    const image::Rgb colors[2] = {{60, 160, 60}, {200, 40, 40}};
    for (int i = 0; i < 3; ++i) {
        const std::string path = temp / ("photo" + std::to_string(i) + ".jpg");
        std::string error;
        ASSERT_TRUE(image::SaveJpeg(image::Image(640, 480, colors[i % 2]), path, 90, error))
            << error;
        project.AddPhoto(project.CreatePhotoNode(path));
    }
    YesPrompt prompt;
    platform::RecordingMessageSink sink;
    platform::ManualResetEvent cancel;
    const auto published =
        publish::PublishByThemeStyle(project, temp / "out/", sink, cancel, prompt);
    ASSERT_TRUE(published.ok) << (published.problems.empty() ? "" : published.problems.front());

    auto tree = disc::CreateDiscTreeFromFolder(
        project, disctest::ShowSources(project, temp / "noapp", kRuffle));
    ASSERT_TRUE(tree->Problems().empty()) << tree->Problems().front();
    ASSERT_NE(tree->Root()->Find("album.html"), nullptr);
    ASSERT_NE(tree->Root()->Find("slides-data.js"), nullptr);
    const std::vector<std::string> shots = {
        temp / "first.png", ScreenshotPath(temp.Path(), "disc_template_start_page.png")};
    player::Result r;
    ASSERT_TRUE(PlayDisc(*tree, temp.Path(), "pv:shown 1", "pv:shown 2", shots, r));
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_TRUE(r.errors.empty()) << r.Describe();
    EXPECT_TRUE(Traced(r, "pv:load slides.xml")) << r.Describe();
    EXPECT_TRUE(Traced(r, "pv:shown 2")) << r.Describe();
    // The photo on stage is the first, then the second: its colour covers most of the stage.
    ASSERT_EQ(r.screenshots.size(), 2u) << r.Describe();
    for (int i = 0; i < 2; ++i) {
        const auto& shot = r.screenshots[static_cast<std::size_t>(i)];
        ASSERT_TRUE(shot.ok) << r.Describe();
        const int on = CountOf(shot.path, colors[i]);
        const int off = CountOf(shot.path, colors[1 - i]);
        EXPECT_GT(on, 4 * std::max(off, 100)) << shot.path << "\n" << r.Describe();
    }
}
