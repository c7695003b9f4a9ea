/*
 * Runs a real publishing job on a small template and a project of generated photos in a temporary
 * folder, then checks the files, messages and problems it leaves behind. SetUp writes and loads
 * the template; a test typically fills the project and calls Publish, which hands both to the job
 * with its two events, waits for the end and joins, so that the checks read a finished result. A
 * test that changes the template's profile on disk has to call Load again before it publishes. The
 * zip tests work on a published folder, and those that look inside the archive need the unzip
 * command on the machine.
 */
#include "MiniTemplate.h"

#include "Fixtures.h"

#include "../../support/ScopedTemp.h"

#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "image/Decoders.h"
#include "image/ImageObj.h"
#include "image/JpegCodec.h"
#include "platform/MessageSink.h"
#include "platform/XMLReader.h"
#include "publish/OutputJob.h"
#include "publish/PublishMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using publish::COutputJob;
using publish::COutputJobParams;

namespace {

// Reads in binary mode, so line ends and JPEG data arrive unchanged. A file that cannot be opened
// gives an empty string, so a match with a non-empty text also proves that the file is there.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    const std::string s = Read(path);
    return {s.begin(), s.end()};
}

// A photo with detail at every scale (stripes, a gradient and a checkerboard), so that
// renders from different decodes differ.
bool WritePatternJpeg(const std::string& path, int width, int height) {
    image::Image img(width, height);
    // The first channel wraps at 8 bits: x = 40, y = 0 gives 280, stored as 24. The second climbs
    // down the picture from 0 to 254 at these heights, and the third switches between 20 and 230
    // in cells 5 pixels wide and 3 high.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = img.Row(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<std::uint8_t>((x * 7) ^ (y * 3));
            row[3 * x + 1] = static_cast<std::uint8_t>(255 * y / height);
            row[3 * x + 2] = ((x / 5 + y / 3) % 2) ? 230 : 20;
        }
    }
    std::string error;
    return image::SaveJpeg(img, path, 90, error);
}

// The error stream is merged into the output, so a failing tool's own message shows up in the text
// the test compares. The exit status is dropped: callers judge by the text alone. The command goes
// through the shell, which is why callers put paths in single quotes.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

// Every file below `folder` (links left out), relative, '/' separated, sorted.
std::set<std::string> Tree(const std::string& folder) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        // is_regular_file follows a link to its target, so links need the second check to stay
        // out. Folders are not listed either, so a test about an empty folder has to look at it
        // directly.
        if (e.is_regular_file() && !e.is_symlink()) {
            files.insert(e.path().lexically_relative(folder).generic_string());
        }
    }
    return files;
}

// Sets the stop event when a message with this number arrives.
class StoppingSink : public platform::RecordingMessageSink {
public:
    StoppingSink(std::uint32_t msg, platform::ManualResetEvent& stop) : msg_(msg), stop_(stop) {}
    void Post(std::uint32_t msg, std::uintptr_t w, std::intptr_t l) override {
        // The event is set before Post returns, so whoever posted the message finds the stop
        // already set when it carries on. The message is still recorded, which lets the test check
        // the whole sequence afterwards.
        if (msg == msg_) stop_.Set();
        RecordingMessageSink::Post(msg, w, l);
    }

private:
    std::uint32_t msg_;
    // Held by reference: the event must outlive the sink. The fixture's own event does, as the
    // sink is local to a test body.
    platform::ManualResetEvent& stop_;
};

