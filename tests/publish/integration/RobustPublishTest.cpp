// Publishing against careless and hostile input: shared temporary folders, user files in
// them, photos that cannot be rendered, values out of range.
#include "../TempFolder.h"
#include "Fixtures.h"
#include "MovieModel.h"
#include "PromptFixtures.h"

#include "document/AlbumProject.h"
#include "platform/AtomicFile.h"
#include "platform/MessageSink.h"
#include "publish/DecodeBudget.h"
#include "publish/HeadlessPublish.h"
#include "publish/PublishMessages.h"
#include "publish/PublishRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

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

// An uncompressed 24-bit BMP of one colour.
void WriteSolidBmp(const std::string& path, int width, int height, fixtures::Rgb c) {
    const int stride = (width * 3 + 3) & ~3;
    std::string b(54 + static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), '\0');
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<std::uint32_t>(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = 54 + static_cast<std::size_t>(y * stride + x * 3);
            b[at] = static_cast<char>(c.b);
            b[at + 1] = static_cast<char>(c.g);
            b[at + 2] = static_cast<char>(c.r);
        }
    ASSERT_TRUE(platform::WriteFileAtomically(path, b));
}

// A PNG that declares a size in its header and holds no pixels.
void WritePngHeader(const std::string& path, std::uint32_t width, std::uint32_t height) {
    std::string b = "\x89PNG\r\n\x1a\n";
    auto be = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b += static_cast<char>(v >> s);
    };
    be(13);
    b += "IHDR";
    be(width);
    be(height);
    b += std::string("\x08\x02\x00\x00\x00", 5);
    be(0);  // no pixels follow, so the checksum does not matter
    ASSERT_TRUE(platform::WriteFileAtomically(path, b));
}

struct RunOutcome {
    int result = 0;
    std::vector<std::string> problems;
    std::vector<std::uint32_t> numbers;
};

