/*
 * Assembles the template theme page from a preview panel and a column of controls, both given the
 * same template manager and project. The template classes are loaded before either panel is built,
 * because the gallery fills its combo from the manager during construction. The panels are
 * registered under string names, and the widgets of this step later find each other through those
 * names. Showing or hiding the page is passed on to the widgets below it as a window message.
 */
#include "steps/template/CDialogStepThemeNew.h"

#include "document/template/ThemeTemplateManager.h"
#include "steps/template/CDialogStepThemeNewOper.h"
#include "steps/template/CDialogStepThemeNewRightPanel.h"
#include "steps/template/TemplatePreviewState.h"
#include "steps/template/TemplateStepMessages.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSplitter>

namespace steps {

using tplui::TemplatePreviewState;

CDialogStepThemeNew::CDialogStepThemeNew(CThemeTemplateManager* manager, CAlbumProject* project,
                                         QWidget* parent)
    : app::CPropertyPageBackground(parent) {
    setObjectName(QStringLiteral("CDialogStepThemeNew"));
    app::GetUIDataManager().RegisterWindow(QStringLiteral("CDialogStepThemeNew"), this);
    SetBackgroundColor(0xFAFAFA, false);
    // The gallery is read once; a project loaded before keeps the template it chose.
    if (manager && manager->GetClassCount() == 0 && manager->LoadTemplateClasses()) {
        manager->LoadCurrentTemplate();
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 1, 0, 1);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setHandleWidth(8);
    splitter_->setChildrenCollapsible(false);
    oper_ = new CDialogStepThemeNewOper(manager, project, splitter_);
    right_ = new CDialogStepThemeNewRightPanel(manager, project, splitter_);
    app::GetUIDataManager().RegisterWindow(QStringLiteral("CDialogStepThemeNewRightPanel"), right_);
    // The column was created first, so these calls set the order the stretch factors rely on:
    // preview at index 0, column at index 1.
    splitter_->addWidget(right_);
    splitter_->addWidget(oper_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    oper_->setMinimumWidth(kRightMinWidth);
    oper_->setMaximumWidth(kRightMaxWidth);
    // The column starts wide enough for a gallery tile and the property names.
    splitter_->setSizes({400, kRightMaxWidth});
    layout->addWidget(splitter_);
}

int CDialogStepThemeNew::GetPhotosPending() const {
    return TemplatePreviewState::Instance().GetPhotosPending();
}

// The flag lives in the shared preview state, so code that has no page at hand can set the same
// one.
void CDialogStepThemeNew::SetPhotosPending(int pending) {
    TemplatePreviewState::Instance().SetPhotosPending(pending);
}

void CDialogStepThemeNew::TellDescendants(bool shown) {
    // The search is recursive, so nested widgets are told too. sendEvent delivers before it
    // returns, which lets the event live on the stack.
    for (QWidget* w : findChildren<QWidget*>()) {
        app::WindowMessageEvent e(WM_STEP_SHOWWINDOW, shown ? 1 : 0, 0);
        QCoreApplication::sendEvent(w, &e);
    }
}

void CDialogStepThemeNew::showEvent(QShowEvent* event) {
    app::CPropertyPageBackground::showEvent(event);
    TellDescendants(true);
}

void CDialogStepThemeNew::hideEvent(QHideEvent* event) {
    app::CPropertyPageBackground::hideEvent(event);
    TellDescendants(false);
}

}  // namespace steps