// Holds what one publishing run needs and owns all of it; the job gets plain pointers to these
// members through its parameter record. Each test starts with a fresh folder, project and job.
class OutputJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = temp / "app";
        // The files must be on disk before Load reads them. The 1 is the count of fixed files and
        // matches the single entry of FixedStyleSheet().
        minitemplate::WriteTemplate(app, minitemplate::Profile(minitemplate::FixedStyleSheet(),
                                                               minitemplate::StandardItems(), 1));
        Load();
        project.SetDurations(2, 5);
        project.SetTempFolder(temp / "tmp");
    }
    // The folders come first because the class list is looked up below the app folder. Tests call
    // this again after rewriting the profile, since the manager otherwise keeps what it loaded in
    // SetUp.
    void Load() {
        templates.SetFolders(app, temp / "data");
        ASSERT_TRUE(templates.LoadTemplateClasses());
        ASSERT_TRUE(templates.LoadCurrentTemplate());
    }

    // Photos 1 and 3 are real; the second list entry is empty.
    void AddPhotos() {
        fs::create_directories(temp / "photos");
        for (int i = 0; i < 3; ++i) {
            // An empty entry takes no output number, so list entries 0 and 2 become slides 1 and
            // 2. The checks for p_0002.jpg therefore look at PhotoColor(2), "desc 2" and
            // transition 5.
            if (i == 1) {
                project.AddPhoto(project.CreatePhotoNode(""));
                continue;
            }
            const std::string path = temp / ("photos/p" + std::to_string(i) + ".jpg");
            // 400x300 has the same 4:3 shape as the template's 160x120 slide and 40x30 thumbnail,
            // so the solid colour can fill both.
            ASSERT_TRUE(fixtures::WriteSolidJpeg(path, 400, 300, fixtures::PhotoColor(i)));
            auto node = project.CreatePhotoNode(path);
            image::SetNodeText(node->szDescription, "desc " + std::to_string(i));
            image::SetNodeText(node->szUrl, "https://example.com/" + std::to_string(i));
            node->nTransitionEffect = 3 + i;
            // Zero means no duration of its own: the first slide then gets 5 from SetDurations(2,
            // 5), while the last keeps its 7.
            node->nShowDuration = i == 0 ? 0 : 7;
            project.AddPhoto(std::move(node));
        }
    }

    // Completes the record and runs the job to its end. The parameters come by value, so filling
    // in the pointers and the default folder "show" leaves the caller's copy alone.
    void Publish(COutputJobParams params, platform::MessageSink& sink) {
        params.project = &project;
        params.templateManager = &templates;
        if (params.outputFolder.empty()) params.outputFolder = temp / "show";
        params.notify = &sink;
        params.stopEvent = &stop;
        params.doneEvent = &done;
        // Both events have to be cleared before the start. `done` begins set, so the wait below
        // would return before the job had done anything, and `stop` may still be set from an
        // earlier run.
        stop.Reset();
        done.Reset();
        ASSERT_EQ(job.Start(params), 1);
        // The limit turns a job that never reports its end into a failed test instead of an
        // endless wait.
        ASSERT_TRUE(done.WaitFor(std::chrono::seconds(60)));
        // The done event is set from within the job, so it does not prove that the thread has
        // ended. After the join a test can read the results and start the same job again.
        job.Join();
    }

    // Sets the one switch for a complete show and leaves the other fields at their defaults;
    // Publish adds the pointers and the folder.
    static COutputJobParams Full() {
        COutputJobParams p;
        p.fullOutput = 1;
        return p;
    }

    // Member order matters here: members are destroyed in reverse, so the job goes first, before
    // the events, project and templates it was given pointers to, and the temporary folder goes
    // last.
    testsupport::ScopedTempFolder temp{"pictavo-output"};
    std::string app;
    CThemeTemplateManager templates;
    CAlbumProject project;
    platform::ManualResetEvent stop, done{true};
    COutputJob job;
};

}  // namespace

TEST_F(OutputJobTest, StartRefusesAnIncompleteRecord) {
    COutputJobParams p = Full();
    EXPECT_EQ(job.Start(p), 0);
    p.project = &project;
    p.templateManager = &templates;
    p.stopEvent = &stop;
    p.doneEvent = &done;
    EXPECT_EQ(job.Start(p), 0);  // no output folder
    p.outputFolder = temp / "show";
    // Now the folder is given and the done event is taken away, so this refusal has a different
    // cause from the one above.
    p.doneEvent = nullptr;
    EXPECT_EQ(job.Start(p), 0);
    // A refused start must leave no trace on disk, not even the output folder.
    EXPECT_FALSE(fs::exists(temp / "show"));
}

