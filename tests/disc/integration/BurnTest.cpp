/*
 * Burns disc trees through the real burning library onto "stdio:" pseudo-drives, which are plain
 * files, device nodes or a FIFO, and reads the resulting images back. The fixture starts the
 * engine and prepares a temporary folder; each Burn call then lists one address with a manager of
 * its own, runs BurnDisc and returns the result, error text and posted messages as a BurnRun.
 * Since nothing of the manager survives a call, two burns in one test share just the library's
 * process-wide state and the files on disk. Tests of failure and cancelling also check that the
 * host is told of the end exactly once.
 */
#include "DiscTestSupport.h"
#include "disc/DiscBurner.h"
#include "disc/DiscMessages.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace disc;
using disctest::ListIso;
using disctest::WriteText;

namespace {

// What one burn left behind. The result starts as -1 and the message lists empty, so a burn that
// never got going cannot pass for a success.
struct BurnRun {
    int result = -1;
    std::string error;
    std::vector<platform::PostedMessage> host;
    std::vector<platform::PostedMessage> progress;

    std::vector<std::uint32_t> HostNumbers() const {
        std::vector<std::uint32_t> n;
        for (const auto& m : host) n.push_back(m.msg);
        return n;
    }
    bool ProgressHas(std::uint32_t msg) const {
        for (const auto& m : progress)
            if (m.msg == msg) return true;
        return false;
    }
};

// A sink that also runs a hook on each message (the cancel test presses Cancel from it).
class HookSink : public platform::RecordingMessageSink {
public:
    std::function<void(std::uint32_t)> hook;
    // Records first and then runs the hook inside the same call, so whatever the hook does, such
    // as setting the cancel event, has happened before the sender goes on.
    void Post(std::uint32_t msg, std::uintptr_t w, std::intptr_t l) override {
        RecordingMessageSink::Post(msg, w, l);
        if (hook) hook(msg);
    }
};

// A capacity of 0 is passed where the test sets no limit on the medium. The cancel event and
// whatever the hook captures must stay alive until this returns.
BurnRun Burn(const std::string& address, const DiscTree& tree, BurnSettings settings = {},
             std::uint64_t capacity = 0, platform::Event* cancel = nullptr,
             std::function<void(std::uint32_t)> hook = {}) {
    CDriveManager manager;
    manager.SetScanSystemDrives(false);
    manager.AddDriveAddress(address, capacity);
    BurnRun run;
    // Returning here leaves the host list empty, which ExpectDoneOnceAtTheEnd then reports as a
    // failure too.
    if (manager.EnumerateDevices() != 1) {
        run.error = "the pseudo-drive was not listed";
        return run;
    }
    manager.SetSelection(0);
    platform::RecordingMessageSink host;
    HookSink progress;
    // The hook must be in place before BurnDisc, or the first messages would pass without it.
    progress.hook = std::move(hook);
    run.result = BurnDisc(manager, &tree, settings, host, progress, cancel, &run.error);
    run.host = host.Messages();
    run.progress = progress.Messages();
    return run;
}

// Holds for success, failure and cancelling alike: WM_BURN_DONE is the last host message, appears
// once and carries the result. A failed ASSERT leaves only this helper, not the calling test.
void ExpectDoneOnceAtTheEnd(const BurnRun& run) {
    ASSERT_FALSE(run.host.empty());
    EXPECT_EQ(run.host.back().msg, WM_BURN_DONE);
    // Both sides go through the same unsigned type, so a negative result still compares correctly.
    EXPECT_EQ(run.host.back().wParam, static_cast<std::uintptr_t>(run.result));
    int done = 0;
    for (const auto& m : run.host) done += m.msg == WM_BURN_DONE;
    EXPECT_EQ(done, 1);
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Every test gets a new temporary folder, and image names a file that does not exist yet, which
// the drive treats as a blank medium. The engine is not shut down between tests, so
// StartBurningEngine must also succeed when it is already running.
class BurnTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(StartBurningEngine(&why)) << why;
        app = disctest::MakeAppFolder(temp.Path());
        image = temp / "disc.iso";
    }
    testsupport::ScopedTempFolder temp{"disc-burn"};
    std::string app;
    std::string image;
};

}  // namespace

