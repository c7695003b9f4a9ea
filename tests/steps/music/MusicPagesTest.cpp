// The two music pages driven as a user does: the file dialog, Del, Play, the bar, audio CDs.
#include <QAccessible>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "../../support/RecordingProjectPage.h"
#include "../../support/ScopedTemp.h"
#include "AudioCdImage.h"
#include "AudioFixtures.h"
#include "MusicTestSupport.h"
#include "audio/WmaModule.h"
#include "disc/DriveManager.h"
#include "disc/DriveScan.h"
#include "disc/ui/CDlgImportAudioCD.h"
#include "document/AlbumProject.h"
#include "platform/RegistryStore.h"
#include "steps/music/CDialogStepThemeNewBkMusic.h"
#include "steps/music/CDialogStepThemeNewMusicBar.h"
#include "steps/music/CDialogThemeMusic.h"
#include "steps/music/MusicMessages.h"
#include "web/WebSettings.h"
#include "widgets/controls/ImageButtonStrip.h"
#include "widgets/core/ProjectPage.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"

using namespace musictest;
using steps::CDialogStepThemeNewBkMusic;
using steps::CDialogThemeMusic;

namespace {

// Gives each test a project and a Music folder inside its own temporary folder. Member order
// counts: members are destroyed from the last to the first, so the project goes while the
// environment and the folder it was made in are still there.
class MusicPagesTest : public ::testing::Test {
protected:
    // Home, settings, data and document folders point into the temporary folder before the project
    // is created, so lookups through these variables miss the user's own. SDL's dummy driver lets
    // playback run without a sound card. The page registry is shared by the whole process and is
    // emptied here and again in TearDown, so that pages of one test are not found by the next.
    void SetUp() override {
        env_.Set("HOME", temp_.Path());
        env_.Set("XDG_CONFIG_HOME", temp_ / "config");
        env_.Set("XDG_DATA_HOME", temp_ / "data");
        env_.Set("XDG_DOCUMENTS_DIR", temp_ / "docs");
        env_.Set("SDL_AUDIODRIVER", "dummy");
        app::GetUIDataManager().Clear();
        project_ = std::make_unique<CAlbumProject>();
        project_->SetTempFolder(temp_ / "temp");
        music_ = temp_ / "Music";
        std::filesystem::create_directories(music_);
    }
    void TearDown() override {
        // The CD image test installs a setup function that refers to one of its local variables;
        // it is taken out here so that it cannot be called once that variable is gone.
        disc::SetDriveSetup({});
        app::GetUIDataManager().Clear();
    }
    std::string Music(const std::string& name) const { return music_ + "/" + name; }
    static QStringList Names(const steps::CMusicListPage& page) {
        QStringList names;
        for (int r = 0; r < page.List()->topLevelItemCount(); ++r) {
            names << page.List()->topLevelItem(r)->text(0);
        }
        return names;
    }

