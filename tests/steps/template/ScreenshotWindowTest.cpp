// Screenshots of the template theme step: the gallery, the property editor on each group, and
// a preview playing. They go to the screenshot folder for a person to look at.
#include "TemplateStepFixtures.h"

#include "document/template/ThemeTemplateManager.h"
#include "steps/template/CDialogStepThemeNew.h"
#include "steps/template/CDialogStepThemeNewOper.h"
#include "steps/template/CDialogStepThemeNewPresetPanel.h"
#include "steps/template/CDialogStepThemeNewPropertyPanel.h"
#include "steps/template/CDialogStepThemeNewRightPanel.h"
#include "steps/template/CThemeTemplateManagerUIWnd.h"
#include "steps/template/CThemeTemplatePropModel.h"
#include "steps/template/CThemeTemplatePropWnd.h"
#include "widgets/swfview/SwfView.h"

#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace steps;

namespace {

bool Save(QWidget* w, const std::string& name) {
    const QString path = QString::fromStdString(tplfix::ScreenshotFolder() + "/" + name);
    return w->grab().save(path);
}

}  // namespace

TEST(TemplateStepScreenshotTest, GalleryPropertyGroupsAndPreview) {
    tplfix::TemplateStepEnv env;
    env.AddPhotos(6, 1600, 1200);
    CDialogStepThemeNew page(&env.Manager(), &env.Project());
    page.resize(1100, 720);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_TRUE(Save(&page, "template-step-gallery.png"));

    QTest::mouseClick(page.Oper()->PresetPanel()->findChild<QPushButton*>(), Qt::LeftButton);
    CThemeTemplateManagerUIWnd* editor = page.Oper()->PropertyPanel()->Editor();
    ASSERT_GE(editor->count(), 1);
    for (int tab = 0; tab < editor->count(); ++tab) {
        editor->setCurrentIndex(tab);
        auto* grid = qobject_cast<CThemeTemplatePropWnd*>(editor->widget(tab));
        ASSERT_NE(grid, nullptr);
        // A colour property selected shows its swatch in the description area.
        for (CThemeTemplateItem* item : grid->Model()->Items()) {
            if (item->item_category == 40 || item->item_category == 9011) {
                grid->View()->setCurrentIndex(grid->Model()->IndexOfItem(item));
                break;
            }
        }
        const std::string name =
            "template-step-properties-" + editor->tabText(tab).toLower().toStdString() + ".png";
        EXPECT_TRUE(Save(&page, name)) << name;
    }

    QTest::mouseClick(page.RightPanel()->Bar()->RefreshButton(), Qt::LeftButton);
    app::SwfView* movie = page.RightPanel()->Movie();
    ASSERT_NE(movie, nullptr);
    if (movie->IsAvailable()) {
        // The player reads the preview's configuration and traces each slide it shows; the
        // picture is taken once the second slide is on.
        QStringList lines;
        QObject::connect(movie, &app::SwfView::traced, movie,
                         [&lines](const QString& line) { lines << line; });
        EXPECT_TRUE(tplfix::WaitUntil([&] { return lines.contains("pv:shown 2"); }, 90))
            << lines.join(" | ").toStdString();
        EXPECT_TRUE(lines.contains("pv:ready 6 overlay")) << lines.join(" | ").toStdString();
    }
    EXPECT_TRUE(Save(&page, "template-step-preview.png"));
}
