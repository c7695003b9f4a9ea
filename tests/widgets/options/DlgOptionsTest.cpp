/*
 * Operates the options dialog and its three pages and checks what reaches the project and its
 * settings file. A test finds controls by object name, edits them and ends the dialog with
 * accept() or reject(). Edits are stored on OK, but the bit rate slider and the folder chosen by
 * browsing are stored at once and survive Cancel. Where a message box or folder picker will open,
 * AnswerNextModal is set up before the call that opens it, because that call returns only after
 * the modal window has closed.
 */
#include "document/AlbumProject.h"
#include "platform/RegistryStore.h"
#include "widgets/controls/GradientLabel.h"
#include "widgets/controls/IconListBox.h"
#include "widgets/options/DlgOptBackgroundMusic.h"
#include "widgets/options/DlgOptGeneral.h"
#include "widgets/options/DlgOptions.h"

#include "../../support/ScopedTemp.h"
#include "ModalAnswer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTreeView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using app::CDlgOptions;

// A project with its settings read from a settings folder of the test's own.
class OptionsDialogTest : public ::testing::Test {
protected:
    // The folders must be redirected before LoadSettings runs, or the tests would read and change
    // the settings of the user who runs them.
    void SetUp() override {
        env_.Set("XDG_CONFIG_HOME", temp_ / "config");
        env_.Set("HOME", temp_ / "home");
        env_.Set("XDG_DOCUMENTS_DIR", temp_ / "documents");
        project_ = std::make_unique<CAlbumProject>();
        project_->LoadSettings(1280, 1024);
    }

