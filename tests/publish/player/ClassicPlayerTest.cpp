// A published classic movie with the real FRAME clips, played in the player harness.
#include "../TempFolder.h"
#include "Fixtures.h"
#include "Picture.h"
#include "PlayerHarness.h"

#include "document/AlbumProject.h"
#include "platform/AppFolder.h"
#include "platform/AtomicFile.h"
#include "platform/MessageSink.h"
#include "publish/PublishMessages.h"
#include "publish/PublishRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

using player::PixelAt;

std::string ReadAll(const std::string& path) {
    std::string bytes;
    platform::ReadWholeFile(path, bytes);
    return bytes;
}

class YesPrompt : public publish::PublishPrompt {
public:
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void ShowMessage(const std::string&, const std::string&) override {}
};

// A project in the plain theme (the photo fills the stage) of `count` solid photos shown
// `showSeconds` each with 1-second transitions, publishing into dir/out.
::testing::AssertionResult PlainThemeProject(CAlbumProject& project, const TempFolder& dir,
                                             int count, int showSeconds) {
    project.SetOutputFolder(dir.Folder() + "out");
    project.SetTempFolder(dir.Folder() + "temp");
    project.SetThemeStyle(0);
    project.SetThemeId(56);
    project.SetDecorationId(0);
    project.SetDurations(1, showSeconds);  // transition, show
    project.SetFrameRate(25);
    for (int i = 0; i < count; ++i) {
        const std::string path = dir / ("p" + std::to_string(i) + ".jpg");
        if (!fixtures::WriteSolidJpeg(path, 640, 480, fixtures::PhotoColor(i))) {
            return ::testing::AssertionFailure() << "cannot write " << path;
        }
        project.AddPhoto(project.CreatePhotoNode(path));
    }
    return ::testing::AssertionSuccess();
}

