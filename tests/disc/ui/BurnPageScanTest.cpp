// The burn page and its drive scan: a page closed while the scan still runs goes at once.
#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

#include <memory>

#include "DriveGate.h"
#include "MusicTestSupport.h"
#include "disc/DriveManager.h"
#include "disc/DriveScan.h"
#include "disc/ui/CDlgBurnDisc.h"
#include "document/AlbumProject.h"
#include "widgets/core/UIDataManager.h"

using disctest::Gate;
using disctest::Watchdog;
using namespace std::chrono_literals;

namespace {

TEST(BurnPageScan, ThePageClosesAtOnceWhileItsDriveScanStillRuns) {
    app::GetUIDataManager().Clear();
    CAlbumProject project;
    Gate scan;
    auto page = std::make_unique<discui::CDlgBurnDisc>(project);
    page->offerImageFile = false;
    // The scan thread makes the manager: here it waits like a drive that is slow to answer.
    page->makeManager = [&scan] {
        scan.Pass();
        auto manager = std::make_unique<CDriveManager>();
        manager->SetScanSystemDrives(false);
        return manager;
    };
    page->show();
    ASSERT_TRUE(scan.reached.WaitFor(20s));
    EXPECT_TRUE(page->IsScanning());
    {
        Watchdog dog(scan, 20s);
        page.reset();
        EXPECT_FALSE(dog.Fired()) << "the page waited for its drive scan";
        scan.go.Set();
    }
    // The scan ends on its own and tells nobody; its thread is joined off the window thread.
    disc::WaitForBackgroundJoins();
    QCoreApplication::processEvents();
    EXPECT_EQ(app::GetUIDataManager().LookupWindow(QStringLiteral("CDlgBurnDisc")), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(BurnPageScan, AFinishedScanFillsTheRecorderList) {
    app::GetUIDataManager().Clear();
    CAlbumProject project;
    discui::CDlgBurnDisc page(project);
    page.makeManager = [] {
        auto manager = std::make_unique<CDriveManager>();
        manager->SetScanSystemDrives(false);
        return manager;
    };
    page.show();
    ASSERT_TRUE(musictest::WaitUntil([&] { return page.IsScanned(); }));
    EXPECT_FALSE(page.IsScanning());
    // No drive: only the disc image file is offered.
    ASSERT_EQ(page.RecorderCombo()->count(), 1);
    EXPECT_EQ(page.RecorderCombo()->itemText(0), discui::CDlgBurnDisc::ImageFileEntryText());
}

}  // namespace
