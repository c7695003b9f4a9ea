/*
 * Runs the classic publisher from skeleton to finished files on its own thread and checks
 * everything that comes out of it. A test fills the project with invented photos, calls Publish
 * and gets back the exit code, the posted messages and the problems; ReadBack then parses the
 * saved movie so that its frames, depths, scripts and pictures can be compared. The cancel event,
 * the message sink and the clip and set renderers belong to the fixture and are handed to every
 * run. Their state therefore carries over when a test publishes twice, and such tests clear the
 * sink, and after a failure the event, in between.
 */
#include "../TempFolder.h"
#include "Fixtures.h"
#include "MovieModel.h"

#include "platform/AtomicFile.h"
#include "platform/MessageSink.h"
#include "publish/ClassicBuilder.h"
#include "publish/ClassicHtmlPage.h"
#include "publish/ClassicScripts.h"
#include "publish/PublishMessages.h"
#include "publish/ThemeTables.h"
#include "publish/WebPlayerData.h"
#include "swf/Movie.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>

namespace fs = std::filesystem;
using platform::PostedMessage;

namespace {

// Renders test photos as solid pictures in the photo's colour, at the asked size.
publish::PhotoRenderer SolidRenderer(std::atomic<int>* calls = nullptr, int failAt = -1) {
    // Captures by value, so the returned function may outlive this call, but the counter behind
    // the pointer must outlive the run. It is atomic because several render threads can call at
    // once. The default failAt of -1 matches no photo, since indices start at 0; a matching index
    // fails without writing a file.
    return [=](const std::string& path, int index, int w, int h, int q) -> long {
        if (calls) ++*calls;
        if (index == failAt) return -1;
        return fixtures::WriteSolidJpeg(path, w, h, fixtures::PhotoColor(index), q) ? 0 : -1;
    };
}

// A sink that can act on a message as it is posted, on the posting thread.
class ReactingSink : public platform::RecordingMessageSink {
public:
    // Set this before Publish, because the publishing thread reads it without a lock.
    std::function<void(const PostedMessage&)> onPost;
    void Post(std::uint32_t msg, std::uintptr_t w, std::intptr_t l) override {
        platform::RecordingMessageSink::Post(msg, w, l);
        // Runs after the message is recorded and before Post returns, so whatever it does takes
        // effect before the publisher goes on to its next step.
        if (onPost) onPost(PostedMessage{msg, w, l});
    }
};

// Owns the photo records of a test. The publisher gets plain pointers to them and writes into
// them, so the project must outlive the run, and tests can look at the records afterwards.
struct Project {
    std::vector<std::unique_ptr<_PHOTO_LIST_NODE>> nodes;
    publish::ClassicPublishSettings settings;

    void AddPhoto(const std::string& title = "", const std::string& description = "",
                  const std::string& url = "", int show = 0, int transition = 0, int effect = 0) {
        auto node = std::make_unique<_PHOTO_LIST_NODE>();
        std::memset(node.get(), 0, sizeof *node);
        // The number is taken before the node is added, so the first photo is p0.jpg and the name
        // agrees with the photo's index. No such file exists; the test renderers draw from the
        // index alone.
        image::SetNodeText(node->szPath, "/photos/p" + std::to_string(nodes.size()) + ".jpg");
        image::SetNodeText(node->szTitle, title);
        image::SetNodeText(node->szDescription, description);
        image::SetNodeText(node->szUrl, url);
        // Zero stands for "not set" here: the publisher replaces a show duration of 0 in the
        // record with its default.
        node->nShowDuration = show;
        node->nTransitionDuration = transition;
        node->nTransitionEffect = effect;
        node->nReserved = 1;
        nodes.push_back(std::move(node));
    }
    // The pointers stay valid when more photos are added, because each node has its own allocation
    // and only the vector of owners moves.
    std::vector<_PHOTO_LIST_NODE*> Photos() const {
        std::vector<_PHOTO_LIST_NODE*> out;
        for (const auto& n : nodes) out.push_back(n.get());
        return out;
    }
};

// What one run left behind, copied after the thread has ended.
struct RunResult {
    int code = 0;
    std::vector<PostedMessage> messages;
    std::vector<std::string> problems;
};

// Every test gets a fresh instance, and with it an empty folder, an unset cancel event and an
// empty sink. Only runs within the same test share them.
class ClassicBuilderTest : public ::testing::Test {
protected:
    // Creates only the output folder. The temp folder is left to the publisher, which must make it
    // before rendering, since WriteSolidJpeg opens its file without creating folders.
    void SetUp() override {
        project.settings.tempFolder = dir.Folder() + "temp/";
        project.settings.outputFolder = dir.Folder() + "out/";
        fs::create_directories(project.settings.outputFolder);
        // Unset on purpose: the movie must then come out at 25 frames per second.
        project.settings.frameRate = 0;
        project.settings.background = 0x336699;
        // The quotes force escaping in two places, with backslashes in the movie's script and as
        // &quot; in the page.
        project.settings.title = "Trip \"2024\"";
    }

