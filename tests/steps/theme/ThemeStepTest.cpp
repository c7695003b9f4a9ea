// The classic theme step: the theme catalogue page, the Flash options page with its range
// checks and size lock, and the style container keeping music and options in step.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "PhotoStepFixtures.h"
#include "document/ThemeCatalogue.h"
#include "steps/music/CDialogThemeMusic.h"
#include "steps/theme/CDialogStepTheme.h"
#include "steps/theme/CDialogStepThemeContainer.h"
#include "steps/theme/CDialogThemeOption.h"
#include "steps/theme/CDialogThemeTemplate.h"
#include "steps/theme/CThumbnailListBox.h"
#include "steps/theme/ThemeListModel.h"
#include "widgets/controls/ColorPickerButton.h"
#include "widgets/controls/ImageButtonStrip.h"
#include "widgets/core/PageFactory.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/options/DlgOptions.h"

namespace {

using namespace photofixtures;

// Stands in for the two music pages of the style panes: a list copied from and to the
// project on request, as those pages do, entered in the registry under `key`.
class MusicPage : public QWidget, public app::IProjectPage {
    Q_OBJECT
public:
    MusicPage(CAlbumProject& project, const QString& key, QWidget* parent)
        : QWidget(parent), project_(project) {
        app::GetUIDataManager().RegisterProjectPage(key, this);
    }
    void LoadPageFromProject() override { files = project_.GetMusicList(); }
    app::PageStore StorePageToProject() override {
        project_.GetMusicList() = files;
        return app::PageStore::Stored();
    }
    std::vector<std::string> files;

private:
    CAlbumProject& project_;
};

// Stands in for the template property window: items 9011-9013 against the project.
class TemplateValues : public QWidget, public app::IProjectPage {
    Q_OBJECT
public:
    explicit TemplateValues(CAlbumProject& project) : project_(project) {
        app::GetUIDataManager().RegisterProjectPage(QStringLiteral("CThemeTemplateManagerUIWnd"),
                                                    this);
    }
    void LoadPageFromProject() override {
        background = project_.GetBackgroundColor();
        project_.GetDurations(transition, show);
    }
    app::PageStore StorePageToProject() override {
        project_.SetBackgroundColor(background);
        project_.SetDurations(transition, show);
        return app::PageStore::Stored();
    }
    COLORREF background = 0;
    int transition = 0, show = 0;

private:
    CAlbumProject& project_;
};

class ThemeStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::GetUIDataManager().Clear();
        app::ClearPageFactories();
    }
    void TearDown() override {
        app::GetUIDataManager().Clear();
        app::ClearPageFactories();
    }
    void Choose(steps::CDialogThemeTemplate* page, const QString& name) {
        QAbstractItemModel* model = page->List()->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->index(i, 0).data(Qt::AccessibleTextRole).toString() == name) {
                page->List()->setCurrentIndex(model->index(i, 0));
                return;
            }
        }
        FAIL() << "no theme " << name.toStdString();
    }
    // The real music pane, as the shell registers it, with two songs of the project, for
    // screenshots that show the step as a user sees it.
    void UseMusicPane() {
        for (const char* name : {"Morning Swim.wav", "Evening by the Fire.wav"}) {
            std::filesystem::create_directories(home_.Path() + "/Music");
            const std::string path = home_.Path() + "/Music/" + name;
            WriteSilentWav(path, std::string(name).size() * 1.0);
            project_.GetMusicList().push_back(path);
        }
        app::RegisterPageFactory("CDialogThemeMusic", [this](QWidget* parent) {
            return new steps::CDialogThemeMusic(project_, parent);
        });
    }
    // A 16-bit stereo 44.1 kHz WAV of silence lasting `seconds`.
    static void WriteSilentWav(const std::string& path, double seconds) {
        const std::uint32_t bytes = static_cast<std::uint32_t>(seconds * 44100) * 4;
        std::ofstream out(path, std::ios::binary);
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out << "RIFF";
        u32(36 + bytes);
        out << "WAVEfmt ";
        u32(16);
        u16(1);
        u16(2);
        u32(44100);
        u32(176400);
        u16(4);
        u16(16);
        out << "data";
        u32(bytes);
        const std::string silence(bytes, '\0');
        out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
    }
    TestHome home_;
    CAlbumProject project_;
};