TEST_F(OutputJobTest, FullOutputWritesTheWholeSlideShowFolder) {
    AddPhotos();
    ASSERT_TRUE(fixtures::WriteToneWav(temp / "tune.wav", 2, 44100));
    project.GetMusicList().push_back(temp / "tune.wav");
    platform::RecordingMessageSink sink;
    Publish(Full(), sink);
    // The streamed part is evaluated only when the expectation fails, that is when the list has an
    // entry, so front() is not called on an empty list.
    EXPECT_TRUE(job.Problems().empty()) << job.Problems().front();

    const std::string f = temp / "show/";
    // The job reports its folder with a trailing slash, although Publish passed it without one.
    EXPECT_EQ(job.GetOutputFolder(), f);
    // The whole set is compared, so a stray file fails the test as well as a missing one. Three
    // list entries give two slides and two thumbnails, because the empty one is skipped without
    // leaving a gap in the numbers.
    EXPECT_EQ(Tree(f),
              (std::set<std::string>{"index.html", "mini.swf", "res/styles.css", "res/tune.mp3",
                                     "slides.xml", "slides/p_0001.jpg", "slides/p_0002.jpg",
                                     "thumbs.html", "thumbs/t_0001.jpg", "thumbs/t_0002.jpg"}));
    // Shows both placeholder forms filled in: plain names such as $MainSWF, and expressions, where
    // MovieHeight+40 becomes 240 + 40 = 280. The title's ampersand must stay escaped in the page.
    EXPECT_EQ(Read(f + "index.html"),
              "<html><head><link href=\"res/styles.css\"></head><body><h1>Mini &amp; Co</h1>"
              "<embed src=\"mini.swf\" width=\"320\" height=\"280\"></body></html>\n");
    EXPECT_EQ(Read(f + "thumbs.html"), "<p>Pictavo</p>\n");
    EXPECT_EQ(Read(f + "res/styles.css"), "body { margin: 0 }\n");
    // The exact MP3 bytes are the encoder's business, so the test asks just for a file too large
    // to be an empty shell.
    EXPECT_GT(fs::file_size(f + "res/tune.mp3"), 1000u);
    // Slide 2 is the third list entry: its colour, at the template's sizes.
    const std::vector<std::uint8_t> slide = ReadBytes(f + "slides/p_0002.jpg");
    // JPEG is lossy, hence the colour tolerance of 12 instead of an exact match.
    EXPECT_TRUE(fixtures::IsSolidJpeg(&slide, 160, 120, fixtures::PhotoColor(2), 12));
    int w = 0, h = 0;
    fixtures::Rgb c;
    ASSERT_TRUE(fixtures::DecodeJpeg(ReadBytes(f + "thumbs/t_0001.jpg"), w, h, c));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);

    CXMLReader xml;
    ASSERT_TRUE(xml.Load(f + "slides.xml")) << xml.LastError();
    EXPECT_EQ(xml.GetAttributeIntOfAll("/flash_parameters/album/slide", "transition"),
              (std::vector<int>{3, 5}));
    // The first photo has no show duration of its own: the project's default.
    EXPECT_EQ(xml.GetAttributeIntOfAll("/flash_parameters/album/slide", "phototime"),
              (std::vector<int>{5, 7}));
    std::string v;
    // Positions in these paths count from 1, so slide[2] is the second slide written, made from
    // list entry 2.
    xml.GetAttribute("/flash_parameters/album/slide[2]", "d_URL", v);
    EXPECT_EQ(v, "slides/p_0002.jpg");
    xml.GetAttribute("/flash_parameters/album/slide[2]", "jpegURL", v);
    EXPECT_EQ(v, "thumbs/t_0002.jpg");
    xml.GetAttribute("/flash_parameters/album/slide[2]", "comm", v);
    EXPECT_EQ(v, "desc 2");
    xml.GetAttribute("/flash_parameters/album/slide[2]", "url", v);
    EXPECT_EQ(v, "https://example.com/2");
    // The photo was given no title in AddPhotos, so the file name p0.jpg without its extension
    // stands in.
    xml.GetAttribute("/flash_parameters/album/slide[1]", "title", v);
    EXPECT_EQ(v, "p0");
    // The path is built from the profile's xml_name values: template "mini", group "settings",
    // category "movie". The item's own value "Tune" gives way to the path of the music file that
    // was made.
    xml.GetAttribute("/flash_parameters/mini/settings/movie", "music", v);
    EXPECT_EQ(v, "res/tune.mp3");
    xml.GetAttribute("/flash_parameters/mini/settings/movie", "qorvexMenu", v);
    EXPECT_EQ(v, "false");

    // Music first, then the slides with progress before each photo, DONE last.
    const auto numbers = sink.Numbers();
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.back(), WM_PUBLISH_DONE);
    const auto music = std::find(numbers.begin(), numbers.end(), WM_PUBLISH_MUSIC);
    const auto producing = std::find(numbers.begin(), numbers.end(), WM_PUBLISH_PRODUCING);
    // Both messages must be found before the iterators are compared: a missing one would be end(),
    // and the comparison could then pass or fail for the wrong reason.
    ASSERT_NE(music, numbers.end());
    ASSERT_NE(producing, numbers.end());
    EXPECT_LT(music, producing);
    // The left number counts finished slides, the right one list entries. Entry 0 is announced
    // with 0 done, the empty entry with 1, and entry 2 still with 1, as the empty one added
    // nothing. Since progress is posted before the work, a 2 never appears.
    std::vector<std::pair<std::uintptr_t, std::intptr_t>> progress;
    for (const auto& m : sink.Messages()) {
        if (m.msg == WM_PUBLISH_PROGRESS) progress.emplace_back(m.wParam, m.lParam);
    }
    // Before every entry of the three, the empty one too, with the slides done so far: once
    // for the slides, once for the configuration.
    EXPECT_EQ(progress, (std::vector<std::pair<std::uintptr_t, std::intptr_t>>{
                            {0, 3}, {1, 3}, {1, 3}, {0, 3}, {1, 3}, {1, 3}}));
}

