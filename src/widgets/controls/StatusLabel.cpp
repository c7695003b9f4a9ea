/*
 * Both labels leave their background unpainted, so what lies below them stays visible.
 * CStatusLabel keeps a string and draws it on each paint, shadow first and text over it.
 */
#include "widgets/controls/StatusLabel.h"

#include "widgets/controls/AccessibleControl.h"
#include "widgets/core/AccessibleFactory.h"

#include <QPainter>

namespace app {

CStatusLabel::CStatusLabel(QWidget* parent) : QWidget(parent) {
    RegisterAccessibleFactory(&CStatusLabel::staticMetaObject, &CreateAccessibleStatusLabel);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void CStatusLabel::SetText(const QString& text) {
    strText = text;
    update();
}

void CStatusLabel::paintEvent(QPaintEvent* /*event*/) {
    if (strText.isEmpty()) return;
    QPainter painter(this);
    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(9);
    painter.setFont(font);
    // drawText places the baseline, so adding the ascent makes h - 41 the top of the text. In a
    // label 60 high the text starts at 19 and its shadow at 20, one pixel further right.
    const int ascent = painter.fontMetrics().ascent();
    const int h = height();
    painter.setPen(QColor::fromRgb(kShadow));
    painter.drawText(31, h - 40 + ascent, strText);
    painter.setPen(QColor::fromRgb(kText));
    painter.drawText(30, h - 41 + ascent, strText);
}

CShadowLabel::CShadowLabel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

}  // namespace app
