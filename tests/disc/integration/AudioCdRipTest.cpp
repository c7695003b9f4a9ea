// Ripping audio-CD tracks from a CUE/BIN image into WAV files, and playing one.
#include "AudioCdImage.h"
#include "DiscTestSupport.h"
#include "disc/AudioCdMessages.h"
#include "disc/AudioCdRipper.h"
#include "disc/AudioCdTracks.h"
#include "disc/DiscMessages.h"
#include "disc/DriveManager.h"
#include "disc/DriveScan.h"
#include "disc/MediaWatcher.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>

using namespace disc;
using namespace std::chrono_literals;

namespace {

std::unique_ptr<CDriveManager> ImageDrive(const std::string& cue) {
    auto manager = std::make_unique<CDriveManager>();
    manager->SetScanSystemDrives(false);
    manager->AddDriveAddress(cue);
    if (manager->EnumerateDevices() != 1) return nullptr;
    manager->SetSelection(0);
    return manager;
}

std::vector<RipTrack> TracksOf(CDriveManager& manager, std::uint32_t* id) {
    CdToc toc;
    if (!manager.ReadToc(toc)) return {};
    *id = DiscId(toc);
    std::vector<RipTrack> jobs;
    int row = 0;
    for (const AudioCdTrack& t : AudioTracksOf(toc))
        jobs.push_back({row++, t.start, t.end, t.title});
    return jobs;
}

std::uint32_t HeaderSize(const std::vector<std::uint8_t>& file) {
    return static_cast<std::uint32_t>(file[40] | file[41] << 8 | file[42] << 16 |
                                      static_cast<std::uint32_t>(file[43]) << 24);
}

// Collects the ripped paths the notify target gets, freeing each block.
std::vector<std::string> RippedPaths(const platform::RecordingMessageSink& notify) {
    std::vector<std::string> paths;
    for (const auto& m : notify.Messages()) paths.push_back(TakeRippedPath(m.wParam));
    return paths;
}

// A drive that serves the image's BIN file and, reading past `holdAt`, tells the test and
// waits until it is let go (so a cancel lands in the middle of a track), or fails there.
class HeldDrive : public AudioDevice {
public:
    HeldDrive(std::string bin, std::int32_t holdAt, bool fail, platform::ManualResetEvent* reached,
              platform::ManualResetEvent* go)
        : bin_(std::move(bin)), holdAt_(holdAt), fail_(fail), reached_(reached), go_(go) {}
    bool Read(ReadCommand, _CDDA_READ_REQUEST& request) override {
        if (request.start >= holdAt_) {
            if (fail_) return false;
            reached_->Set();
            go_->Wait();
        }
        std::ifstream in(bin_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(request.start) * kCddaSectorSize);
        in.read(reinterpret_cast<char*>(request.buffer), request.count * kCddaSectorSize);
        return static_cast<bool>(in);
    }
    bool ReadToc(CdToc&) override { return false; }
    bool Eject() override { return true; }

private:
    std::string bin_;
    std::int32_t holdAt_;
    bool fail_;
    platform::ManualResetEvent* reached_;
    platform::ManualResetEvent* go_;
};

// Counts the sectors read through the image's own drive.
class CountingDrive : public AudioDevice {
public:
    CountingDrive(std::unique_ptr<AudioDevice> inner, std::atomic<long>& sectors)
        : inner_(std::move(inner)), sectors_(sectors) {}
    bool Read(ReadCommand command, _CDDA_READ_REQUEST& request) override {
        sectors_ += request.count;
        return inner_ && inner_->Read(command, request);
    }
    bool ReadToc(CdToc& toc) override { return inner_ && inner_->ReadToc(toc); }
    bool Eject() override { return true; }

private:
    std::unique_ptr<AudioDevice> inner_;
    std::atomic<long>& sectors_;
};

// Records the messages of a rip, holding the reader's first progress message until the
// writer's error has arrived: the order in which a reader that was ahead of a failing writer
// reports, which the dialog must not show as the track's last word.
class ErrorFirstSink : public platform::MessageSink {
public:
    void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (msg == WM_RIP_PROGRESS) (void)error_.WaitFor(20s);
        {
            std::lock_guard lock(mutex_);
            messages_.push_back({msg, wParam, lParam});
        }
        if (msg == WM_RIP_READ_ERROR) error_.Set();
    }
    std::vector<platform::PostedMessage> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<platform::PostedMessage> messages_;
    platform::ManualResetEvent error_;
};

// Files of the process may not grow past `bytes` while it lives (0: no change); a write past
// the limit fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : active_(bytes != 0) {
        if (!active_) return;
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        if (!active_) return;
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    bool active_;
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

}  // namespace

