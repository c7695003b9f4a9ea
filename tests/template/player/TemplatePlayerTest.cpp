// Every template of the gallery, published by the template output job with real parameters
// (three photos with links, music) and played in Ruffle from its slide-show folder: the first
// slide comes on stage, the second after its time, a thumbnail click jumps, a photo click asks
// to open its link, the music plays, and nothing reports an error.
#include "Fixtures.h"
#include "Picture.h"
#include "PlayerHarness.h"
#include "TemplateLayout.h"

#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateItemKinds.h"
#include "document/template/ThemeTemplateManager.h"
#include "platform/MessageSink.h"
#include "platform/XMLReader.h"
#include "publish/HeadlessPublish.h"
#include "publish/OutputJob.h"
#include "publish/PublishMessages.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string DataFolder() {
    const char* app = std::getenv("PICTAVO_APP_FOLDER");
    return app ? app : std::string(PICTAVO_TEST_BINARY_DIR) + "/data";
}

std::string ShotFolder() {
    const char* dir = std::getenv("PICTAVO_SCREENSHOT_DIR");
    return dir ? dir : std::string(PICTAVO_TEST_BINARY_DIR) + "/screenshots";
}

class Folder {
public:
    Folder()
        : path_(fs::temp_directory_path() / ("pictavo-tplplay-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// The stage parts of a published show, from its configuration by the player's rules.
struct Show {
    std::string name;
    std::string folder;
    std::string swf;
    int width = 0, height = 0;
    tplgen::Layout layout;
    tplgen::LayoutOptions options;
    double thumbStep = 0;
};

double Param(const CXMLReader& xml, const std::string& name, double fallback) {
    const std::string path = "//*[@" + name + "]";
    std::string v;
    if (xml.GetAttribute(path, name, v) != 0 || v.empty()) return fallback;
    return std::atof(v.c_str());
}

bool ReadShow(Show& show, const std::string& layoutName) {
    CXMLReader xml;
    if (!xml.Load(show.folder + "slides.xml")) return false;
    show.width = static_cast<int>(Param(xml, "width", 640));
    show.height = static_cast<int>(Param(xml, "height", 480));
    tplgen::LayoutOptions& o = show.options;
    o.layout = layoutName;
    o.thumbW = Param(xml, "thumbWidth", 100);
    o.thumbH = Param(xml, "thumbHeight", 100);
    o.frameW = Param(xml, "frameWidth", 0);
    o.frameH = Param(xml, "frameHeight", 0);
    o.mTop = Param(xml, "marginTop", 4);
    o.mLeft = Param(xml, "marginLeft", 4);
    o.mBottom = Param(xml, "marginBottom", 4);
    o.mRight = Param(xml, "marginRight", 4);
    show.layout = tplgen::ComputeLayout(o, show.width, show.height);
    show.thumbStep = Param(xml, "thumbGap", show.layout.gap);
    return true;
}

// The centre of thumbnail k (0-based) on the stage.
std::pair<double, double> ThumbCentre(const Show& s, int k) {
    const tplgen::Layout& L = s.layout;
    if (L.vertical) {
        return {L.strip.x + L.gap + s.options.thumbW / 2,
                L.strip.y + L.gap + k * (s.options.thumbH + s.thumbStep) + s.options.thumbH / 2};
    }
    return {L.strip.x + L.gap + k * (s.options.thumbW + s.thumbStep) + s.options.thumbW / 2,
            L.strip.y + L.gap + s.options.thumbH / 2};
}

}  // namespace

TEST(TemplatePlayerTest, EveryTemplatePlaysItsPublishedShow) {
    const std::string why = player::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    Folder temp;
    fs::create_directories(ShotFolder());

    // Three photos with links and descriptions, and half a minute of music.
    CAlbumProject project;
    project.SetDurations(1, 2);
    project.SetTempFolder(temp / "tmp");
    fs::create_directories(temp / "photos");
    for (int i = 0; i < 3; ++i) {
        const std::string path = temp / ("photos/p" + std::to_string(i) + ".jpg");
        ASSERT_TRUE(fixtures::WriteSolidJpeg(path, 800, 600, fixtures::PhotoColor(i)));
        auto node = project.CreatePhotoNode(path);
        image::SetNodeText(node->szTitle, "Photo " + std::to_string(i + 1));
        image::SetNodeText(node->szDescription, "A day out");
        image::SetNodeText(node->szUrl, "https://example.com/photo" + std::to_string(i + 1));
        node->nTransitionEffect = 29;  // fade
        // The second slide stays long, so that the clicks below come while it is on stage
        // even on a busy machine.
        node->nShowDuration = i == 1 ? 8 : 2;
        project.AddPhoto(std::move(node));
    }
    ASSERT_TRUE(fixtures::WriteToneWav(temp / "tune.wav", 30, 44100));
    project.GetMusicList().push_back(temp / "tune.wav");
    project.bTruncateMusic = 0;

    CThemeTemplateManager templates;
    templates.SetFolders(DataFolder(), temp / "userdata");
    ASSERT_TRUE(templates.LoadTemplateClasses());
    ASSERT_EQ(templates.GetClassCount(), 3);

    // The layout of each player, as the build compiled it: read back from the gallery table.
    std::map<std::string, std::string> layouts;
    {
        std::ifstream table(std::string(PICTAVO_TEST_SOURCE_DIR) +
                            "/resources/template/templates.txt");
        std::string line;
        while (std::getline(table, line)) {
            if (line.rfind("template|", 0) != 0) continue;
            std::vector<std::string> f;
            std::stringstream ss(line);
            std::string part;
            while (std::getline(ss, part, '|')) f.push_back(part);
            layouts[f[2] + "-" + f[1]] = f[4];
        }
    }

    std::vector<Show> shows;
    for (int c = 0; c < templates.GetClassCount(); ++c) {
        CThemeTemplateClass* cls = templates.GetClass(c);
        for (int i = 0; i < cls->GetItemCount(); ++i) {
            CThemeTemplateClassItem* item = cls->GetItem(i);
            // Each template once, with its first preset.
            if (item->GetFileName().find("_alt") != std::string::npos) continue;
            ASSERT_TRUE(templates.LoadTemplate(item)) << item->GetFilePath();
            Show show;
            show.name = cls->GetFolder() + "-" + item->folder;
            show.folder = temp / ("shows/" + show.name + "/");
            platform::ManualResetEvent stop, done(true);
            platform::RecordingMessageSink sink;
            publish::COutputJobParams params;
            params.fullOutput = 1;
            params.project = &project;
            params.templateManager = &templates;
            params.outputFolder = show.folder;
            params.notify = &sink;
            params.stopEvent = &stop;
            params.doneEvent = &done;
            done.Reset();
            publish::COutputJob job;
            ASSERT_EQ(job.Start(params), 1);
            ASSERT_TRUE(done.WaitFor(std::chrono::seconds(120)));
            job.Join();
            ASSERT_EQ(sink.Numbers().back(), WM_PUBLISH_DONE) << show.name;
            EXPECT_TRUE(job.Problems().empty()) << show.name << ": " << job.Problems().front();
            show.swf = show.folder + templates.GetRoot()->GetSwfFile();
            ASSERT_TRUE(layouts.count(show.name)) << show.name;
            ASSERT_TRUE(ReadShow(show, layouts[show.name])) << show.name;
            shows.push_back(show);
        }
    }
    ASSERT_EQ(shows.size(), 12u);

    std::vector<player::Job> jobs;
    for (const Show& s : shows) {
        player::Job job;
        job.swf = s.swf;
        job.folder = s.folder;
        job.timeMs = 20000;
        job.untilTrace = "pv:pause";
        job.screenshots.push_back(
            {150, ShotFolder() + "/template-" + s.name + ".png", "pv:shown 2"});
        const auto [tx, ty] = ThumbCentre(s, 2);
        job.clicks.push_back({600, tx, ty, "pv:shown 2"});
        const tplgen::Box& p = s.layout.photo;
        job.clicks.push_back({400, p.x + p.w / 2, p.y + p.h / 2, "pv:shown 3"});
        // Then the middle control, play/pause.
        const tplgen::Box& c = s.layout.controls;
        job.clicks.push_back({900, c.x + c.w / 2, c.y + c.h / 2, "pv:shown 3"});
        jobs.push_back(job);
    }

    std::vector<player::Result> results;
    std::string error;
    ASSERT_TRUE(player::PlayAll(jobs, results, &error, 4)) << error;
    ASSERT_EQ(results.size(), shows.size());
    // A show stops early at its pause; one that ran out of time instead may have been starved
    // of frames by a busy machine. Those are played again, alone and with more time, before
    // they are judged (twice at most: a show that never gets there fails below).
    for (int round = 0; round < 2; ++round) {
        std::vector<player::Job> again;
        std::vector<std::size_t> where;
        for (std::size_t i = 0; i < results.size(); ++i) {
            const auto& traces = results[i].traces;
            if (results[i].ok() &&
                std::find(traces.begin(), traces.end(), "pv:pause") == traces.end()) {
                again.push_back(jobs[i]);
                again.back().timeMs = 60000;
                where.push_back(i);
            }
        }
        if (again.empty()) break;
        std::vector<player::Result> replayed;
        ASSERT_TRUE(player::PlayAll(again, replayed, &error, 1)) << error;
        ASSERT_EQ(replayed.size(), again.size());
        for (std::size_t k = 0; k < where.size(); ++k) results[where[k]] = std::move(replayed[k]);
    }
    for (std::size_t i = 0; i < shows.size(); ++i) {
        const player::Result& r = results[i];
        const std::string& name = shows[i].name;
        ASSERT_TRUE(r.ok()) << name << "\n" << r.Describe();
        EXPECT_TRUE(r.errors.empty()) << name << "\n" << r.Describe();
        auto at = [&](const std::string& line) {
            return std::find(r.traces.begin(), r.traces.end(), line) - r.traces.begin();
        };
        const auto n = static_cast<std::ptrdiff_t>(r.traces.size());
        const std::string layout = layouts[name];
        EXPECT_LT(at("pv:ready 3 " + layout), n) << name << "\n" << r.Describe();
        // The first slide on stage, the second after its time by its transition (fade).
        EXPECT_LT(at("pv:shown 1"), at("pv:photo 2 29")) << name << "\n" << r.Describe();
        EXPECT_LT(at("pv:photo 2 29"), at("pv:shown 2")) << name;
        // The thumbnail click jumps to the third slide.
        EXPECT_LT(at("pv:shown 2"), at("pv:thumb 3")) << name << "\n" << r.Describe();
        EXPECT_LT(at("pv:thumb 3"), at("pv:shown 3")) << name;
        // A click on the photo asks to open its link.
        EXPECT_LT(at("pv:shown 3"), at("pv:link https://example.com/photo3 _blank"))
            << name << "\n"
            << r.Describe();
        // The play control pauses the show.
        EXPECT_LT(at("pv:link https://example.com/photo3 _blank"), at("pv:button play"))
            << name << "\n"
            << r.Describe();
        EXPECT_LT(at("pv:button play"), at("pv:pause")) << name;
        // The music was loaded and plays.

        EXPECT_LT(at("pv:music loaded true"), n) << name << "\n" << r.Describe();
        EXPECT_LT(at("pv:music playing"), n) << name << "\n" << r.Describe();
        ASSERT_EQ(r.screenshots.size(), 1u) << name;
        EXPECT_TRUE(r.screenshots[0].ok) << name;
    }
}

namespace {

class YesPrompt : public publish::PublishPrompt {
public:
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void ShowMessage(const std::string&, const std::string&) override {}
};

// How many pixels of a screenshot have the colour `want` (the photo on stage covers far more
// than its thumbnail).
int CountOf(const std::string& png, fixtures::Rgb want) {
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

}  // namespace

// The published show's page opened from its file, with no server and no Flash plugin: the
// page's own web player reads the movie, its configuration and its pictures from the data
// scripts beside them. Titles and descriptions with quotes, markup and non-ASCII text are data
// of the show and break out of nothing.
TEST(TemplatePlayerTest, ShowPageOpenedFromItsFilePlays) {
    const std::string why = player::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    Folder temp;
    fs::create_directories(ShotFolder());
    GetThemeTemplateManager()->Clear();
    GetThemeTemplateManager()->SetFolders(DataFolder(), temp / "userdata");
    CAlbumProject project;
    project.SetTempFolder(temp / "tmp/");
    project.SetThemeStyle(1);
    project.strXmlFile = "cinema.xml";
    project.strXmlPath = "template/preset/classic";
    project.SetTitle("Tom's \"best\" </script><b>\xC3\xA9t\xC3\xA9</b>");
    project.SetHtmlFileName("album.html");
    project.SetSwfFileName("album.swf");
    // Long slides: a busy machine may take seconds for a screenshot.
    project.SetDurations(1, 8);
    fs::create_directories(temp / "photos");
    for (int i = 0; i < 2; ++i) {
        const std::string path =
            temp / ("photos/\xC3\xA9t\xC3\xA9 'p\"" + std::to_string(i) + ".jpg");
        ASSERT_TRUE(fixtures::WriteSolidJpeg(path, 800, 600, fixtures::PhotoColor(i)));
        auto node = project.CreatePhotoNode(path);
        image::SetNodeText(node->szTitle, "</script><script>alert(1)</script> \"" +
                                              std::to_string(i) + "\" \xE2\x80\xA8");
        image::SetNodeText(node->szDescription, "It's <b>\xC3\xA9t\xC3\xA9</b> & \"more\"");
        project.AddPhoto(std::move(node));
    }
    YesPrompt prompt;
    platform::RecordingMessageSink sink;
    platform::ManualResetEvent cancel;
    const auto published =
        publish::PublishByThemeStyle(project, temp / "out/", sink, cancel, prompt);
    ASSERT_TRUE(published.ok) << (published.problems.empty() ? "" : published.problems.front());
    EXPECT_TRUE(published.problems.empty()) << published.problems.front();
    const std::string show = published.showFolder;
    ASSERT_TRUE(fs::exists(show + "/slides-data.js"));
    ASSERT_TRUE(fs::exists(show + "/slides.xml.js"));

    player::Job job;
    job.page = show + "/album.html";
    job.timeMs = 30000;
    job.untilTrace = "pv:shown 2";
    job.screenshots = {{100, temp / "first.png", "pv:shown 1"},
                       {100, ShotFolder() + "/template-file-page.png", "pv:shown 2"}};
    std::vector<player::Result> results;
    std::string error;
    ASSERT_TRUE(player::PlayAll({job}, results, &error)) << error;
    const player::Result& r = results[0];
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_TRUE(r.errors.empty()) << r.Describe();
    EXPECT_NE(std::find(r.traces.begin(), r.traces.end(), "pv:load slides.xml"), r.traces.end())
        << r.Describe();
    EXPECT_NE(std::find(r.traces.begin(), r.traces.end(), "pv:shown 2"), r.traces.end())
        << r.Describe();
    ASSERT_EQ(r.screenshots.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const auto& shot = r.screenshots[static_cast<std::size_t>(i)];
        ASSERT_TRUE(shot.ok) << r.Describe();
        const int on = CountOf(shot.path, fixtures::PhotoColor(i));
        const int off = CountOf(shot.path, fixtures::PhotoColor(1 - i));
        EXPECT_GT(on, 4 * std::max(off, 100)) << shot.path << "\n" << r.Describe();
    }
}
