// The burn page and a disc publish through the publish host: the recorder scan, the medium
// boxes (driven by a scripted drive), the disc image recorder and the burn that follows a
// failed one.
#include "PublishUiSupport.h"

#include "disc/DiscMessages.h"
#include "disc/DriveManager.h"
#include "disc/ui/CDlgBurnDisc.h"
#include "document/AlbumProject.h"
#include "publish/ui/CDialogStepPublish.h"
#include "publish/ui/CDlgPublish.h"
#include "publish/ui/CDlgPublishHost.h"
#include "publish/ui/CDlgPublishProgress.h"
#include "publish/ui/CPanelOutput.h"
#include "widgets/controls/ProblemList.h"
#include "widgets/core/PageFactory.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace publishuitest;

namespace {

// Stands in for the main window: keeps the WM_BURN_START it gets and, when asked, hands it to
// the publish page as the main window does.
class MainWindowStandIn : public QWidget {
public:
    // The UI data manager finds the window under this name, so the object has to be built after
    // SetUp's Clear() for its entry to be there when a burn starts.
    MainWindowStandIn() { app::GetUIDataManager().RegisterWindow("COrbaliaDialog", this); }
    // Holds the WParam of each WM_BURN_START in order of arrival; the value is the address of the
    // page's drive manager as an integer.
    std::vector<std::uintptr_t> starts;
    // Stays false for the tests of the page alone, where receiving the message is the result;
    // DiscPublishTest switches it on once a publish page exists.
    bool forward = false;

protected:
    bool event(QEvent* e) override {
        // Ordinary Qt events such as paint or close keep QWidget's handling. The type test also
        // makes the static_cast below valid.
        if (e->type() != app::WindowMessageEvent::EventType()) return QWidget::event(e);
        const auto* m = static_cast<app::WindowMessageEvent*>(e);
        // Other messages count as handled but are not recorded, so `starts` holds burn starts
        // alone.
        if (m->Msg() != disc::WM_BURN_START) return true;
        starts.push_back(m->WParam());
        if (forward) {
            // The page is looked up at delivery, so it may be created after this window. Both live
            // in the GUI thread, so invokeMethod calls PublishToDisc directly and this handler
            // returns after it does; that is why the start is recorded first.
            QWidget* publish = app::GetUIDataManager().LookupWindow("CDlgPublish");
            QMetaObject::invokeMethod(publish, "PublishToDisc",
                                      Q_ARG(void*, reinterpret_cast<void*>(m->WParam())));
        }
        return true;
    }
};

// Returns what the command writes to standard output, or an empty string when the pipe cannot be
// opened. The exit status is dropped, so a failed command shows up in the callers as a listing
// without the expected names.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        // Each chunk is appended with its byte count, so the output need not be text; fread
        // returning 0 ends the loop at end of output or on an error.
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// Fixture for the burn page by itself. A test builds a page with MakePage, presses Start Burn,
// then reads the boxes shown from `boxes` and the burns requested from `main->starts`.
class BurnPageTest : public ::testing::Test {
protected:
    // The window registry and the page factories are shared by the whole process, so what an
    // earlier test left there is cleared before this test's window registers itself.
    void SetUp() override {
        app::GetUIDataManager().Clear();
        app::ClearPageFactories();
        // Two photos are put under `dir`; the cancel test relies on this number when it enlarges
        // p0.jpg and p1.jpg.
        FillProject(project, dir, 2);
        project.SetOutputType(1);
        main = std::make_unique<MainWindowStandIn>();
    }
    // DiscPublishTest registers a factory that captures the fixture, so it has to be gone before
    // the fixture is destroyed.
    void TearDown() override { app::ClearPageFactories(); }