TEST_F(BurnTest, ClassicShowOnAPseudoDriveListsWithIsoAndJolietNames) {
    auto project = disctest::MakeClassicProject(temp.Path(), 3, true);
    auto tree = CreateDiscTreeFromSwf(*project, disctest::ClassicSources(*project, app));
    ASSERT_TRUE(tree->Problems().empty()) << tree->Problems().front();
    BurnSettings settings;
    settings.label = "SUMMER_2026";
    const BurnRun run = Burn("stdio:" + image, *tree, settings);
    ASSERT_EQ(run.result, 0) << run.error;
    ExpectDoneOnceAtTheEnd(run);
    ASSERT_TRUE(run.ProgressHas(WM_BURN_PROGRESS));
    // Starting from 0 with a strict comparison demands that the first percentage is at least 1 and
    // that none is repeated or goes back.
    int last = 0;
    for (const auto& m : run.progress) {
        if (m.msg != WM_BURN_PROGRESS) continue;
        EXPECT_GT(static_cast<int>(m.wParam), last);
        EXPECT_LE(m.wParam, 100u);
        last = static_cast<int>(m.wParam);
    }
    EXPECT_EQ(last, 100);

    const auto joliet = ListIso(image, true);
    // Two of the photos share the name IMG_0001.JPG; the number in front keeps both on the disc.
    for (const char* path :
         {"/myalbum.swf", "/Pictavo.html", "/Pictavo.ico", "/AUTORUN.INF", "/ruffle/ruffle.js",
          "/ruffle/core.wasm.js", "/ruffle/file-loader.js", "/myalbum.swf.js",
          "/photos/0001_IMG_0001.JPG", "/photos/0002_IMG_0001.JPG", "/photos/0003_IMG_0002.JPG"}) {
        EXPECT_TRUE(Contains(joliet, path)) << path;
    }
    const auto iso = ListIso(image, false);
    // Both name trees must describe the same files. The set check below catches two files that
    // were shortened or mapped to one ISO name.
    EXPECT_EQ(iso.size(), joliet.size());
    EXPECT_TRUE(Contains(iso, "/AUTORUN.INF;1"));
    EXPECT_TRUE(Contains(iso, "/MYALBUM.SWF;1"));
    EXPECT_EQ(std::set<std::string>(iso.begin(), iso.end()).size(), iso.size());

    EXPECT_EQ(disctest::ExtractFile(image, "/AUTORUN.INF", temp / "AUTORUN.out"),
              "[autorun]\r\nopen = \"Pictavo.html\"\r\nicon = Pictavo.ico\r\n");
    // Reads the content as well as the name, since a mix-up of the two equally named photos would
    // not show in the listing.
    EXPECT_EQ(disctest::ExtractFile(image, "/photos/0002_IMG_0001.JPG", temp / "p2.out"),
              "photo 2");
    // The volume label and the presence of Joliet are read by an outside tool, not by the code
    // that wrote them.
    const std::string info = disctest::Run("isoinfo -d -i '" + image + "'");
    EXPECT_NE(info.find("Volume id: SUMMER_2026"), std::string::npos) << info;
    EXPECT_NE(info.find("Joliet"), std::string::npos) << info;
}

TEST_F(BurnTest, AScanOfTheSystemsDrivesLeavesTheLibraryFreeToWrite) {
    // The recorder list of the window scans the system first; the image written after it
    // must not find the scan still going.
    CDriveManager system;
    // The count is not checked, because it depends on the machine. The manager stays alive during
    // the burn, so the library must be free even while it exists.
    system.EnumerateDevices();
    auto project = disctest::MakeClassicProject(temp.Path(), 1, false);
    auto tree = CreateDiscTreeFromSwf(*project, disctest::ClassicSources(*project, app));
    ASSERT_TRUE(tree->Problems().empty()) << tree->Problems().front();
    const BurnRun run = Burn("stdio:" + image, *tree);
    ASSERT_EQ(run.result, 0) << run.error;
    EXPECT_TRUE(Contains(ListIso(image, true), "/myalbum.swf"));
}

