// The headless publish of a template show ends as the publish window does: a folder without
// the show's player movie or its configuration is a failed run, not a show with problems.
#include "../../template/output/MiniTemplate.h"
#include "../TempFolder.h"
#include "Fixtures.h"
#include "PromptFixtures.h"

#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "platform/MessageSink.h"
#include "publish/HeadlessPublish.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Fault: the headless publish (the benchmarks, the desktop tests' publish tool) reported a
// template show whose player movie was not copied, or whose configuration was not written, as
// published, though such a folder holds no show that plays.
TEST(HeadlessTemplateShow, AShowWithoutItsMovieOrConfigurationWasReportedPublished) {
    struct Case {
        const char* name;
        bool linkedPlayer;  // the template's player movie is a symbolic link, never copied
        bool configFolder;  // the configuration is named like the slides' folder
        const char* told;   // part of what the problems say; none for a whole show
    };
    const Case cases[] = {
        {"intact", false, false, nullptr},
        {"player movie not copied", true, false, "player movie was not copied"},
        {"configuration not written", false, true, "configuration was not written"},
    };
    TempFolder dir;
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string app = dir.Folder() + "app" + std::to_string(++run);
        std::string profile = minitemplate::Profile(minitemplate::FixedStyleSheet(),
                                                    minitemplate::StandardItems(), 1);
        if (c.configFolder) minitemplate::NameConfigurationLikeTheSlidesFolder(profile);
        minitemplate::WriteTemplate(app, profile);
        if (c.linkedPlayer) minitemplate::LinkThePlayerMovie(app);
        minitemplate::OwnTemplateFolder templates(app);

        const std::string base = dir.Folder() + "project" + std::to_string(run) + "/";
        fs::create_directories(base + "photos");
        CAlbumProject project;
        project.SetTempFolder(base + "temp");
        project.SetThemeStyle(1);
        project.strXmlFile = project.strPresetXmlFile = "mini.xml";
        project.strXmlPath = project.strPresetXmlPath = "template/preset/basic";
        for (int i = 0; i < 2; ++i) {
            const std::string path = base + "photos/p" + std::to_string(i) + ".jpg";
            ASSERT_TRUE(fixtures::WriteSolidJpeg(path, 160, 120, fixtures::PhotoColor(i)));
            project.AddPhoto(project.CreatePhotoNode(path));
        }
        platform::RecordingMessageSink sink;
        platform::ManualResetEvent cancel;
        fixtures::AgreeingPrompt yes;
        const publish::HeadlessResult result =
            publish::PublishByThemeStyle(project, base + "out/", sink, cancel, yes);
        const std::string problems = fixtures::Joined(result.problems);
        if (c.told == nullptr) {
            EXPECT_TRUE(result.ok) << problems;
            EXPECT_TRUE(fs::is_regular_file(result.showFolder + "slides.xml")) << problems;
            continue;
        }
        EXPECT_FALSE(result.ok) << problems;
        EXPECT_TRUE(result.showFolder.empty()) << result.showFolder;
        EXPECT_NE(problems.find(c.told), std::string::npos) << problems;
        EXPECT_NE(problems.find("The slide show was not made"), std::string::npos) << problems;
    }
}

}  // namespace