// The photo is read and decoded once for its slide and its thumbnail.
TEST_F(OutputJobTest, EachPhotoIsDecodedOnceForSlideAndThumbnail) {
    AddPhotos();
    for (const bool thumbs : {true, false}) {
        SCOPED_TRACE(thumbs ? "thumbnails on" : "thumbnails off");
        minitemplate::WriteTemplate(app,
                                    minitemplate::Profile(minitemplate::FixedStyleSheet(),
                                                          minitemplate::StandardItems(thumbs), 1));
        Load();
        COutputJobParams p = Full();
        // Each pass gets its own folder; thumbnails left by the first pass would otherwise make
        // the second one's absence check fail.
        const std::string show = temp / (thumbs ? "with-thumbs/" : "without-thumbs/");
        p.outputFolder = show;
        platform::RecordingMessageSink sink;
        // The counter runs on across the whole process, so the difference around this one publish
        // is what counts.
        const std::uint64_t before = image::DecodeImageCalls();
        Publish(p, sink);
        EXPECT_EQ(sink.Numbers().back(), WM_PUBLISH_DONE);
        // Decoding separately for slide and thumbnail would give 4 in the first pass. The second
        // pass shows that 2 is also the number without thumbnails.
        EXPECT_EQ(image::DecodeImageCalls() - before, 2u);  // two photos, one empty entry
        EXPECT_EQ(fs::exists(show + "thumbs/t_0002.jpg"), thumbs);
        EXPECT_TRUE(fs::exists(show + "slides/p_0002.jpg"));
    }
}

// Sharing the decode changes no byte where both sizes call for the same DCT scale: slide and
// thumbnail are what rendering each alone gives, for upright and turned photos.
TEST_F(OutputJobTest, SharedDecodeKeepsSlidesAndThumbnailsByteForByte) {
    fs::create_directories(temp / "photos");
    // At 1280x960 the slide is 1/8 of the photo (1280 / 160) and the thumbnail 1/32 (1280 / 40). A
    // reduced JPEG decode goes no lower than 1/8, so both start from the same pixels. The other
    // two photos add sizes that do not divide evenly and quarter turns.
    const struct {
        int width, height, angle;
    } photos[] = {{1280, 960, 0}, {1600, 1000, 90}, {1290, 970, 270}};
    for (const auto& p : photos) {
        const std::string path =
            temp / ("photos/" + std::to_string(p.width) + "-" + std::to_string(p.angle) + ".jpg");
        ASSERT_TRUE(WritePatternJpeg(path, p.width, p.height));
        auto node = project.CreatePhotoNode(path);
        node->nRotateAngle = p.angle;
        project.AddPhoto(std::move(node));
    }
    platform::RecordingMessageSink sink;
    Publish(Full(), sink);
    ASSERT_EQ(sink.Numbers().back(), WM_PUBLISH_DONE);

    CImageObj& images = *project.GetImageObj();
    // The separate renders must use the project's own quality, as any other value would change the
    // bytes.
    const int quality = project.GetJpegQuality();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        char name[32];
        // No entry is empty in this test, so the output number is simply the index plus one: i = 0
        // gives "0001.jpg".
        std::snprintf(name, sizeof name, "%04d.jpg", i + 1);
        const std::string slide = temp / "alone-slide.jpg", thumb = temp / "alone-thumb.jpg";
        // SaveNodeToFile returns 0 on success. The two files are written over in each round, so a
        // failed save has to end the test before stale bytes are compared.
        ASSERT_EQ(images.SaveNodeToFile(slide, i, 160, 120, quality, 1), 0);
        ASSERT_EQ(images.SaveNodeToFile(thumb, i, 40, 30, quality, 1), 0);
        EXPECT_EQ(ReadBytes(temp / ("show/slides/p_" + std::string(name))), ReadBytes(slide));
        EXPECT_EQ(ReadBytes(temp / ("show/thumbs/t_" + std::string(name))), ReadBytes(thumb));
    }
}