    // A burn page whose scan finds only the given pseudo-drives.
    std::unique_ptr<discui::CDlgBurnDisc> MakePage(std::vector<std::string> drives,
                                                   bool offerImage = true) {
        // Both hooks are set before show(), so they are in place whenever the scan begins, and the
        // page is handed over once the scan has ended.
        auto page = std::make_unique<discui::CDlgBurnDisc>(project);
        page->offerImageFile = offerImage;
        // The drive list is captured by copy because the page keeps this function after MakePage
        // has returned.
        page->makeManager = [drives] {
            auto manager = std::make_unique<CDriveManager>();
            // Without the system scan the result does not depend on the recorders of the machine
            // running the test. The "stdio:" prefix makes libburn treat a file path as a drive, so
            // dir/drive.iso becomes a recorder in the list.
            manager->SetScanSystemDrives(false);
            for (const std::string& d : drives) manager->AddDriveAddress("stdio:" + d);
            return manager;
        };
        page->resize(700, 360);
        page->show();
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a page.
        EXPECT_TRUE(WaitUntil([&] { return page->IsScanned(); }));
        return page;
    }

    webuitest::UserEnvironment user;
    TempFolder dir;
    CAlbumProject project;
    // Collects the message boxes the code raises and replies with the scripted `answers`, so no
    // test waits for a user.
    BoxRecorder boxes;
    // Declared last and therefore destroyed first, while the project and the box recorder still
    // exist.
    std::unique_ptr<MainWindowStandIn> main;
};

// The same empty scan is told in two ways: in a box when the page has nothing to offer, and in the
// page's note when the image file is still a usable target.
TEST_F(BurnPageTest, NoRecorderFoundIsSaidOnceAndStartBurnDoesNothing) {
    auto page = MakePage({}, false);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("No device found"));
    EXPECT_EQ(page->RecorderCombo()->count(), 0);
    // With no entry in the combo the click must neither repeat the box nor send a start.
    QTest::mouseClick(page->StartButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    // A start reaches the window as an event, so events are processed for a while first; otherwise
    // an empty list would prove nothing.
    Spin(std::chrono::milliseconds(50));
    EXPECT_TRUE(main->starts.empty());

    // With the image file offered the page says it on the page, not in a box.
    boxes.boxes.clear();
    auto second = MakePage({});
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(second->Note()->isVisible());
    EXPECT_TRUE(second->Note()->text().startsWith(QStringLiteral("No device found")));
    ASSERT_EQ(second->RecorderCombo()->count(), 1);
    EXPECT_EQ(second->RecorderCombo()->itemText(0), discui::CDlgBurnDisc::ImageFileEntryText());
}

// Runs Start Burn against scripted media and checks, for each case, the questions asked, the
// number of drive queries, whether a burn starts and what happens to the test setting.
TEST_F(BurnPageTest, MediumBoxesFollowTheDrivesAnswers) {
    using disc::MediumState;
    // In these values the second flag is false for a drive that is not ready and the last is true
    // for a disc that already holds data; the third member is the disc type.
    const MediumState blankCdr{true, true, disc::kDiscCdR, false};
    const MediumState notReady{true, false, disc::kDiscUnknown, false};
    const MediumState wrongType{true, true, 1, false};
    const MediumState blankDvdPlusR{true, true, disc::kDiscDvdPlusR, false};
    const MediumState writtenDvdR{true, true, disc::kDiscDvdR, true};
    const MediumState writtenCdrw{true, true, disc::kDiscCdRw, true};
    const MediumState unknown{true, true, disc::kDiscUnknown, false};
    using B = QMessageBox::StandardButton;
    struct Case {
        // Printed with each failed check, since all cases share the same lines of code.
        const char* name;
        // What the drive reports on successive queries. The length is also the number of queries
        // expected.
        std::vector<MediumState> states;
        // Replies to the boxes in order. There may be fewer than boxes: the unknown disc type
        // raises one box and scripts no reply.
        std::vector<B> answers;
        // State of the test check box before the click; `testAfter` is the setting the project
        // must hold afterwards.
        bool test;
        bool started;
        // A part of each expected box's text, in order; the length is the exact number of boxes.
        std::vector<const char*> texts;
        bool testAfter;
    };
    // For DVD+R with test, the first query leads to the simulate question. Yes switches the test
    // off and queries again: two queries, one box, one start, testAfter false. No ends after one
    // query with the setting kept. A written DVD-R is queried again after each Retry until a blank
    // disc answers, giving three queries and two boxes, while a written CD-RW goes ahead on Yes
    // without another query.
    const Case cases[] = {
        {"blank CD-R with test", {blankCdr}, {}, true, true, {}, true},
        {"not ready, retry",
         {notReady, blankCdr},
         {B::Retry},
         false,
         true,
         {"DVD/CD Recorder is not ready"},
         false},
        {"not ready, cancel",
         {notReady},
         {B::Cancel},
         false,
         false,
         {"DVD/CD Recorder is not ready"},
         false},
        {"wrong type, retry then cancel",
         {wrongType, wrongType},
         {B::Retry, B::Cancel},
         false,
         false,
         {"A CD-R/RW, DVD-R/RW", "A CD-R/RW, DVD-R/RW"},
         false},
        {"unknown type", {unknown}, {}, false, false, {"Unknown disc type"}, false},
        {"DVD+R with test, yes",
         {blankDvdPlusR, blankDvdPlusR},
         {B::Yes},
         true,
         true,
         {"Simulate is not supported"},
         false},
        {"DVD+R with test, no",
         {blankDvdPlusR},
         {B::No},
         true,
         false,
         {"Simulate is not supported"},
         true},
        {"written DVD-R until empty",
         {writtenDvdR, writtenDvdR, blankCdr},
         {B::Retry, B::Retry},
         false,
         true,
         {"not empty CD-R", "not empty CD-R"},
         false},
        {"written CD-RW, yes", {writtenCdrw}, {B::Yes}, false, true, {"not empty CD-RW"}, false},
        {"written CD-RW, no", {writtenCdrw}, {B::No}, false, false, {"not empty CD-RW"}, false},
    };
    // One page serves all cases, so each round has to reset the boxes, the answers, the starts and
    // the check box itself.
    auto page = MakePage({dir / "drive.iso"});
    ASSERT_EQ(page->RecorderCombo()->count(), 2);  // the drive and the image file
    for (const Case& c : cases) {
        boxes.boxes.clear();
        boxes.answers.assign(c.answers.begin(), c.answers.end());
        main->starts.clear();
        // Counted on the page's worker and read here after the check has ended. The hook refers to
        // this local, so the wait below must finish before the round does.
        std::size_t asked = 0;
        // Asked on the page's worker, one question at a time.
        page->queryMedium = [&](CDriveManager&) {
            // The index stops at the last state while the count goes on. With two states, a third
            // query gets state 1 again instead of reading past the end, and `asked` becomes 3,
            // which fails the comparison below.
            return c.states[std::min(asked++, c.states.size() - 1)];
        };
        // Entry 0 is the pseudo-drive. The image file comes last and would lead to the path
        // chooser instead.
        page->RecorderCombo()->setCurrentIndex(0);
        page->TestCheck()->setChecked(c.test);
        QTest::mouseClick(page->StartButton(), Qt::LeftButton);
        // The check ends with the last box; a burn's start is then on its way to the window.
        EXPECT_TRUE(WaitUntil([&] {
            // Both conditions are needed: the check may be over while the start message is still
            // waiting to be delivered.
            return !page->IsCheckingMedium() && main->starts.size() == (c.started ? 1u : 0u);
        })) << c.name;
        EXPECT_EQ(asked, c.states.size()) << c.name;
        EXPECT_EQ(main->starts.size(), c.started ? 1u : 0u) << c.name;
        // This has to stop the test on a mismatch, because the loop below indexes the boxes by the
        // expected count.
        ASSERT_EQ(boxes.boxes.size(), c.texts.size())
            << c.name << ": " << boxes.All().toStdString();
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_TRUE(boxes.boxes[i].text.contains(QLatin1String(c.texts[i])))
                << c.name << ": " << boxes.boxes[i].text.toStdString();
        }
        EXPECT_EQ(project.GetDiscSettings()->bTestBurn != 0, c.testAfter) << c.name;
        if (c.started) {
            // The message carries the very manager the page scanned with, so the burn works on the
            // drives the user chose from.
            EXPECT_EQ(main->starts[0], reinterpret_cast<std::uintptr_t>(page->ScannedManager()));
        }
    }
}