    testsupport::ScopedTempFolder temp_{"musicpage"};
    testsupport::ScopedEnv env_;
    std::unique_ptr<CAlbumProject> project_;
    std::string music_;
};

// The three lengths pin two rules: 6 seconds is long enough while 5 is not, and 8.5 is shown as
// 00:08, since the length is cut to whole seconds rather than rounded.
TEST_F(MusicPagesTest, AddThroughTheFileDialogShowsNameLengthAndFolder) {
    WriteToneMp3(Music("Lake Song.mp3"), 8.5);
    WriteToneWav(Music("long.wav"), 6.0);
    WriteToneWav(Music("short.wav"), 5.0);
    CDialogThemeMusic page(*project_);
    page.resize(700, 200);
    page.show();
    // The hand has to be in place before the click, because the file dialog and the message box
    // are modal and would otherwise wait for a user.
    ModalHand hand;
    hand.files = {QString::fromStdString(Music("Lake Song.mp3")),
                  QString::fromStdString(Music("long.wav")),
                  QString::fromStdString(Music("short.wav"))};
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    // Both conditions are awaited, since the rows and the refusal box need not come at the same
    // moment.
    ASSERT_TRUE(
        WaitUntil([&] { return page.List()->topLevelItemCount() == 2 && !hand.boxes.isEmpty(); }));
    EXPECT_EQ(hand.fileDialogs, 1);
    ASSERT_EQ(hand.boxes.size(), 1);
    EXPECT_EQ(hand.boxCaptions.first(), "Invalid File");
    EXPECT_EQ(hand.boxes.first(),
              QString::fromStdString("The music file " + Music("short.wav") + " is too small."));
    QTreeWidgetItem* first = page.List()->topLevelItem(0);
    EXPECT_EQ(first->text(0), "Lake Song.mp3");
    EXPECT_EQ(first->text(1), "00:08");
    EXPECT_EQ(first->text(2), QString::fromStdString(music_ + "/"));
    EXPECT_EQ(first->data(0, Qt::AccessibleTextRole).toString(), "Lake Song.mp3, 00:08");
    // The last file was refused: the first item is selected.
    EXPECT_EQ(page.SelectedRow(), 0);
    // Adding files marks the project as modified at once, although its own list changes only with
    // SaveToProject.
    EXPECT_TRUE(project_->IsModified());
    // The list reaches the project only when asked.
    EXPECT_TRUE(project_->GetMusicList().empty());
    page.SaveToProject();
    EXPECT_EQ(project_->GetMusicList(),
              (std::vector<std::string>{Music("Lake Song.mp3"), Music("long.wav")}));
}

TEST_F(MusicPagesTest, BadFilesAreRefusedWithAReasonAndNothingIsAdded) {
    WriteBytes(Music("notes.mp3"), std::string(50000, 'x'));
    WriteToneWav(Music("cut.wav"), 20.0);
    // 44 header bytes plus 3 seconds at 176400 bytes each (44100 samples, 2 channels, 2 bytes)
    // leave 529244 bytes of a file made for 20 seconds. It must be refused as too short, so the
    // length has to come from the data that is there, not from what the header promises.
    std::filesystem::resize_file(Music("cut.wav"), 44 + 3 * 176400);
    // An ordinary open of a pipe for reading blocks until someone opens it for writing, so the
    // page has to recognise the file type first; otherwise the test would hang instead of failing.
    ASSERT_EQ(::mkfifo(Music("pipe.mp3").c_str(), 0600), 0);
    WriteBytes(Music("huge.wav"), "");
    // Growing the empty file writes no data, so on file systems with sparse files it costs next to
    // no space while its size is 10 bytes above 1 GiB.
    std::filesystem::resize_file(Music("huge.wav"), (1ull << 30) + 10);
    project_->GetMusicList() = {Music("notes.mp3"), Music("cut.wav"), Music("pipe.mp3"),
                                Music("huge.wav"), Music("gone.mp3")};
    // The hand comes before the page here, as the constructor already loads the list and opens the
    // boxes.
    ModalHand hand;
    CDialogThemeMusic page(*project_);  // loads the project's list at once
    EXPECT_EQ(page.List()->topLevelItemCount(), 0);
    // One box per refused file; the missing one is left out silently.
    ASSERT_EQ(hand.boxes.size(), 4);
    EXPECT_TRUE(hand.boxes[0].contains("notes.mp3") && hand.boxes[0].contains("corrupt"));
    EXPECT_TRUE(hand.boxes[1].contains("cut.wav") && hand.boxes[1].contains("too small"));
    EXPECT_TRUE(hand.boxes[2].contains("pipe.mp3") && hand.boxes[2].contains("pipe"));
    EXPECT_TRUE(hand.boxes[3].contains("huge.wav") && hand.boxes[3].contains("1 GB"));
    for (const QString& caption : hand.boxCaptions) EXPECT_EQ(caption, "Invalid File");
}

// Fault: without the WMA decoder module a valid WMA file was called corrupt; the page asks
// instead whether to read how to add WMA support, naming what is missing and what to install,
// and Yes opens the help page on the site the settings name.
TEST_F(MusicPagesTest, AWmaFileWithoutTheDecoderModuleAsksAboutWmaSupport) {
    // Nothing is created at this path, so loading must fail there, and the message can be checked
    // for the exact file name.
    const std::string module = temp_ / "lib/pictavo/pictavo-wma.so";
    env_.Set(audio::kWmaModuleVariable, module);
    // If an earlier test had loaded the module, the path set above would come too late; the test
    // then stops here instead of giving a misleading result.
    ASSERT_FALSE(audio::IsWmaModuleLoaded()) << "the process has loaded the module before";
    // A valid WMA file of eight seconds.
    std::vector<std::int16_t> tone(22050 * 8);
    // A 440 Hz sine at about a quarter of full scale, 176400 mono samples for 8 seconds at 22050
    // per second; long enough that the length rule cannot be the reason for a refusal.
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / 22050.0));
    }
    ASSERT_TRUE(audiotest::WriteWma(Music("Rain.wma"), 22050, 1, tone));
    // The maker's site is a setting.
    web::CWebSettings site;
    site.strUpdateAddress = "http://127.0.0.1:9/maker/";
    CRegistryStore store(CAppSettings::kKeyPath);
    ASSERT_TRUE(site.Save(store));

    CDialogThemeMusic page(*project_);
    page.resize(700, 200);
    page.show();
    std::vector<std::string> opened;
    page.openLink = [&opened](const std::string& address) {
        opened.push_back(address);
        return true;
    };
    struct Case {
        const char* name;
        QMessageBox::StandardButton answer;
        std::size_t opened;
    };
    // The opened list is kept over the whole loop: Yes adds the first address, and No must leave
    // the count at 1.
    for (const Case& c : {Case{"Yes", QMessageBox::Yes, 1}, Case{"No", QMessageBox::No, 1}}) {
        SCOPED_TRACE(c.name);
        ModalHand hand;
        hand.answers = {c.answer};
        hand.files = {QString::fromStdString(Music("Rain.wma"))};
        QTest::mouseClick(page.AddButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return hand.fileDialogs == 1 && !hand.boxes.isEmpty(); }));
        ASSERT_EQ(hand.boxes.size(), 1) << hand.boxes.join('|').toStdString();
        EXPECT_EQ(hand.boxCaptions.first().toStdString(), "Error");
        const QString text = hand.boxes.first();
        EXPECT_TRUE(text.startsWith("WMA is not supported yet!\n\n")) << text.toStdString();
        EXPECT_FALSE(text.contains("corrupt")) << text.toStdString();
        for (const std::string& part :
             {std::string("pictavo-wma.so"), module + " is missing", std::string("libavformat"),
              std::string("libavcodec"), std::string("Would you like to read more")}) {
            EXPECT_TRUE(text.contains(QString::fromStdString(part))) << part;
        }
        EXPECT_TRUE(text.endsWith("now? ")) << text.toStdString();
        EXPECT_EQ(page.List()->topLevelItemCount(), 0);
        // An answer is used up when its button is found, so one left over means that the box did
        // not offer it.
        EXPECT_TRUE(hand.answers.isEmpty()) << "the box had no " << c.name << " button";
        ASSERT_EQ(opened.size(), c.opened);
        EXPECT_EQ(opened.back(), "http://127.0.0.1:9/maker/wma_help.html");
    }
}

