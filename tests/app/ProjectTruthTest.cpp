// The project is the one truth: a value the project changed outside a page (the album title
// taken from the photos' folder, the output names it renamed, the template values of a project
// made or opened) survives every way out, and a page that cannot take what it shows stops the
// way out there, with its reason.
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "../support/PropertyGridTyping.h"
#include "../support/TemplateItemLookup.h"
#include "ShellTestSupport.h"
#include "app/OrbaliaDialog.h"
#include "app/PanelWorkspace.h"
#include "app/ShellIds.h"
#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "publish/ui/CDlgPublish.h"
#include "steps/music/CDialogStepThemeNewBkMusic.h"
#include "steps/template/CDialogStepThemeNewOper.h"
#include "steps/template/CDialogStepThemeNewRightPanel.h"
#include "steps/template/CDlgPreviewProgress.h"
#include "steps/template/CThemeTemplateManagerUIWnd.h"
#include "steps/template/CThemeTemplatePropModel.h"
#include "steps/template/CThemeTemplatePropWnd.h"
#include "steps/template/TemplatePropertyKinds.h"
#include "steps/theme/CDialogStepThemeContainer.h"
#include "steps/theme/CDialogThemeOption.h"
#include "widgets/controls/ImageButtonStrip.h"
#include "widgets/core/MessageBoxHook.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"

namespace {

using shelltest::ReadSavedProject;
using shelltest::SavedProject;
using shelltest::ShellFixture;

constexpr auto Yes = QMessageBox::Yes;

template <typename T>
T* Page(const char* key) {
    return app::GetUIDataManager().Lookup<T>(QString::fromLatin1(key));
}

// Where a value was changed outside the pages that show it.
enum class Change { FolderTitle, OutputNames, TemplateAfterNew, TemplateAfterOpen };
// How the user leaves what the pages show.
enum class Way { StepChange, Save, SaveAs, New, Open, PublishNow, Preview };

const char* Name(Change c) {
    switch (c) {
        case Change::FolderTitle:
            return "title from the photos' folder";
        case Change::OutputNames:
            return "output names renamed by that title";
        case Change::TemplateAfterNew:
            return "template durations and background after New";
        case Change::TemplateAfterOpen:
            return "template durations and background after Open";
    }
    return "";
}

const char* Name(Way w) {
    switch (w) {
        case Way::StepChange:
            return "a walk through the steps";
        case Way::Save:
            return "Save";
        case Way::SaveAs:
            return "Save As";
        case Way::New:
            return "New";
        case Way::Open:
            return "Open";
        case Way::PublishNow:
            return "Publish Now!";
        case Way::Preview:
            return "the template preview";
    }
    return "";
}

// The template values of a project, in the project and in its saved file.
struct TemplateValues {
    int transition = 0;
    int show = 0;
    COLORREF background = 0;
    bool operator==(const TemplateValues&) const = default;
};

TemplateValues ProjectValues() {
    TemplateValues v;
    GetAlbumProject().GetDurations(v.transition, v.show);
    v.background = GetAlbumProject().GetBackgroundColor();
    return v;
}

TemplateValues SavedValues(const SavedProject& saved) {
    return {saved.transition, saved.show,
            static_cast<COLORREF>(saved.background.toUInt(nullptr, 16))};
}

// What the template property window shows of the project (items 9011-9013).
TemplateValues ShownTemplateValues() {
    CThemeTemplateItem_Root* root = GetThemeTemplateManager()->GetRoot();
    TemplateValues v;
    v.transition = static_cast<int>(root->GetSpecialItemLong(tplui::kTransitionDurationItem));
    v.show = static_cast<int>(root->GetSpecialItemLong(tplui::kShowDurationItem));
    if (CThemeTemplateItem* colour =
            testsupport::FindLeafByDisplayName(root, "Background colour")) {
        v.background = static_cast<COLORREF>(tplui::ColorOf(*colour));
    }
    return v;
}

void WriteJpeg(const std::string& path, Qt::GlobalColor colour) {
    QImage image(96, 64, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "JPG")) << path;
}

// A program started on a new, untitled show (the photo step), with a folder "Rome" of three
// photos and, for the template cases, two saved template-style projects to open.
struct TruthProject {
    ShellFixture f;
    app::COrbaliaDialog* window = nullptr;
    std::string rome;
    std::string first;   // template style, its own durations and background
    std::string second;  // template style, other durations and background
    QStringList told;    // message boxes of the pages below the shell
    int hosts = 0;
    int previews = 0;