// Presses Start Burn twice with input the page must refuse, first a long label and then a missing
// folder, and checks that the settings are stored although no burn starts.
TEST_F(BurnPageTest, SettingsGoToTheProjectAndBadInputIsRefused) {
    auto page = MakePage({});
    page->SpeedCombo()->setCurrentIndex(2);
    page->SavePhotosCheck()->setChecked(true);
    page->LabelEdit()->setText(QStringLiteral("A label that is far too long for any disc"));
    int chooser = 0;
    // No drives were given, so the image file is the one entry in the combo and Start Burn asks
    // for a path. The counter shows how far each click got.
    page->chooseImagePath = [&](const std::string&) -> std::optional<std::string> {
        ++chooser;
        return dir / "missing/folder/show.iso";
    };
    QTest::mouseClick(page->StartButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("too long")));
    // The label is checked before the user is asked for a path, so the first click does not reach
    // the chooser.
    EXPECT_EQ(chooser, 0);

    page->LabelEdit()->setText(QStringLiteral("HOLIDAY"));
    QTest::mouseClick(page->StartButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_TRUE(boxes.boxes[1].text.contains(QStringLiteral("does not exist")));
    EXPECT_EQ(chooser, 1);
    // The missing folder is refused, not created on the user's behalf.
    EXPECT_FALSE(fs::exists(dir / "missing"));
    // The second click ended in a refusal too, yet speed, photo choice and the corrected label are
    // already in the project.
    const _DISC_SETTINGS& stored = *project.GetDiscSettings();
    EXPECT_EQ(stored.nSpeedIndex, 2);
    EXPECT_EQ(stored.bSaveOriginalPhotos, 1);
    EXPECT_STREQ(stored.szLabel, "HOLIDAY");
    Spin(std::chrono::milliseconds(20));
    EXPECT_TRUE(main->starts.empty());
    // A screen reader announces these controls by their accessible names, so an empty one fails
    // here.
    for (QWidget* w : std::initializer_list<QWidget*>{page->RecorderCombo(), page->SpeedCombo(),
                                                      page->LabelEdit(), page->StartButton()}) {
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    }
    Screenshot(page.get(), QStringLiteral("burn-page"));
}

