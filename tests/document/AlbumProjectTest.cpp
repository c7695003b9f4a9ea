/*
 * Exercises CAlbumProject through its public calls: defaults and resets, output names, durations,
 * photo records, folders, upload thumbnails, the publish thread and saving to disk. The fixture
 * points the environment at a scratch folder and then builds a new project for each test.
 * Table-driven tests mostly run all their rows on that one project, so a row either sets what it
 * depends on or builds on the row before it. Where files matter, the tests write real ones into
 * the scratch folder and check what is on disk afterwards.
 */
#include "document/AlbumProject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "../support/ScopedTemp.h"
#include "JpegFixture.h"
#include "image/ExifInfo.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::ScopedTempFolder;

// Members are destroyed in reverse order of declaration, so the project goes first, while the
// environment settings and the scratch folder still exist. Keep project_ last.
class AlbumProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both variables are set before the project is constructed, so paths it derives from them
        // fall inside the scratch folder and not in the real user's documents or settings.
        env_.Set("XDG_DOCUMENTS_DIR", temp_ / "Documents");
        env_.Set("XDG_CONFIG_HOME", temp_ / "config");
        project_ = std::make_unique<CAlbumProject>();
    }

    ScopedTempFolder temp_{"project"};
    ScopedEnv env_;
    std::unique_ptr<CAlbumProject> project_;
};

// Every setting is first moved away from its default, so a value that ResetProject forgets shows
// up as a mismatch instead of passing by chance.
TEST_F(AlbumProjectTest, ResetGivesNewProjectValues) {
    CAlbumProject& p = *project_;
    // Disturb everything ResetProject restores.
    p.SetMovieSize(1, 2);
    p.SetPhotoSize(3, 4);
    p.SetFrameRate(12);
    p.SetDurations(7, 8);
    p.SetBackgroundColor(0x123456);
    // This also renames the two output files to trip.swf and trip.html, because they still carry
    // their default names. The later checks for myalbum.swf and myalbum.html therefore prove that
    // the names are reset too.
    p.SetTitle("Trip");
    p.SetProjectPath("/x/y.ptv");
    p.SetThemeId(56);
    p.SetShowThumbnails(1);
    p.SetUploadInfo("t", "d", "g", 2);
    p.GetMusicList().push_back("/m.mp3");
    p.SetThemeXmlFile("f");
    p.SetPresetXmlPath("p");
    p.GetDiscSettings()->bTestBurn = 1;
    p.AddPhoto(p.CreatePhotoNode("/a.jpg"));
    // And what it must leave alone.
    p.SetModified(1);
    p.SetOutputType(2);
    p.SetAutoPlay(0);
    p.SetDecoration(3);

    p.ResetProject();

    int w, h, rate, transition, show, tw, th;
    p.GetMovieSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(p.GetPhotoWidth(), 640);
    EXPECT_EQ(p.GetPhotoHeight(), 480);
    p.GetFrameRate(rate);
    EXPECT_EQ(rate, 25);
    // The transition time comes first and the show time second, here as in SetDurations.
    p.GetDurations(transition, show);
    EXPECT_EQ(transition, 2);
    EXPECT_EQ(show, 2);
    EXPECT_EQ(p.GetBackgroundColor(), 0u);
    EXPECT_EQ(p.GetTitle(), "My Album");
    EXPECT_EQ(p.GetSwfFileName(), "myalbum.swf");
    EXPECT_EQ(p.GetHtmlFileName(), "myalbum.html");
    EXPECT_EQ(p.GetMusicFileName(), "bkmusic.mp3");
    EXPECT_EQ(p.GetProjectPath(), "noname.ptv");
    EXPECT_EQ(p.GetDecorationId(), 3);
    p.GetThumbnailSize(tw, th);
    EXPECT_EQ(tw, 120);
    EXPECT_EQ(th, 90);
    EXPECT_EQ(p.GetPhotoCount(), 0);
    // The imaging list has to be emptied together with the photo list, so both counts are checked.
    EXPECT_EQ(p.GetImageObj()->GetCount(), 0);
    // The new project's theme decides the strip.
    EXPECT_EQ(p.GetShowThumbnails(), ClassicThemeHasThumbnails(p.GetThemeId()) ? 1 : 0);
    std::string title, description, tag;
    // Starts at a value the project should not return, so the 0 expected below must have been
    // written by GetUploadInfo.
    int privacy = -1;
    p.GetUploadInfo(title, description, tag, privacy);
    EXPECT_EQ(title + description + tag, "");
    EXPECT_EQ(privacy, 0);
    EXPECT_TRUE(p.GetMusicList().empty());
    EXPECT_EQ(p.strXmlFile + p.strXmlPath + p.strPresetXmlFile + p.strPresetXmlPath, "");
    const _DISC_SETTINGS* disc = p.GetDiscSettings();
    EXPECT_EQ(disc->bTestBurn, 0);
    EXPECT_EQ(disc->bSaveOriginalPhotos, 1);
    EXPECT_EQ(disc->nSpeedIndex, 4);
    EXPECT_STREQ(disc->szLabel, "Pictavo");

    // Reset does not clear the modified flag, so a caller that wants a clean state has to set it
    // separately.
    EXPECT_EQ(p.IsModified(), 1);
    EXPECT_EQ(p.GetOutputType(), 2);
    EXPECT_EQ(p.GetAutoPlay(), 0);
}

