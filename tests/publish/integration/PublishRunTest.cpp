/*
 * Takes a project through the classic publish. PrepareRun checks the project, completes the output
 * names, asks its questions through a prompt and picks the route; ClassicPublishRun then gets its
 * clip loader, is started and joined, and the tests read its messages and saved files. The fixture
 * keeps the project's folders inside a temporary folder. Refused starts must give one exact
 * problem and post nothing to the sink. The last test loads clips from files without a project.
 */
#include "../TempFolder.h"
#include "Fixtures.h"
#include "MovieModel.h"

#include "document/AlbumProject.h"
#include "platform/AtomicFile.h"
#include "platform/MessageSink.h"
#include "publish/PublishMessages.h"
#include "publish/PublishRun.h"
#include "swf/Movie.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using platform::PostedMessage;

namespace {

// Gives the same answer to every question and records each text as "caption: text", so one
// comparison covers both parts.
class ScriptedPrompt : public publish::PublishPrompt {
public:
    explicit ScriptedPrompt(bool yes) : yes_(yes) {}
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        questions.push_back(caption + ": " + text);
        return yes_;
    }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        messages.push_back(caption + ": " + text);
    }
    std::vector<std::string> questions, messages;

private:
    bool yes_;
};

class PublishRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        project.SetOutputFolder(dir.Folder() + "out");
        project.SetTempFolder(dir.Folder() + "temp");
        // No rate is chosen here; the classic run below then writes a movie of 25 frames a second.
        project.SetFrameRate(0);
        project.SetDurations(3, 4);  // transition, show
        project.SetThemeId(-1);      // wraps to the last theme
        project.SetThemeStyle(0);
    }

    // Each photo is painted in the colour of its index, so a test can tell from the movie which
    // photo landed where.
    void AddPhotos(int count) {
        fs::create_directories(dir.Folder() + "photos");
        for (int i = 0; i < count; ++i) {
            const std::string path = dir.Folder() + "photos/p" + std::to_string(i) + ".jpg";
            ASSERT_TRUE(fixtures::WriteSolidJpeg(path, 800, 600, fixtures::PhotoColor(i)));
            project.AddPhoto(project.CreatePhotoNode(path));
        }
    }

    // The result takes the page name before the movie name, the reverse of the parameters.
    publish::OutputNames Names(const std::string& swf = "show", const std::string& html = "") {
        return {project.GetOutputFolder(), html, swf};
    }

    // Declared before project so that it is destroyed after it, and the folder outlives the
    // project that uses it.
    TempFolder dir;
    CAlbumProject project;
};

}  // namespace

TEST_F(PublishRunTest, EmptyProjectIsRefusedBeforeAnyQuestion) {
    ScriptedPrompt prompt(true);
    publish::OutputNames names = Names();
    EXPECT_EQ(publish::PrepareRun(project, names, prompt), publish::RunRoute::Stop);
    ASSERT_EQ(prompt.messages.size(), 1u);
    // The caption ends at the first colon; the rest is the message text.
    EXPECT_EQ(prompt.messages[0],
              "No Photos. Please add some photos first.: There is no image in current project, "
              "please add some images first.");
    EXPECT_TRUE(prompt.questions.empty());
}