class DiscPublishTest : public BurnPageTest {
protected:
    void SetUp() override {
        BurnPageTest::SetUp();
        // Registered before the publish step is built, because the step's output panel gets its
        // burn page through this factory. The page is given a parent, which owns it as usual in
        // Qt.
        app::RegisterPageFactory(QStringLiteral("CDlgBurnDisc"), [this](QWidget* parent) {
            auto* page = new discui::CDlgBurnDisc(project, parent);
            // No drive is added and the system scan is off, so these tests burn into an image file
            // and need no hardware.
            page->makeManager = [] {
                auto manager = std::make_unique<CDriveManager>();
                manager->SetScanSystemDrives(false);
                return manager;
            };
            return page;
        });
        step = std::make_unique<publishui::CDialogStepPublish>(project);
        step->resize(900, 620);
        step->show();
        // Gives null if the panel holds another kind of page, which the first test below asserts
        // against.
        burn = qobject_cast<discui::CDlgBurnDisc*>(step->OutputPanel()->BurnPage());
        publish = step->OutputPanel()->PublishPage();
        // Switched on after the step exists, since forwarding needs a publish page to look up.
        main->forward = true;
        // Brings up the page for the output type set in the base SetUp; the tests click its
        // button, so it has to be showing.
        QMetaObject::invokeMethod(app::GetUIDataManager().LookupWindow("CDlgOutputOption"),
                                  "ShowOutputType");
    }