    // Builds the skeleton on the test's thread, hands it with the settings and callbacks to the
    // publishing thread, and waits for that to end. If the skeleton fails, the expectation reports
    // it and an empty result with code 0 comes back.
    RunResult Publish(publish::PhotoRenderer render = SolidRenderer(),
                      publish::MusicEncoder music = nullptr) {
        std::string error;
        auto movie = publish::BuildClassicSkeleton(
            project.settings, static_cast<int>(project.nodes.size()), clips, &error);
        EXPECT_TRUE(movie) << error;
        if (!movie) return {};
        publish::ClassicRunContext ctx;
        ctx.settings = project.settings;
        ctx.photos = project.Photos();
        ctx.render = std::move(render);
        // Copied at this point, so a test has to assign renderSet before it calls Publish.
        ctx.renderSet = renderSet;
        ctx.loadClip = clips;
        ctx.encodeMusic = std::move(music);
        // The publisher works on the fixture's own event and sink, which lets a test cancel from
        // within a message and look at the event after the run.
        ctx.cancel = &cancel;
        ctx.sink = &sink;
        ctx.renderThreads = 4;
        publish::ClassicPublishThread thread;
        auto builder = std::make_unique<publish::ClassicBuilder>(std::move(ctx), std::move(movie));
        thread.Start(std::move(builder));
        RunResult r;
        // Join comes before the reads below, so messages and problems are complete and no longer
        // changing.
        r.code = thread.Join();
        r.messages = sink.Messages();
        r.problems = thread.Builder()->Problems();
        return r;
    }

    // Follows the current settings, so after a test changes the output folder this points into the
    // new one. The parts are simply joined, hence the folder needs its trailing slash.
    std::string MoviePath() const {
        return project.settings.outputFolder + project.settings.swfFileName;
    }
    std::string PagePath() const {
        return project.settings.outputFolder + project.settings.htmlFileName;
    }

    // An ASSERT cannot be used in a function that returns a value, so a movie that cannot be read
    // is recorded as a failure and an empty model is returned.
    MovieModel ReadBack() {
        std::string error;
        auto model = ReadMovie(MoviePath(), &error);
        EXPECT_TRUE(model) << error;
        return model ? *model : MovieModel{};
    }

    // Turns expected script text into action bytes with the publisher's own compiler, because the
    // movie holds compiled actions and not text.
    swf::Bytes Compiled(const std::string& text) {
        std::vector<std::uint8_t> actions;
        std::string error;
        EXPECT_TRUE(publish::CompileScript(text, actions, &error)) << error;
        return actions;
    }

    // Declared first and so destroyed last, after the other members are gone.
    TempFolder dir;
    Project project;
    publish::PhotoSetRenderer renderSet;  // none: each size is rendered on its own
    platform::ManualResetEvent cancel;
    ReactingSink sink;
    // Each clip carries its resource type and number as a frame label, which is how the tests
    // recognise it in the saved movie.
    publish::ClipLoader clips = fixtures::LabelledClips();
};

// Keeps only the message numbers, for tests where the order matters and the parameters do not.
std::vector<std::uint32_t> Numbers(const std::vector<PostedMessage>& messages) {
    std::vector<std::uint32_t> out;
    for (const auto& m : messages) out.push_back(m.msg);
    return out;
}

}  // namespace