TEST_F(AlbumProjectTest, NewProjectsTakeOneOfTheNineThemes) {
    // Changing the set of themes a new project may start with means changing this list as well.
    const std::set<int> allowed = {0, 2, 9, 17, 19, 21, 30, 45, 49};
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(project_->NewProject(), 1);
        EXPECT_TRUE(allowed.count(project_->GetThemeId())) << project_->GetThemeId();
        seen.insert(project_->GetThemeId());
    }
    // At least five different themes must turn up in 300 projects. The bound is well below nine,
    // so a random choice does not fail the test by bad luck.
    EXPECT_GT(seen.size(), 4u);  // it is a choice, not a constant
}

TEST_F(AlbumProjectTest, NewProjectMakesAFreshImagingListWithTheProgramFolder) {
    project_->AddPhoto(project_->CreatePhotoNode("/a.jpg"));
    ScopedEnv env;
    // Set after the fixture has built its project, so the folder expected below can only be picked
    // up if NewProject reads the variable again.
    env.Set("PICTAVO_APP_FOLDER", temp_ / "app");
    project_->NewProject();
    ASSERT_NE(project_->GetImageObj(), nullptr);
    EXPECT_EQ(project_->GetImageObj()->GetCount(), 0);
    EXPECT_EQ(project_->GetImageObj()->GetTextEffectBaseFolder(), temp_ / "app");
    EXPECT_EQ(project_->GetAppFolder(), temp_ / "app");
}

TEST_F(AlbumProjectTest, SetTitleRenamesOnlyDefaultOutputNames) {
    struct Case {
        const char* swfBefore;
        const char* htmlBefore;
        const char* title;
        const char* swfAfter;
        const char* htmlAfter;
    };
    // Default names are recognised whatever their case, and the two files are judged separately:
    // in the fourth row MyAlbum.SWF becomes trip.swf while show.html stays. The new name is the
    // title in lower case, but only ASCII letters are lowered, so the accented capital keeps its
    // bytes. A slash in the title becomes a hyphen.
    const Case cases[] = {
        {"myalbum.swf", "myalbum.html", "Trip", "trip.swf", "trip.html"},
        {"myalbum.swf", "myalbum.html", "my album", "myalbum.swf", "myalbum.html"},
        {"myalbum.swf", "myalbum.html", "MY ALBUM", "myalbum.swf", "myalbum.html"},
        {"MyAlbum.SWF", "show.html", "Trip", "trip.swf", "show.html"},
        {"mine.swf", "MYALBUM.HTML", "Summer 2007", "mine.swf", "summer 2007.html"},
        {"myalbum.swf", "myalbum.html", "\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9.swf",
         "\xC3\x89t\xC3\xA9.html"},
        // A title with separators still gives one file name.
        {"myalbum.swf", "myalbum.html", "Paris/Rome", "paris-rome.swf", "paris-rome.html"},
        // An empty title keeps the defaults, so the next title still renames them.
        {"myalbum.swf", "myalbum.html", "", "myalbum.swf", "myalbum.html"},
    };
    for (const Case& c : cases) {
        // The names are put back for each row, since the previous title may have renamed them and
        // they would no longer count as defaults.
        project_->SetSwfFileName(c.swfBefore);
        project_->SetHtmlFileName(c.htmlBefore);
        project_->SetTitle(c.title);
        EXPECT_EQ(project_->GetSwfFileName(), c.swfAfter) << c.title;
        EXPECT_EQ(project_->GetHtmlFileName(), c.htmlAfter) << c.title;
        // The title itself is stored exactly as given; only the file names made from it are
        // altered. It also becomes the upload title.
        EXPECT_EQ(project_->GetTitle(), c.title);
        std::string uploadTitle, d, t;
        int privacy;
        project_->GetUploadInfo(uploadTitle, d, t, privacy);
        EXPECT_EQ(uploadTitle, c.title);
    }
}

