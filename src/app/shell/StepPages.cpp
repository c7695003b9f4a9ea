#include "app/shell/StepPages.h"

#include "app/core/UIDataManager.h"
#include "app/shell/StepPlaceholder.h"
#include "document/AlbumProject.h"
#include "steps/photo/CDialogAlbumPhoto.h"
#include "steps/photo/CDialogStepPhoto.h"
#include "steps/photo/CDlgEditor.h"
#include "steps/photo/CPanelStep1Top.h"

namespace app {

namespace {

QWidget* CreatePhotoStep(QWidget* parent) {
    auto* page = new steps::CDialogStepPhoto(GetAlbumProject(), parent);
    // The main window and its commands find the page's parts by these names.
    CUIDataManager& registry = GetUIDataManager();
    registry.RegisterWindow(QStringLiteral("CDialogStepPhoto"), page);
    registry.RegisterWindow(QStringLiteral("CDlgEditor"), page->Editor());
    registry.RegisterWindow(QStringLiteral("CPanelStep1Top"), page->TopPanel());
    registry.RegisterWindow(QStringLiteral("CPanelStep1Bottom"), page->BottomPanel());
    return page;
}

}  // namespace

// To plug in a step's page: create it here, make IsRealStepPage say so, and link its target
// into appshell.
QWidget* CreateStepPage(StepPage step, QWidget* parent) {
    switch (step) {
        case StepPage::Photo:
            return CreatePhotoStep(parent);
        case StepPage::Theme:
            return new CStepPlaceholder(
                QObject::tr("Select slideshow theme and flash settings"),
                QObject::tr("The theme step (themes, transitions, music and movie settings) is "
                            "not built yet."),
                parent);
        case StepPage::Publish:
            return new CStepPlaceholder(
                QObject::tr("Build slideshow, upload or burn disc"),
                QObject::tr("The publish step (building the slide show, burning a disc, "
                            "uploading) is not built yet."),
                parent);
    }
    return nullptr;
}

bool IsRealStepPage(StepPage step) {
    return step == StepPage::Photo;
}

}  // namespace app