    bool Start() {
        f.env.Set("SDL_AUDIODRIVER", "dummy");
        f.Start();
        window = f.app->MainWindow();
        if (window == nullptr) return false;
        rome = f.temp / "Rome";
        std::filesystem::create_directories(rome);
        const Qt::GlobalColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue};
        for (int i = 0; i < 3; ++i) {
            WriteJpeg(rome + "/photo" + std::to_string(i + 1) + ".jpg", colours[i]);
        }
        first = f.temp / "first.ptv";
        second = f.temp / "second.ptv";
        app::SetMessageBoxHook([this](QWidget*, QMessageBox::Icon, const QString&,
                                      const QString& text, QMessageBox::StandardButtons) {
            told << text;
            return QMessageBox::Ok;
        });
        if (auto* publish = Page<publishui::CDlgPublish>("CDlgPublish")) {
            publish->runHost = [this](QDialog&) {
                ++hosts;
                return 0;
            };
        }
        if (auto* panel =
                Page<steps::CDialogStepThemeNewRightPanel>("CDialogStepThemeNewRightPanel")) {
            // A preview stops as soon as it runs: what it was made from is what counts.
            QObject::connect(panel, &steps::CDialogStepThemeNewRightPanel::previewStarted, panel,
                             [this](steps::CDlgPreviewProgress* dialog) {
                                 ++previews;
                                 QTimer::singleShot(0, dialog, [dialog] {
                                     auto* box = dialog->findChild<QDialogButtonBox*>();
                                     if (box) box->button(QDialogButtonBox::Cancel)->click();
                                 });
                             });
        }
        return true;
    }

    // Two template-style projects saved with values of their own; the first is open.
    bool SaveTemplateProjects() {
        auto& project = GetAlbumProject();
        project.SetThemeStyle(1);
        f.AddPhotos(1);
        project.SetDurations(4, 11);
        project.SetBackgroundColor(0x00AA00);
        if (!project.SaveToFile(second)) return false;
        project.SetDurations(7, 13);
        project.SetBackgroundColor(0x0000CC);
        if (!project.SaveToFile(first)) return false;
        project.SetModified(0);
        f.prompts->paths = {QString::fromStdString(first)};
        window->OnCommand(app::ID_FILE_OPEN);
        QCoreApplication::sendPostedEvents();
        return ShownTemplateValues() == (TemplateValues{7, 13, 0x0000CC});
    }

    // A project to open saved as `second`; the program then shows a new, untitled show again.
    bool SaveOtherProject() {
        f.AddPhotos(1);
        if (!GetAlbumProject().SaveToFile(second)) return false;
        GetAlbumProject().NewProject();
        QCoreApplication::postEvent(window,
                                    new app::WindowMessageEvent(app::WM_REFRESH_PAGES, 0, 0));
        QCoreApplication::sendPostedEvents(window);
        return GetAlbumProject().GetPhotoCount() == 0 && !GetAlbumProject().IsModified();
    }

    void AddRomeFolder() {
        f.prompts->paths = {QString::fromStdString(rome)};
        window->OnCommand(app::ID_ADD_FOLDER);
        QCoreApplication::sendPostedEvents();
    }

    void Finish() {
        app::SetMessageBoxHook({});
        QCoreApplication::sendPostedEvents();
        if (f.app->MainWindow()) f.app->ExitInstance();
    }
};

