// The "Import Audio CD Tracks" dialog against CUE/BIN images: listing, ripping, cancelling,
// playing, discs it cannot use, and a window thread that never waits on the drive.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/stat.h>

#include "../../support/ScopedTemp.h"
#include "AudioCdImage.h"
#include "DriveGate.h"
#include "FakePcmOutput.h"
#include "MusicTestSupport.h"
#include "audio/WaveOutPlayer.h"
#include "disc/AudioCdRipper.h"
#include "disc/AudioCdTracks.h"
#include "disc/DriveManager.h"
#include "disc/ui/CDlgImportAudioCD.h"
#include "widgets/core/WindowMessage.h"

using disctest::Gate;
using disctest::Watchdog;
using discui::CDlgImportAudioCD;
using namespace musictest;
using namespace std::chrono_literals;

namespace {

// Where the dialog posts each ripped file.
class RipTarget : public QObject {
public:
    // In order of delivery. An event of message 1956 that is no RippedPathEvent adds an empty
    // string, so a wrong event type shows up as a wrong path instead of going unseen.
    std::vector<std::string> paths;
    // Called before and after a path is taken, while its event is being delivered.
    std::function<void()> beforeTaking;
    std::function<void()> afterTaking;
    // Window messages are taken here whatever their number and end here; those with another number
    // leave no trace in `paths`. Path() is called between the two hooks, while the event object is
    // still alive, which is what lets a test act after the path has been read but before the event
    // is destroyed.
    bool event(QEvent* e) override {
        if (e->type() != app::WindowMessageEvent::EventType()) return QObject::event(e);
        auto* m = static_cast<app::WindowMessageEvent*>(e);
        if (m->Msg() == 1956) {
            if (beforeTaking) beforeTaking();
            auto* ripped = dynamic_cast<discui::RippedPathEvent*>(m);
            paths.push_back(ripped ? ripped->Path() : std::string());
            if (afterTaking) afterTaking();
        }
        return true;
    }
};

// What the drives of a test share with it: gates that hold the TOC read, the eject or the
// reads from a sector on, and what was done on which thread.
struct DriveLog {
    // A null gate holds nothing. The gate pointers and `holdAt` are plain fields read on the
    // drive's threads, so a test sets them while no drive work is running: before SetDriveManager,
    // or after WaitForToc and before the click that starts the reads or the eject.
    Gate* toc = nullptr;
    Gate* eject = nullptr;
    Gate* read = nullptr;
    // First sector whose read is held, counted from the start of the disc and not of a track. With
    // tracks of 150, 300 and 150 sectors, 300 lies in the middle of the second track, which covers
    // sectors 150 to 449.
    std::int32_t holdAt = 0;
    // Raised when a TOC read begins, before its gate, so a count of 2 tells that the second read
    // has started and not that it has ended. A test that needs the result waits for IsDriveBusy()
    // to turn false as well.
    std::atomic<int> tocReads{0};
    std::atomic<int> ejects{0};
    // Sectors asked for by reads that have got past the gate. A read still held is not in it yet,
    // and one that then fails in the inner drive is.
    std::atomic<long> sectorsRead{0};
    // Guards the two thread ids below, which the drive's threads write and the test thread reads.
    std::mutex mutex;
    std::thread::id tocThread;
    std::thread::id ejectThread;
};

// The image's own libcdio drive, with the test's gates in front of it.
class GatedDrive : public disc::AudioDevice {
public:
    // `log` is kept by reference, so it must outlive the drive. The tests declare their DriveLog
    // before the dialog for this reason. `inner_` may be null when the image cannot be opened;
    // reads then report failure.
    GatedDrive(const std::string& name, DriveLog& log)
        : inner_(disc::OpenCdioDevice(name)), log_(log) {}
    // The gate looks at the first sector of a request alone: with `holdAt` at 300, a request for
    // 20 sectors from 290 goes through and one from 300 waits. The wait comes before the inner
    // read, so a held request has fetched nothing yet.
    bool Read(disc::ReadCommand command, _CDDA_READ_REQUEST& request) override {
        if (log_.read && request.start >= log_.holdAt) log_.read->Pass();
        log_.sectorsRead += request.count;
        return inner_ && inner_->Read(command, request);
    }
    // The thread id and the count are noted before the gate, so a test can rely on them once the
    // gate is reached. The lock ends before Pass(): kept across it, it would block a test that
    // reads the ids while the gate is shut.
    bool ReadToc(disc::CdToc& toc) override {
        {
            std::lock_guard lock(log_.mutex);
            log_.tocThread = std::this_thread::get_id();
        }
        ++log_.tocReads;
        if (log_.toc) log_.toc->Pass();
        return inner_ && inner_->ReadToc(toc);
    }
    // The inner drive is not asked, since an image file has no tray to open. The eject is logged,
    // held at its gate if there is one, and reported as done.
    bool Eject() override {
        {
            std::lock_guard lock(log_.mutex);
            log_.ejectThread = std::this_thread::get_id();
        }
        ++log_.ejects;
        if (log_.eject) log_.eject->Pass();
        return true;
    }

private:
    std::unique_ptr<disc::AudioDevice> inner_;
    DriveLog& log_;
};

// Makes a manager whose drive is the CUE sheet at `cue`; the scan of system drives is off, so the
// machine's own recorders do not get into the list. With a `log`, audio devices are opened as
// GatedDrive. The opener keeps the bare pointer, so the log must live as long as the manager and
// the devices it opens.
std::unique_ptr<CDriveManager> ImageDrive(const std::string& cue, DriveLog* log = nullptr) {
    auto manager = std::make_unique<CDriveManager>();
    manager->SetScanSystemDrives(false);
    manager->AddDriveAddress(cue);
    manager->EnumerateDevices();
    if (log != nullptr) {
        manager->SetAudioOpener(
            [log](const std::string& name) { return std::make_unique<GatedDrive>(name, *log); });
    }
    return manager;
}

// Waits for the drive work to end, whether it went well or not: a disc that cannot be read also
// ends the wait. Tests that need tracks check the list afterwards.
bool WaitForToc(const CDlgImportAudioCD& dialog) {
    return WaitUntil([&] { return !dialog.IsDriveBusy(); });
}

// Ticks the box of each listed row, so the TOC must have been read first; on an empty list this
// does nothing.
void CheckAll(CDlgImportAudioCD& dialog) {
    for (int r = 0; r < dialog.TrackList()->topLevelItemCount(); ++r) {
        dialog.TrackList()->topLevelItem(r)->setCheckState(0, Qt::Checked);
    }
}

// Gives each test its own folder for images and ripped files, and SDL's dummy sound driver, so
// that playing needs no sound card. A test that wants to see the sound sets another driver before
// it plays, or hands the dialog a fake card.
class ImportAudioCdTest : public ::testing::Test {
protected:
    void SetUp() override { env_.Set("SDL_AUDIODRIVER", "dummy"); }
    // A device closes after its dialog has gone; the next test starts the sound system afresh
    // with its own driver.
    void TearDown() override { EXPECT_TRUE(CWaveOutPlayer::WaitForClosedDevices(20s)); }
    testsupport::ScopedTempFolder temp_{"importcd"};
    testsupport::ScopedEnv env_;
};

// Covers what the list shows once the TOC is in: number, name and length per row, the text for
// screen readers, the selection summary, and whether the controls can be named and reached by
// keyboard.
TEST_F(ImportAudioCdTest, ListsTheTracksWithNamesAndSummary) {
    const auto image = cdimage::MakeImage(temp_.Path(), {75 * 7, 13500, 75 * 2 + 30});
    // Lengths are in sectors, 75 to a second: 525 are 7 seconds, 13500 are 180 seconds and give
    // the "03:00" below, and 180 are 2 seconds and 30 sectors.
    CDlgImportAudioCD dialog;
    dialog.SetDriveManager(ImageDrive(image.cue));
    dialog.show();
    ASSERT_TRUE(WaitForToc(dialog));
    QTreeWidget* list = dialog.TrackList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(dialog.DeviceCombo()->count(), 1);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "02");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Track 02");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "03:00");
    EXPECT_EQ(list->topLevelItem(1)->data(1, Qt::AccessibleTextRole).toString(), "Track 02, 03:00");
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_EQ(dialog.StatusText()->text(), "No tracks selected.");
    EXPECT_EQ(dialog.windowTitle(), "Get Music From Audio CD");
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    list->topLevelItem(2)->setCheckState(0, Qt::Checked);
    // The last field counts sectors and not hundredths: 525 + 180 = 705 sectors, which is 9 * 75 +
    // 30, so 00:09:30. The unchecked second track adds nothing.
    EXPECT_EQ(dialog.StatusText()->text(), "Total 2 tracks selected, Length : 00:09:30");
    for (QWidget* w : std::initializer_list<QWidget*>{
             dialog.PlayButton(), dialog.StopButton(), dialog.EjectButton(), dialog.ExtractButton(),
             dialog.RefreshButton(), dialog.CloseButton(), dialog.VolumeButton(),
             dialog.DeviceCombo(), list}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
        // TabFocus is a single bit that StrongFocus includes and ClickFocus does not, so the mask
        // accepts both policies that the Tab key can reach and refuses a control that takes a
        // mouse click alone.
        EXPECT_NE(w->focusPolicy() & Qt::TabFocus, 0) << w->objectName().toStdString();
    }
    QAccessibleInterface* volume = QAccessible::queryAccessibleInterface(dialog.VolumeButton());
    EXPECT_EQ(volume->text(QAccessible::Name), "Volume");
    EXPECT_EQ(volume->text(QAccessible::Description), dialog.VolumeButton()->toolTip());
    dialog.resize(520, 360);
    // Gives the resized window time to lay itself out and paint before the picture is taken.
    QTest::qWait(50);
    SaveScreenshot(dialog, "import-audio-cd.png");
}

