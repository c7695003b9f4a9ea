// The burn page's medium check: the drive is asked on a worker while the page keeps
// answering, its answer brings the burn or the right box, and a page closed meanwhile goes at
// once.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "../../support/ScopedTemp.h"
#include "DriveGate.h"
#include "MusicTestSupport.h"
#include "disc/DiscMessages.h"
#include "disc/DriveManager.h"
#include "disc/DriveTask.h"
#include "disc/ui/CDlgBurnDisc.h"
#include "document/AlbumProject.h"
#include "widgets/core/MessageBoxHook.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"

using disctest::Gate;
using disctest::Watchdog;
using musictest::WaitUntil;
using namespace std::chrono_literals;

namespace {

// Stands in for the main window: keeps the drive manager of each WM_BURN_START.
class MainWindowStandIn : public QWidget {
public:
    MainWindowStandIn() { app::GetUIDataManager().RegisterWindow("COrbaliaDialog", this); }
    std::vector<std::uintptr_t> starts;

protected:
    bool event(QEvent* e) override {
        if (e->type() != app::WindowMessageEvent::EventType()) return QWidget::event(e);
        const auto* m = static_cast<app::WindowMessageEvent*>(e);
        if (m->Msg() == disc::WM_BURN_START) starts.push_back(m->WParam());
        return true;
    }
};

// Records every box and answers it from a script (then Cancel, or OK).
struct Boxes {
    Boxes() {
        app::SetMessageBoxHook([this](QWidget*, QMessageBox::Icon, const QString&,
                                      const QString& text, QMessageBox::StandardButtons buttons) {
            texts << text;
            if (!answers.empty()) {
                const auto answer = answers.front();
                answers.erase(answers.begin());
                return answer;
            }
            return (buttons & QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
        });
    }
    ~Boxes() { app::SetMessageBoxHook({}); }
    QStringList texts;
    std::vector<QMessageBox::StandardButton> answers;
};

// The drive of the test: it answers from a script (the last answer again when it runs out),
// notes which thread asked, and when held each question waits at the gate.
struct HeldDrive {
    Gate gate;
    bool hold = true;
    std::vector<disc::MediumState> answers;
    std::mutex mutex;
    std::vector<std::thread::id> askedOn;

    disc::MediumState Ask() {
        std::size_t n = 0;
        {
            std::lock_guard lock(mutex);
            n = askedOn.size();
            askedOn.push_back(std::this_thread::get_id());
        }
        if (hold) gate.Pass();
        return answers.at(std::min(n, answers.size() - 1));
    }
    std::size_t Questions() {
        std::lock_guard lock(mutex);
        return askedOn.size();
    }
};

class BurnPageMediumTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::GetUIDataManager().Clear();
        main = std::make_unique<MainWindowStandIn>();
    }

    // A page whose scan found one pseudo-recorder and whose drive is `drive`.
    std::unique_ptr<discui::CDlgBurnDisc> MakePage(HeldDrive& drive) {
        auto page = std::make_unique<discui::CDlgBurnDisc>(project);
        const std::string recorder = temp.Path() + "/recorder.iso";
        page->makeManager = [recorder] {
            auto manager = std::make_unique<CDriveManager>();
            manager->SetScanSystemDrives(false);
            manager->AddDriveAddress("stdio:" + recorder);
            return manager;
        };
        page->queryMedium = [&drive](CDriveManager&) { return drive.Ask(); };
        page->show();
        EXPECT_TRUE(WaitUntil([&] { return page->IsScanned(); }));
        EXPECT_EQ(page->RecorderCombo()->count(), 2);  // the recorder and the image file
        page->RecorderCombo()->setCurrentIndex(0);
        return page;
    }

    testsupport::ScopedTempFolder temp{"pictavo-burn-medium"};
    CAlbumProject project;
    std::unique_ptr<MainWindowStandIn> main;
};