TEST_F(BurnTest, AWrittenRewritableMediumIsBlankedFirst) {
    auto project = disctest::MakeClassicProject(temp.Path(), 1, false);
    auto tree = CreateDiscTreeFromSwf(*project, disctest::ClassicSources(*project, app));
    ASSERT_EQ(Burn("stdio:" + image, *tree).result, 0);

    {
        // The block destroys this manager before the second burn lists the same address again.
        CDriveManager manager;
        manager.SetScanSystemDrives(false);
        manager.AddDriveAddress("stdio:" + image);
        ASSERT_EQ(manager.EnumerateDevices(), 1);
        manager.SetSelection(0);
        const MediumState state = QueryMedium(manager);
        EXPECT_TRUE(state.ready);
        EXPECT_TRUE(state.notEmpty);
        // An image file that already holds data shows up as a rewritable DVD+RW, which is what
        // allows blanking instead of refusing.
        EXPECT_EQ(state.discType, kDiscDvdPlusRw);
        EXPECT_EQ(CheckMediumState(state, false), MediumVerdict::NotEmptyRewritable);
    }
    const BurnRun second = Burn("stdio:" + image, *tree);
    ASSERT_EQ(second.result, 0) << second.error;
    const auto numbers = second.HostNumbers();
    // An exact list: blanking begins and succeeds before the single final message, and nothing
    // else goes to the host.
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{WM_BLANK_BEGIN, WM_BLANK_OK, WM_BURN_DONE}));
    EXPECT_TRUE(Contains(ListIso(image, true), "/myalbum.swf"));
}

TEST_F(BurnTest, ABlankPseudoDriveNeedsNoBox) {
    CDriveManager manager;
    manager.SetScanSystemDrives(false);
    manager.AddDriveAddress("stdio:" + image);
    ASSERT_EQ(manager.EnumerateDevices(), 1);
    manager.SetSelection(0);
    const _DRIVE_INFO* drive = manager.GetSelectedDrive();
    ASSERT_NE(drive, nullptr);
    // The listed name is the address itself, which lets other tests tell drives apart by name.
    EXPECT_STREQ(drive->name, ("stdio:" + image).c_str());
    EXPECT_EQ(drive->capabilities[kCapWrite], 1u);
    EXPECT_FALSE(CDriveManager::DisplayText(*drive).empty());
    // The image file has not been created, so the medium is ready but empty and the verdict asks
    // for no blanking.
    const MediumState state = QueryMedium(manager);
    EXPECT_TRUE(state.opened && state.ready);
    EXPECT_FALSE(state.notEmpty);
    EXPECT_EQ(CheckMediumState(state, false), MediumVerdict::Ok);
}

TEST_F(BurnTest, AFullMediumFails) {
    auto project = disctest::MakeClassicProject(temp.Path(), 1, false);
    auto tree = CreateDiscTreeFromSwf(*project, disctest::ClassicSources(*project, app));
    // On Linux /dev/full can be opened, but each write to it fails for lack of space, so the error
    // comes from writing and not from selecting the drive.
    const BurnRun run = Burn("stdio:/dev/full", *tree);
    EXPECT_EQ(run.result, kBurnFailed);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(run.error.rfind("Writing the disc failed", 0), 0u) << run.error;
    ExpectDoneOnceAtTheEnd(run);
}