// Follows one rip from end to end: the checked tracks are read, written as WAV files under the
// temp folder and posted to the target, and the file contents are compared with the PCM data the
// image was made from.
TEST_F(ImportAudioCdTest, ExtractRipsTheCheckedTracksSampleForSample) {
    const auto image = cdimage::MakeImage(temp_.Path(), {400, 200, 300});
    RipTarget target;
    CDlgImportAudioCD dialog;
    dialog.SetNotifyTarget(&target, 1956);
    dialog.SetTempFolder(temp_ / "temp");
    dialog.SetDriveManager(ImageDrive(image.cue));
    dialog.show();
    ASSERT_TRUE(WaitForToc(dialog));
    QTreeWidget* list = dialog.TrackList();
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    list->topLevelItem(2)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton);
    // Checked right after the click with no wait between, so the mode and the buttons must change
    // within the click itself and not when the first track is done.
    EXPECT_EQ(dialog.GetMode(), CDlgImportAudioCD::kRipping);
    EXPECT_FALSE(dialog.CloseButton()->isEnabled());
    EXPECT_FALSE(dialog.VolumeButton()->isEnabled());
    EXPECT_EQ(dialog.ExtractButton()->text(), "&Cancel");
    ASSERT_TRUE(WaitUntil([&] { return dialog.GetMode() == CDlgImportAudioCD::kIdle; }));
    EXPECT_EQ(dialog.StatusText()->text(), "Audio CD tracks ripped successfully!");
    EXPECT_EQ(dialog.TrackStatus(0), "Extracted OK");
    EXPECT_EQ(dialog.TrackStatus(1), "");
    EXPECT_EQ(dialog.TrackStatus(2), "Extracted OK");
    EXPECT_TRUE(dialog.CloseButton()->isEnabled());
    EXPECT_TRUE(dialog.VolumeButton()->isEnabled());
    // The paths travel as events of their own, so the wait for the idle mode does not prove that
    // they have arrived; they get a separate wait.
    ASSERT_TRUE(WaitUntil([&] { return target.paths.size() == 2; }));
    // The number handed to RipFolder is the sum of the tracks' start sectors: lengths 400, 200 and
    // 300 give starts 0, 400 and 600, so 1000. The unchecked track counts too, as the number
    // belongs to the disc and not to the selection.
    const std::string folder = disc::RipFolder(temp_ / "temp", 0 + 400 + 600);
    EXPECT_EQ(target.paths,
              (std::vector<std::string>{folder + "Track 01.wav", folder + "Track 03.wav"}));
    // File k belongs to track 0 or 2, hence `k * 2`. The PCM data follows a 44-byte WAV header:
    // 400 sectors of 2352 bytes are 940800 bytes, so the first file has 940844. The size is
    // asserted first, as the comparison walks `pcm` for as long as the file goes on.
    for (int k : {0, 1}) {
        const auto file = cdimage::ReadBytes(target.paths[static_cast<std::size_t>(k)]);
        const auto& pcm = image.pcm[static_cast<std::size_t>(k * 2)];
        ASSERT_EQ(file.size(), 44 + pcm.size());
        EXPECT_TRUE(std::equal(file.begin() + 44, file.end(), pcm.begin()));
    }
    // Both path blocks were taken by the target, so none may be left over.
    EXPECT_EQ(disc::RippedPathsInFlight(), 0u);
}