TEST_F(ClassicBuilderTest, ThreePhotosMakeTheSpecifiedMovieMessagesAndPage) {
    // The three photos differ in what they leave empty and in the characters that need escaping:
    // quotes, a line break and a backslash.
    project.AddPhoto("Beach \"one\"", "Line 1\r\nLine 2", "http://example.com/a?b=\"c\"", 5, 0, 3);
    project.AddPhoto("", "only text", "", 0, 3, 1);
    project.AddPhoto("C:\\path", "", "", 0, 0, 2);
    project.settings.decorationId = 13;  // Red Heart, alpha 1.0
    project.settings.themeId = 59;       // row 2
    project.settings.useTitle = true;
    project.settings.urlTarget = 3;
    const RunResult r = Publish();
    EXPECT_EQ(r.code, 0);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();

    // Progress counts 1, 2, 3 of 3 in photo order, although four render threads may finish in
    // another order.
    const std::vector<PostedMessage> expected = {
        {WM_PUBLISH_PRODUCING, 0, 3}, {WM_PUBLISH_PRODUCING, 0, 3}, {WM_PUBLISH_PROGRESS, 1, 3},
        {WM_PUBLISH_PROGRESS, 2, 3},  {WM_PUBLISH_PROGRESS, 3, 3},  {WM_PUBLISH_SAVING, 0, 0},
        {WM_PUBLISH_DONE, 0, 0}};
    EXPECT_EQ(r.messages, expected);

    const MovieModel m = ReadBack();
    // Header: version 6, 640 x 480, 25 frames per second when unset, COLORREF background.
    EXPECT_EQ(m.file.header.version, 6);
    // SWF measures in twips, 20 to a pixel, so 640 x 480 is stored as 12800 x 9600.
    EXPECT_EQ(m.file.header.frameSize.xMax.value, 640 * 20);
    EXPECT_EQ(m.file.header.frameSize.yMax.value, 480 * 20);
    // The rate is 8.8 fixed point: 25 becomes 6400.
    EXPECT_EQ(m.file.header.frameRate.raw, 25 * 256);
    ASSERT_TRUE(m.background);
    // A COLORREF keeps red in its low byte, so 0x336699 gives red 0x99, green 0x66 and blue 0x33.
    EXPECT_EQ(m.background->color, (swf::Rgb{0x99, 0x66, 0x33}));
    EXPECT_FALSE(m.file.compressed);
    ASSERT_TRUE(m.firstTagFileAttributes);
    // The lowest bit of the SWF FileAttributes tag is UseNetwork.
    EXPECT_EQ(*m.firstTagFileAttributes & 1u, 1u);

    // 2 skeleton frames, one per photo, two closing frames.
    EXPECT_EQ(m.file.header.frameCount, 3 + 4);
    ASSERT_EQ(m.root.frames.size(), 7u);

    // Frame 1: FRAME 165 at depth 5010, FRAME 239 at the first free depth.
    const auto& f1 = m.root.frames[0].places;
    ASSERT_EQ(f1.size(), 2u);
    EXPECT_EQ(m.SpriteLabel(f1[0]), "FRAME_165");
    EXPECT_EQ(f1[0].depth, 5010);
    EXPECT_EQ(m.SpriteLabel(f1[1]), "FRAME_239");
    EXPECT_EQ(f1[1].depth, 1);
    EXPECT_TRUE(m.root.frames[1].places.empty());

    // Frame 3: the two settings actions, then every per-photo statement.
    const FrameModel& f3 = m.root.frames[2];
    publish::MovieOptions options;
    publish::MovieGlobals globals;
    globals.totalImages = 3;
    // The script has to carry the resolved rate, not the 0 from the settings.
    globals.frameRate = 25;
    globals.showTitle = 1;
    globals.albumTitle = project.settings.title;
    globals.urlTarget = 3;
    // The order of this list is the order expected in the frame. Statements are grouped by
    // property and then by photo. Empty texts get no statement, so title_1, desc_2, url_1 and
    // url_2 are absent, while numbers are written even when 0. With the two settings scripts that
    // makes 2 + 17 = 19 actions. The show values are those given by the test: show_2 is 0 here
    // although the record ends up with 2.
    std::vector<std::string> scripts = {publish::FirstFrameScript(options),
                                        publish::GlobalsScript(globals)};
    EXPECT_NE(scripts[1].find("_global.album_title=\"Trip \\\"2024\\\"\";"), std::string::npos);
    const std::vector<std::string> statements = {
        "_global.title_0 = \"Beach \\\"one\\\"\";\r\n",
        "_global.title_2 = \"C:\\\\path\";\r\n",
        "_global.desc_0 = \"Line 1\\nLine 2\";\r\n",
        "_global.desc_1 = \"only text\";\r\n",
        "_global.url_0 = \"http://example.com/a?b=\\\"c\\\"\";\r\n",
        "_global.trans_id_0 = 3;\r\n",
        "_global.trans_id_1 = 1;\r\n",
        "_global.trans_id_2 = 2;\r\n",
        "_global.trans_0 = 0;\r\n",
        "_global.trans_1 = 3;\r\n",
        "_global.trans_2 = 0;\r\n",
        "_global.show_0 = 5;\r\n",
        "_global.show_1 = 0;\r\n",
        "_global.show_2 = 0;\r\n",
        "_global.file_0 = \"images\\\\0.jpg\";\r\n",
        "_global.file_1 = \"images\\\\1.jpg\";\r\n",
        "_global.file_2 = \"images\\\\2.jpg\";\r\n",
    };
    scripts.insert(scripts.end(), statements.begin(), statements.end());
    // Must be fatal, since the loop below indexes the frame's actions by the length of the
    // expected list.
    ASSERT_EQ(f3.actions.size(), scripts.size());
    for (std::size_t i = 0; i < scripts.size(); ++i)
        EXPECT_EQ(f3.actions[i], Compiled(scripts[i])) << scripts[i];

    // Theme clip, decoration, first photo in frame 3.
    int frame = -1;
    const swf::PlaceObject2* ctrl = m.root.Find("ctrl_mc", &frame);
    ASSERT_TRUE(ctrl);
    // Find reports frames counted from 0, so 2 is the third frame, the first after the two
    // skeleton frames.
    EXPECT_EQ(frame, 2);
    EXPECT_EQ(ctrl->depth, 220);
    EXPECT_EQ(m.SpriteLabel(*ctrl), "FRAME_159");
    const swf::PlaceObject2* decoration = m.root.Find("decoration_mc", &frame);
    ASSERT_TRUE(decoration);
    EXPECT_EQ(frame, 2);
    EXPECT_EQ(decoration->depth, 5090);
    // The placed decoration is a wrapper with a single frame; the clip with the artwork, and its
    // label, sits one level further down.
    const TimelineModel& decorationClip = m.spriteTimelines.at(*decoration->characterId);
    ASSERT_EQ(decorationClip.frames.size(), 1u);
    ASSERT_EQ(decorationClip.frames[0].places.size(), 1u);
    const swf::PlaceObject2& heart = decorationClip.frames[0].places[0];
    EXPECT_EQ(m.SpriteLabel(heart), "DECORATE_180");
    // Neither a strip nor music was asked for, so neither clip may be there.
    EXPECT_FALSE(m.root.Find("thumbnail"));
    EXPECT_FALSE(m.root.Find("music_mc"));

    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const swf::PlaceObject2* mc = m.root.Find("mc_" + std::to_string(k), &frame);
        ASSERT_TRUE(mc);
        // Each photo first appears in its own frame: 0 in frame index 2, 1 in 3 and 2 in 4, which
        // leaves 5 and 6 as the closing frames.
        EXPECT_EQ(frame, 2 + k);
        ASSERT_TRUE(mc->matrix);
        // Photos are placed a whole stage width and height away from the origin, at 12800, 9600
        // twips.
        EXPECT_EQ(mc->matrix->translateX.value, 640 * 20);
        EXPECT_EQ(mc->matrix->translateY.value, 480 * 20);
        // JPEG does not keep colours exactly, hence the tolerance of 6 per channel.
        EXPECT_TRUE(fixtures::IsSolidJpeg(m.ClipJpeg(*mc), 640, 480, fixtures::PhotoColor(k), 6));
    }
    EXPECT_TRUE(m.root.frames[5].places.empty());
    EXPECT_TRUE(m.root.frames[6].places.empty());

    // Records got their defaults and sequence numbers; resized files are gone.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(project.nodes[static_cast<std::size_t>(k)]->nIndex, k);
        EXPECT_GE(project.nodes[static_cast<std::size_t>(k)]->nShowDuration, 1);
        EXPECT_FALSE(
            fs::exists(project.settings.tempFolder + "resized_000" + std::to_string(k) + ".jpg"));
    }
    // A duration the test gave is kept, as with the 5 here, and an unset show duration becomes 2.
    EXPECT_EQ(project.nodes[0]->nShowDuration, 5);
    EXPECT_EQ(project.nodes[1]->nTransitionDuration, 3);
    EXPECT_EQ(project.nodes[2]->nShowDuration, 2);

    // The page, byte for byte.
    std::string page;
    ASSERT_TRUE(platform::ReadWholeFile(PagePath(), page));
    publish::HtmlPageValues values;
    values.title = project.settings.title;
    values.swfFileName = "myalbum.swf";
    // The page has its own colour; the movie background from the settings does not reach it.
    values.pageColor = 0xFFFFFF;
    EXPECT_EQ(page, publish::BuildClassicHtmlPage(values));
    EXPECT_NE(page.find("<title>Trip &quot;2024&quot;</title>"), std::string::npos);
}