    template <typename T>
    static T* Find(QWidget* dialog, const char* name) {
        // Searches the whole tree below the dialog, so controls on pages that are not shown are
        // found too. A control of the right name but another class counts as not found.
        T* child = dialog->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Members are destroyed in reverse order: first the project, then the environment, and last
    // the folder that the project's paths point into.
    testsupport::ScopedTempFolder temp_{"options"};
    testsupport::ScopedEnv env_;
    std::unique_ptr<CAlbumProject> project_;
};

TEST_F(OptionsDialogTest, OpensOnGeneralWithNothingSelectedAndListSwitchesPages) {
    CDlgOptions dialog(*project_);
    // The list has no selected row although General is already shown, so code must not take the
    // page from the list's row alone.
    EXPECT_EQ(dialog.PageList()->currentRow(), -1);
    EXPECT_EQ(dialog.CurrentPage(), CDlgOptions::kGeneral);
    EXPECT_EQ(dialog.CaptionLabel()->GetText(), QStringLiteral("Gerneral options"));
    EXPECT_EQ(dialog.PageList()->width(), CDlgOptions::kListWidth);
    ASSERT_EQ(dialog.PageList()->count(), 3);
    EXPECT_EQ(dialog.PageList()->item(1)->text(), QStringLiteral("Flash Control"));

    struct Case {
        int row;
        int page;
        const char* caption;
    };
    // Starting with row 2 makes every step a real change of page; row 0 first would select
    // General, which is already open.
    for (const Case& c : {Case{2, CDlgOptions::kBackgroundMusic, "Background Music Options"},
                          Case{1, CDlgOptions::kFlashControl, "Flash Control Options"},
                          Case{0, CDlgOptions::kGeneral, "Gerneral options"}}) {
        dialog.PageList()->setCurrentRow(c.row);
        EXPECT_EQ(dialog.CurrentPage(), c.page) << c.row;
        EXPECT_EQ(dialog.CaptionLabel()->GetText(), QString::fromUtf8(c.caption));
    }
    // Losing the selection keeps the page shown.
    dialog.PageList()->setCurrentRow(-1);
    EXPECT_EQ(dialog.CurrentPage(), CDlgOptions::kGeneral);
}

TEST_F(OptionsDialogTest, OkStoresEveryPageAndTheValuesSurviveARestart) {
    // Both folder names contain a space, which has to survive the way into the settings file and
    // back.
    const std::string output = temp_ / "my output";
    const std::string work = temp_ / "my temp";
    {
        // The dialog lives in a block of its own, so it is gone before the project is checked and
        // nothing can be read from its controls by mistake.
        CDlgOptions dialog(*project_);
        Find<QLineEdit>(&dialog, "defaultUrl")->setText(QStringLiteral("https://example.org/a"));
        Find<QComboBox>(&dialog, "urlTarget")->setCurrentIndex(2);
        Find<QCheckBox>(&dialog, "useTitle")->setChecked(false);
        Find<QCheckBox>(&dialog, "truncateMusic")->setChecked(false);
        Find<QLineEdit>(&dialog, "outputFolder")->setText(QString::fromStdString(output));
        Find<QLineEdit>(&dialog, "tempFolder")->setText(QString::fromStdString(work));
        Find<QCheckBox>(&dialog, "checkNewVersion")->setChecked(false);
        Find<QCheckBox>(&dialog, "openService")->setChecked(false);
        Find<QLineEdit>(&dialog, "jpegQuality")->setText(QStringLiteral("93"));
        Find<QCheckBox>(&dialog, "autoPlay")->setChecked(false);
        Find<QCheckBox>(&dialog, "enableUrl")->setChecked(false);
        // Positions are translated before they are stored: slider step 4 becomes 160, the first
        // sample rate becomes 22050 and the first channel entry becomes stereo 0.
        Find<QSlider>(&dialog, "bitrate")->setValue(4);
        Find<QComboBox>(&dialog, "sampleRate")->setCurrentIndex(0);
        Find<QComboBox>(&dialog, "channel")->setCurrentIndex(0);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(project_->GetDefaultURL(), "https://example.org/a");
    EXPECT_EQ(project_->nDefaultURLTarget, 2);
    EXPECT_EQ(project_->bUseTitle, 0);
    EXPECT_EQ(project_->bTruncateMusic, 0);
    // The project adds a slash to a folder typed without one.
    EXPECT_EQ(project_->GetOutputFolder(), output + "/");
    EXPECT_TRUE(std::filesystem::is_directory(output)) << "the output folder is made when set";
    EXPECT_EQ(project_->GetTempFolder(), work + "/");
    EXPECT_EQ(project_->bCheckNewVersion, 0);
    EXPECT_EQ(project_->bOpenNimbalo, 0);
    EXPECT_EQ(project_->GetJpegQuality(), 93);
    EXPECT_EQ(project_->GetAutoPlay(), 0);
    // The test never touches this option, so OK must leave it at its default of 1.
    EXPECT_EQ(project_->GetAutoRepeat(), 1);
    EXPECT_EQ(project_->GetEnableURL(), 0);
    EXPECT_EQ(project_->GetBitrate(), 160);
    EXPECT_EQ(project_->GetSampleRate(), 22050);
    EXPECT_EQ(project_->GetStereo(), 0);

    // The program ends (settings saved) and starts again with a fresh project.
    ASSERT_TRUE(project_->SaveSettings());
    EXPECT_TRUE(std::filesystem::exists(temp_ / "config/Qorvex/Pictavo Professional.conf"));
    // A second project shares no values with project_, so whatever the next dialog shows must have
    // come from the file.
    CAlbumProject restarted;
    ASSERT_TRUE(restarted.LoadSettings(1280, 1024));
    CDlgOptions again(restarted);
    EXPECT_EQ(Find<QLineEdit>(&again, "defaultUrl")->text(),
              QStringLiteral("https://example.org/a"));
    EXPECT_EQ(Find<QComboBox>(&again, "urlTarget")->currentIndex(), 2);
    EXPECT_FALSE(Find<QCheckBox>(&again, "useTitle")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(&again, "truncateMusic")->isChecked());
    // Compared by its beginning only, because the stored path has gained a slash at the end.
    EXPECT_TRUE(
        Find<QLineEdit>(&again, "outputFolder")->text().startsWith(QString::fromStdString(output)));
    EXPECT_TRUE(
        Find<QLineEdit>(&again, "tempFolder")->text().startsWith(QString::fromStdString(work)));
    EXPECT_FALSE(Find<QCheckBox>(&again, "checkNewVersion")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(&again, "openService")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(&again, "jpegQuality")->text(), QStringLiteral("93"));
    EXPECT_EQ(Find<QSlider>(&again, "bitrate")->value(), 4);
    // Nobody moved the slider in this dialog, so the description must be set from the loaded bit
    // rate as well as on a move.
    EXPECT_EQ(Find<QLabel>(&again, "description")->text(),
              QStringLiteral("Highest quality, highest Size (160kbps)"));
    EXPECT_EQ(Find<QComboBox>(&again, "sampleRate")->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>(&again, "channel")->currentIndex(), 0);
}

TEST_F(OptionsDialogTest, DamagedSettingsFileShowsDefaultsForTheBadValuesAndKeepsTheRest) {
    // The path depends on the environment set in SetUp, so it leads into the temporary folder.
    const std::string file = CRegistryStore::FilePathForKey(CAppSettings::kKeyPath);
    ASSERT_FALSE(file.empty());
    // The settings folder has to exist first, because opening an ofstream does not create
    // directories.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::vector<CRegistryStore::Value> values = {
        {"Bitrate", std::uint32_t{160}},
        {"DefaultURL", std::string("https://kept.example/")},
        {"JPEGQuality", std::string("ninety")},  // wrong type
        {"Stereo", std::string("yes")},          // wrong type
    };
    std::string text = CRegistryStore::Serialize(values);
    // UseTitle appears only in this unreadable form, so the check box must show its default, which
    // is on.
    text += "UseTitle\x01\x02 garbage without a type\n";
    text += text.substr(0, text.size() / 3);  // a line cut in the middle
    std::ofstream(file, std::ios::binary) << text;

    // project_ loaded its settings in SetUp, before this file was written, so a new project has to
    // read it.
    CAlbumProject project;
    project.LoadSettings(1280, 1024);
    CDlgOptions dialog(project);
    EXPECT_EQ(Find<QSlider>(&dialog, "bitrate")->value(), 4);
    EXPECT_EQ(Find<QLineEdit>(&dialog, "defaultUrl")->text(),
              QStringLiteral("https://kept.example/"));
    // The entry holds text where a number belongs, so the default of 85 is shown. In the same way
    // the channel falls back to index 1, stereo.
    EXPECT_EQ(Find<QLineEdit>(&dialog, "jpegQuality")->text(), QStringLiteral("85"));
    EXPECT_EQ(Find<QComboBox>(&dialog, "channel")->currentIndex(), 1);
    EXPECT_TRUE(Find<QCheckBox>(&dialog, "useTitle")->isChecked());
}

TEST_F(OptionsDialogTest, BitRateOutsideTheTableShowsTheMiddleStepAndOkStores112) {
    // 100 is not among the slider's rates. The slider falls back to step 2 while the description
    // still gives the project's real value; only OK replaces it with the rate of step 2, which is
    // 112.
    project_->SetBitrate(100);
    CDlgOptions dialog(*project_);
    EXPECT_EQ(Find<QSlider>(&dialog, "bitrate")->value(), 2);
    EXPECT_EQ(Find<QLabel>(&dialog, "description")->text(),
              QStringLiteral("Normal quality, Normal Size (100kbps)"));
    EXPECT_EQ(project_->GetBitrate(), 100) << "showing the page stores nothing";
    dialog.accept();
    EXPECT_EQ(project_->GetBitrate(), 112);
}

TEST_F(OptionsDialogTest, SampleRateOutsideTheTableSelectsNoneAndOkKeepsIt) {
    project_->SetSampleRate(32000);
    CDlgOptions dialog(*project_);
    EXPECT_EQ(Find<QComboBox>(&dialog, "sampleRate")->currentIndex(), -1);
    dialog.accept();
    EXPECT_EQ(project_->GetSampleRate(), 32000);
}

TEST_F(OptionsDialogTest, SliderStoresAtOnceAndCancelKeepsIt) {
    CDlgOptions dialog(*project_);
    dialog.PageList()->setCurrentRow(2);
    auto* slider = Find<QSlider>(&dialog, "bitrate");
    slider->setValue(0);
    EXPECT_EQ(project_->GetBitrate(), 64);
    EXPECT_EQ(Find<QLabel>(&dialog, "description")->text(),
              QStringLiteral("Lowest quality, Smallest Size (64kbps)"));
    // Changed but not stored: the channel waits for OK, so reject() leaves stereo at 1 while the
    // slider's 64 stays.
    Find<QComboBox>(&dialog, "channel")->setCurrentIndex(0);
    dialog.reject();
    EXPECT_EQ(project_->GetBitrate(), 64);
    EXPECT_EQ(project_->GetStereo(), 1) << "Cancel stores nothing else";
}

TEST_F(OptionsDialogTest, JpegQualityOutsideTheRangeIsToldAndStoredAs85) {
    struct Case {
        const char* typed;
        int before;
        int stored;
        const char* message;
    };
    // The two kinds of bad input end differently. A number outside the range is stored as 85,
    // while text that is no number keeps the earlier value; starting from 90 instead of 85 tells
    // the two apart. The limits 50 and 100 are themselves accepted without a message.
    for (const Case& c : {Case{"30", 90, 85, "Please enter an integer between 50 and 100."},
                          Case{"101", 90, 85, "Please enter an integer between 50 and 100."},
                          Case{"abc", 90, 90, "Please enter an integer."},
                          Case{"50", 90, 50, nullptr}, Case{"100", 90, 100, nullptr}}) {
        project_->SetJpegQuality(c.before);
        CDlgOptions dialog(*project_);
        Find<QLineEdit>(&dialog, "jpegQuality")->setText(QString::fromUtf8(c.typed));
        QString shown;
        bool answered = false;
        if (c.message) {
            // The handler runs inside accept(), so the variables it writes are declared before it
            // and outlive that call.
            AnswerNextModal(
                [&shown](QWidget* modal) {
                    // The window is closed even if it is not a message box; otherwise accept()
                    // would not return.
                    auto* box = qobject_cast<QMessageBox*>(modal);
                    if (box) shown = box->text();
                    modal->close();
                },
                &answered);
        }
        dialog.accept();
        EXPECT_EQ(answered, c.message != nullptr) << c.typed;
        if (c.message) {
            EXPECT_EQ(shown, QString::fromUtf8(c.message)) << c.typed;
        }
        EXPECT_EQ(project_->GetJpegQuality(), c.stored) << c.typed;
    }
}

TEST_F(OptionsDialogTest, QualitySpinButtonsStepWithinTheRange) {
    // From 99 the first click reaches 100 and the second shows that the value stops there.
    project_->SetJpegQuality(99);
    CDlgOptions dialog(*project_);
    auto* edit = Find<QLineEdit>(&dialog, "jpegQuality");
    auto* up = Find<QAbstractButton>(&dialog, "qualityUp");
    up->click();
    EXPECT_EQ(edit->text(), QStringLiteral("100"));
    up->click();
    EXPECT_EQ(edit->text(), QStringLiteral("100"));
    edit->setText(QStringLiteral("50"));
    Find<QAbstractButton>(&dialog, "qualityDown")->click();
    EXPECT_EQ(edit->text(), QStringLiteral("50"));
}

TEST_F(OptionsDialogTest, CheckOpensTheTypedLinkOrAsksForOne) {
    CDlgOptions dialog(*project_);
    std::vector<std::string> opened;
    // Records the links instead of starting a browser. Returning true reports each one as opened,
    // so a failure message can only come from the page's own check.
    dialog.GeneralPage()->SetLinkOpener([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    auto* edit = Find<QLineEdit>(&dialog, "defaultUrl");
    // Blanks alone count as no link, so the page asks for one and the opener is not called.
    edit->setText(QStringLiteral("  "));
    QString shown;
    bool answered = false;
    AnswerNextModal(
        [&shown](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) shown = box->text();
            modal->close();
        },
        &answered);
    Find<QPushButton>(&dialog, "check")->click();
    EXPECT_TRUE(answered);
    EXPECT_EQ(shown, QStringLiteral("Please enter a valid URL."));
    EXPECT_TRUE(opened.empty());

    edit->setText(QStringLiteral("https://example.org/photos"));
    Find<QPushButton>(&dialog, "check")->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.org/photos");

    // A site typed without its scheme opens as a web address.
    edit->setText(QStringLiteral("www.example.com"));
    Find<QPushButton>(&dialog, "check")->click();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], "http://www.example.com");