// With no box ticked, Extract falls back on the selected row. With no row selected either, it asks
// the user and starts nothing.
TEST_F(ImportAudioCdTest, ExtractWithNothingCheckedTakesTheSelectedTrackOrAsks) {
    const auto image = cdimage::MakeImage(temp_.Path(), {100, 100});
    RipTarget target;
    CDlgImportAudioCD dialog;
    dialog.SetNotifyTarget(&target, 1956);
    dialog.SetTempFolder(temp_ / "temp");
    dialog.SetDriveManager(ImageDrive(image.cue));
    dialog.show();
    ASSERT_TRUE(WaitForToc(dialog));
    ModalHand hand;
    // A fresh list has its first row as the current one. Clearing the selection takes away the
    // track that Extract would otherwise fall back on.
    dialog.TrackList()->clearSelection();
    QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return hand.boxes.size() == 1; }));
    EXPECT_EQ(hand.boxes.first(), "Please check at least one track.");
    EXPECT_EQ(dialog.GetMode(), CDlgImportAudioCD::kIdle);
    // The refusal must come before the rip folder is made, so even the temp folder does not exist
    // yet.
    EXPECT_FALSE(std::filesystem::exists(temp_ / "temp"));

    dialog.TrackList()->topLevelItem(1)->setSelected(true);
    QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return target.paths.size() == 1; }));
    // The fallback ticks the row it takes, so the list shows which track is being ripped.
    EXPECT_EQ(dialog.TrackList()->topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_NE(target.paths.front().find("Track 02.wav"), std::string::npos);
}

// Cancels in the second of three tracks: the first stays finished and delivered, the second is
// marked as cancelled and the third is not begun.
TEST_F(ImportAudioCdTest, CancelHalfWayKeepsTheFinishedTrackOnly) {
    const auto image = cdimage::MakeImage(temp_.Path(), {150, 300, 150});
    Gate gate;
    DriveLog log;
    RipTarget target;
    CDlgImportAudioCD dialog;
    dialog.SetNotifyTarget(&target, 1956);
    dialog.SetTempFolder(temp_ / "temp");
    dialog.SetDriveManager(ImageDrive(image.cue, &log));
    ASSERT_TRUE(WaitForToc(dialog));
    ASSERT_EQ(dialog.TrackList()->topLevelItemCount(), 3);
    dialog.show();
    CheckAll(dialog);
    // The reads hold in the middle of the second track.
    log.read = &gate;
    // Track 1 covers sectors 0 to 149 and track 2 sectors 150 to 449, so holding from 300 on lets
    // the first track through whole and stops the second half way.
    log.holdAt = 300;
    QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton);
    ASSERT_TRUE(gate.reached.WaitFor(20s));
    QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton);  // "&Cancel"
    // Asked only: the run ends when its reader lets go of the drive.
    EXPECT_EQ(dialog.GetMode(), CDlgImportAudioCD::kRipping);
    // The button has become inactive, so a second click cannot ask for the cancel again while the
    // reader is still held.
    EXPECT_FALSE(dialog.ExtractButton()->isEnabled());
    gate.go.Set();
    ASSERT_TRUE(WaitUntil([&] { return dialog.GetMode() == CDlgImportAudioCD::kIdle; }));
    EXPECT_EQ(dialog.TrackStatus(0), "Extracted OK");
    EXPECT_EQ(dialog.TrackStatus(1), "Operation cancelled");
    EXPECT_EQ(dialog.TrackStatus(2), "");
    EXPECT_EQ(dialog.StatusText()->text(), "Ripping stopped: 1 of 3 tracks extracted.");
    EXPECT_EQ(dialog.ExtractButton()->text(), "&Extract");
    EXPECT_TRUE(dialog.ExtractButton()->isEnabled());
    // Runs what is still queued, so that a second path posted by mistake would be in the list
    // before it is counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(target.paths.size(), 1u);
    EXPECT_NE(target.paths.front().find("Track 01.wav"), std::string::npos);
    // The starts are 0, 150 and 450, which add up to 600 for the folder. The third track must not
    // have left a file there, since the run ended before it.
    EXPECT_FALSE(
        std::filesystem::exists(disc::RipFolder(temp_ / "temp", 0 + 150 + 450) + "Track 03.wav"));
}

