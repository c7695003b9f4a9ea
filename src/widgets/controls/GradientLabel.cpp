#include "widgets/controls/GradientLabel.h"

#include "widgets/controls/AccessibleControl.h"
#include "widgets/core/AccessibleFactory.h"

#include <QLinearGradient>
#include <QPainter>

namespace app {

namespace {

QFont CaptionFont() {
    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(10.0);
    font.setBold(true);
    return font;
}

}  // namespace

CGradientLabel::CGradientLabel(QWidget* parent) : QWidget(parent) {
    RegisterAccessibleFactory(&CGradientLabel::staticMetaObject, &CreateAccessibleGradientLabel);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(24);
}

void CGradientLabel::SetText(const QString& text) {
    strText = text;
    update();
}

QSize CGradientLabel::sizeHint() const {
    return {200, 24};
}

void CGradientLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setFont(CaptionFont());
    const int ascent = painter.fontMetrics().ascent();
    const int textEnd = 26 + painter.fontMetrics().horizontalAdvance(strText);

    // Steel blue fading to white at the right; the blue stays deep under the text so the
    // white letters keep their contrast however long the caption is.
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0.0, QColor::fromRgb(kDeep));
    if (width() > 0 && textEnd < width()) {
        gradient.setColorAt(static_cast<double>(textEnd) / width(), QColor::fromRgb(kUnderTextEnd));
        gradient.setColorAt(1.0, Qt::white);
    } else {
        gradient.setColorAt(1.0, QColor::fromRgb(kUnderTextEnd));
    }
    painter.fillRect(rect(), gradient);

    // The text is placed by its top-left corner, as the caption's layout expects.
    painter.setPen(QColor(0, 0, 0, 200));
    painter.drawText(QPointF(18.0, 4.0 + ascent), strText);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(17.0, 3.0 + ascent), strText);
}

}  // namespace app