TEST_F(OutputJobTest, ThumbnailsOffWriteNoThumbnailButKeepTheFolder) {
    minitemplate::WriteTemplate(app, minitemplate::Profile(minitemplate::FixedStyleSheet(),
                                                           minitemplate::StandardItems(false), 1));
    Load();
    AddPhotos();
    platform::RecordingMessageSink sink;
    Publish(Full(), sink);
    const std::string f = temp / "show/";
    // Tree lists files only and would not show an empty folder, hence the direct look.
    EXPECT_TRUE(fs::is_directory(f + "thumbs"));
    EXPECT_TRUE(fs::is_empty(f + "thumbs"));
    CXMLReader xml;
    ASSERT_TRUE(xml.Load(f + "slides.xml"));
    // The starting "x" makes the check meaningful: the attribute must really be read as empty, not
    // just leave the variable untouched.
    std::string v = "x";
    xml.GetAttribute("/flash_parameters/album/slide[1]", "jpegURL", v);
    EXPECT_EQ(v, "");
    EXPECT_TRUE(fs::exists(f + "slides/p_0002.jpg"));
    // Without music the attribute is there and empty, and no music file is made.
    xml.GetAttribute("/flash_parameters/mini/settings/movie", "music", v);
    EXPECT_EQ(v, "");
    const auto numbers = sink.Numbers();
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), WM_PUBLISH_MUSIC), 0);
}

TEST_F(OutputJobTest, PreviewWithoutPhotosAndMusicWritesPlayerFixedFilesAndConfiguration) {
    AddPhotos();
    // Photos and a tune are in the project on purpose, so it is the two switches below that keep
    // them out and not a lack of material.
    ASSERT_TRUE(fixtures::WriteToneWav(temp / "tune.wav", 1, 44100));
    project.GetMusicList().push_back(temp / "tune.wav");
    COutputJobParams p;
    p.preview = 1;
    p.writePhotos = 0;
    p.writeMusic = 0;
    platform::RecordingMessageSink sink;
    Publish(p, sink);
    const std::string f = temp / "show/";
    // Neither HTML page is expected: fullOutput is left at its default here, unlike in the tests
    // that use Full().
    EXPECT_EQ(Tree(f), (std::set<std::string>{"mini.swf", "res/styles.css", "slides.xml"}));
    EXPECT_EQ(sink.Numbers().back(), WM_PUBLISH_DONE);
}

TEST_F(OutputJobTest, CancelDuringTheSlidesWritesNoConfigurationAndEndsStopped) {
    AddPhotos();
    // Stopped as the slides begin: slides already being rendered ahead would be finished, so
    // the stop comes before the first is taken.
    StoppingSink sink(WM_PUBLISH_PRODUCING, stop);
    // Publish clears the stop event before it starts the job, so the stop can come from this sink
    // alone.
    Publish(Full(), sink);
    const std::string f = temp / "show/";
    // The configuration is written after the slides, so its absence shows that the job ended in
    // between.
    EXPECT_FALSE(fs::exists(f + "slides.xml"));
    EXPECT_FALSE(fs::exists(f + "slides/p_0001.jpg"));
    EXPECT_FALSE(fs::exists(f + "slides/p_0002.jpg"));
    EXPECT_EQ(sink.Numbers().back(), WM_PUBLISH_STOPPED);
    EXPECT_TRUE(fs::exists(f + "index.html"));  // the steps before went through
}

TEST_F(OutputJobTest, AFolderWithoutRootIsPlacedAtTheRoot) {
    AddPhotos();
    COutputJobParams p = Full();
    std::string relative = temp / "rel";
    // The path loses its leading slash. The job has to put it back and not take the path as
    // relative to the current directory, which would place the show somewhere else.
    relative.erase(0, 1);  // "tmp/pictavo-output-XXXX/rel"
    p.outputFolder = relative;
    platform::RecordingMessageSink sink;
    Publish(p, sink);
    EXPECT_EQ(job.GetOutputFolder(), temp / "rel/");
    EXPECT_TRUE(fs::exists(temp / "rel/slides.xml"));
}