// The WAV writer's folder cannot be made (its parent is a file, which stops root as well): the
// row says so while the reader still holds its first read, the reader stops at its next
// block instead of reading the whole track, and the run counts the track as failed.
TEST_F(ImportAudioCdTest, AWriterThatFailsMarksItsRowAtOnceStopsTheReaderAndIsCounted) {
    // The first track is far longer than what the pipe between reader and writer holds, so a
    // reader that went on to the end of the track would show clearly in the sector count.
    const auto image = cdimage::MakeImage(temp_.Path(), {3000, 200});
    std::ofstream(temp_ / "file") << "not a folder";
    Gate gate;
    DriveLog log;
    log.read = &gate;
    // Zero holds the very first audio read. The TOC is still read freely, as it has a gate of its
    // own.
    log.holdAt = 0;
    RipTarget target;
    CDlgImportAudioCD dialog;
    dialog.SetNotifyTarget(&target, 1956);
    dialog.SetTempFolder(temp_ / "file/temp");
    dialog.SetDriveManager(ImageDrive(image.cue, &log));
    dialog.show();
    ASSERT_TRUE(WaitForToc(dialog));
    CheckAll(dialog);
    QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton);
    ASSERT_TRUE(gate.reached.WaitFor(20s));
    // No audio read has got past the gate at this point, so the error on the row can have come
    // from the writer alone. The run is still on, because its reader has not ended.
    ASSERT_TRUE(WaitUntil([&] { return dialog.TrackStatus(0) == "Error while ripping"; }));
    EXPECT_EQ(dialog.GetMode(), CDlgImportAudioCD::kRipping);
    gate.go.Set();
    ASSERT_TRUE(WaitUntil([&] { return dialog.GetMode() == CDlgImportAudioCD::kIdle; }));
    EXPECT_EQ(dialog.TrackStatus(0), "Error while ripping");
    EXPECT_EQ(dialog.TrackStatus(1), "");
    // The failed track ends the run, so the second one keeps an empty status: it is neither
    // extracted nor counted as failed.
    EXPECT_EQ(dialog.StatusText()->text(), "Ripping stopped: 0 of 2 tracks extracted, 1 failed.");
    // At most what the 1 MiB pipe holds (445 sectors) was read, not the track's 3000 sectors.
    EXPECT_LT(log.sectorsRead.load(), 1000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(target.paths.empty());
}

// Ripped paths whose target window is destroyed during the run must still be released, and the rip
// itself must end normally.
TEST_F(ImportAudioCdTest, APathForAWindowThatHasGoneIsFreed) {
    ASSERT_EQ(disc::RippedPathsInFlight(), 0u);
    const auto image = cdimage::MakeImage(temp_.Path(), {100, 100});
    auto* target = new RipTarget;
    CDlgImportAudioCD dialog;
    dialog.SetNotifyTarget(target, 1956);
    dialog.SetTempFolder(temp_ / "temp");
    dialog.SetDriveManager(ImageDrive(image.cue));
    dialog.show();
    ASSERT_TRUE(WaitForToc(dialog));
    CheckAll(dialog);
    QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton);
    // Deleted before the next wait lets the run finish. Qt drops events still queued for an object
    // that is destroyed, so a path block has to be released along with its event, or where no
    // event can be posted.
    delete target;
    ASSERT_TRUE(WaitUntil([&] { return dialog.GetMode() == CDlgImportAudioCD::kIdle; }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(dialog.StatusText()->text(), "Audio CD tracks ripped successfully!");
    EXPECT_EQ(disc::RippedPathsInFlight(), 0u);
}

// Fault: a path block was known by its address only. Once its window had taken (and freed)
// it, the next block the ripper made could get the same address, and the delivered event,
// going, freed that block while it was still on its way.
TEST_F(ImportAudioCdTest, ADeliveredPathNeverFreesTheNextBlock) {
    ASSERT_EQ(disc::RippedPathsInFlight(), 0u);
    const auto image = cdimage::MakeImage(temp_.Path(), {100});
    RipTarget target;
    std::vector<std::uintptr_t> next;
    // The blocks of the next tracks are made while the window takes a path, with the
    // allocator's cache of small blocks emptied first, so that the memory just freed is handed
    // out again, as it is to the ripper.
    std::vector<std::unique_ptr<std::string>> drained;
    // Room is reserved up front so that the vectors do not allocate while the hooks run. Growing
    // there could take the very memory that the test wants the next path block to get.
    drained.reserve(256);
    target.paths.reserve(4);
    next.reserve(4);
    target.beforeTaking = [&] {
        while (drained.size() < 256) drained.push_back(std::make_unique<std::string>());
    };
    // Runs after the path has been taken and before its event is destroyed: the short time in
    // which a new block can get the old address while the old event still exists.
    target.afterTaking = [&] {
        for (int i = 0; i < 4; ++i) next.push_back(disc::MakeRippedPathBlock("next track"));
    };
    CDlgImportAudioCD dialog;
    dialog.SetNotifyTarget(&target, 1956);
    dialog.SetTempFolder(temp_ / "temp");
    dialog.SetDriveManager(ImageDrive(image.cue));
    dialog.show();
    ASSERT_TRUE(WaitForToc(dialog));
    CheckAll(dialog);
    QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return target.paths.size() == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return dialog.GetMode() == CDlgImportAudioCD::kIdle; }));
    QCoreApplication::sendPostedEvents();
    EXPECT_NE(target.paths.front().find("Track 01.wav"), std::string::npos);
    ASSERT_EQ(next.size(), 4u);
    // The delivered path no longer counts and the four new blocks do. Had the old event released
    // one of them on its way out, three would be left.
    EXPECT_EQ(disc::RippedPathsInFlight(), 4u);
    // The expectation above does not end the test, so the count is asked again: with fewer than
    // four blocks in flight, one of the saved addresses is no longer a live block and must not be
    // taken. Taking all four also leaves none for the next test.
    if (disc::RippedPathsInFlight() == 4u) {
        for (std::uintptr_t block : next) EXPECT_EQ(disc::TakeRippedPath(block), "next track");
    }
}