TEST(AudioCdRip, CheckedTracksBecomeWavFilesSampleForSample) {
    testsupport::ScopedTempFolder temp("cdrip");
    const auto image = cdimage::MakeImage(temp.Path(), {200, 330, 75});
    auto manager = ImageDrive(image.cue);
    ASSERT_NE(manager, nullptr);
    std::uint32_t id = 0;
    auto tracks = TracksOf(*manager, &id);
    ASSERT_EQ(tracks.size(), 3u);
    platform::RecordingMessageSink dialog, notify;
    RipSettings settings{manager.get(), temp / "temp", id, &dialog, &notify, 1956};
    CRipController ripper;
    ASSERT_TRUE(ripper.Start(settings, tracks));
    ASSERT_TRUE(ripper.Finished().WaitFor(60s));
    ripper.Join();
    EXPECT_EQ(ripper.Extracted(), 3);

    const auto paths = RippedPaths(notify);
    const std::string folder = RipFolder(temp / "temp", id);
    ASSERT_EQ(paths, (std::vector<std::string>{folder + "Track 01.wav", folder + "Track 02.wav",
                                               folder + "Track 03.wav"}));
    for (std::size_t t = 0; t < 3; ++t) {
        const auto file = cdimage::ReadBytes(paths[t]);
        ASSERT_EQ(file.size(), 44 + image.pcm[t].size());
        EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 44),
                  WavHeader(static_cast<std::uint32_t>(image.pcm[t].size())));
        EXPECT_TRUE(std::equal(file.begin() + 44, file.end(), image.pcm[t].begin())) << t;
    }
    for (const auto& m : notify.Messages()) EXPECT_EQ(m.msg, 1956u);
    const auto numbers = dialog.Numbers();
    EXPECT_EQ(numbers.front(), WM_RIP_TRACK_BEGIN);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), WM_RIP_TRACK_DONE), 3);
    EXPECT_EQ(dialog.Messages().back(), (platform::PostedMessage{WM_RIP_ALL_DONE, 0, 3}));
}

TEST(AudioCdRip, ASecondRipNeverReplacesAFileAlreadyMade) {
    testsupport::ScopedTempFolder temp("cdrip");
    const auto image = cdimage::MakeImage(temp.Path(), {100});
    auto manager = ImageDrive(image.cue);
    ASSERT_NE(manager, nullptr);
    std::uint32_t id = 0;
    auto tracks = TracksOf(*manager, &id);
    const std::string folder = RipFolder(temp / "temp", id);
    std::filesystem::create_directories(folder);
    disctest::WriteText(folder + "Track 01.wav", "the user's own file");
    platform::RecordingMessageSink notify;
    CRipController ripper;
    ASSERT_TRUE(ripper.Start({manager.get(), temp / "temp", id, nullptr, &notify, 7}, tracks));
    ASSERT_TRUE(ripper.Finished().WaitFor(60s));
    ripper.Join();
    EXPECT_EQ(RippedPaths(notify), std::vector<std::string>{folder + "Track 01 (2).wav"});
    EXPECT_EQ(disctest::ReadText(folder + "Track 01.wav"), "the user's own file");
}

TEST(AudioCdRip, CancelHalfWayThroughTheSecondOfThreeTracks) {
    testsupport::ScopedTempFolder temp("cdrip");
    const auto image = cdimage::MakeImage(temp.Path(), {150, 300, 150});
    auto manager = ImageDrive(image.cue);
    ASSERT_NE(manager, nullptr);
    std::uint32_t id = 0;
    auto tracks = TracksOf(*manager, &id);
    ASSERT_EQ(tracks.size(), 3u);
    platform::ManualResetEvent reached, go;
    manager->SetAudioOpener([&](const std::string&) {
        return std::make_unique<HeldDrive>(image.bin, 150 + 150, false, &reached, &go);
    });
    platform::RecordingMessageSink dialog, notify;
    CRipController ripper;
    ASSERT_TRUE(ripper.Start({manager.get(), temp / "temp", id, &dialog, &notify, 7}, tracks));
    ASSERT_TRUE(reached.WaitFor(60s));
    ripper.Cancel();
    go.Set();
    ASSERT_TRUE(ripper.Finished().WaitFor(60s));
    ripper.Join();

    const std::string folder = RipFolder(temp / "temp", id);
    EXPECT_EQ(RippedPaths(notify), std::vector<std::string>{folder + "Track 01.wav"});
    const auto messages = dialog.Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        platform::PostedMessage{WM_RIP_TRACK_DONE, 0, 0}),
              messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        platform::PostedMessage{WM_RIP_CANCELLED, 1, 0}),
              messages.end());
    for (const auto& m : messages) EXPECT_NE(m.wParam, 2u) << m.msg;  // track 3 never began
    EXPECT_EQ(messages.back(), (platform::PostedMessage{WM_RIP_ALL_DONE, 0, 1}));
    EXPECT_FALSE(std::filesystem::exists(folder + "Track 03.wav"));
    // The cut-short file of track 2 tells its true size.
    const auto partial = cdimage::ReadBytes(folder + "Track 02.wav");
    ASSERT_GE(partial.size(), 44u);
    EXPECT_LT(partial.size(), 44 + image.pcm[1].size());
    EXPECT_EQ(HeaderSize(partial), partial.size() - 44);
    EXPECT_TRUE(std::equal(partial.begin() + 44, partial.end(), image.pcm[1].begin()));
}

