// The player harness itself: trace lines, runtime errors, screenshots at given times and
// clicks at stage coordinates, on movies made here with pictavo-clipc.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Picture.h"
#include "PlayerHarness.h"

namespace {

namespace fs = std::filesystem;

class Folder {
public:
    Folder() {
        std::random_device random;
        path_ = fs::temp_directory_path() / ("player_harness_test_" + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

using player::Pixel;
using player::PixelAt;

bool Near(const Pixel& p, int r, int g, int b) {
    return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40;
}

std::string Movie(const Folder& folder, const std::string& name, const std::string& script) {
    const std::string source = folder.File(name + ".as");
    const std::string swf = folder.File(name + ".swf");
    std::ofstream(source) << script;
    std::string output;
    const int status = player::RunClipCompiler(
        {"--width", "200", "--height", "150", "--rate", "12", "-o", swf, source}, output);
    EXPECT_EQ(status, 0) << output;
    return swf;
}

// A green stage with a blue square at (20, 20)-(70, 70); pressing the square traces the press
// and turns the stage red. Clicks and screenshots run in time order, so the screenshot before
// the click sees green and the one after it red, however slowly the machine runs.
const char* kStageScript = R"(
function fill(mc, color, x1, y1, x2, y2) {
    mc.beginFill(color, 100);
    mc.moveTo(x1, y1); mc.lineTo(x2, y1); mc.lineTo(x2, y2); mc.lineTo(x1, y2); mc.lineTo(x1, y1);
    mc.endFill();
}
_root.createEmptyMovieClip("bg", 1);
fill(bg, 0x00FF00, 0, 0, 200, 150);
_root.createEmptyMovieClip("sq", 2);
fill(sq, 0x0000FF, 20, 20, 70, 70);
sq.onPress = function() {
    trace("pressed " + Math.round(_root._xmouse) + "," + Math.round(_root._ymouse));
    bg.clear();
    fill(bg, 0xFF0000, 0, 0, 200, 150);
};
trace("start");
)";

class PlayerHarness : public testing::Test {
protected:
    void SetUp() override {
        const std::string why = player::Unavailable();
        ASSERT_TRUE(why.empty()) << why;
    }
    Folder folder_;
};

TEST_F(PlayerHarness, ReportsTracesErrorsScreenshotsAndClicksOfEachMovie) {
    std::vector<player::Job> jobs(4);

    jobs[0].swf = Movie(folder_, "stage", kStageScript);
    // Ends at the press once the late screenshot is taken, however long a busy machine needs.
    jobs[0].timeMs = 120000;
    jobs[0].untilTrace = "pressed 40,40";
    jobs[0].screenshots = {{300, folder_.File("early.png")}, {2000, folder_.File("late.png")}};
    jobs[0].clicks = {{1000, 150, 100}, {1200, 40, 40}};

    jobs[1].swf =
        Movie(folder_, "runaway",
              "function f(n) { return f(n + 1); }\ntrace(\"before\");\nf(0);\ntrace(\"after\");\n");
    jobs[1].timeMs = 500;

    jobs[2].swf = folder_.File("not-a-movie.swf");
    std::ofstream(jobs[2].swf) << "this is text";

    jobs[3].swf = Movie(folder_, "ticker",
                        "var n = 0;\nvar id = setInterval(function() { n++; trace(\"tick \" + n); "
                        "if (n == 3) trace(\"#done\"); }, 50);\n");
    jobs[3].timeMs = 60000;
    jobs[3].untilTrace = "#done";

    std::vector<player::Result> results;
    std::string error;
    ASSERT_TRUE(player::PlayAll(jobs, results, &error)) << error;
    ASSERT_EQ(results.size(), jobs.size());

    // Traces, a press inside the square and none outside it.
    const player::Result& stage = results[0];
    ASSERT_TRUE(stage.ok()) << stage.Describe();
    EXPECT_EQ(stage.traces, (std::vector<std::string>{"start", "pressed 40,40"}))
        << stage.Describe();
    EXPECT_TRUE(stage.errors.empty()) << stage.Describe();

    // Screenshots of the stage before and after the press turned it red.
    ASSERT_EQ(stage.screenshots.size(), 2u);
    EXPECT_TRUE(stage.screenshots[0].ok && stage.screenshots[1].ok);
    const auto earlyStage = PixelAt(folder_.File("early.png"), 150, 100);
    const auto earlySquare = PixelAt(folder_.File("early.png"), 45, 45);
    const auto lateStage = PixelAt(folder_.File("late.png"), 150, 100);
    ASSERT_TRUE(earlyStage && earlySquare && lateStage);
    EXPECT_TRUE(Near(*earlyStage, 0, 255, 0))
        << earlyStage->r << "," << earlyStage->g << "," << earlyStage->b;
    EXPECT_TRUE(Near(*earlySquare, 0, 0, 255))
        << earlySquare->r << "," << earlySquare->g << "," << earlySquare->b;
    EXPECT_TRUE(Near(*lateStage, 255, 0, 0))
        << lateStage->r << "," << lateStage->g << "," << lateStage->b;

    // A runaway recursion is reported as an error and stops the script.
    const player::Result& runaway = results[1];
    ASSERT_TRUE(runaway.ok()) << runaway.Describe();
    EXPECT_EQ(runaway.traces, std::vector<std::string>{"before"});
    EXPECT_FALSE(runaway.errors.empty());

    // A file that is no movie fails alone.
    EXPECT_FALSE(results[2].ok());
    EXPECT_FALSE(results[2].failure.empty());

    // Playing stops at the awaited trace line instead of running for the whole minute.
    const player::Result& ticker = results[3];
    ASSERT_TRUE(ticker.ok()) << ticker.Describe();
    ASSERT_GE(ticker.traces.size(), 4u) << ticker.Describe();
    EXPECT_EQ(ticker.traces[3], "#done");
    EXPECT_LE(ticker.traces.size(), 5u) << ticker.Describe();
}

// A press on the stage (outside the square) turns it from green to red a second later, with a
// trace line. The press comes after the first screenshot, so that one sees green however late
// a busy machine takes it; events timed from the trace line see red wherever the load put it.
TEST_F(PlayerHarness, TimesEventsFromATraceLine) {
    std::vector<player::Job> jobs(1);
    jobs[0].swf = Movie(folder_, "late", std::string(kStageScript) + R"(
var armed = false;
bg.onPress = function() {
    if (armed) return;
    armed = true;
    var id = setInterval(function() {
        clearInterval(id);
        bg.clear();
        fill(bg, 0xFF0000, 0, 0, 200, 150);
        trace("turned");
    }, 1000);
};
)");
    // Long enough for a starved browser; playing ends at the last press.
    jobs[0].timeMs = 120000;
    jobs[0].untilTrace = "pressed 40,40";
    jobs[0].screenshots = {{100, folder_.File("before.png")},
                           {300, folder_.File("after.png"), "turn"},
                           {0, folder_.File("never.png"), "no such line"}};
    jobs[0].clicks = {{150, 150, 100}, {200, 40, 40, "turned"}};

    std::vector<player::Result> results;
    std::string error;
    ASSERT_TRUE(player::PlayAll(jobs, results, &error)) << error;
    ASSERT_EQ(results.size(), 1u);
    const player::Result& r = results[0];
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_EQ(r.traces, (std::vector<std::string>{"start", "turned", "pressed 40,40"}))
        << r.Describe();

    const auto before = PixelAt(folder_.File("before.png"), 150, 100);
    const auto after = PixelAt(folder_.File("after.png"), 150, 100);
    ASSERT_TRUE(before && after);
    EXPECT_TRUE(Near(*before, 0, 255, 0)) << before->r << "," << before->g << "," << before->b;
    EXPECT_TRUE(Near(*after, 255, 0, 0)) << after->r << "," << after->g << "," << after->b;

    // A screenshot waiting for a line that never comes is reported as not taken.
    ASSERT_EQ(r.screenshots.size(), 3u);
    const auto never = std::find_if(r.screenshots.begin(), r.screenshots.end(), [&](const auto& s) {
        return s.path == folder_.File("never.png");
    });
    ASSERT_NE(never, r.screenshots.end());
    EXPECT_FALSE(never->ok);
    EXPECT_FALSE(fs::exists(folder_.File("never.png")));
}

TEST(ClipCompiler, ReportsCompileErrorsWithFileLineAndColumn) {
    Folder folder;
    const std::string good = folder.File("good.as");
    const std::string bad = folder.File("bad.as");
    std::ofstream(good) << "trace(1);\n";
    std::ofstream(bad) << "x = 1;\n  y = (2;\n";
    std::string output;
    EXPECT_EQ(player::RunClipCompiler({"-o", folder.File("out.swf"), good, bad}, output), 1);
    EXPECT_NE(output.find(bad + ":2:9: expected ')'"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(folder.File("out.swf")));

    EXPECT_EQ(
        player::RunClipCompiler({"--rate", "300", "-o", folder.File("out.swf"), good}, output), 2);
    EXPECT_EQ(player::RunClipCompiler({"-o", folder.File("out.swf")}, output), 2);
    EXPECT_EQ(
        player::RunClipCompiler({"-o", folder.File("out.swf"), folder.File("missing.as")}, output),
        1);
    EXPECT_NE(output.find("missing.as"), std::string::npos) << output;
}

}  // namespace
