/*
 * Checks that the workspace panel enters itself and its theme page in the global window registry,
 * opens on the photo step, gives the photo, theme and publish pages its full area and shows the
 * chosen page in place of the previous one.
 */
#include "app/PanelWorkspace.h"

#include <QImage>

#include <gtest/gtest.h>

#include "widgets/core/UIDataManager.h"

namespace {

TEST(PanelWorkspaceTest, RegistersItselfAndItsPagesAndFillsWithTheCurrentPage) {
    // The registry is shared by the whole process, so entries of earlier tests must go before the
    // lookups by name.
    app::GetUIDataManager().Clear();
    app::CPanelWorkspace workspace;
    EXPECT_EQ(app::GetUIDataManager().LookupWindow("CPanelWorkspace"), &workspace);
    EXPECT_EQ(app::GetUIDataManager().LookupWindow("CDialogStepThemeContainer"),
              workspace.Page(app::StepPage::Theme));
    workspace.resize(640, 380);
    workspace.show();
    EXPECT_EQ(workspace.CurrentStep(), app::StepPage::Photo);
    for (auto step : {app::StepPage::Photo, app::StepPage::Theme, app::StepPage::Publish}) {
        ASSERT_NE(workspace.Page(step), nullptr);
        // The hidden pages are measured too, not just the current one.
        EXPECT_EQ(workspace.Page(step)->geometry(), QRect(0, 0, 640, 380));
    }
    workspace.ShowPublishStep();
    EXPECT_TRUE(workspace.Page(app::StepPage::Publish)->isVisible());
    EXPECT_FALSE(workspace.Page(app::StepPage::Photo)->isVisible());
    workspace.ShowThemeStep();
    EXPECT_TRUE(workspace.Page(app::StepPage::Theme)->isVisible());
    EXPECT_FALSE(workspace.Page(app::StepPage::Publish)->isVisible());
    // The red gap colour never shows: the visible page covers the panel.
    const QImage shot = workspace.grab().toImage();
    EXPECT_NE(QColor(shot.pixel(5, 5)), QColor(255, 0, 0));
    app::GetUIDataManager().Clear();
}

}  // namespace
