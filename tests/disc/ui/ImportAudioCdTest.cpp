// The "Import Audio CD Tracks" dialog against CUE/BIN images: listing, ripping, cancelling,
// playing, and discs it cannot use.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../../support/ScopedTemp.h"
#include "AudioCdImage.h"
#include "MusicTestSupport.h"
#include "disc/AudioCdRipper.h"
#include "disc/AudioCdTracks.h"
#include "disc/DriveManager.h"
#include "disc/ui/CDlgImportAudioCD.h"
#include "widgets/core/WindowMessage.h"

using discui::CDlgImportAudioCD;
using namespace musictest;

namespace {

// Where the dialog posts each ripped file.
class RipTarget : public QObject {
public:
    std::vector<std::string> paths;
    bool event(QEvent* e) override {
        if (e->type() != app::WindowMessageEvent::EventType()) return QObject::event(e);
        auto* m = static_cast<app::WindowMessageEvent*>(e);
        if (m->Msg() == 1956) paths.push_back(disc::TakeRippedPath(m->WParam()));
        return true;
    }
};

// A drive that serves the BIN and holds at one sector until let go.
class HeldDrive : public disc::AudioDevice {
public:
    HeldDrive(std::string bin, std::int32_t holdAt, platform::ManualResetEvent* reached,
              platform::ManualResetEvent* go)
        : bin_(std::move(bin)), holdAt_(holdAt), reached_(reached), go_(go) {}
    bool Read(disc::ReadCommand, _CDDA_READ_REQUEST& request) override {
        if (request.start >= holdAt_) {
            reached_->Set();
            go_->Wait();
        }
        std::ifstream in(bin_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(request.start) * kCddaSectorSize);
        in.read(reinterpret_cast<char*>(request.buffer), request.count * kCddaSectorSize);
        return static_cast<bool>(in);
    }
    bool ReadToc(disc::CdToc&) override { return false; }
    bool Eject() override { return true; }

private:
    std::string bin_;
    std::int32_t holdAt_;
    platform::ManualResetEvent* reached_;
    platform::ManualResetEvent* go_;
};

std::unique_ptr<CDriveManager> ImageDrive(const std::string& cue) {
    auto manager = std::make_unique<CDriveManager>();
    manager->SetScanSystemDrives(false);
    manager->AddDriveAddress(cue);
    manager->EnumerateDevices();
    return manager;
}

class ImportAudioCdTest : public ::testing::Test {
protected:
    void SetUp() override { env_.Set("SDL_AUDIODRIVER", "dummy"); }
    testsupport::ScopedTempFolder temp_{"importcd"};
    testsupport::ScopedEnv env_;
};

TEST_F(ImportAudioCdTest, ListsTheTracksWithNamesAndSummary) {
    const auto image = cdimage::MakeImage(temp_.Path(), {75 * 7, 13500, 75 * 2 + 30});
    CDlgImportAudioCD dialog;
    dialog.SetDriveManager(ImageDrive(image.cue));
    dialog.show();
    QTreeWidget* list = dialog.TrackList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(dialog.DeviceCombo()->count(), 1);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "02");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Track 02");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "03:00");
    EXPECT_EQ(list->topLevelItem(1)->data(1, Qt::AccessibleTextRole).toString(), "Track 02, 03:00");
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_EQ(dialog.StatusText()->text(), "No tracks selected.");
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    list->topLevelItem(2)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dialog.StatusText()->text(), "Total 2 tracks selected, Length : 00:09:30");
    for (QWidget* w : std::initializer_list<QWidget*>{
             dialog.PlayButton(), dialog.StopButton(), dialog.EjectButton(), dialog.ExtractButton(),
             dialog.RefreshButton(), dialog.CloseButton(), dialog.DeviceCombo(), list}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
        EXPECT_NE(w->focusPolicy() & Qt::TabFocus, 0) << w->objectName().toStdString();
    }
    dialog.resize(520, 360);
    QTest::qWait(50);
    SaveScreenshot(dialog, "import-audio-cd.png");
}