TEST_F(ClassicBuilderTest, DecorationAlphaIsWrittenIntoThePlacement) {
    project.AddPhoto();
    project.settings.decorationId = -9;  // a negative remainder: none
    Publish();
    EXPECT_FALSE(ReadBack().root.Find("decoration_mc"));

    project.settings.decorationId = 1;  // Camera, alpha 0.25
    // The sink keeps collecting over runs. The second movie replaces the first at the same path,
    // so the next ReadBack sees only the new one.
    sink.Clear();
    Publish();
    const MovieModel m = ReadBack();
    const swf::PlaceObject2* decoration = m.root.Find("decoration_mc");
    ASSERT_TRUE(decoration);
    // The alpha belongs to the artwork inside the wrapper, not to the placement named
    // decoration_mc.
    const swf::PlaceObject2& inner =
        m.spriteTimelines.at(*decoration->characterId).frames[0].places[0];
    EXPECT_EQ(m.SpriteLabel(inner), "DECORATE_184");
    ASSERT_TRUE(inner.colorTransform);
    // 0.25 x 256 = 64. Red stays at 256, which is 1.0, so only the transparency changes.
    EXPECT_EQ(inner.colorTransform->multAlpha.raw, 64);  // 0.25 in 8.8
    EXPECT_EQ(inner.colorTransform->multRed.raw, 256);
}