// The reader failing half-way used to let the writer end "normally" on the pipe's end, so a
// cut-short file reached the music list as if it were the whole track.
TEST(AudioCdRip, AReadErrorHalfWayAddsNoFileAndStopsTheRun) {
    testsupport::ScopedTempFolder temp("cdrip");
    const auto image = cdimage::MakeImage(temp.Path(), {300, 150});
    auto manager = ImageDrive(image.cue);
    ASSERT_NE(manager, nullptr);
    std::uint32_t id = 0;
    auto tracks = TracksOf(*manager, &id);
    platform::ManualResetEvent reached, go;
    manager->SetAudioOpener([&](const std::string&) {
        return std::make_unique<HeldDrive>(image.bin, 150, true, &reached, &go);
    });
    platform::RecordingMessageSink dialog, notify;
    CRipController ripper;
    ASSERT_TRUE(ripper.Start({manager.get(), temp / "temp", id, &dialog, &notify, 7}, tracks));
    ASSERT_TRUE(ripper.Finished().WaitFor(60s));
    ripper.Join();
    EXPECT_TRUE(notify.Messages().empty());
    const auto messages = dialog.Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        platform::PostedMessage{WM_RIP_READ_ERROR, 0, 0}),
              messages.end());
    EXPECT_EQ(messages.back(), (platform::PostedMessage{WM_RIP_ALL_DONE, 0, 0}));
    EXPECT_EQ(ripper.Extracted(), 0);
}

TEST(AudioCdRip, AFolderThatCannotBeMadeIsAReadError) {
    testsupport::ScopedTempFolder temp("cdrip");
    const auto image = cdimage::MakeImage(temp.Path(), {100});
    auto manager = ImageDrive(image.cue);
    ASSERT_NE(manager, nullptr);
    std::uint32_t id = 0;
    auto tracks = TracksOf(*manager, &id);
    disctest::WriteText(temp / "file", "not a folder");
    platform::RecordingMessageSink dialog, notify;
    CRipController ripper;
    ASSERT_TRUE(ripper.Start({manager.get(), temp / "file", id, &dialog, &notify, 7}, tracks));
    ASSERT_TRUE(ripper.Finished().WaitFor(60s));
    ripper.Join();
    EXPECT_TRUE(notify.Messages().empty());
    EXPECT_EQ(dialog.Messages().back(), (platform::PostedMessage{WM_RIP_ALL_DONE, 0, 0}));
}

// A WAV writer that fails (its folder cannot be made, or the disk fills up: a file size
// limit stands in for a full disk, and stops root as well) used to leave the reader reading the
// whole track, its progress standing over the error. The reader stops at its next block, the
// track's last word is the error, and the run counts it as failed.
TEST(AudioCdRip, AFailingWriterStopsItsReaderAndTheErrorIsTheTracksLastWord) {
    struct Case {
        const char* what;
        bool folderIsAFile;
        rlim_t fileLimit;  // 0: none
    };
    const Case cases[] = {{"the folder cannot be made", true, 0},
                          // Full between the reader's first progress (150 sectors) and the
                          // block before it: the writer fails while the reader is ahead.
                          {"the disk fills up", false, 44 + 145 * 2352}};
    for (const Case& c : cases) {
        testsupport::ScopedTempFolder temp("cdrip");
        const auto image = cdimage::MakeImage(temp.Path(), {3000, 100});
        auto manager = ImageDrive(image.cue);
        ASSERT_NE(manager, nullptr);
        std::uint32_t id = 0;
        auto tracks = TracksOf(*manager, &id);
        std::atomic<long> sectors{0};
        manager->SetAudioOpener([&](const std::string& name) {
            return std::make_unique<CountingDrive>(OpenCdioDevice(name), sectors);
        });
        disctest::WriteText(temp / "file", "not a folder");
        ErrorFirstSink dialog;
        platform::RecordingMessageSink notify;
        CRipController ripper;
        {
            FileSizeLimit limit(c.fileLimit);
            ASSERT_TRUE(ripper.Start({manager.get(), c.folderIsAFile ? temp / "file" : temp / "t",
                                      id, &dialog, &notify, 7},
                                     tracks))
                << c.what;
            ASSERT_TRUE(ripper.Finished().WaitFor(60s)) << c.what;
            ripper.Join();
        }
        EXPECT_TRUE(notify.Messages().empty()) << c.what;
        // Past the failure at most what the 1 MiB pipe holds (445 sectors) was read, not the
        // rest of the track's 3000 sectors.
        EXPECT_LT(sectors.load(), 1000) << c.what;
        const auto messages = dialog.Messages();
        ASSERT_GE(messages.size(), 2u) << c.what;
        EXPECT_EQ(messages[messages.size() - 2], (platform::PostedMessage{WM_RIP_READ_ERROR, 0, 0}))
            << c.what;
        EXPECT_EQ(messages.back(), (platform::PostedMessage{WM_RIP_ALL_DONE, 0, 0})) << c.what;
        for (const auto& m : messages) EXPECT_NE(m.wParam, 1u) << c.what;  // track 2 never began
        EXPECT_EQ(ripper.Failed(), 1) << c.what;
        EXPECT_EQ(ripper.Extracted(), 0) << c.what;
    }
}