    // A link that cannot be opened says why instead of doing nothing.
    edit->setText(QStringLiteral("javascript:alert(1)"));
    // Both still hold the result of the first message box and would hide a second one that fails
    // to appear.
    answered = false;
    shown.clear();
    AnswerNextModal(
        [&shown](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) shown = box->text();
            modal->close();
        },
        &answered);
    Find<QPushButton>(&dialog, "check")->click();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(shown.contains(QStringLiteral("javascript:alert(1)"))) << shown.toStdString();
    // The count has not grown, so the link was refused before it reached the opener.
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(OptionsDialogTest, BrowseStoresTheChosenFolderAtOnceEvenOnCancel) {
    const std::string chosen = temp_ / "picked";
    // The folder must exist before the picker opens, because the handler looks it up in the
    // picker's file system model.
    std::filesystem::create_directories(chosen);
    CDlgOptions dialog(*project_);
    bool answered = false;
    AnswerNextModal(
        [&chosen](QWidget* modal) {
            auto* tree = modal->findChild<QTreeView*>(QStringLiteral("folders"));
            auto* model = qobject_cast<QFileSystemModel*>(tree->model());
            // Making the folder the current item is what chooses it; accept() on the picker then
            // hands it over as its OK button would.
            tree->setCurrentIndex(model->index(QString::fromStdString(chosen)));
            qobject_cast<QDialog*>(modal)->accept();
        },
        &answered);
    Find<QPushButton>(&dialog, "browseOutput")->click();
    ASSERT_TRUE(answered);
    EXPECT_EQ(Find<QLineEdit>(&dialog, "outputFolder")->text(), QString::fromStdString(chosen));
    // The project already holds the folder, with the slash it adds, before the dialog has been
    // closed; the edit field shows the path without it.
    EXPECT_EQ(project_->GetOutputFolder(), chosen + "/");
    dialog.reject();
    EXPECT_EQ(project_->GetOutputFolder(), chosen + "/");
}