RunOutcome Publish(CAlbumProject& project, int threads = 0) {
    platform::ManualResetEvent cancel;
    platform::RecordingMessageSink sink;
    publish::ClassicPublishRun run(project);
    run.SetClipLoader(fixtures::LabelledClips());
    run.SetRenderThreads(threads);
    RunOutcome out;
    if (!run.Start(sink, cancel)) {
        out.result = -100;
        out.problems = run.Problems();
        return out;
    }
    out.result = run.Join();
    out.problems = run.Problems();
    out.numbers = sink.Numbers();
    return out;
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
    ASSERT_TRUE(runA.Start(sinkA, cancelA)) << fixtures::Joined(runA.Problems());
    // A has rendered its photos ahead and waits; B runs from start to end in between.
    ASSERT_EQ(reached.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_TRUE(runB.Start(sinkB, cancelB)) << fixtures::Joined(runB.Problems());
    EXPECT_EQ(runB.Join(), 0);
    sinkA.Open();
    EXPECT_EQ(runA.Join(), 0);

    EXPECT_TRUE(runA.Problems().empty()) << fixtures::Joined(runA.Problems());
    EXPECT_TRUE(runB.Problems().empty()) << fixtures::Joined(runB.Problems());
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
    ASSERT_TRUE(run.Start(sink, cancel)) << fixtures::Joined(run.Problems());
    EXPECT_EQ(run.Join(), 0);
    EXPECT_TRUE(run.Problems().empty()) << fixtures::Joined(run.Problems());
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

// Fault: memory grew with threads times pixels. Pictures whose decoded size is larger than the
// budget are decoded one at a time, and the movie is still complete.
TEST(RobustPublish, HugePicturesAreDecodedOneAtATime) {
    TempFolder dir;
    Project p(dir, "p", 0, 0);
    for (int i = 0; i < 4; ++i) {
        const std::string path = dir.Folder() + "p/photos/big" + std::to_string(i) + ".bmp";
        WriteSolidBmp(path, 700, 500, fixtures::PhotoColor(i));
        p.project.AddPhoto(p.project.CreatePhotoNode(path));
    }
    p.project.ApplyDefaultDurations();
    publish::DecodeBudget& budget = publish::SharedDecodeBudget();
    const std::uint64_t saved = budget.Capacity();
    budget.SetCapacity(1 << 20);  // each picture alone is larger
    budget.ResetPeak();
    const RunOutcome out = Publish(p.project, 4);
    budget.SetCapacity(saved);
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(out.problems.empty()) << fixtures::Joined(out.problems);
    EXPECT_TRUE(HoldsPhotos(p.MoviePath(), 4, 0));
    EXPECT_EQ(budget.PeakLeases(), 1);
    EXPECT_GE(budget.PeakInUse(), std::uint64_t{700} * 500 * 3);
}

// Pictures that fit the budget together are decoded together; one larger than the whole
// budget waits until nothing else is held.
TEST(RobustPublish, DecodeBudgetLeasesWhatFitsAndRunsOversizedAlone) {
    publish::DecodeBudget budget(100);
    auto a = budget.Acquire(40);
    auto b = budget.Acquire(60);
    EXPECT_EQ(budget.PeakInUse(), 100u);
    std::atomic<bool> got{false};
    std::thread big([&] {
        auto lease = budget.Acquire(500);
        got = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(got);
    a.Release();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(got);  // 60 still held
    b.Release();
    big.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(budget.PeakInUse(), 500u);
    EXPECT_EQ(budget.PeakLeases(), 2);
}

// Fault: a picture beyond the pixel limit was decoded (or refused) without a reason.
TEST(RobustPublish, PictureBeyondThePixelLimitIsRefusedWithTheReason) {
    TempFolder dir;
    Project p(dir, "p", 1, 0);
    const std::string huge = dir.Folder() + "p/photos/huge.png";
    WritePngHeader(huge, 20000, 20000);
    p.project.AddPhoto(p.project.CreatePhotoNode(huge));
    p.project.ApplyDefaultDurations();
    const RunOutcome out = Publish(p.project);
    ASSERT_FALSE(out.problems.empty());
    EXPECT_NE(out.problems[0].find(huge + ": the picture has 400 megapixels (20000 x 20000)"),
              std::string::npos)
        << fixtures::Joined(out.problems);
    EXPECT_EQ(out.numbers.back(), static_cast<std::uint32_t>(WM_PUBLISH_STOPPED));
}

// Fault: every render failure said only "Cannot render the photo X into Y", and a too long
// album title gave "string too long" without saying it was the title.
TEST(RobustPublish, FailureMessagesNameTheFileAndTheCause) {
    TempFolder dir;
    {
        Project p(dir, "corrupt", 1, 0);
        const std::string bad = dir.Folder() + "corrupt/photos/bad.jpg";
        ASSERT_TRUE(platform::WriteFileAtomically(bad, "this is no picture"));
        p.project.AddPhoto(p.project.CreatePhotoNode(bad));
        p.project.ApplyDefaultDurations();
        const RunOutcome out = Publish(p.project);
        // The photo's failure stops the run (a thumbnail's may be reported beside it).
        auto m = std::find_if(out.problems.begin(), out.problems.end(), [&](const std::string& t) {
            return t.rfind("Cannot render the photo " + bad + " into ", 0) == 0;
        });
        ASSERT_NE(m, out.problems.end()) << fixtures::Joined(out.problems);
        EXPECT_NE(m->find(bad + ": the file is not an image of a supported format"),
                  std::string::npos)
            << *m;
    }
    {
        Project p(dir, "gone", 1, 0);
        const std::string gone = dir.Folder() + "gone/photos/p0.jpg";
        std::filesystem::remove(gone);
        const RunOutcome out = Publish(p.project);
        ASSERT_FALSE(out.problems.empty());
        EXPECT_NE(out.problems[0].find("cannot open " + gone + ": No such file"), std::string::npos)
            << fixtures::Joined(out.problems);
    }
    {
        Project p(dir, "title", 1, 0);
        p.project.SetTitle(std::string(70000, 't'));
        const RunOutcome out = Publish(p.project);
        EXPECT_EQ(out.result, -100);
        ASSERT_EQ(out.problems.size(), 1u);
        EXPECT_EQ(
            out.problems[0].rfind("The album title (70000 bytes) cannot be put into the movie", 0),
            0u)
            << out.problems[0];
    }
}

// Fault: a run stopped by a photo that cannot be rendered saved a movie that announced every
// photo while holding fewer, so players stopped at the first. What it saves now is the movie
// of exactly the photos it holds.
TEST(RobustPublish, PartialMovieIsConsistentWithThePhotosItHolds) {
    TempFolder dir;
    Project failing(dir, "failing", 2, 0);
    const std::string bad = dir.Folder() + "failing/photos/bad.jpg";
    ASSERT_TRUE(platform::WriteFileAtomically(bad, "no picture"));
    failing.project.AddPhoto(failing.project.CreatePhotoNode(bad));
    Project good(dir, "good", 2, 0);
    for (Project* p : {&failing, &good}) {
        p->project.SetShowThumbnails(1);
        p->project.SetDecorationId(1);
        p->project.SetTitle("Same title");
        p->project.SetSwfFileName("show.swf");
        p->project.SetHtmlFileName("show.html");
        p->project.ApplyDefaultDurations();
    }
    // An earlier good movie is replaced only by a whole one.
    ASSERT_TRUE(platform::WriteFileAtomically(failing.MoviePath(), "earlier movie"));

    const RunOutcome stopped = Publish(failing.project);
    ASSERT_FALSE(stopped.problems.empty());
    EXPECT_EQ(stopped.numbers.back(), static_cast<std::uint32_t>(WM_PUBLISH_STOPPED));
    const RunOutcome done = Publish(good.project);
    ASSERT_TRUE(done.problems.empty()) << fixtures::Joined(done.problems);

    std::string error;
    auto partial = ReadMovie(failing.MoviePath(), &error);
    ASSERT_TRUE(partial) << error;
    auto whole = ReadMovie(good.MoviePath(), &error);
    ASSERT_TRUE(whole) << error;
    EXPECT_TRUE(HoldsPhotos(failing.MoviePath(), 2, 0));
    EXPECT_EQ(partial->file.header.frameCount, whole->file.header.frameCount);
    ASSERT_EQ(partial->root.frames.size(), whole->root.frames.size());
    for (std::size_t f = 0; f < whole->root.frames.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f + 1));
        // The same settings (photo count included) and per-photo statements...
        EXPECT_EQ(partial->root.frames[f].actions, whole->root.frames[f].actions);
        // ...and the same named clips in the same frames.
        std::vector<std::string> a, b;
        for (const auto& p : partial->root.frames[f].places) a.push_back(p.name.value_or(""));
        for (const auto& p : whole->root.frames[f].places) b.push_back(p.name.value_or(""));
        EXPECT_EQ(a, b);
    }
    const swf::PlaceObject2* strip = partial->root.Find("thumbnail");
    ASSERT_TRUE(strip && strip->characterId);
    EXPECT_EQ(partial->spriteTimelines.at(*strip->characterId).frames[0].places.size(), 2u);
}

// Fault: a photo left out while loading vanished from the movie of a headless publish without
// a word; the shared headless entry reports what the load left out, and works in a private
// folder like every run.
TEST(RobustPublish, HeadlessPublishReportsPhotosLeftOutAtLoad) {
    TempFolder dir;
    Project p(dir, "p", 1, 0);
    std::string folder = dir.Folder() + "deep";
    while (folder.size() < 280) folder += "/" + std::string(30, 'x');
    std::filesystem::create_directories(folder);
    const std::string longPath = folder + "/long.jpg";
    ASSERT_TRUE(fixtures::WriteSolidJpeg(longPath, 64, 48, fixtures::PhotoColor(1)));
    const std::string ptv = dir.Folder() + "p/saved.ptv";
    std::string error;
    ASSERT_EQ(p.project.SaveToFile(ptv, &error), 1) << error;
    // The long path goes into the file by hand: the record cannot hold it.
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(ptv, text));
    text.replace(text.find("Photo_count=\"1\""), 15, "Photo_count=\"2\"");
    text.insert(text.find("</Pictavo_Project>"),
                "<Photo_Data id=\"1\">" + longPath + "</Photo_Data>\n");
    ASSERT_TRUE(platform::WriteFileAtomically(ptv, text));

    CAlbumProject loaded;
    ASSERT_EQ(loaded.LoadFromFile(ptv, &error), 1) << error;
    loaded.SetTempFolder(dir.Folder() + "shared-temp");
    platform::ManualResetEvent cancel;
    platform::RecordingMessageSink sink;
    fixtures::AgreeingPrompt yes;
    const publish::HeadlessResult result =
        publish::PublishByThemeStyle(loaded, dir.Folder() + "headless-out", sink, cancel, yes);
    EXPECT_TRUE(result.ok) << fixtures::Joined(result.problems);
    ASSERT_FALSE(result.problems.empty());
    EXPECT_NE(result.problems[0].find("The photo " + longPath + " was left out"), std::string::npos)
        << fixtures::Joined(result.problems);
    EXPECT_TRUE(HoldsPhotos(dir.Folder() + "headless-out/show.swf", 1, 0));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Folder() + "shared-temp"));
}

