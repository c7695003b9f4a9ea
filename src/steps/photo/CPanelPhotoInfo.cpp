/*
 * Frames the photo properties page: resizeEvent() centres it at its own size, and paintEvent()
 * draws a rounded card around wherever it then lies.
 */
#include "steps/photo/CPanelPhotoInfo.h"

#include <QPainter>

#include "widgets/core/UIDataManager.h"
#include "steps/photo/CDialogPhotoProperties.h"

namespace steps {

CPanelPhotoInfo::CPanelPhotoInfo(CAlbumProject& project, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CPanelPhotoInfo"));
    properties_ = new CDialogPhotoProperties(project, this);
    // Each dimension is at least the given one: a minimum size of 600 by 200 gives 600 by 260.
    properties_->resize(properties_->minimumSize().expandedTo(QSize(560, 260)));
    properties_->show();
    app::GetUIDataManager().RegisterWindow(QStringLiteral("CDialogPhotoProperties"), properties_);
}

void CPanelPhotoInfo::resizeEvent(QResizeEvent*) {
    // The page keeps its own size and is centred; a panel smaller than it clips it evenly.
    const QSize s = properties_->size();
    // The offset may be negative: a 560 wide page in a 400 wide panel starts at -80 and loses 80
    // pixels on each side.
    properties_->move((width() - s.width()) / 2, (height() - s.height()) / 2);
}

void CPanelPhotoInfo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect page = properties_->geometry().adjusted(-6, -6, 6, 6);
    p.setPen(QColor(214, 219, 228));
    p.setBrush(QColor(238, 238, 238));
    p.drawRoundedRect(QRectF(page).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace steps