TEST_F(PublishRunTest, NamesAreCompletedStoredAndOverwriteIsAsked) {
    AddPhotos(2);
    ScriptedPrompt no(false);
    publish::OutputNames names = Names("show", "");
    // PrepareRun changes names in place and stores the completed names in the project as well. The
    // output folder holds neither file yet, so nothing is asked.
    EXPECT_EQ(publish::PrepareRun(project, names, no), publish::RunRoute::Classic);
    EXPECT_EQ(names.swfFileName, "show.swf");
    EXPECT_EQ(names.htmlFileName, "myalbum.html");
    EXPECT_EQ(project.GetSwfFileName(), "show.swf");
    EXPECT_EQ(project.GetHtmlFileName(), "myalbum.html");
    EXPECT_TRUE(no.questions.empty());
    // Default durations were filled in.
    EXPECT_EQ(project.GetPhoto(0)->nShowDuration, 4);
    EXPECT_EQ(project.GetPhoto(1)->nTransitionDuration, 3);

    // The same call now meets an existing movie, and the answer no stops the run.
    ASSERT_TRUE(platform::WriteFileAtomically(project.GetOutputFolder() + "show.swf", "old"));
    EXPECT_EQ(publish::PrepareRun(project, names, no), publish::RunRoute::Stop);
    ASSERT_EQ(no.questions.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this checks the
    // beginning and leaves the closing question open.
    EXPECT_EQ(no.questions[0].rfind("File Existed: One or more files existed:\n\n" +
                                        project.GetOutputFolder() + "show.swf\n\n",
                                    0),
              0u);

    // Style 1 takes the template route, where the existing album folder raises the question. The
    // old show.swf is still there, yet only one question is asked.
    project.SetThemeStyle(1);
    fs::create_directories(project.GetAlbumFolder());
    ScriptedPrompt yes(true);
    EXPECT_EQ(publish::PrepareRun(project, names, yes), publish::RunRoute::Template);
    ASSERT_EQ(yes.questions.size(), 1u);
    EXPECT_EQ(yes.questions[0].rfind("Folder Existed: ", 0), 0u);
}

TEST_F(PublishRunTest, ClassicRunPublishesTheProjectsPhotos) {
    AddPhotos(3);
    project.SetTitle("Holiday <2024>");
    ScriptedPrompt prompt(true);
    publish::OutputNames names = Names("holiday.swf", "holiday.html");
    ASSERT_EQ(publish::PrepareRun(project, names, prompt), publish::RunRoute::Classic);

    platform::ManualResetEvent cancel;
    platform::RecordingMessageSink sink;
    publish::ClassicPublishRun run(project);
    // The loader has to be set before Start, which already fails when a clip cannot be loaded.
    run.SetClipLoader(fixtures::LabelledClips());
    ASSERT_TRUE(run.Start(sink, cancel)) << run.Problems().front();
    // The problems, messages and files are examined only after Join has returned.
    EXPECT_EQ(run.Join(), 0);
    EXPECT_TRUE(run.Problems().empty()) << run.Problems().front();
    // The fixture's -1 wraps to the last entry: with 57 themes, -1 + 57 = 56.
    EXPECT_EQ(project.GetThemeId(), 56);  // stored back, reduced into the table

    // The whole list is compared, so an extra, missing or reordered message fails the test.
    // Progress counts finished photos, from 1 to 3 of 3.
    const std::vector<PostedMessage> expected = {
        {WM_PUBLISH_PRODUCING, 0, 3}, {WM_PUBLISH_PRODUCING, 0, 3}, {WM_PUBLISH_PROGRESS, 1, 3},
        {WM_PUBLISH_PROGRESS, 2, 3},  {WM_PUBLISH_PROGRESS, 3, 3},  {WM_PUBLISH_SAVING, 0, 0},
        {WM_PUBLISH_DONE, 0, 0}};
    EXPECT_EQ(sink.Messages(), expected);

    std::string error;
    auto m = ReadMovie(project.GetOutputFolder() + "holiday.swf", &error);
    ASSERT_TRUE(m) << error;
    // The header stores the rate as 8.8 fixed point, so 25 frames a second is 25 x 256 = 6400.
    EXPECT_EQ(m->file.header.frameRate.raw, 25 * 256);
    EXPECT_EQ(m->SpriteLabel(*m->root.Find("ctrl_mc")), "FRAME_278");
    for (int k = 0; k < 3; ++k) {
        const swf::PlaceObject2* mc = m->root.Find("mc_" + std::to_string(k));
        ASSERT_TRUE(mc);
        // The 800 x 600 photos have the same 4:3 shape as 640 x 480. The tolerance of 8 allows for
        // the colour shifts of lossy JPEG coding.
        EXPECT_TRUE(fixtures::IsSolidJpeg(m->ClipJpeg(*mc), 640, 480, fixtures::PhotoColor(k), 8));
    }
    std::string page;
    ASSERT_TRUE(platform::ReadWholeFile(project.GetOutputFolder() + "holiday.html", page));
    // The angle brackets of the title must arrive escaped, or the browser would read them as a
    // tag.
    EXPECT_NE(page.find("<title>Holiday &lt;2024&gt;</title>"), std::string::npos);
    EXPECT_NE(page.find("bgcolor=\"#000000\""), std::string::npos);
}

TEST_F(PublishRunTest, MissingClipsRefuseTheStart) {
    AddPhotos(1);
    platform::ManualResetEvent cancel;
    platform::RecordingMessageSink sink;
    publish::ClassicPublishRun run(project);
    run.SetClipLoader([](int id, std::string_view type,
                         std::string* error) -> std::shared_ptr<const swf::Character> {
        // Only this clip fails and all others load, so the single problem must name it and carry
        // the loader's own text.
        if (id == 239) {
            *error = "not installed";
            return nullptr;
        }
        return fixtures::LabelledClips()(id, type, error);
    });
    EXPECT_FALSE(run.Start(sink, cancel));
    ASSERT_EQ(run.Problems().size(), 1u);
    EXPECT_EQ(run.Problems()[0], "Cannot load the FRAME clip 239: not installed");
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(PublishRunTest, MovieValuesNoPlayerShowsRefuseTheStart) {
    AddPhotos(1);
    struct Case {
        int width, height, rate;
        const char* reason;
    };
    const Case cases[] = {
        {10, 480, 25, "Width must be between 18 and 2880 pixels."},
        {640, 5000, 25, "Height must be between 18 and 2880 pixels."},
        {640, 480, 500, "Frame rate must be between 1 and 120 frames per second."},
    };
    // The project is shared by the cases, so each pass sets all three values again; just one of
    // them is out of range.
    for (const Case& k : cases) {
        project.SetMovieSize(k.width, k.height);
        project.SetFrameRate(k.rate);
        platform::ManualResetEvent cancel;
        platform::RecordingMessageSink sink;
        publish::ClassicPublishRun run(project);
        run.SetClipLoader(fixtures::LabelledClips());
        EXPECT_FALSE(run.Start(sink, cancel));
        ASSERT_EQ(run.Problems().size(), 1u);
        EXPECT_EQ(run.Problems()[0], k.reason);
        EXPECT_TRUE(sink.Messages().empty());
    }
}

TEST(ResourceClips, ReadsTheNamedClipFileAndReportsAMissingOne) {
    TempFolder dir;
    std::string error;
    // The folder is still empty. The file name is built as type, underscore, id, and the error has
    // to contain it.
    EXPECT_FALSE(publish::LoadResourceClipFrom(dir.Folder(), 165, "FRAME", &error));
    EXPECT_NE(error.find("FRAME_165.swf"), std::string::npos);
    // A movie saved by the writer is a usable clip.
    swf::Movie movie;
    movie.AddFrameLabel("x");
    ASSERT_TRUE(movie.Save(dir / "DECORATE_180.swf"));
    EXPECT_TRUE(publish::LoadResourceClipFrom(dir.Folder(), 180, "DECORATE", &error)) << error;
    // A file that exists but holds no movie must fail by name too. The earlier error text cannot
    // satisfy the check, since FRAME_165.swf does not contain FRAME_1.swf.
    ASSERT_TRUE(platform::WriteFileAtomically(dir / "FRAME_1.swf", "not a movie"));
    EXPECT_FALSE(publish::LoadResourceClipFrom(dir.Folder(), 1, "FRAME", &error));
    EXPECT_NE(error.find("FRAME_1.swf"), std::string::npos);
}