// Leaves what the pages show by `way`. Returns the file the project was saved to, empty when
// the way saves nothing.
std::string Leave(TruthProject& p, Way way) {
    const std::string saveTo = p.f.temp / "kept.ptv";
    // An unnamed project asks where to save.
    std::string current = GetAlbumProject().GetProjectPath();
    if (current == CAlbumProject::kNoName) current.clear();
    const QString chosen = QString::fromStdString(saveTo);
    auto& prompts = *p.f.prompts;
    prompts.answers.clear();
    prompts.paths.clear();
    std::string saved;
    switch (way) {
        case Way::StepChange:
            for (int step : {app::ID_VIEW_THEME, app::ID_VIEW_PUBLISH, app::ID_VIEW_PHOTO,
                             app::ID_VIEW_THEME}) {
                p.window->OnCommand(step);
            }
            break;
        case Way::Save:
            if (current.empty()) prompts.paths = {chosen};
            p.window->OnCommand(app::ID_FILE_SAVE);
            saved = current.empty() ? saveTo : current;
            break;
        case Way::SaveAs:
            prompts.paths = {chosen};
            p.window->OnCommand(app::ID_FILE_SAVE_AS);
            saved = saveTo;
            break;
        case Way::New:
        case Way::Open:
            prompts.answers = {Yes};
            if (current.empty()) prompts.paths = {chosen};
            if (way == Way::Open) prompts.paths.push_back(QString::fromStdString(p.second));
            p.window->OnCommand(way == Way::New ? app::ID_FILE_NEW : app::ID_FILE_OPEN);
            saved = current.empty() ? saveTo : current;
            break;
        case Way::PublishNow: {
            auto* publish = Page<publishui::CDlgPublish>("CDlgPublish");
            EXPECT_NE(publish, nullptr);
            if (publish) QTest::mouseClick(publish->PublishButton(), Qt::LeftButton);
            break;
        }
        case Way::Preview: {
            auto* panel =
                Page<steps::CDialogStepThemeNewRightPanel>("CDialogStepThemeNewRightPanel");
            EXPECT_NE(panel, nullptr);
            if (panel) panel->Preview(0);
            break;
        }
    }
    QCoreApplication::sendPostedEvents();
    return saved;
}

// Each value changed outside its pages, each way out: the project (or the file it was saved
// to) keeps the newer value.
TEST(ProjectTruthTest, AValueChangedElsewhereSurvivesEveryWayOut) {
    const Way ways[] = {Way::StepChange, Way::Save,       Way::SaveAs, Way::New,
                        Way::Open,       Way::PublishNow, Way::Preview};
    for (Change change : {Change::FolderTitle, Change::OutputNames, Change::TemplateAfterNew,
                          Change::TemplateAfterOpen}) {
        for (Way way : ways) {
            SCOPED_TRACE(std::string(Name(change)) + ", then " + Name(way));
            TruthProject p;
            ASSERT_TRUE(p.Start());
            TemplateValues expected;
            switch (change) {
                case Change::FolderTitle:
                case Change::OutputNames: {
                    ASSERT_TRUE(p.SaveOtherProject());
                    p.AddRomeFolder();
                    ASSERT_EQ(GetAlbumProject().GetPhotoCount(), 3);
                    ASSERT_EQ(GetAlbumProject().GetTitle(), "Rome");
                    // The pages that show the title and the names it renamed show them at once.
                    auto* options = Page<steps::CDialogThemeOption>("CDialogThemeOption");
                    auto* publish = Page<publishui::CDlgPublish>("CDlgPublish");
                    ASSERT_NE(options, nullptr);
                    ASSERT_NE(publish, nullptr);
                    if (change == Change::FolderTitle) {
                        EXPECT_EQ(options->TitleEdit()->text(), QStringLiteral("Rome"));
                    } else {
                        EXPECT_EQ(publish->SwfEdit()->text(), QStringLiteral("rome.swf"));
                        EXPECT_EQ(publish->HtmlEdit()->text(), QStringLiteral("rome.html"));
                    }
                    break;
                }
                case Change::TemplateAfterNew:
                case Change::TemplateAfterOpen:
                    ASSERT_TRUE(p.SaveTemplateProjects());
                    if (change == Change::TemplateAfterNew) {
                        p.window->OnCommand(app::ID_FILE_NEW);
                    } else {
                        p.f.prompts->paths = {QString::fromStdString(p.second)};
                        p.window->OnCommand(app::ID_FILE_OPEN);
                    }
                    QCoreApplication::sendPostedEvents();
                    expected = ProjectValues();
                    ASSERT_NE(expected, (TemplateValues{7, 13, 0x0000CC}));
                    // The template page shows the project made or opened.
                    EXPECT_EQ(ShownTemplateValues(), expected);
                    // Something to save.
                    if (change == Change::TemplateAfterNew) p.f.AddPhotos(1);
                    break;
            }
            p.f.prompts->told.clear();
            const std::string savedTo = Leave(p, way);
            EXPECT_TRUE(p.f.prompts->told.isEmpty()) << p.f.prompts->told.join('\n').toStdString();
            if (way == Way::Preview) {
                EXPECT_EQ(p.previews, 1);
            }
            if (way == Way::PublishNow) {
                EXPECT_EQ(p.hosts, 1) << p.told.join('\n').toStdString();
            }
            const bool titled = change == Change::FolderTitle || change == Change::OutputNames;
            if (savedTo.empty()) {
                // Nothing saved: the project itself holds the values.
                if (titled) {
                    EXPECT_EQ(GetAlbumProject().GetTitle(), "Rome");
                    EXPECT_EQ(GetAlbumProject().GetSwfFileName(), "rome.swf");
                    EXPECT_EQ(GetAlbumProject().GetHtmlFileName(), "rome.html");
                } else {
                    EXPECT_EQ(ProjectValues(), expected);
                }
            } else {
                const SavedProject saved = ReadSavedProject(savedTo);
                ASSERT_TRUE(saved.read) << saved.error.toStdString();
                if (change == Change::FolderTitle) {
                    EXPECT_EQ(saved.title, QStringLiteral("Rome"));
                } else if (change == Change::OutputNames) {
                    EXPECT_EQ(saved.swfFile, QStringLiteral("rome.swf"));
                    EXPECT_EQ(saved.htmlFile, QStringLiteral("rome.html"));
                } else {
                    const TemplateValues held = SavedValues(saved);
                    EXPECT_EQ(held.transition, expected.transition);
                    EXPECT_EQ(held.show, expected.show);
                    EXPECT_EQ(held.background, expected.background);
                }
            }
            p.Finish();
        }
    }
}