TEST_F(ImportAudioCdTest, ExtractRipsTheCheckedTracksSampleForSample) {
    const auto image = cdimage::MakeImage(temp_.Path(), {400, 200, 300});
    RipTarget target;
    CDlgImportAudioCD dialog;
    dialog.SetNotifyTarget(&target, 1956);
    dialog.SetTempFolder(temp_ / "temp");
    dialog.SetDriveManager(ImageDrive(image.cue));
    dialog.show();
    QTreeWidget* list = dialog.TrackList();
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    list->topLevelItem(2)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.GetMode(), CDlgImportAudioCD::kRipping);
    EXPECT_FALSE(dialog.CloseButton()->isEnabled());
    EXPECT_EQ(dialog.ExtractButton()->text(), "&Cancel");
    ASSERT_TRUE(WaitUntil([&] { return dialog.GetMode() == CDlgImportAudioCD::kIdle; }));
    EXPECT_EQ(dialog.StatusText()->text(), "Audio CD tracks ripped successfully!");
    EXPECT_EQ(dialog.TrackStatus(0), "Extracted OK");
    EXPECT_EQ(dialog.TrackStatus(1), "");
    EXPECT_EQ(dialog.TrackStatus(2), "Extracted OK");
    EXPECT_TRUE(dialog.CloseButton()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return target.paths.size() == 2; }));
    const std::string folder = disc::RipFolder(temp_ / "temp", 0 + 400 + 600);
    EXPECT_EQ(target.paths,
              (std::vector<std::string>{folder + "Track 01.wav", folder + "Track 03.wav"}));
    for (int k : {0, 1}) {
        const auto file = cdimage::ReadBytes(target.paths[static_cast<std::size_t>(k)]);
        const auto& pcm = image.pcm[static_cast<std::size_t>(k * 2)];
        ASSERT_EQ(file.size(), 44 + pcm.size());
        EXPECT_TRUE(std::equal(file.begin() + 44, file.end(), pcm.begin()));
    }
}

TEST_F(ImportAudioCdTest, ExtractWithNothingCheckedTakesTheSelectedTrackOrAsks) {
    const auto image = cdimage::MakeImage(temp_.Path(), {100, 100});
    RipTarget target;
    CDlgImportAudioCD dialog;
    dialog.SetNotifyTarget(&target, 1956);
    dialog.SetTempFolder(temp_ / "temp");
    dialog.SetDriveManager(ImageDrive(image.cue));
    dialog.show();
    ModalHand hand;
    dialog.TrackList()->clearSelection();
    QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return hand.boxes.size() == 1; }));
    EXPECT_EQ(hand.boxes.first(), "Please check at least one track.");
    EXPECT_EQ(dialog.GetMode(), CDlgImportAudioCD::kIdle);
    EXPECT_FALSE(std::filesystem::exists(temp_ / "temp"));

    dialog.TrackList()->topLevelItem(1)->setSelected(true);
    QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return target.paths.size() == 1; }));
    EXPECT_EQ(dialog.TrackList()->topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_NE(target.paths.front().find("Track 02.wav"), std::string::npos);
}