TEST_F(ThemeStepTest, CatalogueListsEveryThemeAndAChoiceGoesIntoTheProject) {
    steps::CDialogStepTheme page(project_);
    steps::CDialogThemeTemplate* themes = page.Themes();
    ASSERT_EQ(themes->List()->model()->rowCount(), 57);
    EXPECT_TRUE(themes->CatalogueProblem().isEmpty());
    EXPECT_EQ(themes->List()->model()->index(0, 0).data().toString(), "01.Page");
    EXPECT_EQ(themes->DecorationCombo()->count(), 10);
    EXPECT_EQ(themes->DecorationCombo()->itemText(6), "Snow Dropping");
    project_.SetModified(0);
    Choose(themes, "Film");
    EXPECT_EQ(project_.GetThemeId(), 10);
    EXPECT_EQ(project_.GetShowThumbnails(), 1);
    EXPECT_TRUE(project_.IsModified());

    // The decoration picked becomes the next project's; this project's changes when stored.
    themes->DecorationCombo()->setCurrentIndex(6);
    themes->OnDecorationChanged();
    EXPECT_EQ(project_.GetDecoration(), 6);
    EXPECT_NE(project_.GetDecorationId(), 6);
    EXPECT_FALSE(themes->SaveToProject().refused);
    EXPECT_EQ(project_.GetDecorationId(), 6);
}

TEST_F(ThemeStepTest, AThemeNumberBeyondTheListWrapsIntoIt) {
    project_.SetThemeId(60);
    steps::CDialogThemeTemplate page(project_);
    EXPECT_EQ(page.List()->currentIndex().row(), 3);
    EXPECT_EQ(project_.GetThemeId(), 3);
}

TEST_F(ThemeStepTest, AFixedSizeThemeLocksWidthAndHeight) {
    project_.SetMovieSize(800, 600);
    UseMusicPane();
    steps::CDialogStepTheme page(project_);
    page.resize(1000, 700);
    page.show();
    steps::CDialogThemeOption* options = page.Options();
    Choose(page.Themes(), "Photo Album");
    EXPECT_FALSE(options->WidthEdit()->isEnabled());
    EXPECT_FALSE(options->HeightEdit()->isEnabled());
    EXPECT_EQ(options->WidthEdit()->text(), "640");
    EXPECT_EQ(options->HeightEdit()->text(), "480");
    EXPECT_EQ(project_.GetPhotoWidth(), 262);
    EXPECT_EQ(project_.GetPhotoHeight(), 312);
    SaveScreenshot(page, "theme-step-fixed-size.png");
    EXPECT_FALSE(options->SaveToProject().refused);
    int w = 0, h = 0;
    project_.GetMovieSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);

    // A theme that is not fixed unlocks them with their last values.
    Choose(page.Themes(), "Page");
    EXPECT_TRUE(options->WidthEdit()->isEnabled());
    EXPECT_TRUE(options->HeightEdit()->isEnabled());
    EXPECT_EQ(options->WidthEdit()->text(), "640");
    EXPECT_EQ(project_.GetPhotoWidth(), 640);
}