TEST_F(ImportAudioCdTest, PlaysATrackThroughThePcmPlayer) {
    const std::string raw = temp_ / "played.raw";
    // Replaces the dummy driver of SetUp with SDL's disk driver, which writes the samples to
    // SDL_DISKAUDIOFILE instead of playing them. The delay variable is unset so that a value from
    // the surrounding environment does not change the pace.
    env_.Set("SDL_AUDIODRIVER", "disk");
    env_.Set("SDL_DISKAUDIOFILE", raw);
    env_.Unset("SDL_DISKAUDIODELAY");
    const auto image = cdimage::MakeImage(temp_.Path(), {75, 100});
    CDlgImportAudioCD dialog;
    dialog.SetDriveManager(ImageDrive(image.cue));
    dialog.show();
    ASSERT_TRUE(WaitForToc(dialog));
    // Play goes by the current row and not by the ticked boxes: no box is ticked here, and the
    // second track is the one expected in the output.
    dialog.TrackList()->setCurrentItem(dialog.TrackList()->topLevelItem(1));
    QTest::mouseClick(dialog.PlayButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.GetMode(), CDlgImportAudioCD::kPlaying);
    EXPECT_TRUE(dialog.StopButton()->isEnabled());
    EXPECT_FALSE(dialog.ExtractButton()->isEnabled());
    EXPECT_TRUE(dialog.VolumeButton()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return dialog.GetMode() == CDlgImportAudioCD::kIdle; }));
    EXPECT_EQ(dialog.TrackStatus(1), "");
    EXPECT_TRUE(dialog.ExtractButton()->isEnabled());
    dialog.close();
    ASSERT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
    const auto played = cdimage::ReadBytes(raw);
    const auto& pcm = image.pcm[1];
    // The track is looked for anywhere in the output instead of being compared with the whole of
    // it, so silence written before or after the samples does not matter, but a gap or a changed
    // byte within them does.
    EXPECT_NE(std::search(played.begin(), played.end(), pcm.begin(), pcm.end()), played.end());
}

// Fault: the dialog's player opened the sound device when the dialog was made, on the window
// thread, which waited as long as the sound server took to answer.
TEST_F(ImportAudioCdTest, TheDialogWaitedForTheSoundServerWhenItWasMade) {
    const auto image = cdimage::MakeImage(temp_.Path(), {75});
    auto card = audiotest::FakeSoundCard::Make(audiotest::FakeSoundCard::Mode::Instant);
    card->HoldOpens();
    audiotest::OpenWatchdog dog(card, 20s);
    {
        CDlgImportAudioCD dialog(nullptr, card->Factory());
        EXPECT_FALSE(dog.Fired()) << "making the dialog waited for the sound device";
        dialog.SetDriveManager(ImageDrive(image.cue));
        dialog.show();
        ASSERT_TRUE(WaitForToc(dialog));
        // Neither making and showing the dialog nor reading the TOC may ask for the sound device;
        // the first request comes with Play.
        EXPECT_TRUE(card->Opens().empty());
        // Playing opens the device on the player's thread; the dialog keeps answering, its
        // played time included.
        QTest::mouseClick(dialog.PlayButton(), Qt::LeftButton);
        ASSERT_TRUE(card->WaitUntil(
            [](const audiotest::FakeSoundCard& c) { return c.OpenHeldLocked(); }, 20s));
        ASSERT_TRUE(WaitUntil([&] { return dialog.TrackStatus(0).startsWith("Playing...["); }));
        bool answered = false;
        QTimer::singleShot(0, &dialog, [&] { answered = true; });
        ASSERT_TRUE(WaitUntil([&] { return answered; }));
        EXPECT_EQ(dialog.GetMode(), CDlgImportAudioCD::kPlaying);
        EXPECT_FALSE(dog.Fired()) << "the dialog waited for the sound device";
        card->ReleaseOpens();
        ASSERT_TRUE(WaitUntil([&] { return dialog.GetMode() == CDlgImportAudioCD::kIdle; }));
        EXPECT_EQ(card->Played(), image.pcm[0]);
        const auto threads = card->OpenThreads();
        ASSERT_EQ(threads.size(), 1u);
        EXPECT_NE(threads[0], std::this_thread::get_id());
    }
}

