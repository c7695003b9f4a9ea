/*
 * Registers the panel by name with the UI data manager and fills its whole area with one output
 * option page, which gets the project and is owned by the panel as its parent.
 */
#include "publish/ui/CPanelPublishTop.h"

#include "publish/ui/CDlgOutputOption.h"
#include "widgets/core/UIDataManager.h"

#include <QVBoxLayout>

namespace publishui {

CPanelPublishTop::CPanelPublishTop(CAlbumProject& project, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CPanelPublishTop"));
    app::GetUIDataManager().RegisterWindow(QStringLiteral("CPanelPublishTop"), this);
    option_ = new CDlgOutputOption(project, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(option_);
}

}  // namespace publishui