TEST_F(ClassicBuilderTest, ThumbnailStripAndItsMessages) {
    for (int i = 0; i < 3; ++i) project.AddPhoto();
    project.settings.showThumbnails = true;
    const RunResult r = Publish();
    // A strip adds a pass of its own before the photos, and each pass counts its progress from 1
    // to 3. The thumbnail messages count from 0 instead, so they run 0, 1, 2.
    const std::vector<PostedMessage> expected = {
        {WM_PUBLISH_PRODUCING, 0, 3},  {WM_PUBLISH_THUMBNAILS, 0, 3}, {WM_PUBLISH_THUMBNAILS, 1, 3},
        {WM_PUBLISH_THUMBNAILS, 2, 3}, {WM_PUBLISH_PROGRESS, 1, 3},   {WM_PUBLISH_PROGRESS, 2, 3},
        {WM_PUBLISH_PROGRESS, 3, 3},   {WM_PUBLISH_PRODUCING, 0, 3},  {WM_PUBLISH_PROGRESS, 1, 3},
        {WM_PUBLISH_PROGRESS, 2, 3},   {WM_PUBLISH_PROGRESS, 3, 3},   {WM_PUBLISH_SAVING, 0, 0},
        {WM_PUBLISH_DONE, 0, 0}};
    EXPECT_EQ(r.messages, expected);

    const MovieModel m = ReadBack();
    int frame = -1;
    const swf::PlaceObject2* strip = m.root.Find("thumbnail", &frame);
    ASSERT_TRUE(strip);
    EXPECT_EQ(frame, 2);
    ASSERT_TRUE(strip->matrix);
    // One stage width to the right and level with the top, unlike the photos, which are also moved
    // down.
    EXPECT_EQ(strip->matrix->translateX.value, 640 * 20);
    EXPECT_EQ(strip->matrix->translateY.value, 0);
    const TimelineModel& container = m.spriteTimelines.at(*strip->characterId);
    ASSERT_EQ(container.frames.size(), 1u);
    ASSERT_EQ(container.frames[0].places.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const swf::PlaceObject2& t = container.frames[0].places[static_cast<std::size_t>(k)];
        // Names and depths inside the strip start at 1, while the files on disk start at 0:
        // thumbnail_1 comes from thumbnail_0000.jpg. The depths can be this low because a sprite
        // has a depth list separate from the main timeline's.
        EXPECT_EQ(*t.name, "thumbnail_" + std::to_string(k + 1));
        EXPECT_EQ(t.depth, k + 1);
        const swf::Bytes* jpeg = m.ClipJpeg(t);
        ASSERT_TRUE(jpeg);
        int w = 0, h = 0;
        fixtures::Rgb c;
        ASSERT_TRUE(fixtures::DecodeJpeg(*jpeg, w, h, c));
        EXPECT_EQ(w, 120);
        EXPECT_EQ(h, 90);
        char name[32];
        std::snprintf(name, sizeof name, "thumbnail_%04d.jpg", k);
        EXPECT_TRUE(fs::exists(project.settings.tempFolder + name));  // left in place
    }
}

// Enough photos that depths handed out one after another would run into 220, so the publisher has
// to step over it.
TEST_F(ClassicBuilderTest, ThreeHundredPhotosNeverTakeTheReservedDepths) {
    for (int i = 0; i < 300; ++i) project.AddPhoto();
    project.settings.decorationId = 3;
    project.settings.showThumbnails = true;
    project.settings.photoWidth = 64;
    project.settings.photoHeight = 48;
    const RunResult r = Publish();
    // Fatal, because the checks below make sense only for a run that placed all the photos.
    ASSERT_EQ(r.messages.back().msg, WM_PUBLISH_DONE);
    const MovieModel m = ReadBack();
    EXPECT_EQ(m.file.header.frameCount, 300 + 4);
    std::set<int> depths;
    for (const FrameModel& f : m.root.frames)
        for (const swf::PlaceObject2& p : f.places) {
            // A placement with the move flag changes what already stands at its depth, so meeting
            // that depth again is correct.
            if (p.move) continue;
            EXPECT_TRUE(depths.insert(p.depth).second) << "depth used twice: " << p.depth;
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            if (p.name && p.name->rfind("mc_", 0) == 0) {
                EXPECT_NE(p.depth, 220);
                EXPECT_NE(p.depth, 5010);
                EXPECT_NE(p.depth, 5090);
            }
        }
    EXPECT_EQ(m.root.Find("ctrl_mc")->depth, 220);
    EXPECT_EQ(m.root.Find("decoration_mc")->depth, 5090);
    int frame = -1;
    ASSERT_TRUE(m.root.Find("mc_299", &frame));
    // The last photo lands at index 301 of 304 frames, with the two closing frames at 302 and 303.
    EXPECT_EQ(frame, 2 + 299);
}