// Fault: closing the dialog after a track had played closed the sound device on the window
// thread, which waited as long as the sound server took to let it go.
TEST_F(ImportAudioCdTest, TheDialogWaitedForTheSoundServerWhenItClosed) {
    const auto image = cdimage::MakeImage(temp_.Path(), {75});
    auto card = audiotest::FakeSoundCard::Make(audiotest::FakeSoundCard::Mode::Instant);
    audiotest::OpenWatchdog dog(card, 20s);
    {
        CDlgImportAudioCD dialog(nullptr, card->Factory());
        dialog.SetDriveManager(ImageDrive(image.cue));
        dialog.show();
        ASSERT_TRUE(WaitForToc(dialog));
        QTest::mouseClick(dialog.PlayButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return dialog.GetMode() == CDlgImportAudioCD::kIdle; }));
        EXPECT_EQ(card->Played(), image.pcm[0]);
        // Set once the play has ended and before the dialog closes. The wait for a held close
        // further down shows that the device was still open at this point, so the end of a track
        // does not close it.
        card->HoldCloses();
        QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
    }
    // Checked after the block, so the time covers the destruction of the dialog as well as the
    // click on Close, both with the device's close still held.
    EXPECT_FALSE(dog.Fired()) << "closing the dialog waited for the sound device";
    ASSERT_TRUE(card->WaitUntil(
        [](const audiotest::FakeSoundCard& c) { return c.CloseHeldLocked(); }, 20s));
    card->ReleaseCloses();
    ASSERT_TRUE(CWaveOutPlayer::WaitForClosedDevices(20s));
    EXPECT_FALSE(card->IsOpen());
    const auto threads = card->CloseThreads();
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
}

// Stop only asks the play thread to end: the click returns while the drive still holds a read
// (a wait there would last until the watchdog lets the drive go), and the play's end message
// brings the controls back.
TEST_F(ImportAudioCdTest, StopWhilePlayingReturnsAtOnceWithoutWaitingForTheDrive) {
    const auto image = cdimage::MakeImage(temp_.Path(), {75 * 8, 100});
    Gate gate;
    DriveLog log;
    CDlgImportAudioCD dialog;
    dialog.SetDriveManager(ImageDrive(image.cue, &log));
    dialog.show();
    ASSERT_TRUE(WaitForToc(dialog));
    // Set after the TOC is in and before Play. Track 1 has 600 sectors, which is the 00:08 in its
    // status, and the reads stop at sector 150, two seconds into it.
    log.read = &gate;
    log.holdAt = 150;
    QTest::mouseClick(dialog.PlayButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.GetMode(), CDlgImportAudioCD::kPlaying);
    ASSERT_TRUE(gate.reached.WaitFor(20s));
    // The played time shows while the track plays; the play's end clears it.
    ASSERT_TRUE(WaitUntil([&] { return dialog.TrackStatus(0).startsWith("Playing...["); }));
    EXPECT_TRUE(dialog.TrackStatus(0).endsWith("/00:08]")) << dialog.TrackStatus(0).toStdString();
    {
        Watchdog dog(gate, 20s);
        QTest::mouseClick(dialog.StopButton(), Qt::LeftButton);
        EXPECT_FALSE(dog.Fired()) << "Stop waited for the drive";
        // The mode stays at playing until the play thread has ended, but Stop and Play are both
        // inactive, so the user can neither ask again nor start a second play over the first.
        EXPECT_EQ(dialog.GetMode(), CDlgImportAudioCD::kPlaying);
        EXPECT_FALSE(dialog.StopButton()->isEnabled());
        EXPECT_FALSE(dialog.PlayButton()->isEnabled());
        gate.go.Set();
    }
    ASSERT_TRUE(WaitUntil([&] { return dialog.GetMode() == CDlgImportAudioCD::kIdle; }));
    EXPECT_TRUE(dialog.PlayButton()->isEnabled());
    EXPECT_TRUE(dialog.ExtractButton()->isEnabled());
    EXPECT_EQ(dialog.TrackStatus(0), "");
}

// Escape during a play asks the thread to stop and leaves the dialog open; the dialog goes by
// itself once the play has ended, with the result that Escape normally gives.
TEST_F(ImportAudioCdTest, EscapeWhilePlayingEndsTheDialogOnceItsThreadsHaveEnded) {
    const auto image = cdimage::MakeImage(temp_.Path(), {75 * 8});
    Gate gate;
    DriveLog log;
    CDlgImportAudioCD dialog;
    dialog.SetDriveManager(ImageDrive(image.cue, &log));
    dialog.show();
    ASSERT_TRUE(WaitForToc(dialog));
    log.read = &gate;
    log.holdAt = 150;
    QTest::mouseClick(dialog.PlayButton(), Qt::LeftButton);
    ASSERT_TRUE(gate.reached.WaitFor(20s));
    {
        Watchdog dog(gate, 20s);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dog.Fired()) << "Escape waited for the drive";
        // Still visible because the play thread is held in its read. The gate opens at the end of
        // this block, and the dialog closes after that.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.StopButton()->isEnabled());
        gate.go.Set();
    }
    ASSERT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.GetMode(), CDlgImportAudioCD::kIdle);
}