TEST_F(OutputJobTest, ZipLeavesOutTheMainPageAndHiddenFilesAndExtractsToTheSameTree) {
    AddPhotos();
    platform::RecordingMessageSink sink;
    Publish(Full(), sink);
    const std::string f = temp / "show/";
    // These are added after publishing because ZipOutput packs what it finds in the folder. In
    // .secret the file itself has an ordinary name: the dot on the folder is enough to keep it
    // out.
    minitemplate::Write(f + ".hidden", "x");
    minitemplate::Write(f + "slides/.hidden", "x");
    minitemplate::Write(f + ".secret/inside.txt", "x");
    fs::create_symlink("/etc/hostname", f + "res/link");

    const std::string zip = temp / "upload.zip";
    EXPECT_TRUE(job.ZipOutput(zip));
    // The main page is the one left out; the second page, thumbs.html, still goes into the
    // archive.
    EXPECT_EQ(job.GetZipSkipName(), "index.html");
    EXPECT_NE(Shell("unzip -t '" + zip + "'").find("No errors detected"), std::string::npos);
    const std::string listing = Shell("unzip -Z1 '" + zip + "'");
    // The order is part of the check: "slides/" comes before "slides.xml" because names are
    // compared folder by folder. Tree sorts whole paths as bytes, where '.' precedes '/', so the
    // two lists are not interchangeable.
    EXPECT_EQ(listing,
              "mini.swf\nres/styles.css\nslides/p_0001.jpg\nslides/p_0002.jpg\nslides.xml\n"
              "thumbs/t_0001.jpg\nthumbs/t_0002.jpg\nthumbs.html\n");
    Shell("unzip -q '" + zip + "' -d '" + (temp / "x") + "'");
    // The link in res needs no removal here, as Tree already leaves links out.
    std::set<std::string> expected = Tree(f);
    for (const char* gone : {".hidden", "slides/.hidden", ".secret/inside.txt", "index.html"}) {
        expected.erase(gone);
    }
    EXPECT_EQ(Tree(temp / "x"), expected);
    EXPECT_EQ(Read(temp / "x/slides.xml"), Read(f + "slides.xml"));

    // A second zip to the same path is made afresh.
    fs::remove(f + "thumbs.html");
    EXPECT_TRUE(job.ZipOutput(zip));
    EXPECT_EQ(Shell("unzip -Z1 '" + zip + "'").find("thumbs.html"), std::string::npos);
}

// The upload archive was pushed past the service's size limit by the web player, which the
// service does not need: the player and the data scripts beside their files stay out, a
// template's own scripts go in.
TEST_F(OutputJobTest, ZipLeavesOutTheWebPlayerAndItsDataScripts) {
    AddPhotos();
    platform::RecordingMessageSink sink;
    Publish(Full(), sink);
    const std::string f = temp / "show/";
    // The first six must stay out: the top-level ruffle folder, slides-data.js, and scripts named
    // after a file beside them, such as mini.swf.js next to mini.swf. The last two must go in:
    // res/app.js belongs to no res/app, and a ruffle folder further down is ordinary content.
    for (const char* part :
         {"ruffle/ruffle.js", "ruffle/file-loader.js", "slides-data.js", "slides.xml.js",
          "mini.swf.js", "slides/p_0001.jpg.js", "res/app.js", "slides/ruffle/kept.txt"}) {
        fs::create_directories(fs::path(f + part).parent_path());
        minitemplate::Write(f + part, "x");
    }
    const std::string zip = temp / "upload.zip";
    ASSERT_TRUE(job.ZipOutput(zip));
    EXPECT_EQ(Shell("unzip -Z1 '" + zip + "'"),
              "mini.swf\nres/app.js\nres/styles.css\nslides/p_0001.jpg\nslides/p_0002.jpg\n"
              "slides/ruffle/kept.txt\nslides.xml\nthumbs/t_0001.jpg\nthumbs/t_0002.jpg\n"
              "thumbs.html\n");
}

