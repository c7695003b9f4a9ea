/*
 * Shows the splash window's picture as a dialog that a left click rejects. The constructor loads
 * the pixmap once and sizes the dialog by it; paintEvent draws that pixmap, or plain text when it
 * is null.
 */
#include "app/AboutDlg.h"

#include <QMouseEvent>
#include <QPainter>

#include "widgets/core/Skin.h"
#include "app/SplashWnd.h"

namespace app {

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      bmpAbout(LoadSkinPixmap(CSplashWnd::kPictureId)) {
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(tr("About Pictavo Professional"));
    const QSize size = bmpAbout.isNull() ? QSize(400, 250) : bmpAbout.size();
    setFixedSize(size);
    if (parent != nullptr) {
        // Half the size is taken off the parent's centre: a 400 by 250 dialog starts 200 left of
        // it and 125 above.
        move(parent->geometry().center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

void CAboutDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (bmpAbout.isNull()) {
        painter.fillRect(rect(), palette().window());
        painter.drawText(rect(), Qt::AlignCenter, tr("Pictavo Professional"));
        return;
    }
    painter.drawPixmap(0, 0, bmpAbout);
}

void CAboutDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

}  // namespace app
