// Loading and saving projects that a careless or hostile hand made: special files as photos,
// oversized files, numbers out of range, long and non-UTF-8 paths, missing entries.
#include "document/AlbumProject.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "../support/ScopedTemp.h"
#include "JpegFixture.h"
#include "document/template/TemplatePaths.h"
#include "platform/AtomicFile.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::ScopedTempFolder;

class ProjectLoadRobustness : public ::testing::Test {
protected:
    void SetUp() override {
        env_.Set("XDG_DOCUMENTS_DIR", temp_ / "Documents");
        env_.Set("XDG_CONFIG_HOME", temp_ / "config");
        project_ = std::make_unique<CAlbumProject>();
    }

    std::string Photo(const std::string& name) {
        const std::string path = temp_ / name;
        testsupport::WriteJpeg(path, {});
        return path;
    }

    // A project file with these root attributes and photo elements.
    std::string WriteProject(const std::string& rootAttributes, const std::string& body) {
        const std::string path = temp_ / "hand.ptv";
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pictavo_Project "
                            << rootAttributes << ">\n"
                            << body << "</Pictavo_Project>\n";
        return path;
    }

    static std::string PhotoElement(int id, const std::string& path,
                                    const std::string& attributes = "") {
        return "<Photo_Data id=\"" + std::to_string(id) + "\" " + attributes + ">" + path +
               "</Photo_Data>\n";
    }

    bool WarnedAbout(const std::string& part) const {
        for (const std::string& w : project_->GetLoadWarnings())
            if (w.find(part) != std::string::npos) return true;
        return false;
    }

    std::string Warnings() const {
        std::string all;
        for (const std::string& w : project_->GetLoadWarnings()) all += w + "\n";
        return all;
    }

    ScopedTempFolder temp_{"project-robust"};
    ScopedEnv env_;
    std::unique_ptr<CAlbumProject> project_;
};

}  // namespace

// Fault: a FIFO named as a photo hung the load forever (the Exif reader opened it).
TEST_F(ProjectLoadRobustness, FifoAsPhotoPathDoesNotHangTheLoad) {
    const std::string fifo = temp_ / "pipe.jpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string good = Photo("good.jpg");
    const std::string file =
        WriteProject("Photo_count=\"2\"", PhotoElement(0, fifo) + PhotoElement(1, good));

    auto load = std::async(std::launch::async, [&] { return project_->LoadFromFile(file); });
    if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Give the blocked open a writer so the test can end, then fail.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        load.wait();
        FAIL() << "loading a project that names a FIFO did not return";
    }
    ASSERT_EQ(load.get(), 1);
    ASSERT_EQ(project_->GetPhotoCount(), 1);
    EXPECT_EQ(image::NodeText(project_->GetPhoto(0)->szPath), good);
    EXPECT_TRUE(WarnedAbout(fifo + " was left out: it is not a regular file")) << Warnings();

    // A photo added directly is read without waiting either.
    auto node = std::async(std::launch::async, [&] { return project_->CreatePhotoNode(fifo); });
    if (node.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        node.wait();
        FAIL() << "adding a FIFO as a photo did not return";
    }
}

// Fault: a project file of unbounded size (or /dev/zero) was read whole until memory ran out.
TEST_F(ProjectLoadRobustness, OversizedOrEndlessProjectFileIsRefusedWithTheReason) {
    std::string error;
    EXPECT_EQ(project_->LoadFromFile("/dev/zero", &error), 0);
    EXPECT_NE(error.find("/dev/zero: not a regular file"), std::string::npos) << error;

    const std::string sparse = temp_ / "huge.ptv";
    {
        std::ofstream out(sparse);
        out << "<?xml version=\"1.0\"?>";
    }
    std::filesystem::resize_file(sparse, platform::kProjectFileLimit + 1);
    error.clear();
    EXPECT_EQ(project_->LoadFromFile(sparse, &error), 0);
    EXPECT_NE(error.find("the file is too large"), std::string::npos) << error;
}

// Fault: movie sizes of 0, negative or 2^31-1 and negative durations went into the movie.
TEST_F(ProjectLoadRobustness, OutOfRangeMovieNumbersAreBoundedAndReported) {
    struct Case {
        const char* attributes;
        int width, height, transition, show;
    };
    const Case cases[] = {
        {"Flash_Width=\"0\" Flash_Height=\"-480\"", 1, 1, 2, 2},
        {"Flash_Width=\"2147483647\" Flash_Height=\"100000\"", 8191, 8191, 2, 2},
        {"duration_show=\"-5\" duration_transition=\"0\"", 640, 480, 1, 1},
        {"duration_show=\"2147483647\"", 640, 480, 2, 3600},
    };
    const std::string photo = Photo("p.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const std::string file = WriteProject(std::string("Photo_count=\"1\" ") + c.attributes,
                                              PhotoElement(0, photo, "duration_show=\"-7\""));
        ASSERT_EQ(project_->LoadFromFile(file), 1);
        int w = 0, h = 0, transition = 0, show = 0;
        project_->GetMovieSize(w, h);
        project_->GetDurations(transition, show);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(transition, c.transition);
        EXPECT_EQ(show, c.show);
        EXPECT_FALSE(project_->GetLoadWarnings().empty());
        // A photo's own negative duration stands for the project's default, which is sound.
        project_->ApplyDefaultDurations();
        EXPECT_EQ(project_->GetPhoto(0)->nShowDuration, c.show);
    }
}