TEST_F(MusicPagesTest, DelSelectsTheNextItemAndAsksForASelectionFirst) {
    for (const char* n : {"a.wav", "b.wav", "c.wav"}) WriteToneWav(Music(n), 6.0);
    project_->GetMusicList() = {Music("a.wav"), Music("b.wav"), Music("c.wav")};
    CDialogThemeMusic page(*project_);
    page.show();
    ModalHand hand;
    // The page may already have a row selected after loading, and the message is for the case
    // without one.
    page.List()->clearSelection();
    QTest::mouseClick(page.DeleteButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return hand.boxes.size() == 1; }));
    EXPECT_EQ(hand.boxes.first(), "Please select a music file at first!");
    EXPECT_EQ(page.List()->topLevelItemCount(), 3);

    // Deleting the last of three selects the new last item.
    QTest::mouseClick(page.List()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      page.List()->visualItemRect(page.List()->topLevelItem(2)).center());
    ASSERT_EQ(page.SelectedRow(), 2);
    QTest::mouseClick(page.DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(Names(page), (QStringList{"a.wav", "b.wav"}));
    EXPECT_EQ(page.SelectedRow(), 1);
    page.List()->setFocus();
    QTest::keyClick(page.List(), Qt::Key_Home);
    // Home has moved to row 0. After a deletion the same row number stays selected, so b.wav,
    // which moves up into row 0, is next; with nothing left SelectedRow is -1.
    page.OnDelete();
    EXPECT_EQ(Names(page), QStringList{"b.wav"});
    EXPECT_EQ(page.SelectedRow(), 0);
    page.OnDelete();
    EXPECT_EQ(page.List()->topLevelItemCount(), 0);
    EXPECT_EQ(page.SelectedRow(), -1);
    // Still the one box from the start: deleting asks for no confirmation.
    EXPECT_EQ(hand.boxes.size(), 1);
}

