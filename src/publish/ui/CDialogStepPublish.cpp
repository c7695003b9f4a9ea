/*
 * Stacks the output type panel above the panel that holds the page for the chosen type, and paints
 * a white background that shows through the gap between them.
 */
#include "publish/ui/CDialogStepPublish.h"

#include "publish/ui/CPanelOutput.h"
#include "publish/ui/CPanelPublishTop.h"
#include "widgets/core/UIDataManager.h"

#include <QPainter>
#include <QVBoxLayout>

namespace publishui {

CDialogStepPublish::CDialogStepPublish(CAlbumProject& project, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CDialogStepPublish"));
    app::GetUIDataManager().RegisterWindow(QStringLiteral("CDialogStepPublish"), this);
    // The output panel first: the type page shows its pages through it.
    output_ = new CPanelOutput(project, this);
    top_ = new CPanelPublishTop(project, this);
    top_->setFixedHeight(kTopHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    layout->addWidget(top_);
    // Stretch 1 beside a panel of fixed height gives the output panel all the extra height when
    // the window grows.
    layout->addWidget(output_, 1);
}

void CDialogStepPublish::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

}  // namespace publishui
