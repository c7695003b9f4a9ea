/*
 * Paints a framed bar whose filled share follows the position within the range, with a text
 * centred over it. SetPos compares fill widths in whole pixels to decide on a repaint, while
 * paintEvent works out its own width inside the frame. The text comes from DisplayText, which
 * prefers the stored string to the percentage.
 */
#include "widgets/controls/TextProgressCtrl.h"

#include "widgets/controls/AccessibleControl.h"
#include "widgets/core/AccessibleFactory.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace app {

namespace {

QColor FromColorref(COLORREF c) {
    return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

}  // namespace

CTextProgressCtrl::CTextProgressCtrl(QWidget* parent) : QWidget(parent) {
    RegisterAccessibleFactory(&CTextProgressCtrl::staticMetaObject, &CreateAccessibleTextProgress);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize CTextProgressCtrl::sizeHint() const {
    return {240, 20};
}

// Multiplies in long long so that a large range times the width does not overflow. At width 240,
// position 50 of 0 to 100 gives 120.
int CTextProgressCtrl::FillWidth(int position) const {
    if (nUpper <= nLower) return 0;
    return static_cast<int>(static_cast<long long>(position - nLower) * width() /
                            (nUpper - nLower));
}

int CTextProgressCtrl::SetPos(int position) {
    const int old = nPos;
    nPos = position;
    const int fill = FillWidth(position);
    if (fill != nLastFill) {
        nLastFill = fill;
        repaint();
    }
    return old;
}

void CTextProgressCtrl::SetText(const QString& text) {
    if (text != strText) {
        strText = text;
        update();
    }
}

int CTextProgressCtrl::GetWindowText(char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    const QByteArray bytes = strText.toLocal8Bit();
    // One byte is kept for the terminator: "Hello" with size 4 copies "Hel" and returns 3.
    const int count = std::min(static_cast<int>(bytes.size()), size - 1);
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(count));
    buffer[count] = '\0';
    return count;
}

QString CTextProgressCtrl::DisplayText() const {
    if (!strText.isEmpty()) return strText;
    if (nUpper <= nLower) return {};
    const double f = static_cast<double>(nPos - nLower) / (nUpper - nLower);
    return QStringLiteral("%1%").arg(static_cast<int>(f * 100));
}

void CTextProgressCtrl::SetShowText(bool show) {
    bShowText = show;
    update();
}

void CTextProgressCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The stored width belongs to the old size; -1 matches no position inside the range, so the
    // next such SetPos repaints.
    nLastFill = -1;
}

void CTextProgressCtrl::paintEvent(QPaintEvent* /*event*/) {
    if (nLower >= nUpper) return;
    const double f = static_cast<double>(nPos - nLower) / (nUpper - nLower);
    QPainter painter(this);
    painter.fillRect(rect(), FromColorref(kFrame));
    const QRect b = rect().adjusted(1, 1, -1, -1);
    const int filled = static_cast<int>(b.width() * f);
    // The clamp keeps a position outside the range within the frame. At width 240 the inside is
    // 238, so position 50 fills 119 pixels.
    const QRect bar(b.left(), b.top(), std::clamp(filled, 0, b.width()), b.height());
    const QRect rest(bar.left() + bar.width(), b.top(), b.width() - bar.width(), b.height());
    painter.fillRect(bar, FromColorref(crBar));
    painter.fillRect(rest, FromColorref(crBack));
    if (!bShowText) return;
    const QString text = DisplayText();
    painter.save();
    // The same text is drawn twice in the same place, clipped to each part in turn, so a letter on
    // the boundary changes colour midway.
    painter.setClipRect(bar);
    painter.setPen(FromColorref(crTextOnBar));
    painter.drawText(b, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.setClipRect(rest);
    painter.setPen(FromColorref(crTextOnBack));
    painter.drawText(b, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

}  // namespace app