TEST_F(MusicPagesTest, PlayShowsTheRunningTimeAndStopsAtTheEnd) {
    WriteToneWav(Music("tone.wav"), 6.0);
    project_->GetMusicList() = {Music("tone.wav")};
    CDialogThemeMusic page(*project_);
    page.show();
    ModalHand hand;
    page.List()->clearSelection();
    QTest::mouseClick(page.PlayButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return hand.boxes.size() == 1; }));
    EXPECT_EQ(hand.boxes.first(), "Please select a music file at first!");
    EXPECT_FALSE(page.IsPlaying());

    page.List()->setCurrentItem(page.List()->topLevelItem(0));
    QTest::mouseClick(page.PlayButton(), Qt::LeftButton);
    EXPECT_TRUE(page.IsPlaying());
    // The label changes with the click itself, before a second has passed; the time after the
    // slash is the length of the file.
    EXPECT_EQ(page.PlayButton()->text(), "Stop[00:00/00:06]");
    ASSERT_TRUE(WaitUntil([&] { return page.PlayButton()->text() == "Stop[00:01/00:06]"; }));
    // Pressing it again stops the preview.
    QTest::mouseClick(page.PlayButton(), Qt::LeftButton);
    EXPECT_FALSE(page.IsPlaying());
    EXPECT_EQ(page.PlayButton()->text(), "Play");

    // Played to its end, the player's message gives the button back.
    const QPoint at = page.List()->visualItemRect(page.List()->topLevelItem(0)).center();
    QTest::mouseClick(page.List()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // A double click on a row starts the preview as well, without the Play button.
    QTest::mouseDClick(page.List()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(WaitUntil([&] { return page.IsPlaying(); }, 2000));
    // The tone lasts 6 seconds; 30 leave room for a slow machine.
    ASSERT_TRUE(WaitUntil([&] { return !page.IsPlaying(); }, 30000));
    EXPECT_EQ(page.PlayButton()->text(), "Play");
    EXPECT_EQ(hand.boxes.size(), 1);
}

TEST_F(MusicPagesTest, HidingThePageStopsThePreview) {
    // Eight seconds, so that the preview cannot end by itself before the page is hidden.
    WriteToneWav(Music("tone.wav"), 8.0);
    project_->GetMusicList() = {Music("tone.wav")};
    CDialogThemeMusic page(*project_);
    page.show();
    page.List()->setCurrentItem(page.List()->topLevelItem(0));
    page.OnPlay();
    ASSERT_TRUE(page.IsPlaying());
    page.hide();
    EXPECT_FALSE(page.IsPlaying());
    EXPECT_EQ(page.PlayButton()->text(), "Play");
}

TEST_F(MusicPagesTest, TheTwoPagesStayEqualAcrossAStyleSwitch) {
    for (const char* n : {"a.wav", "b.wav", "c.wav"}) WriteToneWav(Music(n), 7.0);
    project_->GetMusicList() = {Music("b.wav"), Music("a.wav")};
    // The classic page fills itself in its constructor, so it has the two files here without being
    // asked.
    CDialogThemeMusic classic(*project_);
    CDialogStepThemeNewBkMusic modern(*project_);
    EXPECT_EQ(modern.List()->topLevelItemCount(), 0);  // filled only by the container

    // To the template style: the classic page is stored, the template page loaded.
    classic.SaveToProject();
    // The page being left has to be stored first; loading earlier would give the new page the list
    // as it was before the last changes.
    modern.LoadFromProject();
    EXPECT_EQ(modern.Paths(), classic.Paths());
    EXPECT_EQ(Names(modern), (QStringList{"b.wav", "a.wav"}));

    ModalHand hand;
    hand.files = {QString::fromStdString(Music("c.wav"))};
    modern.AddMusicFile();
    ASSERT_EQ(modern.List()->topLevelItemCount(), 3);
    // The page acts on the first selected row, so older selections are cleared before row 0 is
    // chosen. From b, a and the added c, a and c remain.
    modern.List()->clearSelection();
    modern.List()->topLevelItem(0)->setSelected(true);
    modern.OnDelete();
    // And back: the template page is stored, the classic page loaded.
    modern.SaveToProject();
    classic.LoadFromProject();
    EXPECT_EQ(classic.Paths(), modern.Paths());
    EXPECT_EQ(Names(classic), (QStringList{"a.wav", "c.wav"}));
    EXPECT_EQ(project_->GetMusicList(), (std::vector<std::string>{Music("a.wav"), Music("c.wav")}));
}

// Both pages are the shell's project pages under their names, copy the list through that
// interface, and leave the registry with their window; the template-style page ends the
// property window's open edit before a command.
TEST_F(MusicPagesTest, BothPagesAreProjectPagesAndLeaveTheRegistryWithTheirWindow) {
    for (const char* n : {"a.wav", "b.wav"}) WriteToneWav(Music(n), 7.0);
    project_->GetMusicList() = {Music("a.wav"), Music("b.wav")};
    // Records the calls a property window would get. It is declared outside the block, so it
    // outlives both pages.
    testsupport::RecordingProjectPage properties;
    {
        CDialogThemeMusic classic(*project_);
        CDialogStepThemeNewBkMusic modern(*project_);
        app::IProjectPage* classicPage =
            app::GetUIDataManager().LookupProjectPage("CDialogThemeMusic");
        app::IProjectPage* modernPage =
            app::GetUIDataManager().LookupProjectPage("CDialogStepThemeNewBkMusic");
        // The registry holds interface pointers; the casts move each page's address to its
        // interface part, which can lie elsewhere in the object.
        ASSERT_EQ(classicPage, static_cast<app::IProjectPage*>(&classic));
        ASSERT_EQ(modernPage, static_cast<app::IProjectPage*>(&modern));
        modernPage->LoadPageFromProject();
        EXPECT_EQ(Names(modern), (QStringList{"a.wav", "b.wav"}));

        modern.List()->topLevelItem(0)->setSelected(true);
        modern.OnDelete();
        // One call and no more: loading the page did not end the open edit, the delete command
        // did.
        EXPECT_EQ(properties.calls, QStringList{QStringLiteral("end")});
        EXPECT_FALSE(modernPage->StorePageToProject().refused);
        classicPage->LoadPageFromProject();
        EXPECT_EQ(Names(classic), QStringList{"b.wav"});
        EXPECT_EQ(project_->GetMusicList(), std::vector<std::string>{Music("b.wav")});
    }
    // The closing brace has destroyed both pages, and each has to have taken its own name out, or
    // the registry would hand out a dangling pointer.
    EXPECT_EQ(app::GetUIDataManager().LookupProjectPage("CDialogThemeMusic"), nullptr);
    EXPECT_EQ(app::GetUIDataManager().LookupProjectPage("CDialogStepThemeNewBkMusic"), nullptr);
}

TEST_F(MusicPagesTest, TheBarRunsThePageCommandsAndOnlyTheFirstSelectedCounts) {
    for (const char* n : {"a.wav", "b.wav", "c.wav"}) WriteToneWav(Music(n), 7.0);
    project_->GetMusicList() = {Music("a.wav"), Music("b.wav"), Music("c.wav")};
    CDialogStepThemeNewBkMusic page(*project_);
    page.resize(600, 260);
    page.show();
    page.LoadFromProject();
    app::CImageButtonStrip* strip = page.Bar()->Strip();
    ASSERT_TRUE(WaitUntil([&] { return strip->isVisible(); }));
    // The clicks in these tests rely on this size: x 20 hits add, 72 remove and 164 the CD button,
    // at about half height.
    EXPECT_EQ(strip->size(), QSize(235, 27));
    // Centred in the bar.
    EXPECT_EQ(strip->x(), (page.Bar()->width() - 235) / 2);

    ModalHand hand;
    page.List()->clearSelection();
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(52 + 20, 13));  // remove
    ASSERT_TRUE(WaitUntil([&] { return hand.boxes.size() == 1; }));
    EXPECT_EQ(hand.boxes.first(), "Please select a music file at first!");

    // Row 2 is selected before row 1, yet b.wav in row 1 is the one removed: the first in list
    // order counts, not the first selected.
    page.List()->topLevelItem(2)->setSelected(true);
    page.List()->topLevelItem(1)->setSelected(true);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(52 + 20, 13));
    ASSERT_TRUE(WaitUntil([&] { return page.List()->topLevelItemCount() == 2; }));
    EXPECT_EQ(Names(page), (QStringList{"a.wav", "c.wav"}));

    hand.files = {QString::fromStdString(Music("b.wav"))};
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(20, 13));  // add
    ASSERT_TRUE(WaitUntil([&] { return page.List()->topLevelItemCount() == 3; }));
    // A newly added file is selected, and the key press at the end relies on that to have
    // something to remove.
    EXPECT_EQ(page.SelectedRow(), 2);

    // Without a mouse: Tab from the list reaches the strip, Right moves to "remove", Space
    // presses it.
    page.activateWindow();
    // Qt gives widgets keyboard focus only while their window is active, so the test stops here if
    // activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.List()->setFocus();
    QTest::keyClick(page.List(), Qt::Key_Tab);
    ASSERT_TRUE(WaitUntil([&] { return strip->hasFocus(); }, 2000));
    QTest::keyClick(strip, Qt::Key_Right);
    EXPECT_EQ(strip->FocusIndex(), 1);
    QTest::keyClick(strip, Qt::Key_Space);
    ASSERT_TRUE(WaitUntil([&] { return page.List()->topLevelItemCount() == 2; }));
}