TEST_F(ClassicBuilderTest, CancelInThePhotoLoopStillSavesMovieAndPage) {
    for (int i = 0; i < 5; ++i) project.AddPhoto();
    // The Cancel button, pressed when the second photo has been added.
    sink.onPost = [&](const PostedMessage& m) {
        // Runs on the publishing thread inside Post, so the event is already set when the photo
        // loop goes on. The run therefore always stops after exactly two photos.
        if (m.msg == WM_PUBLISH_PROGRESS && m.wParam == 2) cancel.Set();
    };
    const RunResult r = Publish();
    // Cancelling is not an error: the code stays 0 and only the last message, STOPPED in place of
    // DONE, tells the difference.
    EXPECT_EQ(r.code, 0);
    const std::vector<std::uint32_t> expected = {WM_PUBLISH_PRODUCING, WM_PUBLISH_PRODUCING,
                                                 WM_PUBLISH_PROGRESS,  WM_PUBLISH_PROGRESS,
                                                 WM_PUBLISH_SAVING,    WM_PUBLISH_STOPPED};
    EXPECT_EQ(Numbers(r.messages), expected);
    const MovieModel m = ReadBack();
    EXPECT_TRUE(m.root.Find("mc_0"));
    EXPECT_TRUE(m.root.Find("mc_1"));
    EXPECT_FALSE(m.root.Find("mc_2"));
    // Two skeleton frames, the two photos added before the cancel, and the two closing frames,
    // which are written even for a shortened movie.
    EXPECT_EQ(m.file.header.frameCount, 2 + 2 + 2);
    EXPECT_TRUE(fs::exists(PagePath()));
    // Covers all five numbers, also the photos that were not placed, as render threads may have
    // worked ahead of the photo loop.
    for (int k = 0; k < 5; ++k)
        EXPECT_FALSE(
            fs::exists(project.settings.tempFolder + "resized_000" + std::to_string(k) + ".jpg"));
}

TEST_F(ClassicBuilderTest, PhotoThatCannotBeRenderedStopsTheRunWithAReason) {
    for (int i = 0; i < 3; ++i) project.AddPhoto();
    // Photo 1 fails, so the movie is saved with photo 0 alone and the problem names the failed
    // photo's path.
    const RunResult r = Publish(SolidRenderer(nullptr, 1));
    EXPECT_EQ(r.messages.back().msg, WM_PUBLISH_STOPPED);
    // The last message alone would not show a DONE posted earlier, so the whole list is searched.
    EXPECT_EQ(
        std::count(r.messages.begin(), r.messages.end(), PostedMessage{WM_PUBLISH_DONE, 0, 0}), 0);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find("/photos/p1.jpg"), std::string::npos);
    const MovieModel m = ReadBack();
    EXPECT_TRUE(m.root.Find("mc_0"));
    EXPECT_FALSE(m.root.Find("mc_1"));
}

TEST_F(ClassicBuilderTest, FailedSaveOrPageEndsStoppedWithAMessage) {
    project.AddPhoto();
    // This folder is not created, so the movie has nowhere to go.
    project.settings.outputFolder = dir.Folder() + "missing/";
    RunResult r = Publish();
    EXPECT_EQ(r.messages.back().msg, WM_PUBLISH_STOPPED);
    ASSERT_FALSE(r.problems.empty());
    EXPECT_NE(r.problems[0].find("missing/myalbum.swf"), std::string::npos);

    // A folder in the page's place: the movie is written, the page is not.
    project.settings.outputFolder = dir.Folder() + "out/";
    // A directory that is not empty cannot be replaced by a file, so writing the page must fail
    // while the movie beside it succeeds.
    fs::create_directories(PagePath() + "/x");
    // A failed run can leave the event set, as the music test shows, and the next run would then
    // count as cancelled.
    cancel.Reset();
    sink.Clear();
    r = Publish();
    EXPECT_EQ(r.messages.back().msg, WM_PUBLISH_STOPPED);
    ASSERT_FALSE(r.problems.empty());
    EXPECT_NE(r.problems.back().find("myalbum.html"), std::string::npos);
    EXPECT_TRUE(fs::exists(MoviePath()));
}

