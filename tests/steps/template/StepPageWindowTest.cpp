// The template theme step page as a user meets it: the gallery's class combo and list, the
// property panel with Save As, the items tied to the project, and damaged gallery files.
#include "../../support/PropertyGridTyping.h"
#include "TemplateStepFixtures.h"

#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "steps/template/CDialogStepThemeNew.h"
#include "steps/template/CDialogStepThemeNewOper.h"
#include "steps/template/CDialogStepThemeNewPresetPanel.h"
#include "steps/template/CDialogStepThemeNewPropertyPanel.h"
#include "steps/template/CDialogStepThemeNewRightPanel.h"
#include "steps/template/CDlgCustomThemeName.h"
#include "steps/template/CDlgPreviewProgress.h"
#include "steps/template/CTemplateListBox.h"
#include "steps/template/CThemeTemplateManagerUIWnd.h"
#include "steps/template/CThemeTemplatePropModel.h"
#include "steps/template/CThemeTemplatePropWnd.h"
#include "widgets/core/UIDataManager.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace steps;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class StepPageTest : public ::testing::Test {
protected:
    void Build() {
        page = std::make_unique<CDialogStepThemeNew>(&env.Manager(), &env.Project());
        page->resize(1100, 720);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    CDialogStepThemeNewPresetPanel* Gallery() const { return page->Oper()->PresetPanel(); }
    CThemeTemplateManagerUIWnd* Editor() const { return page->Oper()->PropertyPanel()->Editor(); }
    QStringList ListedNames() const {
        QStringList names;
        for (int i = 0; i < Gallery()->List()->count(); ++i) {
            names << Gallery()->List()->item(i)->text();
        }
        return names;
    }
    // The value cell of the property named `name`, and the grid holding it.
    QModelIndex Property(const QString& name, CThemeTemplatePropWnd** gridOut = nullptr) const {
        for (int g = 0; g < Editor()->count(); ++g) {
            auto* grid = qobject_cast<CThemeTemplatePropWnd*>(Editor()->widget(g));
            for (CThemeTemplateItem* item : grid->Model()->Items()) {
                if (QString::fromStdString(item->display_name) == name) {
                    if (gridOut) *gridOut = grid;
                    return grid->Model()->IndexOfItem(item);
                }
            }
        }
        return {};
    }
    // Types into the property as a user would (its tab, F2, text, Enter).
    void TypeProperty(const QString& name, const QString& text) {
        CThemeTemplatePropWnd* grid = nullptr;
        const QModelIndex cell = Property(name, &grid);
        ASSERT_TRUE(cell.isValid()) << name.toStdString();
        Editor()->setCurrentWidget(grid);
        grid->View()->setFocus();
        grid->View()->setCurrentIndex(cell);
        QTest::keyClick(grid->View(), Qt::Key_F2);
        QWidget* editor = grid->View()->indexWidget(cell);
        ASSERT_NE(editor, nullptr);
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) line = editor->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_TRUE(tplfix::WaitUntil([&] { return !grid->View()->indexWidget(cell); }));
    }
    // Opens the property's editor on its tab and types over its value without confirming it.
    void TypeUnconfirmed(const QString& name, const QString& text) {
        CThemeTemplatePropWnd* grid = nullptr;
        const QModelIndex cell = Property(name, &grid);
        ASSERT_TRUE(cell.isValid()) << name.toStdString();
        QLineEdit* line = testsupport::OpenLineEditor(Editor(), grid, cell);
        ASSERT_NE(line, nullptr);
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
        ASSERT_EQ(line->text(), text);
    }
    // Answers the next name dialog with `name` and OK.
    void AnswerNameDialog(const QString& name) {
        auto* timer = new QTimer(page.get());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, name] {
            auto* dialog = qobject_cast<CDlgCustomThemeName*>(QApplication::activeModalWidget());
            if (!dialog) return;
            timer->stop();
            timer->deleteLater();
            dialog->NameEdit()->selectAll();
            QTest::keyClicks(dialog->NameEdit(), name);
            QTest::keyClick(dialog->NameEdit(), Qt::Key_Return);
        });
        timer->start();
    }

    tplfix::TemplateStepEnv env;
    std::unique_ptr<CDialogStepThemeNew> page;
};

}  // namespace