TEST_F(MusicPagesTest, TheBarsButtonsArePushButtonsToAssistiveTechnology) {
    WriteToneWav(Music("a.wav"), 7.0);
    CDialogStepThemeNewBkMusic page(*project_);
    page.resize(600, 260);
    page.show();
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(page.Bar()->Strip());
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->role(), QAccessible::ToolBar);
    ASSERT_EQ(strip->childCount(), 3);
    // The two picture buttons go by their tooltips, the third by the words on it.
    const QStringList names = {"Add background music", "Remove the selected music", "Get From CD"};
    // Parent and index are checked in both directions, because assistive tools walk the tree up as
    // well as down.
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* button = strip->child(i);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->text(QAccessible::Name), names[i]);
        EXPECT_EQ(strip->indexOfChild(button), i);
        EXPECT_EQ(button->parent(), strip);
    }
    // Its press action runs the command.
    ModalHand hand;
    hand.files = {QString::fromStdString(Music("a.wav"))};
    QAccessibleActionInterface* action = strip->child(0)->actionInterface();
    ASSERT_NE(action, nullptr);
    // Acts like a mouse click on add: the file dialog opens, so the hand must already hold its
    // file.
    action->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(WaitUntil([&] { return page.List()->topLevelItemCount() == 1; }));
    EXPECT_EQ(hand.fileDialogs, 1);
}