TEST_F(AlbumProjectTest, JpegQualityKeepsTheOldValueOutsideFiftyToHundred) {
    struct Case {
        int set;
        int expected;
    };
    // The rows build on each other, so their order matters. 49 and 101 are refused and leave the
    // 70 from the first row, while -1 and 0 leave the 100 set just before them. Both ends, 50 and
    // 100, are accepted.
    const Case cases[] = {{70, 70}, {49, 70}, {101, 70}, {50, 50}, {100, 100}, {-1, 100}, {0, 100}};
    for (const Case& c : cases) {
        project_->SetJpegQuality(c.set);
        EXPECT_EQ(project_->GetJpegQuality(), c.expected) << c.set;
    }
}

TEST_F(AlbumProjectTest, ThemeStyleIsAlwaysZeroOrOne) {
    struct Case {
        int set;
        int expected;
    };
    // Positive odd numbers give 1 and everything else gives 0. Negative odd numbers such as -1 and
    // -3 also give 0, so a plain test for a non-zero remainder would break these rows, because -3
    // % 2 is -1 in C++.
    const Case cases[] = {{0, 0},  {1, 1},  {2, 0},         {3, 1},        {-1, 0},
                          {-2, 0}, {-3, 0}, {INT32_MAX, 1}, {INT32_MIN, 0}};
    for (const Case& c : cases) {
        project_->SetThemeStyle(c.set);
        EXPECT_EQ(project_->GetThemeStyle(), c.expected) << c.set;
    }
}

TEST_F(AlbumProjectTest, SplitterDefaultsFollowTheScreenSize) {
    struct Case {
        int width, height;
        int photoStep, explorer, transition;
    };
    // The height alone decides photoStep, and the width alone decides the other two. The larger
    // values start above 768 and above 1024, so 1280x768 mixes a small photoStep with large
    // explorer and transition values, and 1024x1024 does the reverse.
    const Case cases[] = {
        {1024, 768, 320, 180, 600},  {1025, 769, 480, 260, 800}, {800, 600, 320, 180, 600},
        {1920, 1080, 480, 260, 800}, {1280, 768, 320, 260, 800}, {1024, 1024, 480, 180, 600},
    };
    for (const Case& c : cases) {
        const auto p = CAlbumProject::DefaultSplitterPositions(c.width, c.height);
        EXPECT_EQ(p.photoStep, c.photoStep) << c.width << "x" << c.height;
        EXPECT_EQ(p.explorer, c.explorer) << c.width << "x" << c.height;
        EXPECT_EQ(p.transition, c.transition) << c.width << "x" << c.height;
    }
}