TEST_F(ThemeStepTest, OutOfRangeSizesAndRatesAreRefusedWithTheirRange) {
    project_.SetMovieSize(640, 480);
    project_.SetFrameRate(25);
    steps::CDialogThemeOption page(project_);
    struct Case {
        QLineEdit* edit;
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {page.WidthEdit(), "5000", "Width must be between 18 and 2880 pixels."},
        {page.HeightEdit(), "3", "Height must be between 18 and 2880 pixels."},
        {page.FrameRateEdit(), "0", "Frame rate must be between 1 and 120 frames per second."},
        {page.FrameRateEdit(), "", "Frame rate must be between 1 and 120 frames per second."},
    };
    for (const Case& k : cases) {
        page.LoadFromProject();
        k.edit->clear();
        QTest::keyClicks(k.edit, k.text);
        EXPECT_EQ(page.Problem(), k.reason);
        const app::PageStore stored = page.SaveToProject();
        EXPECT_TRUE(stored.refused) << k.text;
        EXPECT_EQ(stored.reason, k.reason);
        int w = 0, h = 0;
        project_.GetMovieSize(w, h);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        EXPECT_EQ(project_.GetFrameRate(), 25);
    }
    // Letters cannot be typed at all.
    page.LoadFromProject();
    page.WidthEdit()->clear();
    QTest::keyClicks(page.WidthEdit(), "abc");
    EXPECT_EQ(page.WidthEdit()->text(), "");
    // Values inside the limits are stored.
    page.WidthEdit()->setText("2880");
    page.FrameRateEdit()->setText("120");
    EXPECT_FALSE(page.SaveToProject().refused);
    EXPECT_EQ(project_.GetFrameRate(), 120);
    EXPECT_TRUE(page.Problem().isEmpty());
}

// The options page stores only the fields the user changed since it showed the project: the
// values the project took meanwhile (a title from the photos' folder, a size from another
// page) stay, and a field typed wins over them.
TEST_F(ThemeStepTest, OptionsLeftAloneDoNotUndoTheProjectsNewerValues) {
    project_.SetTitle(CAlbumProject::kDefaultTitle);
    project_.SetMovieSize(640, 480);
    project_.SetDurations(2, 5);
    project_.SetBackgroundColor(0x000000);
    steps::CDialogThemeOption page(project_);
    project_.SetTitle("Rome");
    project_.SetMovieSize(800, 600);
    project_.SetDurations(3, 8);
    project_.SetBackgroundColor(0x112233);
    project_.SetAutoPlay(project_.GetAutoPlay() ? 0 : 1);
    const int autoPlay = project_.GetAutoPlay();
    EXPECT_FALSE(page.SaveToProject().refused);
    EXPECT_EQ(project_.GetTitle(), "Rome");
    int w = 0, h = 0, t = 0, s = 0;
    project_.GetMovieSize(w, h);
    project_.GetDurations(t, s);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(t, 3);
    EXPECT_EQ(s, 8);
    EXPECT_EQ(project_.GetBackgroundColor(), 0x112233u);
    EXPECT_EQ(project_.GetAutoPlay(), autoPlay);

    page.TitleEdit()->setText(QStringLiteral("Venice"));
    page.HeightEdit()->setText(QStringLiteral("500"));
    EXPECT_FALSE(page.SaveToProject().refused);
    EXPECT_EQ(project_.GetTitle(), "Venice");
    project_.GetMovieSize(w, h);
    EXPECT_EQ(w, 640);  // the width the page shows goes with the height typed
    EXPECT_EQ(h, 500);
}

TEST_F(ThemeStepTest, StoringTheOptionsCopiesTheColourIntoEveryPhoto) {
    for (int i = 0; i < 2; ++i) project_.AddPhoto(project_.CreatePhotoNode("/none/p.jpg"));
    project_.GetPhoto(0)->bBackgroundChanged = 1;
    project_.SetDurations(2, 15);
    steps::CDialogThemeOption page(project_);
    EXPECT_EQ(page.TransitionCombo()->currentText(), "2 seconds");
    EXPECT_EQ(page.ShowCombo()->currentText(), "15 seconds");
    (void)page.SaveToProject();  // the colour left alone: the photos keep their flags
    EXPECT_EQ(project_.GetPhoto(0)->bBackgroundChanged, 1);
    EXPECT_EQ(project_.GetPhoto(1)->bBackgroundChanged, 0);
    int t = 0, s = 0;
    project_.GetDurations(t, s);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(s, 15);
    page.ColorButton()->crColor = 0x123456;
    (void)page.SaveToProject();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(project_.GetPhoto(i)->bBackgroundChanged, 1);
        EXPECT_EQ(project_.GetPhoto(i)->crBackground, 0x123456u);
    }
    EXPECT_EQ(project_.GetBackgroundColor(), 0x123456u);
}