    // Start Burn into `image`; `beforeHost` runs when the host appears. The host's result.
    int BurnInto(const std::string& image, const std::function<void()>& beforeHost = {}) {
        // The path is captured by copy because the chooser stays installed on the page after this
        // function returns.
        burn->chooseImagePath = [image](const std::string&) { return std::optional(image); };
        // The image file is the last entry, whatever number of drives comes before it.
        burn->RecorderCombo()->setCurrentIndex(burn->RecorderCombo()->count() - 1);
        // -1 means the host has not finished; QDialog's own results used here are 0 for Rejected
        // and 1 for Accepted.
        int result = -1;
        publish->runHost = [&](QDialog& dialog) {
            // Runs after Start Burn has accepted the path and before the dialog opens, which lets
            // a test spoil the target in between.
            if (beforeHost) beforeHost();
            // open() returns at once, unlike exec(), so the wait below can run the event loop with
            // a time limit.
            dialog.open();
            EXPECT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }, std::chrono::seconds(120)));
            result = dialog.result();
            return result;
        };
        QTest::mouseClick(burn->StartButton(), Qt::LeftButton);
        // The start travels as a message, so the host may run after the click has returned.
        // Waiting here also keeps the locals alive that the `runHost` function refers to.
        EXPECT_TRUE(WaitUntil([&] { return result != -1; }, std::chrono::seconds(120)));
        return result;
    }

    std::unique_ptr<publishui::CDialogStepPublish> step;
    // Both pointers are borrowed from the widgets that `step` owns and are valid as long as it
    // lives.
    discui::CDlgBurnDisc* burn = nullptr;
    publishui::CDlgPublish* publish = nullptr;
};

TEST_F(DiscPublishTest, TheImageRecorderWritesADiscThatXorrisoLists) {
    ASSERT_NE(burn, nullptr);
    // Start Burn hands over the scanned manager, so the scan has to be finished before the click.
    ASSERT_TRUE(WaitUntil([&] { return burn->IsScanned(); }));
    EXPECT_TRUE(burn->isVisible());
    const std::string image = dir / "show.iso";
    EXPECT_EQ(BurnInto(image), QDialog::Accepted) << boxes.All().toStdString();
    EXPECT_TRUE(boxes.Any(QStringLiteral("Disc has been created successfully!")))
        << boxes.All().toStdString();
    ASSERT_TRUE(fs::exists(image));
    // xorriso reads the image back independently of the code that wrote it. The quotes keep a path
    // with spaces in one piece.
    const std::string listing = Shell("xorriso -indev '" + image + "' -ls / 2>/dev/null");
    EXPECT_NE(listing.find("Pictavo.html"), std::string::npos) << listing;
    EXPECT_NE(listing.find("myalbum.swf"), std::string::npos) << listing;
}