TEST_F(BurnTest, ATooSmallMediumIsRefusedBeforeWriting) {
    WriteText(temp / "big/video.bin", std::string(3 * 1024 * 1024, 'v'));
    DiscTree tree;
    ASSERT_TRUE(tree.AddFolderToDiscTree(temp / "big", nullptr, true));
    // Three megabytes of data against a capacity of one. The limit comes from the address entry,
    // as a plain file has no size of its own.
    const BurnRun run = Burn("stdio:" + image, tree, {}, 1024 * 1024);
    EXPECT_EQ(run.result, kBurnFailed);
    EXPECT_NE(run.error.find("too small"), std::string::npos) << run.error;
    EXPECT_NE(run.error.find("holds 1 MB"), std::string::npos) << run.error;
    ExpectDoneOnceAtTheEnd(run);
    // A missing file and an empty one both count as nothing written. The existence check comes
    // first because file_size throws for a missing file.
    EXPECT_FALSE(std::filesystem::exists(image) && std::filesystem::file_size(image) > 0);
}

TEST_F(BurnTest, CancelStopsTheBurnAsCancelled) {
    // Large enough that the write should still be going when the first progress message triggers
    // the cancel; a small tree could be finished by then.
    WriteText(temp / "big/video.bin", std::string(64 * 1024 * 1024, 'v'));
    DiscTree tree;
    ASSERT_TRUE(tree.AddFolderToDiscTree(temp / "big", nullptr, true));
    platform::ManualResetEvent cancel;
    const BurnRun run = Burn("stdio:" + image, tree, {}, 0, &cancel, [&](std::uint32_t msg) {
        if (msg == WM_BURN_PROGRESS) cancel.Set();
    });
    EXPECT_EQ(run.result, kBurnCancelled) << run.error;
    EXPECT_NE(run.error.find("cancelled"), std::string::npos);
    ExpectDoneOnceAtTheEnd(run);
}

TEST_F(BurnTest, ADriveThatVanishesMidWriteFails) {
    WriteText(temp / "big/video.bin", std::string(32 * 1024 * 1024, 'v'));
    DiscTree tree;
    ASSERT_TRUE(tree.AddFolderToDiscTree(temp / "big", nullptr, true));
    const std::string fifo = temp / "drive.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The "drive" takes one megabyte, then goes away. Looking at the drive may open and close
    // the pipe before the write does: the reader opens it again until it has its megabyte.
    std::atomic<long> taken{0};
    std::atomic<bool> stop{false};
    std::thread drive([&] {
        std::vector<char> buffer(65536);
        while (!stop && taken < 1024 * 1024) {
            // Blocks until something opens the FIFO for writing.
            const int fd = ::open(fifo.c_str(), O_RDONLY);
            if (fd < 0) return;
            while (taken < 1024 * 1024) {
                const auto n = ::read(fd, buffer.data(), buffer.size());
                // Zero means the writer closed its end; the outer loop then opens the FIFO again
                // for the next one.
                if (n <= 0) break;
                // The limit is tested between reads, so the total may pass one megabyte by less
                // than one buffer. That is why the check further down is "at least".
                taken += n;
            }
            ::close(fd);
        }
    });
    const BurnRun run = Burn("stdio:" + fifo, tree);
    // Must be set before the FIFO is opened below: the released reader gets an end of file, looks
    // at stop and leaves its loop.
    stop = true;
    // Releases a reader still waiting in open() when the burn never opened the pipe.
    const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    // With no reader waiting, a non-blocking open for writing fails at once, and there is nothing
    // to release or close.
    if (unblock >= 0) ::close(unblock);
    drive.join();
    EXPECT_GE(taken.load(), 1024 * 1024);
    EXPECT_EQ(run.result, kBurnFailed);
    EXPECT_EQ(run.error.rfind("Writing the disc failed", 0), 0u) << run.error;
    ExpectDoneOnceAtTheEnd(run);
}