TEST_F(AlbumProjectTest, DurationsAndTotal) {
    CAlbumProject& p = *project_;
    const int durations[][2] = {{3, 1}, {0, 0}, {-1, 4}};  // show, transition
    for (const auto& d : durations) {
        auto* node = p.AddPhoto(p.CreatePhotoNode("/p.jpg"));
        node->nShowDuration = d[0];
        node->nTransitionDuration = d[1];
    }
    // The total is a plain sum of both times over all photos, and a negative time is subtracted: 4
    // + 0 + 3 gives 7.
    EXPECT_EQ(p.GetTotalDuration(), 3 + 1 + 0 + 0 - 1 + 4);
    // Transition 5, show 6. Applying them replaces only times of zero or less, each field on its
    // own: the third photo's show time goes from -1 to 6 but its transition stays 4. The total
    // becomes 25.
    p.SetDurations(5, 6);
    p.ApplyDefaultDurations();
    EXPECT_EQ(p.GetPhoto(0)->nShowDuration, 3);
    EXPECT_EQ(p.GetPhoto(1)->nShowDuration, 6);
    EXPECT_EQ(p.GetPhoto(1)->nTransitionDuration, 5);
    EXPECT_EQ(p.GetPhoto(2)->nShowDuration, 6);
    EXPECT_EQ(p.GetPhoto(2)->nTransitionDuration, 4);
    EXPECT_EQ(p.GetTotalDuration(), 3 + 1 + 6 + 5 + 6 + 4);
    // A frame rate of zero does not last: once a total has been asked for, the rate reads 25
    // again.
    p.SetFrameRate(0);
    p.GetTotalDuration();
    EXPECT_EQ(p.GetFrameRate(), 25);
    // A sum beyond int does not wrap around.
    p.GetPhoto(0)->nShowDuration = INT32_MAX;
    p.GetPhoto(1)->nShowDuration = INT32_MAX;
    EXPECT_EQ(p.GetTotalDuration(), INT32_MAX);
}

TEST_F(AlbumProjectTest, MusicByteCountsDoNotOverflow) {
    // Four bytes per sample period: 10 * 44100 * 4 = 1764000. The next case is 14401 * 48000 * 4 =
    // 2764992000, above the INT32_MAX of 2147483647, so the multiplication has to be done in 64
    // bits.
    EXPECT_EQ(CAlbumProject::MusicByteCount(10, 44100), 1764000);
    // Over four hours at 48 kHz is more than 32 bits can count.
    EXPECT_EQ(CAlbumProject::MusicByteCount(4 * 3600 + 1, 48000), INT64_C(2764992000));
    EXPECT_GT(CAlbumProject::MusicByteCount(INT32_MAX, 48000), INT64_C(1) << 40);
}

TEST_F(AlbumProjectTest, DefaultLinkFillsOnlyPhotosWithoutOne) {
    CAlbumProject& p = *project_;
    // AddPhoto takes over the node and returns a plain pointer to it, which stays usable after the
    // next photo is added.
    auto* a = p.AddPhoto(p.CreatePhotoNode("/a.jpg"));
    auto* b = p.AddPhoto(p.CreatePhotoNode("/b.jpg"));
    image::SetNodeText(b->szUrl, "http://mine.example/");
    p.SetDefaultURL("https://example.com/");
    EXPECT_EQ(image::NodeText(a->szUrl), "https://example.com/");
    EXPECT_EQ(image::NodeText(b->szUrl), "http://mine.example/");
    EXPECT_EQ(p.GetDefaultURL(), "https://example.com/");
    // Nodes created after the default link is set start out with it, so the link reaches both
    // existing and later photos.
    auto c = p.CreatePhotoNode("/c.jpg");
    EXPECT_EQ(image::NodeText(c->szUrl), "https://example.com/");
}

