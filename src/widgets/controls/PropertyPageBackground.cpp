#include "widgets/controls/PropertyPageBackground.h"

#include <QPaintEvent>
#include <QPainter>

#include "widgets/core/ColorConvert.h"
#include "widgets/core/Skin.h"

namespace app {

CPropertyPageBackground::CPropertyPageBackground(QWidget* parent) : QWidget(parent) {
    // Without a background of its own the page is erased like any page.
    setAutoFillBackground(true);
}

void CPropertyPageBackground::Redraw(bool redraw) {
    // Children (labels, check boxes) never fill their own background, so whatever the page
    // paints shows through them; a page without a background lets Qt erase it.
    setAutoFillBackground(!HasBackground());
    if (redraw) {
        repaint();
    }
}

void CPropertyPageBackground::SetBackgroundColor(std::int64_t color, bool redraw) {
    if (color < 0) {
        brBackground.reset();
    } else {
        brBackground = ToQColor(static_cast<COLORREF>(color & 0xFFFFFF));
    }
    Redraw(redraw);
}

bool CPropertyPageBackground::SetBackgroundBitmap(int id, bool redraw) {
    QPixmap pixmap;
    if (id != 0) {
        pixmap = LoadSkinPixmap(id);
        if (pixmap.isNull()) {
            return false;
        }
    }
    hBackBitmap = pixmap;
    sizeBackBitmap = pixmap.isNull() ? QSize(0, 0) : pixmap.size();
    nBitmapPlacement = pixmap.isNull() ? -1 : 0;
    Redraw(redraw);
    return true;
}

bool CPropertyPageBackground::DrawBackground(QPainter& painter) {
    if (!HasBackground()) {
        return false;
    }
    const QRect client = rect();
    if (hBackBitmap.isNull()) {
        painter.fillRect(client, *brBackground);
        return true;
    }
    const int w = sizeBackBitmap.width();
    const int h = sizeBackBitmap.height();
    for (int x = 0; x < client.width(); x += w) {
        for (int y = 0; y < client.height(); y += h) {
            painter.drawPixmap(x, y, hBackBitmap);
        }
    }
    return true;
}

void CPropertyPageBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawBackground(painter);
}

}  // namespace app