TEST_F(StepPageTest, ClassComboSwitchesTheGallery) {
    Build();
    QComboBox* combo = Gallery()->ClassCombo();
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "Classic");
    EXPECT_EQ(combo->accessibleName(), "Template class");
    EXPECT_EQ(combo->currentText(), "Classic");
    EXPECT_TRUE(ListedNames().contains("Heritage"));
    EXPECT_EQ(Gallery()->List()->count(), 8);
    // The current template is the selected tile, and its groups are the editor's tabs.
    const int selected = Gallery()->List()->currentRow();
    ASSERT_GE(selected, 0);
    EXPECT_EQ(Gallery()->List()->TemplateAt(selected), env.Manager().GetCurrentItem());
    EXPECT_EQ(Editor()->count(), 2);
    EXPECT_EQ(Editor()->tabText(0), "Show");

    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), "Fun");
    EXPECT_EQ(env.Manager().GetCurrentClass()->GetDisplayName(), "Fun");
    const QStringList fun = ListedNames();
    EXPECT_TRUE(fun.contains("Party"));
    EXPECT_TRUE(fun.contains("Beach Day"));
    EXPECT_FALSE(fun.contains("Heritage"));
    CThemeTemplateClassItem* current = env.Manager().GetCurrentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(Gallery()->List()->TemplateAt(Gallery()->List()->currentRow()), current);
    EXPECT_EQ(env.Manager().GetRoot()->display_name, current->GetDisplayName());
    // The project records the template the gallery shows.
    EXPECT_EQ(env.Project().strXmlFile, current->GetFileName());
    EXPECT_EQ(env.Project().strPresetXmlPath, "template/preset/fun");
    // The editor follows, after the library's notice too.
    EXPECT_TRUE(Property("Album title").isValid());
    EXPECT_TRUE(tplfix::WaitUntil([&] { return Editor()->count() == 2; }));
}

// Choosing a template in the gallery: the property editor shows the chosen template's items
// at once (its grids rebuilt from the template just loaded), and the preview panel runs a
// preview of it.
TEST_F(StepPageTest, ChoosingATemplateRebuildsTheEditorAndPreviewsIt) {
    env.AddPhotos(2, 64, 48);
    Build();
    ASSERT_NE(env.Manager().GetRoot()->display_name, "Gallery Wall");
    ASSERT_NE(Property("Album title").data().toString(), "Our Gallery");
    int previews = 0;
    CDialogStepThemeNewRightPanel* panel = page->RightPanel();
    QObject::connect(panel, &CDialogStepThemeNewRightPanel::previewStarted, panel,
                     [&previews](CDlgPreviewProgress*) { ++previews; });

    const int gallery = static_cast<int>(ListedNames().indexOf("Gallery Wall"));
    ASSERT_GE(gallery, 0);
    Gallery()->List()->setCurrentRow(gallery);
    ASSERT_EQ(env.Manager().GetRoot()->display_name, "Gallery Wall");
    // Before the library's notice is handled.
    EXPECT_EQ(Property("Album title").data().toString(), "Our Gallery");
    EXPECT_EQ(Editor()->count(), 2);

    ASSERT_TRUE(tplfix::WaitUntil([&] { return previews == 1 && !panel->RunningDialog(); }, 120));
    EXPECT_TRUE(panel->FailureText()->isHidden()) << panel->FailureText()->text().toStdString();
}

TEST_F(StepPageTest, ClassComboIsLabelledForScreenReaders) {
    Build();
    // A combo box on Linux reads its current item as its name: the label relation says what
    // it is for.
    QComboBox* combo = Gallery()->ClassCombo();
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::ComboBox);
    QStringList labels;
    for (const auto& [other, relation] : access->relations(QAccessible::Label)) {
        if (other && (relation & QAccessible::Label)) labels << other->text(QAccessible::Name);
    }
    EXPECT_EQ(labels, QStringList{"Template class:"});
    EXPECT_TRUE(Gallery()->ClassLabel()->isVisible());
    EXPECT_EQ(Gallery()->ClassLabel()->buddy(), combo);
}

TEST_F(StepPageTest, SaveAsOverAnExistingCustomTemplateKeepsBoth) {
    Build();
    QTest::mouseClick(Gallery()->findChild<QPushButton*>(), Qt::LeftButton);
    ASSERT_TRUE(page->Oper()->PropertyPanel()->isVisible());
    TypeProperty("Album title", "First Album");
    const int listed = Gallery()->List()->count();

    AnswerNameDialog("Summer");
    QTest::mouseClick(page->Oper()->PropertyPanel()->SaveAsButton(), Qt::LeftButton);
    const std::string folder = env.DataFolder() + "/template/custom/classic/";
    ASSERT_TRUE(fs::exists(folder + "Summer.xml"));
    const std::string first = ReadAll(folder + "Summer.xml");
    EXPECT_NE(first.find("First Album"), std::string::npos);

    // The same name again: the first file stays as it was, the second gets its own name.
    TypeProperty("Album title", "Second Album");
    AnswerNameDialog("Summer");
    QTest::mouseClick(page->Oper()->PropertyPanel()->SaveAsButton(), Qt::LeftButton);
    ASSERT_TRUE(fs::exists(folder + "Summer-1.xml"));
    EXPECT_EQ(ReadAll(folder + "Summer.xml"), first);
    EXPECT_NE(ReadAll(folder + "Summer-1.xml").find("Second Album"), std::string::npos);
    EXPECT_EQ(Gallery()->List()->count(), listed + 2);
    EXPECT_EQ(ListedNames().count("Summer"), 2);

    // Names are cleaned as output names are.
    AnswerNameDialog("a/b:c");
    QTest::mouseClick(page->Oper()->PropertyPanel()->SaveAsButton(), Qt::LeftButton);
    EXPECT_TRUE(fs::exists(folder + "a-b-c.xml"));
    for (const auto& e : fs::directory_iterator(folder)) {
        EXPECT_EQ(e.path().extension(), ".xml") << e.path();  // no temporary file left
    }

    QTest::mouseClick(page->Oper()->PropertyPanel()->GotoPresetButton(), Qt::LeftButton);
    EXPECT_TRUE(Gallery()->isVisible());
}