TEST_F(OutputJobTest, AZipThatCannotBeWrittenWholeSaysWhyAndLeavesNoArchive) {
    AddPhotos();
    platform::RecordingMessageSink sink;
    Publish(Full(), sink);
    // The archive's place is taken by a folder: nothing can be written there.
    const std::string blocked = temp / "blocked.zip";
    // The inner folder keeps blocked.zip from being empty, so a plain remove cannot clear it out
    // of the way, and it shows afterwards that nothing was deleted.
    fs::create_directories(blocked + "/inside");
    std::string why;
    EXPECT_FALSE(job.ZipOutput(blocked, &why));
    EXPECT_NE(why.find(blocked), std::string::npos) << why;
    EXPECT_TRUE(fs::is_directory(blocked + "/inside"));

    // Here the parent folder is missing. The text is cleared first, so that the reason checked
    // below comes from this second call.
    const std::string inMissing = temp / "no/such/folder/upload.zip";
    why.clear();
    EXPECT_FALSE(job.ZipOutput(inMissing, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(fs::exists(inMissing));
}

TEST_F(OutputJobTest, OutputNamesFromTheProjectNameThePlayerAndPage) {
    AddPhotos();
    templates.GetRoot()->SetOutputSwfName("my show.swf");
    // With the slash replaced, the name becomes "..-x.html", a single file name inside the show
    // folder. The check on x.html in the parent makes sure that nothing climbed out.
    templates.GetRoot()->SetOutputHtmlName("../x.html");  // separators become '-'
    platform::RecordingMessageSink sink;
    Publish(Full(), sink);
    const std::string f = temp / "show/";
    EXPECT_TRUE(fs::exists(f + "my show.swf"));
    EXPECT_TRUE(fs::exists(f + "..-x.html"));
    EXPECT_FALSE(fs::exists(temp / "x.html"));
    // The page names the movie as a URL: its blank percent-encoded.
    EXPECT_NE(Read(f + "..-x.html").find("src=\"my%20show.swf\""), std::string::npos);
}

// Files a template names never reach outside the template or the slide-show folder.
TEST_F(OutputJobTest, LinksAndEscapingPathsInTemplateFilesStayInside) {
    minitemplate::Write(temp / "outside/secret.txt", "secret");
    fs::create_symlink(temp / "outside/secret.txt", app + "/template/common/linked.txt");
    // The ordinary style sheet stands last among the four fixed files, so it is written only if
    // the refused ones do not end the copying. The logo's three steps up from app/template/common
    // lead exactly to the real outside/secret.txt; the badge reaches the same file through the
    // link.
    minitemplate::WriteTemplate(
        app,
        minitemplate::Profile(
            R"(        <fixed_file id="0" file_base="template/common/linked.txt"/>
        <fixed_file id="1" file_base="../../outside/secret.txt"/>
        <fixed_file id="2" file_base="/etc/hostname"/>
        <fixed_file id="3" file_base="template/common/styles.css"/>
)",
            minitemplate::StandardItems() +
                R"(            <item id="9" display_name="Logo" xml_name="logo" item_category="52" item_style="7" value="../../../outside/secret.txt" path_base="template/common" type_filter="Text|*.txt||" desc=""/>
            <item id="10" display_name="Badge" xml_name="badge" item_category="52" item_style="7" value="linked.txt" path_base="template/common" type_filter="Text|*.txt||" desc=""/>
)",
            4));
    Load();
    AddPhotos();
    // A link left in the slide-show folder is replaced, not written through.
    minitemplate::Write(temp / "outside/target.css", "keep");
    fs::create_directories(temp / "show/res");
    // The link sits where the job will write its style sheet. Writing through it would replace
    // "keep" in the outside file, which the first check below would notice.
    fs::create_symlink(temp / "outside/target.css", temp / "show/res/styles.css");

    platform::RecordingMessageSink sink;
    Publish(Full(), sink);
    const std::string f = temp / "show/";
    EXPECT_EQ(Read(temp / "outside/target.css"), "keep");
    EXPECT_FALSE(fs::is_symlink(f + "res/styles.css"));
    EXPECT_EQ(Read(f + "res/styles.css"), "body { margin: 0 }\n");
    EXPECT_FALSE(fs::exists(f + "res/linked.txt"));
    EXPECT_FALSE(fs::exists(f + "res/secret.txt"));
    EXPECT_FALSE(fs::exists(f + "res/hostname"));
    // Neither the file's content nor its path may reach the configuration, as both contain the
    // word searched for.
    EXPECT_EQ(Read(f + "slides.xml").find("secret"), std::string::npos);
    // The refused link is reported.
    const auto problems = job.Problems();
    // One matching entry is enough, since the other refused files may add problems of their own.
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [](const std::string& p) {
        return p.find("symbolic link") != std::string::npos;
    }));
}