TEST_F(MusicPagesTest, RippedTrackMessagesAddTheirFile) {
    WriteToneWav(Music("Track 01.wav"), 7.0);
    CDialogThemeMusic page(*project_);
    // The number is right, but the event carries no path, so the page has to ignore it: no row, no
    // change to the project. postEvent takes ownership of the event, which is why it is made with
    // new.
    QCoreApplication::postEvent(&page,
                                new app::WindowMessageEvent(steps::WM_ADD_RIPPED_FILE, 0, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(page.List()->topLevelItemCount(), 0);
    EXPECT_FALSE(project_->IsModified());
    // The template page listens to its own number only.
    CDialogStepThemeNewBkMusic modern(*project_);
    QCoreApplication::postEvent(
        &modern,
        new discui::RippedPathEvent(steps::WM_ADD_RIPPED_FILE_NEWSTYLE, Music("Track 01.wav")));
    QCoreApplication::processEvents();
    EXPECT_EQ(Names(modern), QStringList{"Track 01.wav"});
    EXPECT_EQ(page.List()->topLevelItemCount(), 0);
}

TEST_F(MusicPagesTest, GetMusicFromCdWithNoDriveSaysSoOnce) {
    // With scanning off, the machine's own drives are not looked at, so the outcome does not
    // depend on where the test runs.
    disc::SetDriveSetup([](CDriveManager& m) { m.SetScanSystemDrives(false); });
    WriteToneWav(Music("a.wav"), 7.0);
    CDialogThemeMusic page(*project_);
    page.show();
    ModalHand hand;
    QTest::mouseClick(page.FromCdButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return hand.boxes.size() == 1; }));
    // Gives a second box time to appear; the comparison below allows exactly one.
    QTest::qWait(200);
    EXPECT_EQ(hand.boxes, QStringList{"No device found"});
    // The page keeps working.
    hand.files = {QString::fromStdString(Music("a.wav"))};
    QTest::mouseClick(page.AddButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return page.List()->topLevelItemCount() == 1; }));
    EXPECT_EQ(hand.boxes.size(), 1);
}