// A movie size out of range on the Flash options page stops every way out on the page with
// its reason; the project keeps its size and no file is written. Exit tells the reason too,
// then still lets the user leave after its question.
TEST(ProjectTruthTest, ARefusedMovieSizeStopsTheWayOutWithItsReason) {
    const QString reason = QStringLiteral("Width must be between 18 and 2880 pixels.");
    const Way ways[] = {Way::StepChange, Way::Save,       Way::SaveAs, Way::New,
                        Way::Open,       Way::PublishNow, Way::Preview};
    for (Way way : ways) {
        SCOPED_TRACE(Name(way));
        TruthProject p;
        ASSERT_TRUE(p.Start());
        const std::string show = p.f.temp / "show.ptv";
        GetAlbumProject().SetThemeStyle(0);
        p.f.AddPhotos(2);
        GetAlbumProject().SetMovieSize(640, 480);
        ASSERT_TRUE(GetAlbumProject().SaveToFile(show));
        GetAlbumProject().SetProjectPath(show);
        ASSERT_TRUE(GetAlbumProject().SaveToFile(p.second));
        GetAlbumProject().SetModified(0);
        const auto written = std::filesystem::last_write_time(show);
        p.window->OnCommand(app::ID_VIEW_PUBLISH);
        p.window->OnCommand(app::ID_VIEW_THEME);
        auto* options = Page<steps::CDialogThemeOption>("CDialogThemeOption");
        ASSERT_NE(options, nullptr);
        options->WidthEdit()->setFocus();
        options->WidthEdit()->selectAll();
        QTest::keyClicks(options->WidthEdit(), "5000");
        p.f.prompts->told.clear();
        if (way == Way::StepChange) {
            p.window->OnCommand(app::ID_VIEW_PHOTO);
        } else {
            Leave(p, way);
        }
        QStringList told = p.f.prompts->told;
        told << p.told;
        EXPECT_EQ(told, QStringList{reason});
        EXPECT_TRUE(p.f.prompts->asked.empty());
        EXPECT_EQ(p.window->Workspace()->CurrentStep(), app::StepPage::Theme);
        EXPECT_EQ(options->WidthEdit()->text(), QStringLiteral("5000"));
        int width = 0, height = 0;
        GetAlbumProject().GetMovieSize(width, height);
        EXPECT_EQ(width, 640);
        EXPECT_EQ(GetAlbumProject().GetProjectPath(), show);
        EXPECT_EQ(GetAlbumProject().GetPhotoCount(), 2);
        EXPECT_EQ(std::filesystem::last_write_time(show), written);
        EXPECT_FALSE(std::filesystem::exists(p.f.temp / "kept.ptv"));
        EXPECT_EQ(p.hosts, 0);
        EXPECT_EQ(p.previews, 0);
        p.Finish();
    }
    // The switch to template themes stops too: the other style would show the old size.
    {
        TruthProject p;
        ASSERT_TRUE(p.Start());
        GetAlbumProject().SetThemeStyle(0);
        p.window->OnCommand(app::ID_VIEW_THEME);
        auto* options = Page<steps::CDialogThemeOption>("CDialogThemeOption");
        auto* container = Page<steps::CDialogStepThemeContainer>("CDialogStepThemeContainer");
        ASSERT_NE(options, nullptr);
        ASSERT_NE(container, nullptr);
        options->WidthEdit()->selectAll();
        QTest::keyClicks(options->WidthEdit(), "5000");
        QTest::mouseClick(container->Strip(), Qt::LeftButton, {}, QPoint(158 + 80, 20));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(p.told, QStringList{reason});
        EXPECT_EQ(GetAlbumProject().GetThemeStyle(), 0);
        EXPECT_TRUE(options->isVisible());
        p.Finish();
    }
    // Exit: the reason, then the question; Yes leaves.
    TruthProject p;
    ASSERT_TRUE(p.Start());
    p.window->OnCommand(app::ID_VIEW_THEME);
    auto* options = Page<steps::CDialogThemeOption>("CDialogThemeOption");
    ASSERT_NE(options, nullptr);
    options->WidthEdit()->selectAll();
    QTest::keyClicks(options->WidthEdit(), "5000");
    p.f.prompts->answers = {Yes};
    p.window->OnCommand(app::ID_APP_EXIT);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(p.f.prompts->told, QStringList{reason});
    ASSERT_EQ(p.f.prompts->asked.size(), 1u);
    EXPECT_EQ(p.f.prompts->asked[0].text,
              QStringLiteral("Do you really want to exit the program?"));
    EXPECT_FALSE(p.window->isVisible());
    p.Finish();
}

