#include "app/StepPages.h"

#include "app/StepPlaceholder.h"
#include "disc/ui/CDlgBurnDisc.h"
#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "publish/ui/CDialogStepPublish.h"
#include "steps/music/CDialogStepThemeNewBkMusic.h"
#include "steps/music/CDialogThemeMusic.h"
#include "steps/photo/CDialogStepPhoto.h"
#include "steps/photo/CDlgEditor.h"
#include "steps/photo/CPanelStep1Top.h"
#include "steps/template/CDialogStepThemeNew.h"
#include "steps/theme/CDialogStepThemeContainer.h"
#include "steps/transition/CDialogTransitionEffect.h"
#include "web/ui/CDlgUpload.h"
#include "web/ui/CNimbaloInfo.h"
#include "web/ui/NimbaloID.h"
#include "widgets/core/MessageBoxHook.h"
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
        // The publish step's burn page and the publish hosts' upload and account pages.
        RegisterPageFactory(QStringLiteral("CDlgBurnDisc"), [](QWidget* parent) {
            return new discui::CDlgBurnDisc(GetAlbumProject(), parent);
        });
        RegisterPageFactory(QStringLiteral("CDlgUpload"), [](QWidget* parent) {
            return new webui::CDlgUpload(GetAlbumProject(), parent);
        });
        RegisterPageFactory(QStringLiteral("CNimbaloID"), [](QWidget* parent) {
            auto* page = new webui::CNimbaloID(parent);
            page->messageBox = [](QWidget* owner, const QString& text) {
                ShowMessageBox(owner, QMessageBox::Warning, QStringLiteral("Pictavo Professional"),
                               text);
            };
            return page;
        });
        RegisterPageFactory(QStringLiteral("CNimbaloInfo"), [](QWidget* parent) {
            return new webui::CNimbaloInfo(GetAlbumProject(), parent);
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
            return new publishui::CDialogStepPublish(GetAlbumProject(), parent);
    }
    return nullptr;
}

bool IsRealStepPage(StepPage step) {
    return step == StepPage::Photo || step == StepPage::Theme || step == StepPage::Publish;
}

}  // namespace app