TEST_F(BurnTest, ASourceFileRemovedBeforeTheWriteFails) {
    auto project = disctest::MakeClassicProject(temp.Path(), 2, true);
    auto tree = CreateDiscTreeFromSwf(*project, disctest::ClassicSources(*project, app));
    ASSERT_TRUE(tree->Problems().empty());
    // Entry 1 is the second photo. The tree was built while the file was there and reports no
    // problems, so the loss can only be noticed during the burn.
    std::filesystem::remove(project->GetPhotoList()[1]->szPath);
    const BurnRun run = Burn("stdio:" + image, *tree);
    // Which error code comes back is left open; the message must name the file so that the user
    // can find it.
    EXPECT_NE(run.result, 0);
    EXPECT_NE(run.error.find("IMG_0001.JPG"), std::string::npos) << run.error;
    ExpectDoneOnceAtTheEnd(run);
}

TEST_F(BurnTest, ATreeWithProblemsIsNotBurned) {
    auto project = disctest::MakeClassicProject(temp.Path(), 1, false);
    // Removed before the tree is built, so the tree itself records the problem and the burn must
    // stop before touching the drive.
    std::filesystem::remove(temp / "out/myalbum.swf");
    auto tree = CreateDiscTreeFromSwf(*project, disctest::ClassicSources(*project, app));
    const BurnRun run = Burn("stdio:" + image, *tree);
    EXPECT_EQ(run.result, kBurnNothingTried);
    EXPECT_NE(run.error.find("myalbum.swf"), std::string::npos) << run.error;
    ExpectDoneOnceAtTheEnd(run);
    EXPECT_FALSE(std::filesystem::exists(image) && std::filesystem::file_size(image) > 0);

    platform::RecordingMessageSink host, progress;
    CDriveManager manager;
    // A null tree ends the same way, even with a manager that has listed no drives, and the host
    // still gets its final message.
    EXPECT_EQ(BurnDisc(manager, nullptr, {}, host, progress), kBurnNothingTried);
    EXPECT_EQ(host.Numbers(), (std::vector<std::uint32_t>{WM_BURN_DONE}));
}

TEST_F(BurnTest, NamesIsoForbidsOrJolietCannotHoldBecomeUniqueNames) {
    // Both names are 75 characters long and differ only in the 71st, so cutting them to 64
    // characters gives the same text and forces the code to make them distinct.
    const std::string long1 = std::string(70, 'x') + "1.jpg";
    const std::string long2 = std::string(70, 'x') + "2.jpg";
    // The pairs are chosen to collide: with forbidden characters turned into underscores,
    // "a*b?.jpg" becomes "a_b_.jpg", the name of its neighbour, and "c:d;e.jpg" becomes
    // "c_d_e.jpg".
    const std::vector<std::string> names = {
        "a*b?.jpg",       "a_b_.jpg", "c:d;e.jpg", "c_d_e.jpg", "Ärger über Öl.jpg",
        "with space.JPG", long1,      long2,       ".hidden",   "no_extension"};
    for (const auto& name : names) WriteText(temp / ("src/" + name), name);
    DiscTree tree;
    ASSERT_TRUE(tree.AddFolderToDiscTree(temp / "src", nullptr, true));
    const BurnRun run = Burn("stdio:" + image, tree);
    ASSERT_EQ(run.result, 0) << run.error;
    const auto joliet = ListIso(image, true);
    const auto iso = ListIso(image, false);
    EXPECT_EQ(joliet.size(), names.size());
    EXPECT_EQ(iso.size(), names.size());
    // The list sizes above show that no file was lost; the set sizes show that no name occurs
    // twice.
    EXPECT_EQ(std::set<std::string>(joliet.begin(), joliet.end()).size(), names.size());
    EXPECT_EQ(std::set<std::string>(iso.begin(), iso.end()).size(), names.size());
    // One for the leading slash and 64 for the Joliet name.
    for (const auto& path : joliet) EXPECT_LE(path.size(), 1u + 64u) << path;
    EXPECT_TRUE(Contains(joliet, "/with space.JPG"));
    for (const auto& path : iso) {
        // Skips the leading slash. The semicolon is allowed for the version suffix, as in ";1".
        for (char c : path.substr(1)) {
            EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
                        c == ';')
                << path;
        }
    }
}