bool Traced(const player::Result& r, const std::string& prefix) {
    return std::any_of(r.traces.begin(), r.traces.end(),
                       [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
}

}  // namespace

TEST(ClassicPlayer, PublishedMovieShowsTheFirstPhoto) {
    const std::string unavailable = player::Unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;

    TempFolder dir;
    CAlbumProject project;
    ASSERT_TRUE(PlainThemeProject(project, dir, 3, 3));
    publish::OutputNames names{project.GetOutputFolder(), "show.html", "show.swf"};
    YesPrompt prompt;
    ASSERT_EQ(publish::PrepareRun(project, names, prompt), publish::RunRoute::Classic);
    platform::ManualResetEvent cancel;
    platform::RecordingMessageSink sink;
    publish::ClassicPublishRun run(project);
    ASSERT_TRUE(run.Start(sink, cancel)) << run.Problems().front();
    ASSERT_EQ(run.Join(), 0);
    ASSERT_EQ(sink.Messages().back().msg, WM_PUBLISH_DONE) << run.Problems().front();

    player::Job job;
    job.swf = project.GetOutputFolder() + "show.swf";
    // Judged just after the first photo is shown, not at a fixed time: a starved browser can
    // be seconds late.
    job.timeMs = 30000;
    job.untilTrace = "pv:shown 1";
    job.screenshots = {{300, dir / "shown.png", "pv:shown 0"}};
    std::vector<player::Result> results;
    std::string error;
    ASSERT_TRUE(player::PlayAll({job}, results, &error)) << error;
    ASSERT_EQ(results.size(), 1u);
    const player::Result& r = results[0];
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_TRUE(r.errors.empty()) << r.Describe();
    // The engine saw the three photos the movie declares and showed the first.
    auto traced = [&](const std::string& prefix) { return Traced(r, prefix); };
    EXPECT_TRUE(traced("pv:ready 3 ")) << r.Describe();
    EXPECT_TRUE(traced("pv:shown 0")) << r.Describe();
    ASSERT_EQ(r.screenshots.size(), 1u);
    ASSERT_TRUE(r.screenshots[0].ok) << r.Describe();
    const auto centre = PixelAt(dir / "shown.png", 320, 240);
    ASSERT_TRUE(centre);
    const fixtures::Rgb want = fixtures::PhotoColor(0);
    EXPECT_NEAR(centre->r, want.r, 40) << r.Describe();
    EXPECT_NEAR(centre->g, want.g, 40);
    EXPECT_NEAR(centre->b, want.b, 40);
}

// A run stopped by a photo that cannot be rendered saves the movie as far as it was built;
// a player must see exactly the photos it holds and reach the last of them.
TEST(ClassicPlayer, PartialMoviePlaysThePhotosItHolds) {
    const std::string unavailable = player::Unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;

    TempFolder dir;
    CAlbumProject project;
    ASSERT_TRUE(PlainThemeProject(project, dir, 2, 1));
    const std::string bad = dir / "bad.jpg";
    ASSERT_TRUE(platform::WriteFileAtomically(bad, "no picture"));
    project.AddPhoto(project.CreatePhotoNode(bad));
    publish::OutputNames names{project.GetOutputFolder(), "show.html", "show.swf"};
    YesPrompt prompt;
    ASSERT_EQ(publish::PrepareRun(project, names, prompt), publish::RunRoute::Classic);
    platform::ManualResetEvent cancel;
    platform::RecordingMessageSink sink;
    publish::ClassicPublishRun run(project);
    ASSERT_TRUE(run.Start(sink, cancel));
    run.Join();
    ASSERT_EQ(sink.Messages().back().msg, WM_PUBLISH_STOPPED);

    player::Job job;
    job.swf = project.GetOutputFolder() + "show.swf";
    job.timeMs = 8000;
    std::vector<player::Result> results;
    std::string error;
    ASSERT_TRUE(player::PlayAll({job}, results, &error)) << error;
    ASSERT_EQ(results.size(), 1u);
    const player::Result& r = results[0];
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_TRUE(r.errors.empty()) << r.Describe();
    auto traced = [&](const std::string& prefix) { return Traced(r, prefix); };
    EXPECT_TRUE(traced("pv:ready 2 ")) << r.Describe();
    EXPECT_TRUE(traced("pv:shown 1")) << r.Describe();
}

// The published page opened from its file, as a recipient double-clicks it: no server, no
// Flash plugin. The page loads the web player and the movie from the data scripts beside it,
// whatever the title and the file names hold.
TEST(ClassicPlayer, PageOpenedFromItsFilePlaysTheShow) {
    const std::string unavailable = player::Unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;

    TempFolder dir;
    CAlbumProject project;
    ASSERT_TRUE(PlainThemeProject(project, dir, 2, 8));  // long: screenshots may be slow
    project.SetTitle("Tom's \"best\" </script><b>\xC3\xA9t\xC3\xA9</b>");
    const std::string name = "Tom's \xC3\xA9t\xC3\xA9 & co #1";
    publish::OutputNames names{project.GetOutputFolder(), name + ".html", name + ".swf"};
    YesPrompt prompt;
    ASSERT_EQ(publish::PrepareRun(project, names, prompt), publish::RunRoute::Classic);
    platform::ManualResetEvent cancel;
    platform::RecordingMessageSink sink;
    publish::ClassicPublishRun run(project);
    ASSERT_TRUE(run.Start(sink, cancel)) << run.Problems().front();
    ASSERT_EQ(run.Join(), 0);
    ASSERT_EQ(sink.Messages().back().msg, WM_PUBLISH_DONE);
    EXPECT_TRUE(run.Problems().empty()) << run.Problems().front();
    const std::string out = project.GetOutputFolder();
    ASSERT_EQ(project.GetSwfFileName(), name + ".swf");
    ASSERT_TRUE(std::filesystem::exists(out + "ruffle/file-loader.js"));
    ASSERT_TRUE(std::filesystem::exists(out + name + ".swf.js"));
    // The player travels as the build prepared it in the program folder, byte for byte; only
    // the bare WebAssembly stays behind.
    const std::string prepared = GetAppFolder() + "/ruffle/";
    std::vector<std::string> expected, published;
    for (const auto& e : std::filesystem::directory_iterator(prepared)) {
        const std::string file = e.path().filename().string();
        if (file.ends_with(".wasm")) continue;
        expected.push_back(file);
        EXPECT_EQ(ReadAll(out + "ruffle/" + file), ReadAll(prepared + file)) << file;
    }
    for (const auto& e : std::filesystem::directory_iterator(out + "ruffle/"))
        published.push_back(e.path().filename().string());
    std::sort(expected.begin(), expected.end());
    std::sort(published.begin(), published.end());
    EXPECT_EQ(published, expected);

    const char* shots = std::getenv("PICTAVO_SCREENSHOT_DIR");
    const std::string shotFolder = shots ? shots : dir.Folder();
    std::filesystem::create_directories(shotFolder);
    player::Job job;
    job.page = out + name + ".html";
    job.timeMs = 30000;
    job.untilTrace = "pv:shown 1";
    job.screenshots = {{100, dir / "first.png", "pv:shown 0"},
                       {100, shotFolder + "/classic-file-page.png", "pv:shown 1"}};
    std::vector<player::Result> results;
    std::string error;
    ASSERT_TRUE(player::PlayAll({job}, results, &error)) << error;
    const player::Result& r = results[0];
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_TRUE(r.errors.empty()) << r.Describe();
    EXPECT_TRUE(Traced(r, "pv:ready 2 ")) << r.Describe();
    ASSERT_TRUE(Traced(r, "pv:shown 1")) << r.Describe();
    ASSERT_EQ(r.screenshots.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(r.screenshots[static_cast<std::size_t>(i)].ok) << r.Describe();
        const auto centre = PixelAt(r.screenshots[static_cast<std::size_t>(i)].path, 320, 240);
        ASSERT_TRUE(centre);
        const fixtures::Rgb want = fixtures::PhotoColor(i);
        EXPECT_NEAR(centre->r, want.r, 40) << "photo " << i << "\n" << r.Describe();
        EXPECT_NEAR(centre->g, want.g, 40);
        EXPECT_NEAR(centre->b, want.b, 40);
    }
}
