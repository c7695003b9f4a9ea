/*
 * Paints colour squares for property values, straight into a painter or, through ColorSwatch, into
 * a new pixmap. The transparent marker is tested before its upper byte is masked off, since masked
 * it would look like white.
 */
#include "steps/template/PropSwatch.h"

#include "steps/template/TemplatePropertyKinds.h"
#include "widgets/core/ColorConvert.h"

#include <QPainter>

namespace steps {

void DrawColorSquare(QPainter& painter, const QRect& rect, std::uint32_t color) {
    if (rect.width() < 3 || rect.height() < 3) return;
    if (color == tplui::kTransparentColor) {
        // Two pixels go to the frame: a width of 16 gives cells of 4 and a square of 14.
        const int cell = (rect.width() - 2) / 3;
        const QRect r(rect.topLeft(), QSize(cell * 3 + 2, cell * 3 + 2));
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                const bool dark = (x + y) % 2 == 0;
                painter.fillRect(QRect(r.left() + 1 + x * cell, r.top() + 1 + y * cell, cell, cell),
                                 dark ? QColor(0xB0, 0xB0, 0xB0) : QColor(0xF0, 0xF0, 0xF0));
            }
        }
        painter.setPen(Qt::black);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    painter.fillRect(rect, app::ToQColor(color & 0xFFFFFFu));
    painter.setPen(Qt::black);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

QPixmap ColorSwatch(std::uint32_t color, int side) {
    QPixmap pix(side, side);
    // A new pixmap has undefined content, and a checkerboard may not cover all of it.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    DrawColorSquare(p, QRect(0, 0, side, side), color);
    return pix;
}

}  // namespace steps