TEST_F(StepPageTest, ProjectItemsFollowTheProjectAcrossAStyleSwitch) {
    Build();
    // What the theme step container does when the user switches to the template style.
    env.Project().SetBackgroundColor(0x0000FF);
    env.Project().SetDurations(3, 7);
    app::IProjectPage* editor =
        app::GetUIDataManager().LookupProjectPage(QStringLiteral("CThemeTemplateManagerUIWnd"));
    ASSERT_EQ(editor, Editor());
    editor->LoadPageFromProject();
    EXPECT_EQ(Property("Background colour").data().toString(), "000000ff");
    EXPECT_EQ(Property("Transition time").data().toString(), "3");
    EXPECT_EQ(Property("Show time").data().toString(), "7");

    // Edits in the template style go back when the user switches to the classic style.
    TypeProperty("Show time", "9");
    TypeProperty("Background colour", "0000ff00");
    EXPECT_FALSE(editor->StorePageToProject().refused);
    int transition = 0;
    int show = 0;
    env.Project().GetDurations(transition, show);
    EXPECT_EQ(transition, 3);
    EXPECT_EQ(show, 9);
    EXPECT_EQ(env.Project().GetBackgroundColor(), 0x00FF00u);

    // Another template: the tie holds for its items too.
    Gallery()->ClassCombo()->setCurrentIndex(2);
    env.Project().SetDurations(4, 5);
    editor->LoadPageFromProject();
    EXPECT_EQ(Property("Show time").data().toString(), "5");
}

// A template without the duration rows leaves the project's durations alone, store after
// store, and a row left untouched is not written back over a value the project changed since.
TEST_F(StepPageTest, DurationsNotShownOrNotChangedAreNotStored) {
    tplfix::TemplateStepEnv bare(true);
    for (const auto& entry : fs::recursive_directory_iterator(bare.AppFolder() + "template")) {
        if (entry.path().extension() != ".xml") continue;
        std::istringstream in(ReadAll(entry.path().string()));
        std::ostringstream out;
        for (std::string line; std::getline(in, line);) {
            if (line.find("item_category=\"9012\"") == std::string::npos &&
                line.find("item_category=\"9013\"") == std::string::npos) {
                out << line << '\n';
            }
        }
        std::ofstream(entry.path(), std::ios::trunc) << out.str();
    }
    bare.Project().SetDurations(4, 11);
    page = std::make_unique<CDialogStepThemeNew>(&bare.Manager(), &bare.Project());
    ASSERT_NE(bare.Manager().GetRoot(), nullptr);
    ASSERT_EQ(bare.Manager().GetRoot()->FindSpecialItem(9012), nullptr);
    app::IProjectPage* editor = Editor();
    for (int store = 0; store < 2; ++store) {
        EXPECT_FALSE(editor->StorePageToProject().refused);
        int transition = 0, show = 0;
        bare.Project().GetDurations(transition, show);
        EXPECT_EQ(transition, 4);
        EXPECT_EQ(show, 11);
    }
    page.reset();

    // With the rows: the project changes its background and durations meanwhile, and the
    // untouched rows keep them.
    Build();
    env.Project().SetBackgroundColor(0x0000FF);
    env.Project().SetDurations(3, 7);
    editor = Editor();
    editor->LoadPageFromProject();
    env.Project().SetBackgroundColor(0x00FF00);
    env.Project().SetDurations(5, 9);
    EXPECT_FALSE(editor->StorePageToProject().refused);
    int transition = 0, show = 0;
    env.Project().GetDurations(transition, show);
    EXPECT_EQ(transition, 5);
    EXPECT_EQ(show, 9);
    EXPECT_EQ(env.Project().GetBackgroundColor(), 0x00FF00u);
}