// Fault: a disc burned from a show made with problems (a music file that could not be read)
// ended as "Disc has been created successfully!", the run's problems told nowhere.
TEST_F(DiscPublishTest, ADiscOfAShowMadeWithProblemsWasCalledASuccess) {
    ASSERT_TRUE(WaitUntil([&] { return burn->IsScanned(); }));
    const std::string noise = dir / "noise.mp3";
    // The bytes contain no 0xFF, with which an MP3 frame header starts, so no music can be found
    // in them. The temporary stream closes at the end of the statement, so the file is complete
    // before publishing.
    std::ofstream(noise, std::ios::binary) << std::string(4096, '\x5a');
    // Replaces the whole list, so the run has this one problem to report.
    project.GetMusicList() = {noise};
    const std::string image = dir / "show.iso";
    // BurnInto is not used here because its host function waits for the dialog to close by itself,
    // while this one must be read and then closed by a click.
    burn->chooseImagePath = [image](const std::string&) { return std::optional(image); };
    burn->RecorderCombo()->setCurrentIndex(burn->RecorderCombo()->count() - 1);
    // Assigned last in the host function, so once it differs from -1 the other captured values are
    // filled in as well.
    int result = -1;
    bool stayed = false;
    QString status;
    QString headline;
    QStringList shown;
    publish->runHost = [&](QDialog& dialog) {
        auto& host = dynamic_cast<publishui::CDlgPublishHost&>(dialog);
        dialog.open();
        // Either outcome ends the wait, so a host that closes by itself is reported by the check
        // on `stayed` and not by a timeout.
        EXPECT_TRUE(
            WaitUntil([&] { return !dialog.isVisible() || host.CloseButton()->isEnabled(); },
                      std::chrono::seconds(120)));
        // The host stays on its last page to say what the disc's show lacks.
        stayed = dialog.isVisible();
        if (stayed) {
            publishui::CDlgPublishProgress* page = host.ProgressPage();
            EXPECT_TRUE(page->isVisible());
            // The disc is finished at this point, so there is nothing left to cancel and Close is
            // the way out.
            EXPECT_FALSE(host.CancelButton()->isEnabled());
            status = page->Status();
            EXPECT_EQ(page->BarPos(), 100);
            EXPECT_TRUE(page->ProblemList()->isVisible());
            headline = page->ProblemList()->HeadlineText();
            for (int i = 0; i < page->ProblemList()->List()->count(); ++i) {
                shown << page->ProblemList()->List()->item(i)->text();
            }
            EXPECT_EQ(page->ProblemList()->List()->accessibleName(), headline);
            Screenshot(&host, QStringLiteral("publish-host-disc-problems"));
            QTest::mouseClick(host.CloseButton(), Qt::LeftButton);
            EXPECT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
        }
        result = dialog.result();
        return result;
    };
    QTest::mouseClick(burn->StartButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return result != -1; }, std::chrono::seconds(120)));
    // Problems in the show do not turn the burn into a failure: the disc exists and the result
    // stays Accepted.
    EXPECT_EQ(result, QDialog::Accepted) << boxes.All().toStdString();
    EXPECT_TRUE(stayed) << "the host closed without telling the run's problems";
    EXPECT_EQ(status, QStringLiteral("Disc has been created."));
    EXPECT_EQ(headline, QStringLiteral("Your slide show has been produced with 1 problem:"));
    ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
    EXPECT_TRUE(shown[0].contains(QString::fromStdString(noise))) << shown[0].toStdString();
    // The host told how the disc ended: no box calls it a full success afterwards.
    EXPECT_FALSE(boxes.Any(QStringLiteral("Disc has been created successfully!")))
        << boxes.All().toStdString();
    ASSERT_TRUE(fs::exists(image));
    const std::string listing = Shell("xorriso -indev '" + image + "' -ls / 2>/dev/null");
    EXPECT_NE(listing.find("myalbum.swf"), std::string::npos) << listing;
}

TEST_F(DiscPublishTest, ABurnAfterAFailedBurnWritesItsDiscOrSaysWhy) {
    ASSERT_TRUE(WaitUntil([&] { return burn->IsScanned(); }));
    // The image's folder goes away after Start Burn accepted it: the burn fails.
    fs::create_directories(dir / "gone");
    // The folder must exist at first, since Start Burn refuses a path whose folder is missing.
    const std::string lost = dir / "gone/first.iso";
    EXPECT_EQ(BurnInto(lost, [&] { fs::remove_all(dir / "gone"); }), QDialog::Rejected);
    EXPECT_TRUE(boxes.Any(QStringLiteral("The disc could not be made")))
        << boxes.All().toStdString();
    EXPECT_FALSE(boxes.Any(QStringLiteral("Disc has been created successfully!")));

    // Cleared so that the second burn is judged by its own boxes.
    boxes.boxes.clear();
    const std::string image = dir / "second.iso";
    EXPECT_EQ(BurnInto(image), QDialog::Accepted) << boxes.All().toStdString();
    ASSERT_TRUE(fs::exists(image));
    // An ISO 9660 image begins with a system area of 16 sectors of 2048 bytes, 32,768 in all, so a
    // real disc image has to be larger.
    EXPECT_GT(fs::file_size(image), 32u * 1024u);
    const std::string listing = Shell("xorriso -indev '" + image + "' -ls / 2>/dev/null");
    EXPECT_NE(listing.find("Pictavo.html"), std::string::npos) << listing;
}

