// Publishing against careless and hostile input: shared temporary folders, user files in
// them, photos that cannot be rendered, values out of range.
#include "../TempFolder.h"
#include "Fixtures.h"
#include "MovieModel.h"

#include "document/AlbumProject.h"
#include "platform/AtomicFile.h"
#include "platform/MessageSink.h"
#include "publish/PublishMessages.h"
#include "publish/PublishRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

namespace fs = std::filesystem;

namespace {

// Holds the run's thread at its first progress message until the test lets it go.
class GateSink : public platform::RecordingMessageSink {
public:
    void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        RecordingMessageSink::Post(msg, wParam, lParam);
        if (msg == WM_PUBLISH_PROGRESS && !held_) {
            held_ = true;
            reached_.set_value();
            open_.get_future().wait();
        }
    }
    std::future<void> Reached() { return reached_.get_future(); }
    void Open() { open_.set_value(); }

private:
    bool held_ = false;
    std::promise<void> reached_, open_;
};

struct Project {
    CAlbumProject project;

    Project(const TempFolder& dir, const std::string& name, int photos, int firstColor) {
        const std::string base = dir.Folder() + name + "/";
        fs::create_directories(base + "photos");
        project.SetOutputFolder(base + "out");
        project.SetTempFolder(dir.Folder() + "shared-temp");
        project.SetThemeStyle(0);
        project.SetSwfFileName("show.swf");
        project.SetHtmlFileName("show.html");
        for (int i = 0; i < photos; ++i) {
            const std::string path = base + "photos/p" + std::to_string(i) + ".jpg";
            EXPECT_TRUE(
                fixtures::WriteSolidJpeg(path, 320, 240, fixtures::PhotoColor(firstColor + i)));
            project.AddPhoto(project.CreatePhotoNode(path));
        }
        project.ApplyDefaultDurations();
    }

    std::string MoviePath() const { return project.GetOutputFolder() + "show.swf"; }
};

::testing::AssertionResult HoldsPhotos(const std::string& moviePath, int count, int firstColor) {
    std::string error;
    auto m = ReadMovie(moviePath, &error);
    if (!m) return ::testing::AssertionFailure() << error;
    for (int k = 0; k < count; ++k) {
        const swf::PlaceObject2* mc = m->root.Find("mc_" + std::to_string(k));
        if (!mc) return ::testing::AssertionFailure() << "no clip mc_" << k;
        ::testing::AssertionResult r = fixtures::IsSolidJpeg(
            m->ClipJpeg(*mc), 640, 480, fixtures::PhotoColor(firstColor + k), 10);
        if (!r) return r << " (photo " << k << ")";
    }
    if (m->root.Find("mc_" + std::to_string(count)))
        return ::testing::AssertionFailure() << "more photos than " << count;
    return ::testing::AssertionSuccess();
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

}  // namespace

// Fault: two runs sharing a temporary folder put each other's photos into their movies.
TEST(RobustPublish, TwoRunsSharingATempFolderKeepTheirOwnPhotos) {
    TempFolder dir;
    Project a(dir, "a", 3, 0), b(dir, "b", 3, 3);

    platform::ManualResetEvent cancelA, cancelB;
    GateSink sinkA;
    platform::RecordingMessageSink sinkB;
    publish::ClassicPublishRun runA(a.project), runB(b.project);
    runA.SetClipLoader(fixtures::LabelledClips());
    runB.SetClipLoader(fixtures::LabelledClips());
    runA.SetRenderThreads(2);

    std::future<void> reached = sinkA.Reached();
    ASSERT_TRUE(runA.Start(sinkA, cancelA)) << Joined(runA.Problems());
    // A has rendered its photos ahead and waits; B runs from start to end in between.
    ASSERT_EQ(reached.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_TRUE(runB.Start(sinkB, cancelB)) << Joined(runB.Problems());
    EXPECT_EQ(runB.Join(), 0);
    sinkA.Open();
    EXPECT_EQ(runA.Join(), 0);

    EXPECT_TRUE(runA.Problems().empty()) << Joined(runA.Problems());
    EXPECT_TRUE(runB.Problems().empty()) << Joined(runB.Problems());
    EXPECT_EQ(sinkA.Numbers().back(), static_cast<std::uint32_t>(WM_PUBLISH_DONE));
    EXPECT_EQ(sinkB.Numbers().back(), static_cast<std::uint32_t>(WM_PUBLISH_DONE));
    EXPECT_TRUE(HoldsPhotos(a.MoviePath(), 3, 0));
    EXPECT_TRUE(HoldsPhotos(b.MoviePath(), 3, 3));
    // Each run removed its own working folder and nothing else is left behind.
    EXPECT_TRUE(fs::is_empty(dir.Folder() + "shared-temp"));
}

// Fault: files with the run's working names in the temporary folder were overwritten and
// deleted.
TEST(RobustPublish, UserFilesWithWorkingNamesInTheTempFolderSurvive) {
    TempFolder dir;
    Project p(dir, "p", 2, 0);
    p.project.SetShowThumbnails(1);
    const std::string temp = dir.Folder() + "shared-temp/";
    const std::vector<std::string> names = {"resized_0000.jpg", "resized_0001.jpg",
                                            "thumbnail_0000.jpg", "music.mp3"};
    for (const std::string& n : names)
        ASSERT_TRUE(platform::WriteFileAtomically(temp + n, "the user's own " + n));

    platform::ManualResetEvent cancel;
    platform::RecordingMessageSink sink;
    publish::ClassicPublishRun run(p.project);
    run.SetClipLoader(fixtures::LabelledClips());
    ASSERT_TRUE(run.Start(sink, cancel)) << Joined(run.Problems());
    EXPECT_EQ(run.Join(), 0);
    EXPECT_TRUE(run.Problems().empty()) << Joined(run.Problems());
    EXPECT_TRUE(HoldsPhotos(p.MoviePath(), 2, 0));

    for (const std::string& n : names) {
        std::string bytes;
        ASSERT_TRUE(platform::ReadWholeFile(temp + n, bytes)) << n;
        EXPECT_EQ(bytes, "the user's own " + n);
    }
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(temp)) entries += e.exists() ? 1 : 0;
    EXPECT_EQ(entries, names.size());
}