TEST_F(ThemeStepTest, StyleSwitchKeepsMusicListsAndOptionsInStepBothWays) {
    MusicPage* newMusic = nullptr;
    app::RegisterPageFactory("CDialogThemeMusic", [this](QWidget* parent) {
        return new MusicPage(project_, "CDialogThemeMusic", parent);
    });
    app::RegisterPageFactory("CDialogStepThemeNew", [this, &newMusic](QWidget* parent) {
        auto* page = new QWidget(parent);
        newMusic = new MusicPage(project_, "CDialogStepThemeNewBkMusic", page);
        return page;
    });
    TemplateValues values(project_);
    project_.SetThemeStyle(0);
    steps::CDialogStepThemeContainer container(project_);
    container.resize(1000, 760);
    container.show();
    auto* oldMusic = qobject_cast<MusicPage*>(container.ClassicPage()->Music());
    ASSERT_NE(oldMusic, nullptr);
    ASSERT_NE(newMusic, nullptr);
    EXPECT_TRUE(container.ClassicPage()->isVisible());
    EXPECT_FALSE(container.Strip()->IsButtonEnabled(0));

    // Classic to template: a file added and a colour chosen on the classic side show there.
    oldMusic->files = {"/music/a.mp3"};
    container.ClassicPage()->Options()->ColorButton()->crColor = 0x00FF00;
    QTest::mouseClick(container.Strip(), Qt::LeftButton, Qt::NoModifier, QPoint(158 + 80, 20));
    ASSERT_TRUE(WaitUntil([&] { return project_.GetThemeStyle() == 1; }, 5000));
    EXPECT_TRUE(container.TemplatePage()->isVisible());
    EXPECT_FALSE(container.ClassicPage()->isVisible());
    EXPECT_EQ(newMusic->files, std::vector<std::string>{"/music/a.mp3"});
    EXPECT_EQ(values.background, 0x00FF00u);
    EXPECT_FALSE(container.Strip()->IsButtonEnabled(1));

    // The current style's button does not react.
    QTest::mouseClick(container.Strip(), Qt::LeftButton, Qt::NoModifier, QPoint(158 + 80, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(project_.GetThemeStyle(), 1);

    // Template back to classic: the file deleted and the colour changed there show here.
    newMusic->files.clear();
    values.background = 0x0000FF;
    values.transition = 4;
    QTest::mouseClick(container.Strip(), Qt::LeftButton, Qt::NoModifier, QPoint(80, 20));
    ASSERT_TRUE(WaitUntil([&] { return project_.GetThemeStyle() == 0; }, 5000));
    EXPECT_TRUE(oldMusic->files.empty());
    EXPECT_EQ(container.ClassicPage()->Options()->ColorButton()->crColor, 0x0000FFu);
    EXPECT_EQ(container.ClassicPage()->Options()->TransitionCombo()->currentText(), "4 seconds");

    // Leaving the step with the template style shown copies its list to the classic side.
    container.SwitchStyle(1);
    newMusic->files = {"/music/b.mp3"};
    container.SyncMusicLists();
    EXPECT_EQ(oldMusic->files, std::vector<std::string>{"/music/b.mp3"});
}

TEST_F(ThemeStepTest, WithoutTheOtherPagesTheContainerShowsPlaceholdersAndSwitchesQuietly) {
    project_.SetThemeStyle(1);
    steps::CDialogStepThemeContainer container(project_);
    container.resize(1000, 760);
    container.show();
    EXPECT_TRUE(container.TemplatePage()->isVisible());
    auto* placeholder = qobject_cast<QLabel*>(container.TemplatePage());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->text().contains("not available"));
    // The music pane's place is held; no music page stands in it, so the shell, which stores
    // and loads project pages, finds none there and says so instead of storing nothing.
    EXPECT_EQ(container.ClassicPage()->Music()->height(), steps::CDialogStepTheme::kMusicHeight);
    EXPECT_NE(app::GetUIDataManager().LookupWindow("CDialogThemeMusic"), nullptr);
    EXPECT_EQ(app::GetUIDataManager().LookupProjectPage("CDialogThemeMusic"), nullptr);
    container.SwitchStyle(0);
    EXPECT_EQ(project_.GetThemeStyle(), 0);
    EXPECT_TRUE(container.ClassicPage()->isVisible());
    project_.SetThemeStyle(1);
    container.ShowStylePage();
    EXPECT_TRUE(container.TemplatePage()->isVisible());
    container.SwitchStyle(7);  // no such style: nothing
    EXPECT_EQ(project_.GetThemeStyle(), 1);
}

TEST_F(ThemeStepTest, ADamagedThemeCatalogueGivesAnEmptyListAndAReason) {
    testsupport::ScopedTempFolder app("themeapp");
    testsupport::ScopedEnv env;
    std::filesystem::create_directories(app / "theme");
    std::ofstream(app / "theme/theme.xml") << "<Pictavo_Theme Theme_count=\"3\"><theme_";
    env.Set("PICTAVO_APP_FOLDER", app.Path());
    project_.SetThemeId(2);
    steps::CDialogThemeTemplate page(project_);
    EXPECT_EQ(page.List()->model()->rowCount(), 0);
    EXPECT_FALSE(page.CatalogueProblem().isEmpty());
    auto* reason = page.findChild<QLabel*>("catalogueProblem");
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->text(), page.CatalogueProblem());
    page.ApplySelectedTheme();  // nothing selected: nothing happens
    EXPECT_EQ(project_.GetThemeId(), 2);
}