TEST_F(BurnTest, TenThousandFiles) {
    const int count = 10000;
    for (int i = 0; i < count; ++i) {
        // Each file contains its own number, so a directory entry that points at the wrong data
        // can be recognised.
        WriteText(temp / ("many/photo_number_" + std::to_string(i) + ".jpg"), std::to_string(i));
    }
    DiscTree tree;
    ASSERT_TRUE(tree.AddFolderToDiscTree(temp / "many", nullptr, true));
    EXPECT_EQ(tree.FileCount(), static_cast<std::size_t>(count));
    const BurnRun run = Burn("stdio:" + image, tree);
    ASSERT_EQ(run.result, 0) << run.error;
    const auto joliet = ListIso(image, true);
    const auto iso = ListIso(image, false);
    EXPECT_EQ(joliet.size(), static_cast<std::size_t>(count));
    // The names share a 13-character beginning and differ only in the digits after it, so
    // shortening must not drop what tells them apart.
    EXPECT_EQ(std::set<std::string>(iso.begin(), iso.end()).size(),
              static_cast<std::size_t>(count));
    EXPECT_TRUE(Contains(joliet, "/photo_number_9999.jpg"));
    EXPECT_EQ(disctest::ExtractFile(image, "/photo_number_4321.jpg", temp / "x.out"), "4321");
}

TEST_F(BurnTest, TheEngineStartsAgainAfterAShutdown) {
    ShutdownBurningEngine();
    ShutdownBurningEngine();  // not running: nothing happens
    auto project = disctest::MakeClassicProject(temp.Path(), 1, false);
    auto tree = CreateDiscTreeFromSwf(*project, disctest::ClassicSources(*project, app));
    // StartBurningEngine is not called again here, so listing the drive or burning has to bring
    // the engine back up by itself.
    const BurnRun run = Burn("stdio:" + image, *tree);
    EXPECT_EQ(run.result, 0) << run.error;
    EXPECT_TRUE(Contains(ListIso(image, true), "/myalbum.swf"));
}

TEST_F(BurnTest, DrivesAreListedInOrderAndUnopenableOnesLeftOut) {
    const std::string second = temp / "second.iso";
    CDriveManager manager;
    manager.SetScanSystemDrives(false);
    manager.AddDriveAddress("stdio:" + image);
    manager.AddDriveAddress("stdio:" + temp / "no/such/folder/x.iso");
    manager.AddDriveAddress(temp / "no-such-disc.cue");
    manager.AddDriveAddress("stdio:" + second);
    // The two addresses that cannot be opened take up no index, so the fourth one added becomes
    // drive 1.
    ASSERT_EQ(manager.EnumerateDevices(), 2);
    EXPECT_STREQ(manager.GetDrive(0)->name, ("stdio:" + image).c_str());
    EXPECT_STREQ(manager.GetDrive(1)->name, ("stdio:" + second).c_str());
    // Listing selects nothing; until SetSelection is called there is no selected drive.
    EXPECT_EQ(manager.GetSelectedDrive(), nullptr);
    manager.SetSelection(1);
    EXPECT_EQ(manager.GetSelectedDrive(), manager.GetDrive(1));
    EXPECT_EQ(manager.Eject(), 1);

    // A sequential device counts as a DVD-R and is blank.
    CDriveManager sequential;
    sequential.SetScanSystemDrives(false);
    sequential.AddDriveAddress("stdio:/dev/null");
    ASSERT_EQ(sequential.EnumerateDevices(), 1);
    sequential.SetSelection(0);
    const MediumState state = QueryMedium(sequential);
    EXPECT_EQ(state.discType, kDiscDvdR);
    EXPECT_FALSE(state.notEmpty);
    EXPECT_EQ(CheckMediumState(state, true), MediumVerdict::Ok);
}