// Fault: a photo path of 256 bytes or more was dropped without a word.
TEST_F(ProjectLoadRobustness, PhotoPathOf256BytesIsReportedNotDroppedSilently) {
    std::string folder = temp_.Path();
    while (folder.size() < 300) folder += "/" + std::string(40, 'd');
    std::filesystem::create_directories(folder);
    const std::string longPath = folder + "/long.jpg";
    testsupport::WriteJpeg(longPath, {});
    const std::string shortPath = Photo("short.jpg");
    const std::string file =
        WriteProject("Photo_count=\"2\"", PhotoElement(0, longPath) + PhotoElement(1, shortPath));
    ASSERT_EQ(project_->LoadFromFile(file), 1);
    ASSERT_EQ(project_->GetPhotoCount(), 1);
    EXPECT_TRUE(WarnedAbout("The photo " + longPath + " was left out: its path is longer than"))
        << Warnings();
}

// Fault: a Photo_count above the number of entries added photos with an empty path.
TEST_F(ProjectLoadRobustness, TooHighPhotoCountAddsNoEmptyPathAndSaysSo) {
    const std::string photo = Photo("only.jpg");
    const std::string file = WriteProject("Photo_count=\"3\"", PhotoElement(0, photo));
    ASSERT_EQ(project_->LoadFromFile(file), 1);
    ASSERT_EQ(project_->GetPhotoCount(), 1);
    EXPECT_EQ(image::NodeText(project_->GetPhoto(0)->szPath), photo);
    EXPECT_TRUE(WarnedAbout("names 3 photos but holds 1")) << Warnings();
}

// Fault: a refused temporary or output folder was replaced without a word.
TEST_F(ProjectLoadRobustness, RefusedFoldersAreReported) {
    const std::string photo = Photo("p.jpg");
    const std::string file = WriteProject("Photo_count=\"1\"",
                                          "<Temp_Folder>relative/temp</Temp_Folder>\n"
                                          "<Output_Folder>/a/../../etc</Output_Folder>\n" +
                                              PhotoElement(0, photo));
    ASSERT_EQ(project_->LoadFromFile(file), 1);
    EXPECT_TRUE(WarnedAbout("temporary folder \"relative/temp\"")) << Warnings();
    EXPECT_TRUE(WarnedAbout("output folder \"/a/../../etc\"")) << Warnings();
    EXPECT_EQ(project_->GetTempFolder().front(), '/');
}

// Entries are matched by id whatever their order, the first of a repeated id counts, and the
// photo's values come with it (the list is read in a single pass).
TEST_F(ProjectLoadRobustness, PhotoEntriesAreTakenByIdInOnePass) {
    const std::string a = Photo("a.jpg"), b = Photo("b.jpg"), c = Photo("c.jpg");
    const std::string file = WriteProject(
        "Photo_count=\"3\"", PhotoElement(2, c, "Title=\"third\" rotate_angle=\"90\"") +
                                 PhotoElement(0, a, "Title=\"first\"") +
                                 PhotoElement(1, b, "Title=\"second\" duration_show=\"9\"") +
                                 PhotoElement(1, c, "Title=\"repeated\""));
    ASSERT_EQ(project_->LoadFromFile(file), 1);
    ASSERT_EQ(project_->GetPhotoCount(), 3);
    const char* titles[] = {"first", "second", "third"};
    const std::string paths[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(image::NodeText(project_->GetPhoto(i)->szPath), paths[i]);
        EXPECT_EQ(image::NodeText(project_->GetPhoto(i)->szTitle), titles[i]);
    }
    EXPECT_EQ(project_->GetPhoto(1)->nShowDuration, 9);
    EXPECT_EQ(project_->GetPhoto(2)->nRotateAngle, 90);
}

