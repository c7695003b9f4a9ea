/*
 * Publishes an album with a template from start to end without a window and checks the folder, the
 * problems and the messages that result. Before each test the fixture writes a small template and
 * a project with two photos into a temporary folder, then points the process-wide template manager
 * there. Publish() runs the project against the sink, cancel event and prompt held by the fixture.
 * The failure tests damage the template between this setup and the publishing, so each starts from
 * a working template and differs in one fault.
 */
#include "MiniTemplate.h"

#include "Fixtures.h"

#include "../../support/ScopedTemp.h"

#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "publish/HeadlessPublish.h"
#include "publish/PublishMessages.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Answers every question with yes and drops messages, so a run never waits for a user.
class Yes : public publish::PublishPrompt {
public:
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void ShowMessage(const std::string&, const std::string&) override {}
};

// Every entry below `folder`.
std::size_t CountEntries(const std::string& folder) {
    std::size_t n = 0;
    // The iterator without arguments marks the end. Opening the other one throws if the folder
    // does not exist, so a missing folder is an error here, not a count of zero.
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it) {
        ++n;
    }
    return n;
}

class HeadlessTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = temp / "app";
        minitemplate::WriteTemplate(app, minitemplate::Profile(minitemplate::FixedStyleSheet(),
                                                               minitemplate::StandardItems(), 1));
        // The process's template library, as the program uses it (each test is a process).
        GetThemeTemplateManager()->Clear();
        // These folders must match the one that WriteTemplate filled above, since the project
        // names its template only by relative paths.
        GetThemeTemplateManager()->SetFolders(app, temp / "data");
        project.SetTempFolder(temp / "tmp");
        project.SetThemeStyle(1);
        project.strXmlFile = "mini.xml";
        project.strXmlPath = "template/preset/basic";
        project.SetHtmlFileName("album.html");
        project.SetSwfFileName("album.swf");
        fs::create_directories(temp / "photos");
        // Creates p0.jpg and p1.jpg. Published pictures are numbered from 1, so the second photo
        // appears in the show as p_0002.jpg.
        for (int i = 0; i < 2; ++i) {
            const std::string path = temp / ("photos/p" + std::to_string(i) + ".jpg");
            EXPECT_TRUE(fixtures::WriteSolidJpeg(path, 200, 150, fixtures::PhotoColor(i)));
            project.AddPhoto(project.CreatePhotoNode(path));
        }
    }

    publish::HeadlessResult Publish() {
        return publish::PublishByThemeStyle(project, temp / "out/", sink, cancel, prompt);
    }

    // Declared first and therefore destroyed last: the folder is still there while the project and
    // the other members are torn down.
    testsupport::ScopedTempFolder temp{"pictavo-headless"};
    std::string app;
    CAlbumProject project;
    platform::RecordingMessageSink sink;
    platform::ManualResetEvent cancel;
    Yes prompt;
};

}  // namespace

TEST_F(HeadlessTemplateTest, TemplateProjectGivesTheSlideShowFolder) {
    const publish::HeadlessResult r = Publish();
    // The list of problems may be empty, and front() on an empty list is undefined, hence the test
    // before it is printed.
    ASSERT_TRUE(r.ok) << (r.problems.empty() ? "" : r.problems.front());
    EXPECT_EQ(r.showFolder, temp / "out/album/");
    for (const char* f : {"album.swf", "album.html", "thumbs.html", "slides.xml",
                          "slides/p_0002.jpg", "thumbs/t_0002.jpg", "res/styles.css"}) {
        EXPECT_TRUE(fs::exists(r.showFolder + f)) << f;
    }
    // Other messages may come earlier; what counts is that the run ends with this one.
    EXPECT_EQ(sink.Numbers().back(), WM_PUBLISH_DONE);
    // A second run replaces the folder.
    minitemplate::Write(r.showFolder + "stale.txt", "old");
    ASSERT_TRUE(Publish().ok);
    EXPECT_FALSE(fs::exists(r.showFolder + "stale.txt"));
}