TEST_F(DiscPublishTest, ABurnCancelledPartWayLeavesNoImageAndTheNextBurnWorks) {
    ASSERT_TRUE(WaitUntil([&] { return burn->IsScanned(); }));
    // Large originals on the disc keep the drive writing long enough to be stopped: each
    // photo gets a sparse tail after its picture, which takes no room here.
    for (int i = 0; i < 2; ++i) {
        // Each file grows to 480 MiB, about 960 MiB for both. Extending keeps the picture data at
        // the front, so the photos can still be read for the show.
        fs::resize_file(dir / ("photos/p" + std::to_string(i) + ".jpg"), 480ull << 20);
    }
    // Puts the original photos on the disc; without it the enlarged files would not lengthen the
    // write.
    burn->SavePhotosCheck()->setChecked(true);
    const std::string stopped = dir / "stopped.iso";
    burn->chooseImagePath = [stopped](const std::string&) { return std::optional(stopped); };
    burn->RecorderCombo()->setCurrentIndex(burn->RecorderCombo()->count() - 1);
    int result = -1;
    // Starts below the accepted range, so the checks fail if the host does not get as far as the
    // cancel.
    int percentAtCancel = -1;
    publish->runHost = [&](QDialog& dialog) {
        dialog.open();
        auto* progress = dialog.findChild<publishui::CDlgPublishProgress*>();
        EXPECT_NE(progress, nullptr);
        // Cancel as soon as the drive writes; the question is answered Yes.
        EXPECT_TRUE(WaitUntil(
            [&] {
                // A host that has already closed ends the wait early. The status text is compared
                // in full, so the spelling here has to match the page's, and a bar above 0 shows
                // that writing has made progress.
                return !dialog.isVisible() ||
                       (progress->Status() == QStringLiteral("Writting disc in progress...") &&
                        progress->BarPos() > 0);
            },
            std::chrono::seconds(120)));
        // Read before the click, so it is the progress at which the user cancels.
        percentAtCancel = progress->BarPos();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("HostCancel")),
                          Qt::LeftButton);
        // The drive has to stop and the run has to end before the host closes, hence another long
        // limit.
        EXPECT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }, std::chrono::seconds(120)));
        result = dialog.result();
        return result;
    };
    QTest::mouseClick(burn->StartButton(), Qt::LeftButton);
    // Covers the two waits of up to 120 seconds inside the host function.
    ASSERT_TRUE(WaitUntil([&] { return result != -1; }, std::chrono::seconds(240)));
    EXPECT_EQ(result, QDialog::Rejected);
    // A value strictly between 0 and 100 proves that the cancel fell within the write, not before
    // or after it.
    EXPECT_GT(percentAtCancel, 0);
    EXPECT_LT(percentAtCancel, 100);
    EXPECT_TRUE(boxes.Any(QStringLiteral("Do you really want to cancel the operation?")))
        << boxes.All().toStdString();
    // Cancelled by the user: no failure box and no success.
    EXPECT_FALSE(boxes.Any(QStringLiteral("Disc has been created successfully!")));
    EXPECT_FALSE(boxes.Any(QStringLiteral("The disc could not be made")))
        << boxes.All().toStdString();
    // The half-written image is gone: nothing that a disc reader would take for the show.
    EXPECT_FALSE(fs::exists(stopped));

    // The same page and process make a good disc next.
    boxes.boxes.clear();
    // The next disc is small again, and the listing without "photos" below shows that the changed
    // setting was taken up.
    burn->SavePhotosCheck()->setChecked(false);
    const std::string image = dir / "second.iso";
    EXPECT_EQ(BurnInto(image), QDialog::Accepted) << boxes.All().toStdString();
    EXPECT_TRUE(boxes.Any(QStringLiteral("Disc has been created successfully!")))
        << boxes.All().toStdString();
    ASSERT_TRUE(fs::exists(image));
    const std::string listing = Shell("xorriso -indev '" + image + "' -ls / 2>/dev/null");
    EXPECT_NE(listing.find("Pictavo.html"), std::string::npos) << listing;
    EXPECT_NE(listing.find("myalbum.swf"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("photos"), std::string::npos) << listing;
}

}  // namespace
