/*
 * Stacks three pages in one layout and shows one at a time, addressed by the Page values. The show
 * methods all go through ShowPage(), while SetTransitionPage() swaps the middle page and keeps the
 * page numbers intact.
 */
#include "steps/photo/CPanelStep1Top.h"

#include <QStackedLayout>

#include "widgets/controls/BlankStatic.h"
#include "widgets/core/UIDataManager.h"
#include "steps/photo/CExplorerBar.h"
#include "steps/photo/CPanelPhotoInfo.h"

namespace steps {

CPanelStep1Top::CPanelStep1Top(CAlbumProject& project, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CPanelStep1Top"));
    explorer_ = new CExplorerBar(project, this);
    transition_ = new app::CBlankStatic(this);
    transition_->setObjectName(QStringLiteral("CDialogTransitionEffect"));
    info_ = new CPanelPhotoInfo(project, this);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    // The order of these calls must match the Page values, which ShowPage() uses as layout
    // indexes.
    stack_->addWidget(explorer_);
    stack_->addWidget(transition_);
    stack_->addWidget(info_);
    app::CUIDataManager& registry = app::GetUIDataManager();
    registry.RegisterWindow(QStringLiteral("CPanelStep1Top"), this);
    registry.RegisterWindow(QStringLiteral("CExplorerBar"), explorer_);
    registry.RegisterWindow(QStringLiteral("CPanelPhotoInfo"), info_);
    ShowExplorerBar();
}

void CPanelStep1Top::ShowPage(int page) {
    // Showing the page already on show changes nothing (no flicker).
    if (stack_->currentIndex() != page) stack_->setCurrentIndex(page);
}

void CPanelStep1Top::ShowExplorerBar() {
    ShowPage(ExplorerPage);
}
void CPanelStep1Top::ShowTransitionEffect() {
    ShowPage(TransitionPage);
}
void CPanelStep1Top::ShowPhotoInfo() {
    ShowPage(PhotoInfoPage);
}
int CPanelStep1Top::CurrentPage() const {
    return stack_->currentIndex();
}

void CPanelStep1Top::SetTransitionPage(QWidget* page) {
    // Passing the present page again must stop here, or it would be scheduled for deletion below.
    if (!page || page == transition_) return;
    const int current = CurrentPage();
    QWidget* old = transition_;
    transition_ = page;
    // The new page pushes the old one to index 2 and the info panel to 3; removing the old one
    // brings the info panel back to 2.
    stack_->insertWidget(TransitionPage, page);
    stack_->removeWidget(old);
    old->deleteLater();
    app::GetUIDataManager().RegisterWindow(QStringLiteral("CDialogTransitionEffect"), page);
    // Inserting and removing can move the layout's current index, so the page number saved above
    // is set again.
    stack_->setCurrentIndex(current);
}

}  // namespace steps