// The bar's third button is the page's "Get music from Audio CD", not another command.
TEST_F(MusicPagesTest, TheBarsCdButtonGetsMusicFromACd) {
    disc::SetDriveSetup([](CDriveManager& m) { m.SetScanSystemDrives(false); });
    CDialogStepThemeNewBkMusic page(*project_);
    page.resize(600, 260);
    page.show();
    app::CImageButtonStrip* strip = page.Bar()->Strip();
    ASSERT_TRUE(WaitUntil([&] { return strip->isVisible(); }));
    ModalHand hand;
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(104 + 60, 13));
    ASSERT_TRUE(WaitUntil([&] { return hand.boxes.size() == 1; }));
    // Reaching the message about the missing device shows that the button runs the CD command, as
    // no disc is needed for that.
    EXPECT_EQ(hand.boxes, QStringList{"No device found"});
    EXPECT_EQ(page.List()->topLevelItemCount(), 0);
}

TEST_F(MusicPagesTest, TracksRippedFromACdImageJoinTheList) {
    // Lengths are in sectors, 75 to a second: 525, 600 and 150 sectors make tracks of 7, 8 and 2
    // seconds.
    const auto image = cdimage::MakeImage(temp_.Path(), {75 * 7, 75 * 8, 75 * 2});
    disc::SetDriveSetup([&](CDriveManager& m) {
        m.SetScanSystemDrives(false);
        m.AddDriveAddress(image.cue);
    });
    CDialogStepThemeNewBkMusic page(*project_);
    page.resize(600, 260);
    page.show();
    ModalHand hand;
    bool ripped = false;
    hand.other = [&](QWidget* modal) {
        // The cast lets other modal windows pass untouched.
        auto* dialog = qobject_cast<discui::CDlgImportAudioCD*>(modal);
        if (!dialog) return;
        // The work is put off until the dialog's own event loop runs. Tying the timer to the
        // dialog drops the call if the dialog is destroyed first, so the pointer is not used after
        // that.
        QTimer::singleShot(0, dialog, [dialog, &ripped] {
            // The dialog reads the disc's tracks on a worker.
            WaitUntil([&] { return !dialog->IsDriveBusy(); });
            QTreeWidget* list = dialog->TrackList();
            for (int r = 0; r < list->topLevelItemCount(); ++r) {
                list->topLevelItem(r)->setCheckState(0, Qt::Checked);
            }
            QTest::mouseClick(dialog->ExtractButton(), Qt::LeftButton);
            WaitUntil([&] { return dialog->GetMode() == discui::CDlgImportAudioCD::kIdle; });
            // The status is read before Close, since the dialog may be gone afterwards; the wait
            // for kIdle lets the extraction finish first.
            ripped = dialog->TrackStatus(0) == "Extracted OK";
            QTest::mouseClick(dialog->CloseButton(), Qt::LeftButton);
        });
    };
    QTest::mouseClick(page.Bar()->Strip(), Qt::LeftButton, Qt::NoModifier, QPoint(104 + 60, 13));
    // The box for the short track comes after a full extraction, hence the longer limit of 60
    // seconds.
    ASSERT_TRUE(WaitUntil([&] { return hand.boxes.size() == 1; }, 60000));
    EXPECT_TRUE(ripped);
    // The 2-second track is refused by the playing-time rule; the others are listed.
    EXPECT_TRUE(hand.boxes.first().contains("Track 03.wav")) << hand.boxes.first().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return page.List()->topLevelItemCount() == 2; }));
    EXPECT_EQ(Names(page), (QStringList{"Track 01.wav", "Track 02.wav"}));
    EXPECT_EQ(page.List()->topLevelItem(1)->text(1), "00:08");
    EXPECT_TRUE(page.List()->topLevelItem(0)->text(2).contains("/AudioCD/DISC#672/"));
}