// Fault: photo and music paths whose bytes are not UTF-8 came back as U+FFFD after a reload.
TEST_F(ProjectLoadRobustness, NonUtf8PathsSurviveSaveAndLoadUnchanged) {
    const std::string latin1 = Photo("caf\xE9.jpg");
    const std::string utf8 = Photo("caf\xC3\xA9.jpg");
    const std::string music = temp_ / "song\xFF.mp3";
    std::ofstream(music) << "not really music";
    project_->AddPhoto(project_->CreatePhotoNode(latin1));
    project_->AddPhoto(project_->CreatePhotoNode(utf8));
    project_->GetMusicList().push_back(music);
    const std::string file = temp_ / "saved.ptv";
    std::string error;
    ASSERT_EQ(project_->SaveToFile(file, &error), 1) << error;

    // A UTF-8 path is written exactly as before: as the element's text and nothing else.
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(file, text));
    const std::size_t at = text.find("<Photo_Data id=\"1\"");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(line.find(" Url=\"\">" + utf8 + " "), std::string::npos) << line;
    EXPECT_EQ(line.find("path_bytes"), std::string::npos) << line;

    CAlbumProject reloaded;
    ASSERT_EQ(reloaded.LoadFromFile(file, &error), 1) << error;
    ASSERT_EQ(reloaded.GetPhotoCount(), 2);
    EXPECT_EQ(image::NodeText(reloaded.GetPhoto(0)->szPath), latin1);
    EXPECT_EQ(image::NodeText(reloaded.GetPhoto(1)->szPath), utf8);
    ASSERT_EQ(reloaded.GetMusicList().size(), 1u);
    EXPECT_EQ(reloaded.GetMusicList()[0], music);
}

// Fault: the file-name cleaner let bidirectional and C1 controls through, so U+202E made
// "a-b<U+202E>exe.swf" display as "a-bfws.exe".
TEST(FileNameCleaner, BidirectionalAndC1ControlsAreReplaced) {
    const std::pair<std::string, std::string> cases[] = {
        {"a-b\xE2\x80\xAE"
         "exe.swf",
         "a-b-exe.swf"},                               // U+202E right-to-left override
        {"x\xE2\x80\xAA\xE2\x80\xAC.swf", "x--.swf"},  // U+202A, U+202C embedding
        {"\xE2\x81\xA6in\xE2\x81\xA9", "-in-"},        // U+2066 isolate, U+2069 pop
        {"l\xE2\x80\x8Er\xE2\x80\x8F", "l-r-"},        // U+200E, U+200F marks
        {"ar\xD8\x9C"
         "b",
         "ar-b"},                          // U+061C Arabic letter mark
        {"c1\xC2\x85x\xC2\x9F", "c1-x-"},  // U+0085, U+009F
        {"caf\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5", "caf\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5"},
        {"tab\there", "tab-here"},
    };
    for (const auto& [in, out] : cases) {
        std::string name = in;
        SanitizeFileName(name, '-');
        EXPECT_EQ(name, out);
    }
    // The title that names the outputs goes through the same cleaner.
    ScopedTempFolder temp("cleaner");
    ScopedEnv env;
    env.Set("XDG_DOCUMENTS_DIR", temp / "Documents");
    env.Set("XDG_CONFIG_HOME", temp / "config");
    CAlbumProject project;
    project.SetSwfFileName("myalbum.swf");
    project.SetHtmlFileName("myalbum.html");
    project.SetTitle(
        "a-b\xE2\x80\xAE"
        "exe");
    EXPECT_EQ(project.GetSwfFileName(), "a-b-exe.swf");
}

// Fault: when the .info file could not be written after the .ptv was replaced, the project and
// its photo edits no longer matched. Either both are replaced or neither, and the user is told.
TEST_F(ProjectLoadRobustness, ProjectAndEditsAreReplacedTogetherOrNotAtAll) {
    const std::string ptv = temp_ / "pair.ptv", info = temp_ / "pair.info";
    project_->AddPhoto(project_->CreatePhotoNode(Photo("one.jpg")));

    // The edits cannot take their place: the old project stays.
    std::filesystem::create_directories(info);
    std::ofstream(ptv) << "old project";
    std::string error;
    EXPECT_EQ(project_->SaveToFile(ptv, &error), 0);
    EXPECT_NE(error.find("The photo edits could not be saved to " + info), std::string::npos)
        << error;
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(ptv, bytes));
    EXPECT_EQ(bytes, "old project");

    // The project cannot take its place: the old edits stay.
    std::filesystem::remove(info);
    std::filesystem::remove(ptv);
    std::ofstream(info) << "old edits";
    std::filesystem::create_directories(ptv);
    error.clear();
    EXPECT_EQ(project_->SaveToFile(ptv, &error), 0);
    EXPECT_NE(error.find("The project could not be saved to " + ptv), std::string::npos) << error;
    ASSERT_TRUE(platform::ReadWholeFile(info, bytes));
    EXPECT_EQ(bytes, "old edits");

    // Nothing is left beside them, and a save that can go through replaces both.
    std::filesystem::remove(ptv);
    ASSERT_EQ(project_->SaveToFile(ptv, &error), 1) << error;
    ASSERT_TRUE(platform::ReadWholeFile(info, bytes));
    EXPECT_NE(bytes, "old edits");
    ASSERT_TRUE(platform::ReadWholeFile(ptv, bytes));
    EXPECT_NE(bytes.find("Pictavo_Project"), std::string::npos);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(temp_.Path()))
        if (e.path().filename().string().find(".save") != std::string::npos)
            left.push_back(e.path().string());
    EXPECT_TRUE(left.empty()) << left.front();
}