// The TOC is read on a worker: while a slow drive holds the read, the status says so and the
// window thread goes on with its events.
TEST_F(ImportAudioCdTest, TheTocIsReadOnAWorkerWhileTheWindowKeepsAnswering) {
    const auto image = cdimage::MakeImage(temp_.Path(), {300, 200});
    Gate gate;
    DriveLog log;
    log.toc = &gate;
    CDlgImportAudioCD dialog;
    dialog.show();
    {
        // If the window thread itself were waiting at the gate, nothing after the call could open
        // it. The watchdog then does so after 20 seconds, and Fired() turns a test that would hang
        // into one that fails.
        Watchdog dog(gate, 20s);
        dialog.SetDriveManager(ImageDrive(image.cue, &log));
        EXPECT_FALSE(dog.Fired()) << "the window thread read the TOC";
        ASSERT_TRUE(gate.reached.WaitFor(20s));
        EXPECT_EQ(dialog.StatusText()->text(), "Reading TOC...");
        EXPECT_TRUE(dialog.IsDriveBusy());
        EXPECT_FALSE(dialog.ExtractButton()->isEnabled());
        EXPECT_FALSE(dialog.RefreshButton()->isEnabled());
        EXPECT_FALSE(dialog.EjectButton()->isEnabled());
        EXPECT_TRUE(dialog.CloseButton()->isEnabled());
        // A zero timer fires when the event loop gets its turn, so its arrival shows that events
        // are handled while the worker is still held; the drive is checked to be busy again right
        // after.
        bool answered = false;
        QTimer::singleShot(0, &dialog, [&] { answered = true; });
        ASSERT_TRUE(WaitUntil([&] { return answered; }));
        EXPECT_TRUE(dialog.IsDriveBusy());
        EXPECT_EQ(dialog.TrackList()->topLevelItemCount(), 0);
        gate.go.Set();
    }
    {
        std::lock_guard lock(log.mutex);
        EXPECT_NE(log.tocThread, std::this_thread::get_id());
    }
    ASSERT_TRUE(WaitUntil([&] { return dialog.TrackList()->topLevelItemCount() == 2; }));
    EXPECT_FALSE(dialog.IsDriveBusy());
    EXPECT_EQ(dialog.StatusText()->text(), "No tracks selected.");
    EXPECT_TRUE(dialog.ExtractButton()->isEnabled());
}

// Eject is drive work like the TOC read: it runs off the window thread, shows its own status text,
// and is followed by a new TOC read.
TEST_F(ImportAudioCdTest, EjectRunsOnAWorkerAndThenReadsTheTocAgain) {
    const auto image = cdimage::MakeImage(temp_.Path(), {100});
    Gate gate;
    DriveLog log;
    CDlgImportAudioCD dialog;
    dialog.SetDriveManager(ImageDrive(image.cue, &log));
    dialog.show();
    ASSERT_TRUE(WaitForToc(dialog));
    ASSERT_EQ(log.tocReads.load(), 1);
    log.eject = &gate;
    {
        Watchdog dog(gate, 20s);
        QTest::mouseClick(dialog.EjectButton(), Qt::LeftButton);
        EXPECT_FALSE(dog.Fired()) << "the window thread ejected";
        ASSERT_TRUE(gate.reached.WaitFor(20s));
        EXPECT_EQ(dialog.StatusText()->text(), "Ejecting the disc...");
        EXPECT_FALSE(dialog.EjectButton()->isEnabled());
        gate.go.Set();
    }
    // One wait covers the eject and the TOC read after it. The count of 2 below therefore also
    // needs the dialog to stay busy from the one to the other, with no idle moment in between.
    ASSERT_TRUE(WaitForToc(dialog));
    EXPECT_EQ(log.ejects.load(), 1);
    EXPECT_EQ(log.tocReads.load(), 2);
    std::lock_guard lock(log.mutex);
    EXPECT_NE(log.ejectThread, std::this_thread::get_id());
}

// Another disc under the same drive: the image's files are replaced while the dialog is open,
// then taken away. The drive is watched through libcdio, and the list follows each change.
TEST_F(ImportAudioCdTest, ADiscSwappedUnderTheDriveIsReadAgain) {
    std::filesystem::create_directories(temp_ / "drive");
    std::filesystem::create_directories(temp_ / "other");
    const auto first = cdimage::MakeImage(temp_ / "drive", {300, 200});
    CDlgImportAudioCD dialog;
    dialog.SetDriveManager(ImageDrive(first.cue));
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return dialog.TrackList()->topLevelItemCount() == 2; }));

    const auto second = cdimage::MakeImage(temp_ / "other", {100, 150, 200});
    // The new files are renamed over the old ones, so the drive's address stays the same and the
    // change can be noticed by looking at the disc alone. The list must go from two rows to three
    // without Refresh being pressed.
    std::filesystem::rename(second.bin, first.bin);
    std::filesystem::rename(second.cue, first.cue);
    ASSERT_TRUE(WaitUntil([&] { return dialog.TrackList()->topLevelItemCount() == 3; }, 30000));
    EXPECT_EQ(dialog.TrackList()->topLevelItem(2)->text(1), "Track 03");

    std::filesystem::remove(first.cue);
    std::filesystem::remove(first.bin);
    // An empty list alone could also be seen while a read is still going on, so the drive must
    // have come to rest too.
    ASSERT_TRUE(WaitUntil(
        [&] { return dialog.TrackList()->topLevelItemCount() == 0 && !dialog.IsDriveBusy(); },
        30000));
}

