/*
 * Builds the two pages of the panel in one margin-free column and shows one of them at a time,
 * starting with the publish page. Each of the two show methods hides the other page first, so the
 * column never holds both.
 */
#include "publish/ui/CPanelOutput.h"

#include "publish/ui/CDlgPublish.h"
#include "widgets/core/PageFactory.h"
#include "widgets/core/UIDataManager.h"

#include <QVBoxLayout>

namespace publishui {

CPanelOutput::CPanelOutput(CAlbumProject& project, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CPanelOutput"));
    app::GetUIDataManager().RegisterWindow(QStringLiteral("CPanelOutput"), this);
    publish_ = new CDlgPublish(project, this);
    // The factory may return null; the blank widget then stands in, so the show methods can use
    // burn_ without a check.
    burn_ = app::CreateRegisteredPage(QStringLiteral("CDlgBurnDisc"), this);
    if (burn_ == nullptr) {
        burn_ = new QWidget(this);
        burn_->setObjectName(QStringLiteral("BurnPagePlaceholder"));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(publish_);
    layout->addWidget(burn_);
    burn_->hide();
}

void CPanelOutput::ShowPublishPage() {
    burn_->hide();
    publish_->show();
}

void CPanelOutput::ShowBurnDiscPage() {
    publish_->hide();
    burn_->show();
}

}  // namespace publishui