// Fault: a page template that could not be read gave no page, and the headless run still
// ended as made.
TEST_F(HeadlessTemplateTest, APageTemplateThatCannotBeReadFailsTheRun) {
    // The template was written intact by SetUp, so only this one page stands in the way of the
    // run.
    minitemplate::MakeThePageTemplateUnreadable(app, "index.htt");
    const publish::HeadlessResult r = Publish();
    EXPECT_FALSE(r.ok);
    // A failed run hands back no folder, so a caller cannot take a partial show for a finished
    // one.
    EXPECT_TRUE(r.showFolder.empty());
    // The two texts may stand in different entries and in any order, so the entries are joined
    // before searching.
    std::string all;
    for (const std::string& p : r.problems) all += p + "\n";
    EXPECT_NE(all.find("album.html was not written: cannot read"), std::string::npos) << all;
    EXPECT_NE(all.find("The slide show was not made"), std::string::npos) << all;
}

// A case damages the template and names a part of the reason that must come first among the
// problems. breakIt is a plain function pointer, so its lambdas cannot capture; the app folder is
// passed in because the cases are created before any fixture exists.
struct BrokenCase {
    const char* name;
    void (*breakIt)(const std::string& app);
    const char* reason;
};

// Adds only the parameter interface, because the fixture already derives from ::testing::Test.
// SetUp runs for each case, so damage from one does not reach the next.
class BrokenTemplateTest : public HeadlessTemplateTest,
                           public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenTemplateTest, IsRefusedWithAReasonAndNothingWritten) {
    GetParam().breakIt(app);
    const publish::HeadlessResult r = Publish();
    EXPECT_FALSE(r.ok);
    // Must stop the test here, since the next line reads the first problem.
    ASSERT_FALSE(r.problems.empty());
    EXPECT_NE(r.problems.front().find(GetParam().reason), std::string::npos) << r.problems.front();
    EXPECT_TRUE(r.showFolder.empty());
    // The count throws on a missing folder, so this passes only if the output folder exists and is
    // empty.
    EXPECT_EQ(CountEntries(temp / "out"), 0u);
    // A refused template is noticed before the first message goes out, unlike a successful run,
    // which ends with a done message.
    EXPECT_TRUE(sink.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenTemplateTest,
    ::testing::Values(
        BrokenCase{"MissingPlayer",
                   [](const std::string& app) { fs::remove(app + "/template/players/mini.swf"); },
                   "player movie is missing"},
        BrokenCase{"DamagedPlayer",
                   [](const std::string& app) {
                       // The file exists but lacks the signature of a movie, so the reason must
                       // differ from the one for a missing player.
                       minitemplate::Write(app + "/template/players/mini.swf", "<html>");
                   },
                   "player movie is damaged"},
        BrokenCase{"MissingPageTemplate",
                   [](const std::string& app) {
                       fs::remove(app + "/template/preset/basic/mini/index.htt");
                   },
                   "page template is missing"},
        BrokenCase{"DamagedProfile",
                   [](const std::string& app) {
                       // The opening tag is never closed, so the file is there but cannot be
                       // parsed as XML.
                       minitemplate::Write(app + "/template/preset/basic/mini.xml",
                                           "<flash_template_parameters_profile");
                   },
                   "cannot be found or its profile cannot be read"},
        BrokenCase{
            "ProfileWithoutParameters",
            [](const std::string& app) {
                // This profile is well formed and names its folder and player but has no child
                // elements, so it gets a reason of its own.
                minitemplate::Write(
                    app + "/template/preset/basic/mini.xml",
                    R"(<flash_template_parameters_profile display_name="Mini" folder="mini" swf_file="mini.swf" swf_path_base="template/players"/>)");
            },
            "holds no parameters"},
        BrokenCase{
            "MissingGallery",
            [](const std::string& app) { fs::remove(app + "/template/template_preset_class.xml"); },
            "gallery cannot be read"}),
    [](const auto& param) { return std::string(param.param.name); });