// The picture of the step shows the project: its title, its theme marked in the list, its
// music listed.
TEST_F(ThemeStepTest, ScreenshotOfTheClassicThemeStepShowsTheProject) {
    project_.SetTitle("Summer by the Lake");
    project_.SetThemeId(10);
    UseMusicPane();
    steps::CDialogStepThemeContainer container(project_);
    container.resize(1000, 720);
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    steps::CDialogStepTheme* page = container.ClassicPage();
    EXPECT_EQ(page->Options()->TitleEdit()->text(), "Summer by the Lake");
    auto* music = page->Music()->findChild<QTreeWidget*>("musicList");
    ASSERT_NE(music, nullptr);
    ASSERT_EQ(music->topLevelItemCount(), 2);
    EXPECT_EQ(music->topLevelItem(0)->text(0), "Morning Swim.wav");
    EXPECT_EQ(music->topLevelItem(1)->text(0), "Evening by the Fire.wav");

    steps::CThumbnailListBox* list = page->Themes()->List();
    const QModelIndex film = list->currentIndex();
    ASSERT_EQ(film.row(), 10);
    EXPECT_EQ(film.data().toString(), "11.Film");
    list->scrollTo(film);
    QCoreApplication::processEvents();
    const QImage shot = container.grab().toImage();
    // The chosen theme's cell is drawn in the selection green, its neighbour in grey.
    const QRect cell = list->visualRect(film);
    ASSERT_TRUE(list->viewport()->rect().contains(cell.center()));
    const QPoint corner = list->viewport()->mapTo(&container, cell.topLeft() + QPoint(3, 3));
    EXPECT_EQ(QColor(shot.pixel(corner)), QColor(128, 197, 144));
    const QRect other = list->visualRect(list->model()->index(9, 0));
    if (list->viewport()->rect().contains(other.topLeft() + QPoint(3, 3))) {
        const QPoint grey = list->viewport()->mapTo(&container, other.topLeft() + QPoint(3, 3));
        EXPECT_EQ(QColor(shot.pixel(grey)), QColor(208, 208, 208));
    }
    SaveScreenshot(container, "theme-step-classic.png");
}

