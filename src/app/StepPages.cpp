#include "app/StepPages.h"

#include "app/StepPlaceholder.h"
#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "steps/photo/CDialogStepPhoto.h"
#include "steps/template/CDialogStepThemeNew.h"
#include "widgets/core/PageFactory.h"

namespace app {

namespace {

// Pages held by other pages (music panes, the template page, the transition page) are made
// through the factory table, so no page folder includes another. Filled once, before the first
// step page is built.
void RegisterHeldPages() {
    static const bool registered = [] {
        RegisterPageFactory(QStringLiteral("CDialogStepThemeNew"), [](QWidget* parent) {
            return new steps::CDialogStepThemeNew(GetThemeTemplateManager(), &GetAlbumProject(),
                                                  parent);
        });
        return true;
    }();
    (void)registered;
}

}  // namespace

// To plug in a step's page: create it here, make IsRealStepPage say so, and link its target
// into appshell.
QWidget* CreateStepPage(StepPage step, QWidget* parent) {
    RegisterHeldPages();
    switch (step) {
        case StepPage::Photo:
            // The page registers itself and its parts in the window registry.
            return new steps::CDialogStepPhoto(GetAlbumProject(), parent);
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
