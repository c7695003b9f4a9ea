/*
 * Paints a pane's background from one skin picture, cut into quarters so that the corners keep
 * their size at any pane size.
 */
#include "steps/theme/PageFrame.h"

#include <QPainter>
#include <QWidget>

#include "widgets/core/Skin.h"

namespace steps {

void DrawPageFrame(QPainter& p, const QWidget& pane, int skinId) {
    const QRect r = pane.rect();
    p.fillRect(r, kPaneFill);
    const QPixmap bmp = app::LoadSkinPixmap(skinId);
    // Without the picture the pane keeps its plain fill.
    if (bmp.isNull()) return;
    const int cw = bmp.width() / 2, ch = bmp.height() / 2;
    const int w = r.width(), h = r.height();
    // A 400-pixel picture on a 500-pixel pane leaves 100 to stretch. On a pane under 400 this is
    // 0, the edge is skipped and the corners overlap.
    const int midW = std::max(0, w - 2 * cw), midH = std::max(0, h - 2 * ch);
    // Corners at full size.
    p.drawPixmap(0, 0, bmp, 0, 0, cw, ch);
    p.drawPixmap(w - cw, 0, bmp, cw, 0, cw, ch);
    p.drawPixmap(0, h - ch, bmp, 0, ch, cw, ch);
    p.drawPixmap(w - cw, h - ch, bmp, cw, ch, cw, ch);
    // Edges stretched from the one-pixel middle column and row.
    if (midW > 0) {
        p.drawPixmap(QRect(cw, 0, midW, ch), bmp, QRect(cw, 0, 1, ch));
        p.drawPixmap(QRect(cw, h - ch, midW, ch), bmp, QRect(cw, ch, 1, ch));
    }
    if (midH > 0) {
        p.drawPixmap(QRect(0, ch, cw, midH), bmp, QRect(0, ch, cw, 1));
        p.drawPixmap(QRect(w - cw, ch, cw, midH), bmp, QRect(cw, ch, cw, 1));
    }
}

}  // namespace steps