// Storing pages that show what the project holds changes nothing: the shell stores every page
// before each way out, and a project the user left alone must not ask to be saved.
TEST_F(ThemeStepTest, StoringWithoutAChangeDoesNotMarkTheProjectModified) {
    struct Case {
        const char* name;
        std::function<void(steps::CDialogStepTheme&)> edit;
        bool modified;
    };
    const Case cases[] = {
        {"nothing", [](steps::CDialogStepTheme&) {}, false},
        {"the project's own theme clicked again",
         [this](steps::CDialogStepTheme& page) { Choose(page.Themes(), "Film"); }, false},
        {"another theme", [this](steps::CDialogStepTheme& page) { Choose(page.Themes(), "Page"); },
         true},
        {"another decoration",
         [](steps::CDialogStepTheme& page) {
             page.Themes()->DecorationCombo()->setCurrentIndex(6);
             page.Themes()->OnDecorationChanged();
         },
         true},
        {"a title typed",
         [](steps::CDialogStepTheme& page) {
             QTest::keyClicks(page.Options()->TitleEdit(), " again");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project_.SetThemeId(10);
        project_.SetDecorationId(2);
        project_.SetTitle("Lake");
        steps::CDialogStepTheme page(project_);
        project_.SetModified(0);
        c.edit(page);
        for (const char* key : {"CDialogThemeOption", "CDialogThemeTemplate"}) {
            app::IProjectPage* stored = app::GetUIDataManager().LookupProjectPage(key);
            ASSERT_NE(stored, nullptr) << key;
            EXPECT_FALSE(stored->StorePageToProject().refused);
            EXPECT_FALSE(stored->StorePageToProject().refused);
        }
        EXPECT_EQ(project_.IsModified() != 0, c.modified);
    }
}

// Answers the Options dialog once with `answer`; any other modal window is a failure and is
// closed, so that a wrong window fails the test instead of hanging it.
class OptionsDialogHand {
public:
    explicit OptionsDialogHand(std::function<void(app::CDlgOptions&)> answer)
        : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (auto* dialog = qobject_cast<app::CDlgOptions*>(modal); dialog && !answered) {
                answered = true;
                answer_(*dialog);
                return;
            }
            ADD_FAILURE() << "unexpected window: " << modal->metaObject()->className();
            modal->close();
        });
        timer_.start(20);
    }
    bool answered = false;

private:
    std::function<void(app::CDlgOptions&)> answer_;
    QTimer timer_;
};

// "More Options..." opens on the ticks the page shows, stored or not; Cancel changes neither
// the page nor the project, OK takes the dialog's choices into both.
TEST_F(ThemeStepTest, MoreOptionsOpensOnThePagesTicksAndCancelChangesNothing) {
    struct Case {
        const char* name;
        bool ok;
    };
    for (const Case c : {Case{"Cancel", false}, Case{"OK", true}}) {
        SCOPED_TRACE(c.name);
        project_.SetAutoPlay(1);
        project_.SetAutoRepeat(0);
        steps::CDialogThemeOption page(project_);
        page.resize(900, steps::CDialogStepTheme::kOptionsHeight);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        project_.SetModified(0);
        // Auto Play unticked on the page, not yet stored.
        page.Option(0)->click();
        ASSERT_FALSE(page.Option(0)->isChecked());
        bool dialogShowedThePage = false;
        OptionsDialogHand hand([&](app::CDlgOptions& dialog) {
            auto* autoPlay = dialog.findChild<QCheckBox*>("autoPlay");
            auto* autoRepeat = dialog.findChild<QCheckBox*>("autoRepeat");
            if (!autoPlay || !autoRepeat) {
                dialog.reject();
                return;
            }
            dialogShowedThePage = !autoPlay->isChecked();
            autoRepeat->setChecked(true);  // a change in the dialog
            if (c.ok) {
                dialog.accept();
            } else {
                dialog.reject();
            }
        });
        QTest::mouseClick(page.MoreOptionsButton(), Qt::LeftButton);
        ASSERT_TRUE(hand.answered);
        EXPECT_TRUE(dialogShowedThePage);
        // The tick the user had not stored is still there either way.
        EXPECT_FALSE(page.Option(0)->isChecked());
        EXPECT_EQ(page.Option(1)->isChecked(), c.ok);
        EXPECT_EQ(project_.GetAutoPlay(), c.ok ? 0 : 1);
        EXPECT_EQ(project_.GetAutoRepeat(), c.ok ? 1 : 0);
        EXPECT_EQ(project_.IsModified() != 0, c.ok);
    }
}

}  // namespace

#include "ThemeStepTest.moc"