// Fault: Start Burn asked the drive about its medium on the window thread, so a drive spinning
// up froze the window for as long as it took.
TEST_F(BurnPageMediumTest, TheMediumWasCheckedOnTheWindowThread) {
    const disc::MediumState blankCdr{true, true, disc::kDiscCdR, false};
    const disc::MediumState writtenDvdR{true, true, disc::kDiscDvdR, true};
    struct Case {
        const char* name;
        disc::MediumState answer;
        bool burns;
        const char* box;  // part of the one box shown after the answer; null: none
    };
    const Case cases[] = {
        {"blank CD-R", blankCdr, true, nullptr},
        {"written DVD-R, cancelled", writtenDvdR, false, "A not empty CD-R or DVD-R/+R disc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldDrive drive;
        drive.answers = {c.answer};
        Boxes boxes;
        main->starts.clear();
        auto page = MakePage(drive);
        {
            Watchdog dog(drive.gate, 20s);
            QTest::mouseClick(page->StartButton(), Qt::LeftButton);
            EXPECT_FALSE(dog.Fired()) << "the window thread waited for the drive";
            ASSERT_TRUE(drive.gate.reached.WaitFor(20s));
            // The page says it is checking, takes no second Start Burn and keeps answering.
            EXPECT_TRUE(page->IsCheckingMedium());
            EXPECT_FALSE(page->StartButton()->isEnabled());
            EXPECT_FALSE(page->RecorderCombo()->isEnabled());
            EXPECT_TRUE(page->Status()->isVisible());
            EXPECT_EQ(page->Status()->text(),
                      QStringLiteral("Checking the disc in the recorder..."));
            bool answered = false;
            QTimer::singleShot(0, page.get(), [&] { answered = true; });
            ASSERT_TRUE(WaitUntil([&] { return answered; }));
            QTest::mouseClick(page->StartButton(), Qt::LeftButton);
            EXPECT_EQ(drive.Questions(), 1u);
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
            EXPECT_TRUE(main->starts.empty());
            drive.gate.go.Set();
        }
        ASSERT_TRUE(WaitUntil(
            [&] { return !page->IsCheckingMedium() && (!c.burns || !main->starts.empty()); }));
        EXPECT_NE(drive.askedOn.at(0), std::this_thread::get_id());
        if (c.burns) {
            ASSERT_EQ(main->starts.size(), 1u);
            EXPECT_EQ(main->starts[0], reinterpret_cast<std::uintptr_t>(page->ScannedManager()));
            EXPECT_EQ(page->BurnManager(), page->ScannedManager());
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
        } else {
            QCoreApplication::processEvents();
            EXPECT_TRUE(main->starts.empty());
            ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join('|').toStdString();
            EXPECT_TRUE(boxes.texts[0].contains(QLatin1String(c.box)))
                << boxes.texts[0].toStdString();
        }
        // The page is as before the check.
        EXPECT_TRUE(page->StartButton()->isEnabled());
        EXPECT_TRUE(page->RecorderCombo()->isEnabled());
        EXPECT_TRUE(page->LabelEdit()->isEnabled());
        EXPECT_FALSE(page->Status()->isVisible());
    }
}

// Retry on a drive that is not ready asks the drive again, on the worker too.
TEST_F(BurnPageMediumTest, RetryAsksTheDriveAgainOffTheWindowThread) {
    HeldDrive drive;
    drive.hold = false;
    drive.answers = {{true, false, disc::kDiscUnknown, false},  // no disc yet
                     {true, true, disc::kDiscCdR, false}};      // a blank CD-R went in
    Boxes boxes;
    boxes.answers = {QMessageBox::Retry};
    auto page = MakePage(drive);
    QTest::mouseClick(page->StartButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !page->IsCheckingMedium() && !main->starts.empty(); }));
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join('|').toStdString();
    EXPECT_TRUE(boxes.texts[0].startsWith(QLatin1String("DVD/CD Recorder is not ready")));
    ASSERT_EQ(drive.askedOn.size(), 2u);
    for (std::thread::id id : drive.askedOn) EXPECT_NE(id, std::this_thread::get_id());
}

// Fault: a page closed while its drive was still answering would have waited for the drive
// (or left the worker with a manager that had gone).
TEST_F(BurnPageMediumTest, ThePageClosesAtOnceWhileItsMediumCheckStillRuns) {
    HeldDrive drive;
    drive.answers = {{true, true, disc::kDiscCdR, false}};
    Boxes boxes;
    auto page = MakePage(drive);
    {
        Watchdog dog(drive.gate, 20s);
        QTest::mouseClick(page->StartButton(), Qt::LeftButton);
        ASSERT_FALSE(dog.Fired()) << "the window thread waited for the drive";
    }
    ASSERT_TRUE(drive.gate.reached.WaitFor(20s));
    {
        Watchdog dog(drive.gate, 20s);
        page.reset();
        EXPECT_FALSE(dog.Fired()) << "the page waited for the drive";
        drive.gate.go.Set();
    }
    // The check ends on its own and tells nobody.
    disc::WaitForBackgroundJoins();
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->starts.empty());
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
    EXPECT_EQ(app::GetUIDataManager().LookupWindow(QStringLiteral("CDlgBurnDisc")), nullptr);
}

}  // namespace