// A CUE/BIN image cannot report a media change itself: the watcher's look gives its table of
// contents, which changes with the image under the same path, and is empty once it has gone.
TEST(AudioCdRip, ALookAtAnImageTellsItsContents) {
    testsupport::ScopedTempFolder temp("cdrip");
    std::filesystem::create_directories(temp / "drive");
    std::filesystem::create_directories(temp / "other");
    const auto image = cdimage::MakeImage(temp / "drive", {300, 200});
    const MediumLook first = LookAtMediumWithCdio(image.cue);
    EXPECT_EQ(first.changed, -1);
    EXPECT_FALSE(first.contents.empty());
    EXPECT_EQ(LookAtMediumWithCdio(image.cue).contents, first.contents);

    const auto other = cdimage::MakeImage(temp / "other", {300, 200, 100});
    std::filesystem::rename(other.bin, image.bin);
    std::filesystem::rename(other.cue, image.cue);
    const MediumLook second = LookAtMediumWithCdio(image.cue);
    EXPECT_EQ(second.changed, -1);
    EXPECT_FALSE(second.contents.empty());
    EXPECT_NE(second.contents, first.contents);

    std::filesystem::remove(image.cue);
    EXPECT_TRUE(LookAtMediumWithCdio(image.cue).contents.empty());
    EXPECT_TRUE(LookAtMediumWithCdio("stdio:" + image.bin).contents.empty());
}

TEST(AudioCdRip, ImagesWithoutAudioOrWithoutTheirBin) {
    testsupport::ScopedTempFolder temp("cdrip");
    const auto data = cdimage::MakeImage(temp.Path(), {300}, true, "data");
    auto manager = ImageDrive(data.cue);
    ASSERT_NE(manager, nullptr);
    CdToc toc;
    ASSERT_EQ(manager->ReadToc(toc), 1);
    EXPECT_EQ(toc.tracks.size(), 1u);
    EXPECT_TRUE(AudioTracksOf(toc).empty());

    const auto lost = cdimage::MakeImage(temp.Path(), {100}, false, "lost");
    std::filesystem::remove(lost.bin);
    auto lostDrive = ImageDrive(lost.cue);
    ASSERT_NE(lostDrive, nullptr);  // listed, so the dialog can say why it has no tracks
    EXPECT_EQ(lostDrive->ReadToc(toc), 0);
    EXPECT_NE(ExplainUnreadableImage(lostDrive->GetSelectedDrive()->name).find("lost.bin"),
              std::string::npos);
}

TEST(AudioCdRip, TheDriveScanAppliesTheSetupAndSelectsTheFirstDrive) {
    testsupport::ScopedTempFolder temp("cdrip");
    const auto image = cdimage::MakeImage(temp.Path(), {100});
    SetDriveSetup([&](CDriveManager& m) {
        m.SetScanSystemDrives(false);
        m.AddDriveAddress(image.cue);
    });
    CDriveScan scan;
    scan.Start();
    ASSERT_TRUE(scan.Finished().WaitFor(60s));
    auto manager = scan.Take();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetDriveCount(), 1);
    EXPECT_EQ(manager->GetSelection(), 0);

    SetDriveSetup([](CDriveManager& m) { m.SetScanSystemDrives(false); });
    scan.Start();
    ASSERT_TRUE(scan.Finished().WaitFor(60s));
    manager = scan.Take();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetDriveCount(), 0);
    EXPECT_EQ(manager->GetSelection(), -1);
    SetDriveSetup({});
}
