/*
 * Paints a gradient, a rounded card and two texts, with no child widgets or layout. Positions are
 * worked out from the current size at each paint, so a resize needs no extra handling.
 */
#include "app/StepPlaceholder.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "widgets/controls/BufferedPaintDC.h"
#include "widgets/core/ColorConvert.h"
#include "widgets/core/Palette.h"

namespace app {

CStepPlaceholder::CStepPlaceholder(QString title, QString text, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), text_(std::move(text)) {
    // Qt no longer clears the background, so paintEvent has to cover the whole area itself; the
    // gradient fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CStepPlaceholder::paintEvent(QPaintEvent* event) {
    CBufferedPaintDC dc(this, event->rect());
    QPainter& p = dc.painter();
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient spans the full height, not just the exposed part, so partial repaints match
    // what is already on screen.
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, ToQColor(palette::kOutputGradientTop));
    background.setColorAt(1, ToQColor(palette::kOutputGradientBottom));
    p.fillRect(rect(), background);

    // At a width of 800 the card is 520 wide and starts at x = 140; at 400 it shrinks to 360 and
    // starts at 20.
    const QRect card(QPoint(0, 0), QSize(std::min(520, width() - 40), 132));
    const QRect placed = card.translated((width() - card.width()) / 2, (height() - 132) / 2 - 20);
    QPainterPath path;
    // The half-pixel inset centres the one-pixel outline on pixels, which keeps it sharp under
    // antialiasing.
    path.addRoundedRect(QRectF(placed).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(path, QColor(255, 255, 255, 230));
    p.setPen(ToQColor(palette::kFrame).darker(115));
    p.drawPath(path);

    QFont titleFont = font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(ToQColor(palette::kText));
    p.drawText(placed.adjusted(28, 26, -28, 0), Qt::AlignLeft | Qt::AlignTop, title_);
    p.setFont(font());
    p.setPen(ToQColor(palette::kDisabledText).darker(120));
    // The margins leave 132 - 66 - 18 = 48 pixels of height for the wrapped text.
    p.drawText(placed.adjusted(28, 66, -28, -18), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               text_);
}

}  // namespace app