// Fault: a music file that cannot be read was encoded as a silent music stream, and the run
// said nothing; a file that was gone was skipped without a word.
TEST(RobustPublish, UnreadableMusicWasEncodedAsSilence) {
    TempFolder dir;
    Project p(dir, "p", 1, 0);
    const std::string noise = dir.Folder() + "noise.mp3";
    ASSERT_TRUE(platform::WriteFileAtomically(noise, std::string(4096, '\x5a')));
    p.project.GetMusicList() = {noise, dir.Folder() + "gone.mp3"};
    const RunOutcome out = Publish(p.project);
    EXPECT_EQ(out.result, 0);
    ASSERT_FALSE(out.numbers.empty());
    EXPECT_EQ(out.numbers.back(), WM_PUBLISH_DONE);
    const std::vector<std::string> expected = {
        "The music file " + noise + " cannot be read; it was left out.",
        "The music file " + dir.Folder() + "gone.mp3 cannot be found; it was left out."};
    EXPECT_EQ(out.problems, expected);
    std::string error;
    auto m = ReadMovie(p.MoviePath(), &error);
    ASSERT_TRUE(m) << error;
    EXPECT_FALSE(m->rootStreamHead);
    EXPECT_FALSE(m->root.Find("music_mc"));
    EXPECT_TRUE(HoldsPhotos(p.MoviePath(), 1, 0));
}