TEST_F(StepPageTest, DamagedGalleryFilesAreListedOrLeftOutWithAReason) {
    tplfix::TemplateStepEnv damaged(true);
    const std::string custom = damaged.DataFolder() + "/template/custom/classic/";
    fs::create_directories(custom);
    std::ofstream(custom + "broken.xml") << "<Template_Profile><item";
    // The preview of Heritage is not a picture; the player of Cinema is gone.
    std::ofstream(damaged.AppFolder() + "template/preset/classic/heritage/preview.png")
        << "not a picture";
    fs::remove(damaged.AppFolder() + "template/players/cinema.swf");
    page = std::make_unique<CDialogStepThemeNew>(&damaged.Manager(), &damaged.Project());
    page->resize(1100, 720);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));

    ASSERT_FALSE(Gallery()->LeftOutLine()->isHidden());
    EXPECT_TRUE(Gallery()->LeftOutLine()->text().contains("broken.xml"));
    const int heritage = static_cast<int>(ListedNames().indexOf("Heritage"));
    ASSERT_GE(heritage, 0);
    EXPECT_FALSE(Gallery()->List()->item(heritage)->toolTip().isEmpty());

    // Choosing the template without its player previews with a one-line reason.
    const int cinemaNoir = static_cast<int>(ListedNames().indexOf("Cinema Noir"));
    ASSERT_GE(cinemaNoir, 0);
    Gallery()->List()->setCurrentRow(cinemaNoir);
    QLabel* problem = page->RightPanel()->ProblemLine();
    ASSERT_TRUE(tplfix::WaitUntil([&] { return !problem->isHidden(); }, 120));
    EXPECT_TRUE(problem->text().contains("player movie")) << problem->text().toStdString();
}

// Open (and Open Recent) of a project: the project is read, which loads its template into the
// tree and posts the library's notice; the grids are rebuilt only when the notice arrives. An
// edit ended in between (the step hiding, or the rebuild itself) wrote into the items the load
// had just deleted.
TEST_F(StepPageTest, OpeningAProjectOfAnotherTemplateWithAnEditorOpenTouchesNoFreedItem) {
    Build();
    // A project made with a template of the class "Fun".
    Gallery()->ClassCombo()->setCurrentIndex(2);
    ASSERT_EQ(env.Manager().GetCurrentClass()->GetDisplayName(), "Fun");
    const QString fun = QString::fromStdString(env.Manager().GetRoot()->display_name);
    const QString funColour = Property("Title colour").data().toString();
    const std::string other = env.Path("fun.ptv");
    ASSERT_TRUE(env.Project().SaveToFile(other));
    Gallery()->ClassCombo()->setCurrentIndex(0);
    ASSERT_EQ(env.Manager().GetCurrentClass()->GetDisplayName(), "Classic");

    // Typed into a colour property, not confirmed.
    QTest::mouseClick(Gallery()->findChild<QPushButton*>(), Qt::LeftButton);
    TypeUnconfirmed("Title colour", "0000ff00");
    ASSERT_NE(funColour, "0000ff00");

    // What Open does: the project read, its template loaded; the step page goes away (and
    // ends the active edit) before the notice is handled.
    ASSERT_TRUE(env.Project().LoadFromFile(other));
    Editor()->EndActiveEdit();
    ASSERT_TRUE(tplfix::WaitUntil([&] { return Property("Tagline").data().toString() == fun; }));

    EXPECT_EQ(Editor()->count(), 2);
    EXPECT_EQ(Editor()->tabText(1), "Look");
    EXPECT_EQ(Property("Title colour").data().toString(), funColour);
    // The text typed for the other project went nowhere: the opened one is unchanged.
    EXPECT_FALSE(env.Project().IsModified());
    for (int g = 0; g < Editor()->GridCount(); ++g) {
        EXPECT_EQ(Editor()->Grid(g)->OpenEditor(), nullptr);
    }
}

// The same with a project of the same template: only its values are read. The text typed for
// the project that was open must not land in the one just opened.
TEST_F(StepPageTest, OpeningAProjectOfTheSameTemplateKeepsItsValues) {
    Build();
    const QString saved = Property("Title colour").data().toString();
    const std::string same = env.Path("same.ptv");
    ASSERT_TRUE(env.Project().SaveToFile(same));

    QTest::mouseClick(Gallery()->findChild<QPushButton*>(), Qt::LeftButton);
    TypeUnconfirmed("Title colour", "0000ff00");
    ASSERT_NE(saved, "0000ff00");

    ASSERT_TRUE(env.Project().LoadFromFile(same));
    Editor()->EndActiveEdit();
    ASSERT_TRUE(tplfix::WaitUntil([&] { return Property("Title colour").isValid(); }));
    EXPECT_EQ(Property("Title colour").data().toString(), saved);
    EXPECT_FALSE(env.Project().IsModified());
}