// The player is copied while the movie is saved; the movie's data script carries the saved
// bytes. Without a player the movie and page are still made, with a warning.
TEST_F(ClassicBuilderTest, WebPlayerAndTheMoviesDataScriptTravelWithThePage) {
    project.AddPhoto();
    project.AddPhoto();
    const std::string player = dir / "player";
    fs::create_directories(player);
    ASSERT_TRUE(platform::WriteFileAtomically(player + "/ruffle.js", "// player\n"));
    ASSERT_TRUE(platform::WriteFileAtomically(player + "/core.ruffle.1.js", "// part\n"));
    ASSERT_TRUE(platform::WriteFileAtomically(player + "/LICENSE_MIT", "MIT"));
    ASSERT_TRUE(platform::WriteFileAtomically(player + "/abc.wasm", std::string(4096, 'w')));
    project.settings.webPlayerFolder = player + "/";
    RunResult r = Publish();
    EXPECT_EQ(r.messages.back().msg, WM_PUBLISH_DONE);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    // The player must have arrived in the output folder, where the page looks for it under
    // ruffle/.
    EXPECT_TRUE(publish::HasWebPlayer(project.settings.outputFolder));
    std::string movie, script, page;
    ASSERT_TRUE(platform::ReadWholeFile(MoviePath(), movie));
    ASSERT_TRUE(platform::ReadWholeFile(MoviePath() + ".js", script));
    EXPECT_EQ(script, publish::DataScriptForFile(MoviePath(), movie));
    EXPECT_EQ(script, publish::FileDataScript(movie));  // an uncompressed movie is packed
    ASSERT_TRUE(platform::ReadWholeFile(PagePath(), page));
    EXPECT_NE(page.find("ruffle/ruffle.js"), std::string::npos);
    EXPECT_NE(page.find(project.settings.swfFileName + ".js"), std::string::npos);

    project.settings.webPlayerFolder = dir / "noplayer/";
    // A new folder, because the first run left its data script and player in the old one and the
    // checks for their absence would find them.
    project.settings.outputFolder = dir.Folder() + "plain/";
    fs::create_directories(project.settings.outputFolder);
    cancel.Reset();
    sink.Clear();
    r = Publish();
    // A missing player is only a warning: it appears among the problems, yet the run ends with
    // DONE.
    EXPECT_EQ(r.messages.back().msg, WM_PUBLISH_DONE);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find("web player is missing"), std::string::npos) << r.problems[0];
    EXPECT_NE(r.problems[0].find("only where a Flash player is installed"), std::string::npos);
    EXPECT_TRUE(fs::exists(MoviePath()));
    EXPECT_FALSE(fs::exists(MoviePath() + ".js"));
    ASSERT_TRUE(platform::ReadWholeFile(PagePath(), page));
    EXPECT_EQ(page.find("ruffle.js"), std::string::npos);

    // A missing output folder fails the save; the player does not make the folder meanwhile.
    project.settings.webPlayerFolder = player + "/";
    project.settings.outputFolder = dir.Folder() + "missing/";
    cancel.Reset();
    sink.Clear();
    r = Publish();
    EXPECT_EQ(r.messages.back().msg, WM_PUBLISH_STOPPED);
    ASSERT_FALSE(r.problems.empty());
    EXPECT_NE(r.problems[0].find("missing/myalbum.swf"), std::string::npos) << r.problems[0];
    EXPECT_FALSE(fs::exists(project.settings.outputFolder));
}

TEST_F(ClassicBuilderTest, MusicFailureStopsBeforeAnythingIsSaved) {
    project.AddPhoto();
    // One entry is enough to make the run call the encoder, which here fails at once.
    project.settings.musicList = {"/music/a.mp3"};
    const RunResult r = Publish(SolidRenderer(), [](int&, std::string* error) {
        *error = "disk full";
        return false;
    });
    // Unlike a cancelled run, which returns 0, a music failure returns -1, and the messages go
    // from MUSIC straight to STOPPED without SAVING.
    EXPECT_EQ(r.code, -1);
    const std::vector<std::uint32_t> expected = {WM_PUBLISH_PRODUCING, WM_PUBLISH_MUSIC,
                                                 WM_PUBLISH_STOPPED};
    EXPECT_EQ(Numbers(r.messages), expected);
    ASSERT_EQ(r.problems.size(), 1u);
    // Only the start of the text is compared, up to the advice to the user.
    EXPECT_EQ(r.problems[0].rfind("Error while encoding music file: \n" +
                                      project.settings.tempFolder + "bkmusic.mp3\nPlease make sure",
                                  0),
              0u);
    EXPECT_FALSE(fs::exists(MoviePath()));
    // The publisher sets the event itself on this failure, so another run with the same event
    // would need a Reset first.
    EXPECT_TRUE(cancel.IsSet());
}