TEST_F(ImportAudioCdTest, CancelHalfWayKeepsTheFinishedTrackOnly) {
    const auto image = cdimage::MakeImage(temp_.Path(), {150, 300, 150});
    auto manager = ImageDrive(image.cue);
    CDriveManager* drive = manager.get();
    platform::ManualResetEvent reached, go;
    RipTarget target;
    CDlgImportAudioCD dialog;
    dialog.SetNotifyTarget(&target, 1956);
    dialog.SetTempFolder(temp_ / "temp");
    dialog.SetDriveManager(std::move(manager));
    // The TOC came from the image; the sectors now come through a drive that holds.
    drive->SetAudioOpener([&](const std::string&) {
        return std::make_unique<HeldDrive>(image.bin, 300, &reached, &go);
    });
    ASSERT_EQ(dialog.TrackList()->topLevelItemCount(), 3);
    dialog.show();
    for (int r = 0; r < 3; ++r) dialog.TrackList()->topLevelItem(r)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return reached.IsSet(); }));
    // The held read is let go while the dialog waits for its threads.
    QTimer::singleShot(100, [&] { go.Set(); });
    QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton);  // "&Cancel"
    EXPECT_EQ(dialog.GetMode(), CDlgImportAudioCD::kIdle);
    EXPECT_EQ(dialog.TrackStatus(0), "Extracted OK");
    EXPECT_EQ(dialog.TrackStatus(1), "Operation cancelled");
    EXPECT_EQ(dialog.TrackStatus(2), "");
    EXPECT_EQ(dialog.StatusText()->text(), "Ripping stopped: 1 of 3 tracks extracted.");
    EXPECT_EQ(dialog.ExtractButton()->text(), "&Extract");
    QCoreApplication::processEvents();
    ASSERT_EQ(target.paths.size(), 1u);
    EXPECT_NE(target.paths.front().find("Track 01.wav"), std::string::npos);
    EXPECT_FALSE(
        std::filesystem::exists(disc::RipFolder(temp_ / "temp", 0 + 150 + 450) + "Track 03.wav"));
}

TEST_F(ImportAudioCdTest, PlaysATrackThroughThePcmPlayer) {
    const std::string raw = temp_ / "played.raw";
    env_.Set("SDL_AUDIODRIVER", "disk");
    env_.Set("SDL_DISKAUDIOFILE", raw);
    env_.Unset("SDL_DISKAUDIODELAY");
    const auto image = cdimage::MakeImage(temp_.Path(), {75, 100});
    CDlgImportAudioCD dialog;
    dialog.SetDriveManager(ImageDrive(image.cue));
    dialog.show();
    dialog.TrackList()->setCurrentItem(dialog.TrackList()->topLevelItem(1));
    QTest::mouseClick(dialog.PlayButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.GetMode(), CDlgImportAudioCD::kPlaying);
    EXPECT_TRUE(dialog.StopButton()->isEnabled());
    EXPECT_FALSE(dialog.ExtractButton()->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return dialog.GetMode() == CDlgImportAudioCD::kIdle; }));
    EXPECT_EQ(dialog.TrackStatus(1), "");
    EXPECT_TRUE(dialog.ExtractButton()->isEnabled());
    dialog.close();
    const auto played = cdimage::ReadBytes(raw);
    const auto& pcm = image.pcm[1];
    EXPECT_NE(std::search(played.begin(), played.end(), pcm.begin(), pcm.end()), played.end());
}

TEST_F(ImportAudioCdTest, DiscsItCannotUseSayWhy) {
    const auto data = cdimage::MakeImage(temp_.Path(), {300}, true, "data");
    CDlgImportAudioCD dialog;
    ModalHand hand;
    dialog.SetDriveManager(ImageDrive(data.cue));
    EXPECT_EQ(dialog.TrackList()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.StatusText()->text(), "The disc in the drive has no audio tracks.");
    dialog.show();
    QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return hand.boxes.size() == 1; }));
    EXPECT_EQ(hand.boxes.first(), "No item found, please insert an Audio CD or refresh TOC.");

    const auto lost = cdimage::MakeImage(temp_.Path(), {100}, false, "lost");
    std::filesystem::remove(lost.bin);
    dialog.SetDriveManager(ImageDrive(lost.cue));
    EXPECT_EQ(dialog.TrackList()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.StatusText()->text(),
              QString::fromStdString("The CUE sheet " + lost.cue +
                                     " names the file lost.bin, which is missing."));
    QTest::mouseClick(dialog.RefreshButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.StatusText()->text().contains("lost.bin"));
}

}  // namespace