// The preview is made from the project: a duration typed into the template grid, its editor
// still open, is in the project when the preview starts, and the music page is stored too.
TEST(ProjectTruthTest, ThePreviewStoresTheTemplatePageAndTheMusicPage) {
    TruthProject p;
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.SaveTemplateProjects());
    p.window->OnCommand(app::ID_VIEW_THEME);
    auto* oper = Page<steps::CDialogStepThemeNewOper>("CDialogStepThemeNewOper");
    auto* editor = Page<steps::CThemeTemplateManagerUIWnd>("CThemeTemplateManagerUIWnd");
    auto* music = Page<steps::CDialogStepThemeNewBkMusic>("CDialogStepThemeNewBkMusic");
    auto* panel = Page<steps::CDialogStepThemeNewRightPanel>("CDialogStepThemeNewRightPanel");
    ASSERT_NE(oper, nullptr);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(music, nullptr);
    ASSERT_NE(panel, nullptr);
    oper->ShowPropertyPanel();
    CThemeTemplateItem* item =
        testsupport::FindLeafByDisplayName(GetThemeTemplateManager()->GetRoot(), "Show time");
    ASSERT_NE(item, nullptr);
    QLineEdit* line = testsupport::OpenLineEditor(editor, item);
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, "21");
    const std::string song = p.f.temp / "song.wav";
    shelltest::WriteWav(song);
    music->AddFileToList(QString::fromStdString(song));
    ASSERT_EQ(music->Paths(), std::vector<std::string>{song});

    TemplateValues atPreview;
    std::vector<std::string> musicAtPreview;
    QObject::connect(panel, &steps::CDialogStepThemeNewRightPanel::previewStarted, panel, [&] {
        atPreview = ProjectValues();
        musicAtPreview = GetAlbumProject().GetMusicList();
    });
    QTest::mouseClick(panel->Bar()->RefreshButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(p.previews, 1);
    EXPECT_EQ(atPreview.show, 21);
    EXPECT_EQ(atPreview.transition, 7);
    EXPECT_EQ(musicAtPreview, std::vector<std::string>{song});
    EXPECT_TRUE(p.f.prompts->told.isEmpty()) << p.f.prompts->told.join('\n').toStdString();
    p.Finish();
}

}  // namespace