TEST_F(OutputJobTest, AMissingPlayerOrPageTemplateIsReportedAndTheRestWritten) {
    // The files vanish after the template was loaded, so the profile in memory still names them
    // and the job meets the gap while publishing.
    fs::remove(app + "/template/players/mini.swf");
    fs::remove(app + "/template/preset/basic/mini/index.htt");
    AddPhotos();
    platform::RecordingMessageSink sink;
    Publish(Full(), sink);
    const auto problems = job.Problems();
    // The size is asserted because the next lines index the list. Their order follows the job's:
    // the player is handled before the pages.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("player movie"), std::string::npos);
    EXPECT_NE(problems[1].find("page template is missing"), std::string::npos);
    EXPECT_TRUE(fs::exists(temp / "show/slides.xml"));
    EXPECT_FALSE(fs::exists(temp / "show/index.html"));
}

// Fault: a page that could not be written, or whose page template could not be read, was
// passed over in silence and the show counted as made.
TEST_F(OutputJobTest, APageThatIsNotWrittenFailsTheShow) {
    struct Case {
        const char* name;
        const char* folderInPlace;       // a folder where this page goes
        const char* unreadableTemplate;  // this page template cannot be read
        const char* told;                // part of the one problem
    };
    const Case cases[] = {
        {"main page in a folder's place", "index.html", nullptr, "index.html was not written"},
        {"second page in a folder's place", "thumbs.html", nullptr, "thumbs.html was not written"},
        {"main page template unreadable", nullptr, "index.htt", "index.htt"},
        {"second page template unreadable", nullptr, "thumbs.htt", "thumbs.htt"},
    };
    AddPhotos();
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing the files anew restores a page template that the previous round enlarged. No
        // Load is needed, because the profile has not changed.
        minitemplate::WriteTemplate(app, minitemplate::Profile(minitemplate::FixedStyleSheet(),
                                                               minitemplate::StandardItems(), 1));
        // A new folder each round, show1 to show4, keeps pages written earlier from hiding a
        // failure.
        const std::string folder = temp / ("show" + std::to_string(++run));
        if (c.folderInPlace) fs::create_directories(folder + "/" + c.folderInPlace + "/inside");
        if (c.unreadableTemplate)
            minitemplate::MakeThePageTemplateUnreadable(app, c.unreadableTemplate);
        COutputJobParams params = Full();
        params.outputFolder = folder;
        platform::RecordingMessageSink sink;
        Publish(params, sink);
        // The show counts as not made even though its other files are there, which is checked at
        // the end of the round.
        EXPECT_FALSE(job.WroteShow());
        const auto problems = job.Problems();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.told), std::string::npos) << problems[0];
        // The folder in the page's place is left alone; the rest of the show is written.
        if (c.folderInPlace) {
            EXPECT_TRUE(fs::is_directory(folder + "/" + c.folderInPlace + "/inside"));
        }
        if (c.unreadableTemplate) {
            EXPECT_NE(problems[0].find("cannot read"), std::string::npos);
        }
        EXPECT_TRUE(fs::exists(folder + "/slides.xml"));
    }
    // The same template, whole again, makes a whole show.
    minitemplate::WriteTemplate(app, minitemplate::Profile(minitemplate::FixedStyleSheet(),
                                                           minitemplate::StandardItems(), 1));
    platform::RecordingMessageSink sink;
    // The same job object has just failed four times, so this also shows that a new start clears
    // the old problems and the old verdict.
    Publish(Full(), sink);
    EXPECT_TRUE(job.WroteShow());
    EXPECT_TRUE(job.Problems().empty());
    EXPECT_TRUE(fs::is_regular_file(temp / "show/index.html"));
    EXPECT_TRUE(fs::is_regular_file(temp / "show/thumbs.html"));
}

TEST_F(OutputJobTest, ASlideThatCannotBeWrittenStopsTheJob) {
    AddPhotos();
    minitemplate::Write(temp / "photos/broken.jpg", "not a picture");
    // This becomes list entry 3 and would be slide 3, after two good photos and the empty entry.
    // The file exists but cannot be decoded.
    project.AddPhoto(project.CreatePhotoNode(temp / "photos/broken.jpg"));
    platform::RecordingMessageSink sink;
    Publish(Full(), sink);
    // Nobody set the stop event: a slide that fails ends the job with the same message as a
    // cancel, so it takes Problems() to tell the two apart.
    EXPECT_EQ(sink.Numbers().back(), WM_PUBLISH_STOPPED);
    EXPECT_FALSE(fs::exists(temp / "show/slides.xml"));
    EXPECT_FALSE(fs::exists(temp / "show/slides/p_0003.jpg"));
    ASSERT_FALSE(job.Problems().empty());
    EXPECT_NE(job.Problems().back().find("broken.jpg"), std::string::npos);
}