// Fault: OK with a cleared or relative folder stored nothing for it without a word and closed
// the dialog as if the folder had been taken.
TEST_F(OptionsDialogTest, AnEmptyOrRelativeFolderIsRefusedAndTheDialogStaysOpen) {
    struct Case {
        const char* name;
        const char* edit;
        const char* typed;
        // Only the beginning of the message is compared, so more text may follow it.
        const char* told;
    };
    // Blanks are treated like an empty field. A leading ~ is not expanded, so "~/scratch" is
    // refused as a path that is not full.
    const Case cases[] = {
        {"output cleared", "outputFolder", "",
         "Please enter the output folder: it cannot be empty."},
        {"output blank", "outputFolder", "   ",
         "Please enter the output folder: it cannot be empty."},
        {"output relative", "outputFolder", "relative/output",
         "The output folder \"relative/output\" is not a full path."},
        {"temporary cleared", "tempFolder", "",
         "Please enter the temporary folder: it cannot be empty."},
        {"temporary relative", "tempFolder", "~/scratch",
         "The temporary folder \"~/scratch\" is not a full path."},
    };
    // Kept to show that a refused OK changes neither folder, and to undo each case's accepted
    // folder at the end of the loop.
    const std::string output = project_->GetOutputFolder();
    const std::string work = project_->GetTempFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project_->SetJpegQuality(90);
        CDlgOptions dialog(*project_);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The user is on another page, changes the quality there and the folder on General.
        Find<QLineEdit>(&dialog, "jpegQuality")->setText(QStringLiteral("70"));
        auto* edit = Find<QLineEdit>(&dialog, c.edit);
        edit->selectAll();
        // The field is cleared and filled through key events, as a user would do it. For an empty
        // text, keyClicks sends nothing and the field stays empty.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        // OK is pressed while the bad field is out of sight, so the dialog has to go back to
        // General by itself.
        dialog.PageList()->setCurrentRow(CDlgOptions::kBackgroundMusic);
        auto* buttons = Find<QDialogButtonBox>(&dialog, "buttons");
        QString shown, caption;
        bool answered = false;
        AnswerNextModal(
            [&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    shown = box->text();
                    caption = box->windowTitle();
                }
                modal->close();
            },
            &answered);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_TRUE(answered);
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.told))) << shown.toStdString();
        EXPECT_EQ(caption, QStringLiteral("Pictavo Professional"));
        // Still open, on General, with the cursor in the refused folder, and nothing stored.
        EXPECT_TRUE(dialog.isVisible());
        // Rejected is 0, which is also the result of a dialog that has not been closed yet, so
        // only the visibility check above shows that it is still open.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(dialog.CurrentPage(), CDlgOptions::kGeneral);
        // The dialog's own focusWidget() is asked, which names the focused child even when the
        // window is not the active one.
        EXPECT_EQ(dialog.focusWidget(), edit);
        EXPECT_EQ(project_->GetOutputFolder(), output);
        EXPECT_EQ(project_->GetTempFolder(), work);
        // The 70 typed for the quality is valid, yet it is not stored: one refused folder holds
        // back the values of all pages.
        EXPECT_EQ(project_->GetJpegQuality(), 90);

        // A full path is taken and closes the dialog.
        const std::string fixed = temp_ / (std::string("fixed-") + c.edit);
        // With the old text selected, the first key typed replaces it.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(fixed));
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(std::string(c.edit) == "outputFolder" ? project_->GetOutputFolder()
                                                        : project_->GetTempFolder(),
                  fixed + "/");
        // The quality typed before the refusal was kept in its field and is stored now.
        EXPECT_EQ(project_->GetJpegQuality(), 70);
        // The next case must start from the same folders; the quality is reset at the top of the
        // loop.
        project_->SetOutputFolder(output);
        project_->SetTempFolder(work);
    }
}