// With a strip, one decode serves a photo's thumbnail and its slide: the thumbnail pass renders
// both, and the photo pass takes the slide it left. The movie is the same as before.
TEST_F(ClassicBuilderTest, WithAStripEachPhotoIsRenderedOnceForThumbnailAndSlide) {
    for (int i = 0; i < 3; ++i) project.AddPhoto();
    project.settings.showThumbnails = true;
    std::atomic<int> singles{0}, sets{0};
    std::mutex mutex;
    std::vector<std::int32_t> backgrounds;
    // Called from several render threads at once, hence the atomic counters and the mutex around
    // the list. It returns one result for each target, in the order of the targets: 0 for success
    // and -1 for failure.
    renderSet = [&](int index, const std::vector<image::RenderTarget>& targets, int quality,
                    std::vector<long>& results, std::string*) {
        ++sets;
        {
            std::lock_guard lock(mutex);
            backgrounds.push_back(project.nodes[static_cast<std::size_t>(index)]->crBackground);
        }
        results.clear();
        for (const image::RenderTarget& t : targets) {
            results.push_back(fixtures::WriteSolidJpeg(t.path, t.width, t.height,
                                                       fixtures::PhotoColor(index), quality)
                                  ? 0
                                  : -1);
        }
        // The order of the targets is fixed: the thumbnail first, then the slide.
        ASSERT_EQ(targets.size(), 2u);
        EXPECT_EQ(targets[0].width, 120);
        EXPECT_EQ(targets[0].height, 90);
        EXPECT_EQ(targets[1].width, 640);
        EXPECT_EQ(targets[1].height, 480);
    };
    const RunResult r = Publish(SolidRenderer(&singles));
    EXPECT_EQ(r.messages.back().msg, WM_PUBLISH_DONE);
    EXPECT_EQ(sets.load(), 3);
    // The single renderer would have worked too, so 0 calls prove that the photo pass used the
    // slides already made.
    EXPECT_EQ(singles.load(), 0);
    // The record carries the slide's background colour when the slide is rendered.
    EXPECT_EQ(backgrounds, std::vector<std::int32_t>(3, 0x336699));

    const MovieModel m = ReadBack();
    for (int k = 0; k < 3; ++k) {
        const swf::PlaceObject2* mc = m.root.Find("mc_" + std::to_string(k));
        ASSERT_TRUE(mc);
        EXPECT_TRUE(fixtures::IsSolidJpeg(m.ClipJpeg(*mc), 640, 480, fixtures::PhotoColor(k), 6));
    }
    const swf::PlaceObject2* strip = m.root.Find("thumbnail");
    ASSERT_TRUE(strip);
    EXPECT_EQ(m.spriteTimelines.at(*strip->characterId).frames[0].places.size(), 3u);
}

// A slide the thumbnail pass could not render stops the run as a failed photo render does.
TEST_F(ClassicBuilderTest, ASlideFailedInTheThumbnailPassStopsTheRun) {
    for (int i = 0; i < 3; ++i) project.AddPhoto();
    project.settings.showThumbnails = true;
    renderSet = [&](int index, const std::vector<image::RenderTarget>& targets, int quality,
                    std::vector<long>& results, std::string* why) {
        results.clear();
        for (const image::RenderTarget& t : targets) {
            // The slide is the last target. Comparing addresses works because the loop variable is
            // a reference into the list.
            const bool slide = &t == &targets.back();
            if (index == 1 && slide) *why = "the slide cannot be held";
            results.push_back(index == 1 && slide ? -1
                              : fixtures::WriteSolidJpeg(t.path, t.width, t.height,
                                                         fixtures::PhotoColor(index), quality)
                                  ? 0
                                  : -1);
        }
    };
    // The default single renderer could draw photo 1, so a stopped run also shows that the failed
    // slide is not tried again through it.
    const RunResult r = Publish();
    EXPECT_EQ(r.messages.back().msg, WM_PUBLISH_STOPPED);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find("/photos/p1.jpg"), std::string::npos);
    EXPECT_NE(r.problems[0].find("the slide cannot be held"), std::string::npos);
    const MovieModel m = ReadBack();
    EXPECT_TRUE(m.root.Find("mc_0"));
    EXPECT_FALSE(m.root.Find("mc_1"));
}
