#include "app/StepPages.h"

#include "app/StepPlaceholder.h"
#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "steps/music/CDialogStepThemeNewBkMusic.h"
#include "steps/music/CDialogThemeMusic.h"
#include "steps/photo/CDialogStepPhoto.h"
#include "steps/photo/CDlgEditor.h"
#include "steps/photo/CPanelStep1Top.h"
#include "steps/template/CDialogStepThemeNew.h"
#include "steps/theme/CDialogStepThemeContainer.h"
#include "steps/transition/CDialogTransitionEffect.h"
#include "widgets/core/PageFactory.h"

namespace app {

namespace {

// Pages held by other pages (music panes, the template page, the transition page) are made
// through the factory table, so no page folder includes another. Filled once, before the first
// step page is built.
void RegisterHeldPages() {
    static const bool registered = [] {
        RegisterPageFactory(QStringLiteral("CDialogTransitionEffect"), [](QWidget* parent) {
            return new steps::CDialogTransitionEffect(GetAlbumProject(), parent);
        });
        RegisterPageFactory(QStringLiteral("CDialogThemeMusic"), [](QWidget* parent) {
            return new steps::CDialogThemeMusic(GetAlbumProject(), parent);
        });
        RegisterPageFactory(QStringLiteral("CDialogStepThemeNewBkMusic"), [](QWidget* parent) {
            return new steps::CDialogStepThemeNewBkMusic(GetAlbumProject(), parent);
        });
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
        case StepPage::Photo: {
            // The page registers itself and its parts in the window registry.
            auto* page = new steps::CDialogStepPhoto(GetAlbumProject(), parent);
            QWidget* transitions =
                CreateRegisteredPage(QStringLiteral("CDialogTransitionEffect"), page->TopPanel());
            page->TopPanel()->SetTransitionPage(transitions);
            // The one selected photo's effect and durations show on the transition page.
            if (auto* effects = qobject_cast<steps::CDialogTransitionEffect*>(transitions)) {
                QObject::connect(
                    page->Editor(), &steps::CDlgEditor::photoTransitionShown, effects,
                    [effects](_PHOTO_LIST_NODE* node) { effects->ShowPhotoTransition(node); });
            }
            return page;
        }
        case StepPage::Theme:
            return new steps::CDialogStepThemeContainer(GetAlbumProject(), parent);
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
    return step == StepPage::Photo || step == StepPage::Theme;
}

}  // namespace app