TEST_F(OptionsDialogTest, ScreenshotsOfTheThreePages) {
    project_->SetDefaultURL("https://www.example.org/gallery");
    CDlgOptions dialog(*project_);
    dialog.resize(620, 440);
    dialog.show();
    // Pictures are written only if this variable names a folder. Without it the test still checks
    // that each page renders and that its caption starts in the deep colour.
    const QString folder = qEnvironmentVariable("PICTAVO_SCREENSHOT_DIR");
    const char* names[3] = {"options-general.png", "options-flash-control.png",
                            "options-background-music.png"};
    for (int row = 0; row < 3; ++row) {
        dialog.PageList()->setCurrentRow(row);
        // Runs the event loop for a moment so that the page change and its layout take effect
        // before the grab.
        QTest::qWait(20);
        const QImage shot = dialog.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        // The caption strip starts steel blue at its left edge.
        const QPoint captionAt = dialog.CaptionLabel()->mapTo(&dialog, QPoint(1, 1));
        const QColor left = shot.pixelColor(captionAt);
        EXPECT_EQ(left, QColor::fromRgb(app::CGradientLabel::kDeep));
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            // The names are in the order of the list's rows: General, Flash Control, Background
            // Music.
            EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + QString::fromUtf8(names[row])));
        }
    }
}

}  // namespace