TEST_F(BurnTest, ATestBurnWritesNothingAndSucceeds) {
    auto project = disctest::MakeClassicProject(temp.Path(), 1, false);
    auto tree = CreateDiscTreeFromSwf(*project, disctest::ClassicSources(*project, app));
    BurnSettings settings;
    // The burn goes through its usual messages and returns 0, yet the image must stay missing or
    // empty.
    settings.testBurn = true;
    const BurnRun run = Burn("stdio:" + image, *tree, settings);
    EXPECT_EQ(run.result, 0) << run.error;
    ExpectDoneOnceAtTheEnd(run);
    EXPECT_FALSE(std::filesystem::exists(image) && std::filesystem::file_size(image) > 0);
}

// The library's write thread outlives the drive's idle state for a moment after a failed or
// cancelled write; a second burn in the same process must neither be refused silently nor
// write into the first one's drive.
TEST_F(BurnTest, ABurnAfterAFailedOrCancelledBurnInTheSameProcessIsItsOwn) {
    // Used for the cancelled first burns, which need enough data to be interrupted in the middle.
    // The small show serves for all the others.
    WriteText(temp / "big/video.bin", std::string(48 * 1024 * 1024, 'v'));
    DiscTree big;
    ASSERT_TRUE(big.AddFolderToDiscTree(temp / "big", nullptr, true));
    auto project = disctest::MakeClassicProject(temp.Path(), 3, true);
    auto show = CreateDiscTreeFromSwf(*project, disctest::ClassicSources(*project, app));
    ASSERT_TRUE(show->Problems().empty());

    struct Case {
        const char* first;  // "full" or "cancel"
        bool secondFails;   // the second burn goes to a full medium too
    };
    int round = 0;
    // Pairs both ways of ending the first burn with both outcomes of the second, since a leftover
    // thread could disturb a good burn as well as hide a failing one.
    for (const Case c :
         {Case{"full", false}, Case{"cancel", false}, Case{"full", true}, Case{"cancel", true}}) {
        SCOPED_TRACE(std::string(c.first) + (c.secondFails ? " then full" : " then good"));
        // A new file for each round, so a good second burn meets a blank medium and cannot pass on
        // an image from an earlier round.
        const std::string target = temp / ("round" + std::to_string(round++) + ".iso");
        if (std::string(c.first) == "full") {
            const BurnRun first = Burn("stdio:/dev/full", *show);
            EXPECT_EQ(first.result, kBurnFailed) << first.error;
        } else {
            platform::ManualResetEvent cancel;
            const BurnRun first =
                Burn("stdio:" + target + ".first", big, {}, 0, &cancel, [&](std::uint32_t msg) {
                    if (msg == WM_BURN_PROGRESS) cancel.Set();
                });
            EXPECT_EQ(first.result, kBurnCancelled) << first.error;
        }
        // At once, as a user pressing Burn again would.
        const BurnRun second = Burn(c.secondFails ? "stdio:/dev/full" : "stdio:" + target, *show);
        ExpectDoneOnceAtTheEnd(second);
        if (c.secondFails) {
            EXPECT_EQ(second.result, kBurnFailed);
            EXPECT_EQ(second.error.rfind("Writing the disc failed", 0), 0u) << second.error;
            // A full medium leaves no image to look at, so the content checks below are skipped.
            continue;
        }
        ASSERT_EQ(second.result, 0) << second.error;
        const auto joliet = ListIso(target, true);
        // The file names and content must be those of the show; video.bin from the cancelled burn
        // would mean the wrong tree was written.
        EXPECT_TRUE(Contains(joliet, "/myalbum.swf"));
        EXPECT_TRUE(Contains(joliet, "/photos/0002_IMG_0001.JPG"));
        EXPECT_EQ(disctest::ExtractFile(target, "/photos/0002_IMG_0001.JPG", temp / "p2.out"),
                  "photo 2");
    }
}