TEST_F(AlbumProjectTest, CreatePhotoNodeFillsTheRecord) {
    CAlbumProject& p = *project_;
    p.SetFrameRate(30);
    p.SetBackgroundColor(0x00563412);
    const std::string longName(150, 'n');
    struct Case {
        std::string path;
        std::string title;
    };
    // The title is the file name without its last extension, so Beach.day.JPG keeps its inner dot.
    // A leading dot does not start an extension, and .hidden stays whole. The 150-character name
    // is cut to 100 characters in the title, while the path is kept in full.
    const Case cases[] = {
        {"/photos/Beach.day.JPG", "Beach.day"},
        {"/photos/noext", "noext"},
        {"/photos/.hidden", ".hidden"},
        {"/photos/" + longName + ".jpg", longName.substr(0, 100)},
        {"relative.png", "relative"},
    };
    for (const Case& c : cases) {
        auto node = p.CreatePhotoNode(c.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(image::NodeText(node->szTitle), c.title);
        EXPECT_EQ(image::NodeText(node->szPath), c.path);
        EXPECT_EQ(node->nFrameRate, 30);
        EXPECT_EQ(node->nReserved, 1);
        EXPECT_EQ(node->crBackground, 0x00563412);
        EXPECT_EQ(node->nRotateAngle + node->nShowDuration + node->nTransitionDuration +
                      node->nTransitionEffect + node->nFlags + node->bBackgroundChanged,
                  0);
    }
    // A path that does not fit the record is refused rather than cut into another name.
    EXPECT_EQ(p.CreatePhotoNode("/" + std::string(254, 'p')).get() != nullptr, true);
    // The slash plus 254 letters makes 255 characters, the longest path that fits. One more
    // returns null, so callers must check the node before using it.
    EXPECT_EQ(p.CreatePhotoNode("/" + std::string(255, 'p')), nullptr);
}

TEST_F(AlbumProjectTest, FolderSettersAddTheSlashAndCreateTheFolder) {
    project_->SetOutputFolder(temp_ / "out/deep");
    EXPECT_EQ(project_->GetOutputFolder(), temp_ / "out/deep/");
    EXPECT_TRUE(std::filesystem::is_directory(temp_ / "out/deep"));
    project_->SetTempFolder(temp_ / "tmp/");
    EXPECT_EQ(project_->GetTempFolder(), temp_ / "tmp/");
    EXPECT_TRUE(std::filesystem::is_directory(temp_ / "tmp"));
    // An empty folder name is ignored and the earlier folder stays in force.
    project_->SetTempFolder("");
    EXPECT_EQ(project_->GetTempFolder(), temp_ / "tmp/");
    EXPECT_EQ(project_->GetUploadZipPath(), temp_ / "tmp/upload.zip");
}

TEST_F(AlbumProjectTest, UploadLogLivesInTheDocumentsFolder) {
    // Asking for the path also creates the folder that holds the log, so the caller can open the
    // file straight away.
    const std::string log = project_->GetUploadLogPath();
    EXPECT_EQ(log, temp_ / "Documents/Pictavo Professional/upload.html");
    EXPECT_TRUE(std::filesystem::is_directory(temp_ / "Documents/Pictavo Professional"));
}

TEST_F(AlbumProjectTest, AlbumFolderIsNamedAfterThePage) {
    project_->SetOutputFolder(temp_ / "out");
    struct Case {
        const char* html;
        const char* swf;
        const char* expected;  // nullptr: named after the time
    };
    // The page name is cut at its last dot. Without a dot the movie name is tried, and if that has
    // none either, the time is used. A page called just .html has an empty stem and goes straight
    // to the time, even though x.swf could supply a name. Characters unfit for a folder name turn
    // into hyphens, as does a stem that is a lone dot.
    const Case cases[] = {
        {"trip.html", "x.swf", "trip"},  {"trip.2007.html", "x.swf", "trip.2007"},
        {"noext", "movie.swf", "movie"}, {"noext", "noext", nullptr},
        {"..html", "x.swf", "-"},        {".html", "x.swf", nullptr},
        {"a\\b.html", "x.swf", "a-b"},   {"a:b*c.html", "x.swf", "a-b-c"},
    };
    for (const Case& c : cases) {
        project_->SetHtmlFileName(c.html);
        project_->SetSwfFileName(c.swf);
        const std::string folder = project_->GetAlbumFolder();
        const std::string prefix = temp_ / "out/";
        // This must stop the test on a mismatch, because substr below throws when the folder is
        // shorter than the prefix.
        ASSERT_EQ(folder.substr(0, prefix.size()), prefix) << c.html;
        const std::string name = folder.substr(prefix.size());
        if (c.expected) {
            EXPECT_EQ(name, c.expected);
        } else {
            // The time itself cannot be predicted, so only its shape of twelve digits is checked.
            EXPECT_TRUE(std::regex_match(name, std::regex("[0-9]{12}"))) << name;
        }
    }
}

TEST_F(AlbumProjectTest, DeleteResizedPhotosRemovesOnlyTheRenderedFiles) {
    project_->SetTempFolder(temp_ / "tmp");
    // The file names come from nIndex padded to four digits, not from the position in the list.
    // The second photo has index 12, so resized_0012.jpg belongs to it and resized_0002.jpg
    // belongs to no photo and must survive.
    for (int index : {1, 12}) {
        auto* node = project_->AddPhoto(project_->CreatePhotoNode("/p.jpg"));
        node->nIndex = index;
    }
    for (const char* name : {"resized_0001.jpg", "resized_0012.jpg", "resized_0002.jpg"}) {
        std::ofstream(temp_ / (std::string("tmp/") + name)) << "x";
    }
    project_->DeleteResizedPhotos();
    EXPECT_FALSE(std::filesystem::exists(temp_ / "tmp/resized_0001.jpg"));
    EXPECT_FALSE(std::filesystem::exists(temp_ / "tmp/resized_0012.jpg"));
    EXPECT_TRUE(std::filesystem::exists(temp_ / "tmp/resized_0002.jpg"));
}

TEST_F(AlbumProjectTest, UploadThumbnailIsTheFirstPhotoAtOneTwentyByNinety) {
    project_->SetTempFolder(temp_ / "tmp");
    std::string path = "unchanged";
    EXPECT_EQ(project_->MakeUploadThumbnail(path), 0);  // no photo
    EXPECT_EQ(path, "unchanged");

    testsupport::JpegSpec spec;
    spec.width = 400;
    spec.height = 300;
    testsupport::WriteJpeg(temp_ / "first.jpg", spec);
    project_->AddPhoto(project_->CreatePhotoNode(temp_ / "first.jpg"));
    project_->AddPhoto(project_->CreatePhotoNode(temp_ / "missing.jpg"));
    ASSERT_EQ(project_->MakeUploadThumbnail(path), 1);
    EXPECT_EQ(path, temp_ / "tmp/nimbalo_thumbnail.jpg");
    image::ExifInfo info;
    ASSERT_NE(ReadExifInfo(path, &info), 0);
    EXPECT_EQ(info.width, 120);
    EXPECT_EQ(info.height, 90);

    // A first photo that cannot be read gives no thumbnail.
    project_->MovePhotos({1}, 0);
    // The thumbnail from the successful call is removed first, otherwise the final check would
    // find that old file.
    std::filesystem::remove(path);
    EXPECT_EQ(project_->MakeUploadThumbnail(path), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Fault: the thumbnail was written into the temporary folder without making it, so an upload
// whose temporary folder was not there (yet) went without its thumbnail, and nothing said why.
TEST_F(AlbumProjectTest, UploadThumbnailWasNotMadeWithoutItsTemporaryFolder) {
    testsupport::JpegSpec spec;
    spec.width = 400;
    spec.height = 300;
    testsupport::WriteJpeg(temp_ / "first.jpg", spec);
    project_->AddPhoto(project_->CreatePhotoNode(temp_ / "first.jpg"));
    project_->SetTempFolder(temp_ / "gone/tmp");
    // SetTempFolder has already created the folder, so it is deleted again here, parent included.
    // MakeUploadThumbnail then has to make both levels itself.
    std::filesystem::remove_all(temp_ / "gone");
    std::string path;
    std::string why;
    ASSERT_EQ(project_->MakeUploadThumbnail(path, &why), 1) << why;
    EXPECT_EQ(path, temp_ / "gone/tmp/nimbalo_thumbnail.jpg");
    image::ExifInfo info;
    ASSERT_NE(ReadExifInfo(path, &info), 0);
    EXPECT_EQ(info.width, 120);

    // Where it still cannot be made, the reason says what stood in the way.
    std::ofstream(temp_ / "plain") << "a file, not a folder";
    struct Case {
        const char* name;
        std::string tempFolder;
        std::string firstPhoto;
        std::string told;
    };
    // In the first row the photo is fine but its folder cannot be made, because plain is a file.
    // In the second the folder is fine and the photo is missing. The reason must name the right
    // one.
    const Case cases[] = {
        {"temporary folder under a file", temp_ / "plain/tmp", temp_ / "first.jpg",
         "temporary folder"},
        {"first photo unreadable", temp_ / "tmp", temp_ / "missing.jpg", "missing.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The thumbnail comes from the first photo, so the list is emptied to put this row's photo
        // there.
        project_->ClearPhotoList();
        project_->AddPhoto(project_->CreatePhotoNode(c.firstPhoto));
        project_->SetTempFolder(c.tempFolder);
        // Cleared so that a reason left by the previous row cannot satisfy the search below.
        why.clear();
        EXPECT_EQ(project_->MakeUploadThumbnail(path, &why), 0);
        EXPECT_NE(why.find(c.told), std::string::npos) << why;
        EXPECT_FALSE(std::filesystem::exists(c.tempFolder + "/nimbalo_thumbnail.jpg"));
    }
}

TEST_F(AlbumProjectTest, PublishThreadRunsTheGivenProcedureOnTheProject) {
    platform::RecordingMessageSink sink;
    int movie = 0;
    // Without a procedure there is nothing to run, so no thread is started and the next call can
    // still succeed.
    EXPECT_FALSE(project_->StartPublishThread(&movie, &sink, nullptr));
    // The procedure captures nothing and reaches the movie and the sink through the project, which
    // keeps both pointers. The caller must keep both objects alive until the thread has been
    // joined.
    ASSERT_TRUE(project_->StartPublishThread(&movie, &sink, [](CAlbumProject& p) {
        p.GetProgressSink()->Post(2030, 0, 0);
        *static_cast<int*>(p.GetMovie()) = 7;
    }));
    // Refused even if the first procedure has already returned, because the project holds its
    // thread until JoinPublishThread is called.
    EXPECT_FALSE(project_->StartPublishThread(&movie, &sink, [](CAlbumProject&) {}));
    project_->JoinPublishThread();
    // Read only after the join, since the other thread writes to it.
    EXPECT_EQ(movie, 7);
    EXPECT_EQ(sink.Numbers(), std::vector<std::uint32_t>{2030});
    EXPECT_TRUE(project_->StartPublishThread(&movie, &sink, [](CAlbumProject&) {}));
    // The project joins a thread still held when it goes.
    project_.reset();
}

}  // namespace

namespace {

// The strip flag follows the theme whether the theme is set or read from a file; a project
// saved with a strip theme and reopened publishes its strip without the theme page's help.
TEST_F(AlbumProjectTest, ThumbnailStripFlagFollowsTheTheme) {
    struct Case {
        int theme;
        int strip;
    };
    // Theme numbers wrap around at 57, also below zero: 77 and -37 both come down to 20, which has
    // a strip, and -1 comes down to 56, which has none.
    const Case cases[] = {{0, 0},  {10, 1}, {18, 1}, {20, 1},      {21, 1},  {22, 1},
                          {24, 0}, {26, 1}, {56, 0}, {20 + 57, 1}, {-37, 1}, {-1, 0}};
    for (const Case& c : cases) {
        CAlbumProject& p = *project_;
        // The flag starts out wrong on purpose, here and in the reopened project, so the right
        // value can only come from setting the theme or loading the file.
        p.SetShowThumbnails(1 - c.strip);
        p.SetThemeId(c.theme);
        EXPECT_EQ(p.GetShowThumbnails(), c.strip) << c.theme;

        const std::string file = temp_ / ("strip" + std::to_string(c.theme) + ".ptv");
        ASSERT_EQ(p.SaveToFile(file), 1) << c.theme;
        CAlbumProject reopened;
        reopened.SetShowThumbnails(1 - c.strip);
        ASSERT_EQ(reopened.LoadFromFile(file), 1) << c.theme;
        EXPECT_EQ(reopened.GetShowThumbnails(), c.strip) << c.theme;
    }
}

}  // namespace