// A drive that reports a media change has its TOC read again; one that reports none is left.
TEST_F(ImportAudioCdTest, ADriveReportingAMediaChangeHasItsTocReadAgain) {
    const auto image = cdimage::MakeImage(temp_.Path(), {100, 100});
    // Set by the test and taken back by the next look through exchange(false), so one change is
    // reported once and leads to one more TOC read, not to one with each look that follows.
    std::atomic<bool> changed{false};
    std::atomic<int> looks{0};
    auto looker = [&](const std::string& address) {
        disc::MediumLook look;
        look.changed = changed.exchange(false) ? 1 : 0;
        if (address == image.cue) ++looks;
        return look;
    };
    DriveLog log;
    CDlgImportAudioCD dialog(nullptr, audio::DefaultPcmOutputFactory(), looker);
    dialog.SetDriveManager(ImageDrive(image.cue, &log));
    dialog.show();
    ASSERT_TRUE(WaitForToc(dialog));
    // Some looks without a change read nothing.
    ASSERT_TRUE(WaitUntil([&] { return looks.load() >= 3; }));
    EXPECT_EQ(log.tocReads.load(), 1);
    changed = true;
    // tocReads rises when the read begins, so the wait also asks for the drive to be idle before
    // the rows are counted.
    ASSERT_TRUE(WaitUntil([&] { return log.tocReads.load() == 2 && !dialog.IsDriveBusy(); }));
    EXPECT_EQ(dialog.TrackList()->topLevelItemCount(), 2);
}

// The dialog and its main window share their minimised state in both directions: each step changes
// one of the two and checks the other straight away, without running the event loop in between.
TEST_F(ImportAudioCdTest, MinimisingTheDialogMinimisesTheMainWindowAndRestoringBringsBoth) {
    QWidget main;
    main.resize(400, 300);
    main.show();
    CDlgImportAudioCD dialog(&main);
    dialog.show();
    dialog.setWindowState(dialog.windowState() | Qt::WindowMinimized);
    EXPECT_TRUE(main.windowState().testFlag(Qt::WindowMinimized));
    dialog.setWindowState(dialog.windowState() & ~Qt::WindowMinimized);
    EXPECT_FALSE(main.windowState().testFlag(Qt::WindowMinimized));

    // Restoring the main window brings the dialog back too.
    dialog.setWindowState(dialog.windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(main.windowState().testFlag(Qt::WindowMinimized));
    main.setWindowState(main.windowState() & ~Qt::WindowMinimized);
    EXPECT_FALSE(dialog.windowState().testFlag(Qt::WindowMinimized));
}

// "Volume" starts the desktop's mixer, found on PATH when pressed, or says there is none.
TEST_F(ImportAudioCdTest, VolumeStartsTheDesktopsMixerOrSaysThereIsNone) {
    // PATH is cut down to a folder that is still empty, so no mixer of the machine can be found,
    // and the desktop's name is unset so that it cannot steer the choice.
    const std::string bin = temp_ / "bin";
    std::filesystem::create_directories(bin);
    env_.Set("PATH", bin);
    env_.Unset("XDG_CURRENT_DESKTOP");
    CDlgImportAudioCD dialog;
    dialog.show();
    ModalHand hand;
    QTest::mouseClick(dialog.VolumeButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return hand.boxes.size() == 1; }));
    EXPECT_TRUE(hand.boxes.first().startsWith("No volume control was found"))
        << hand.boxes.first().toStdString();

    const std::string record = temp_ / "mixer.txt";
    {
        std::ofstream script(bin + "/pavucontrol");
        script << "#!/bin/sh\nprintf 'started %s\\n' \"$#\" > '" << record << ".part'\n/bin/mv '"
               << record << ".part' '" << record << "'\n";
    }
    ::chmod((bin + "/pavucontrol").c_str(), 0755);
    QTest::mouseClick(dialog.VolumeButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(record); }));
    std::ifstream in(record);
    std::string line;
    std::getline(in, line);
    // `$#` is the number of arguments, so the mixer was started with none. The box count below
    // stays at 1: the second press found the mixer and showed no message.
    EXPECT_EQ(line, "started 0");
    EXPECT_EQ(hand.boxes.size(), 1);
}

// Two discs give an empty list for different reasons, a data disc and a sheet whose BIN file is
// gone, and the status must name the reason in both cases.
TEST_F(ImportAudioCdTest, DiscsItCannotUseSayWhy) {
    const auto data = cdimage::MakeImage(temp_.Path(), {300}, true, "data");
    CDlgImportAudioCD dialog;
    ModalHand hand;
    dialog.SetDriveManager(ImageDrive(data.cue));
    ASSERT_TRUE(WaitForToc(dialog));
    EXPECT_EQ(dialog.TrackList()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.StatusText()->text(), "The disc in the drive has no audio tracks.");
    dialog.show();
    QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return hand.boxes.size() == 1; }));
    EXPECT_EQ(hand.boxes.first(), "No item found, please insert an Audio CD or refresh TOC.");

    const auto lost = cdimage::MakeImage(temp_.Path(), {100}, false, "lost");
    // Removed before the drive is made, so the first TOC read already meets the sheet without its
    // data.
    std::filesystem::remove(lost.bin);
    dialog.SetDriveManager(ImageDrive(lost.cue));
    ASSERT_TRUE(WaitForToc(dialog));
    EXPECT_EQ(dialog.TrackList()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.StatusText()->text(),
              QString::fromStdString("The CUE sheet " + lost.cue +
                                     " names the file lost.bin, which is missing."));
    // Refresh reads the same disc again and must come to the same reason, not to an empty or
    // outdated status.
    QTest::mouseClick(dialog.RefreshButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForToc(dialog));
    EXPECT_TRUE(dialog.StatusText()->text().contains("lost.bin"));
}

}  // namespace