TEST_F(MusicPagesTest, ControlsHaveNamesAndScreenshots) {
    WriteToneMp3(Music("Harbour Morning.mp3"), 9.0);
    WriteToneWav(Music("Evening Walk.wav"), 7.0);
    project_->GetMusicList() = {Music("Harbour Morning.mp3"), Music("Evening Walk.wav")};
    CDialogThemeMusic classic(*project_);
    classic.resize(760, 130);
    classic.show();
    for (QPushButton* b : {classic.AddButton(), classic.DeleteButton(), classic.FromCdButton(),
                           classic.PlayButton()}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty());
        EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus);
    }
    EXPECT_EQ(classic.List()->topLevelItem(1)->data(1, Qt::AccessibleTextRole).toString(),
              "Evening Walk.wav, 00:07");
    classic.List()->setCurrentItem(classic.List()->topLevelItem(0));
    // A short turn of the event loop lets the new selection be painted before the picture is
    // taken.
    QTest::qWait(50);
    SaveScreenshot(classic, "music-classic.png");

    CDialogStepThemeNewBkMusic modern(*project_);
    modern.resize(420, 300);
    modern.show();
    modern.LoadFromProject();
    modern.List()->setCurrentItem(modern.List()->topLevelItem(1));
    QTest::qWait(50);
    SaveScreenshot(modern, "music-template.png");
    EXPECT_FALSE(modern.Bar()->Strip()->accessibleName().isEmpty());
}

}  // namespace
