/*
 * Collects drawing for a widget in a pixmap of the clipped area and copies it over on destruction;
 * PDF and picture engines are painted directly, within the clip.
 */
#include "widgets/controls/BufferedPaintDC.h"

#include <QPaintEngine>
#include <QWidget>

namespace app {

CBufferedPaintDC::CBufferedPaintDC(QWidget* target, const QRect& clip)
    : targetPainter(target), rcClip(clip.intersected(target->rect())) {
    const QPaintEngine* engine = targetPainter.paintEngine();
    bMemDC = engine == nullptr ||
             (engine->type() != QPaintEngine::Pdf && engine->type() != QPaintEngine::Picture);
    if (bMemDC) {
        const qreal ratio = target->devicePixelRatioF();
        // A null pixmap cannot be painted on, so an empty clip still gets one pixel.
        bmpOffscreen = QPixmap(rcClip.size().expandedTo(QSize(1, 1)) * ratio);
        bmpOffscreen.setDevicePixelRatio(ratio);
        memPainter.begin(&bmpOffscreen);
        // Drawing in the target's coordinates lands in the picture.
        memPainter.translate(-rcClip.topLeft());
        memPainter.fillRect(rcClip, target->palette().window());
    } else {
        targetPainter.setClipRect(rcClip);
        targetPainter.fillRect(rcClip, target->palette().window());
    }
}

CBufferedPaintDC::~CBufferedPaintDC() {
    if (bMemDC) {
        // The pixmap must have no active painter when it is copied.
        memPainter.end();
        targetPainter.drawPixmap(rcClip.topLeft(), bmpOffscreen);
    }
}

}  // namespace app
