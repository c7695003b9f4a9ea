#pragma once

#include <QPainter>
#include <QPixmap>
#include <QRect>

class QPaintDevice;
class QWidget;

namespace app {

// Paints a paint handler's layers into an off-screen picture as large as the region being
// repainted, then puts it on the target in one copy when it goes out of scope. Draw through
// painter() in the target's own coordinates. A printer target is drawn on directly.
class CBufferedPaintDC {
public:
    // `clip`: the rectangle being repainted (the paint event's rect), in target coordinates.
    CBufferedPaintDC(QWidget* target, const QRect& clip);
    ~CBufferedPaintDC();
    CBufferedPaintDC(const CBufferedPaintDC&) = delete;
    CBufferedPaintDC& operator=(const CBufferedPaintDC&) = delete;

    QPainter& painter() { return bMemDC ? memPainter : targetPainter; }
    bool IsOffscreen() const { return bMemDC; }
    QSize OffscreenSize() const { return bmpOffscreen.deviceIndependentSize().toSize(); }
    const QRect& ClipRect() const { return rcClip; }

private:
    QPainter targetPainter;
    QPixmap bmpOffscreen;
    QPainter memPainter;
    QRect rcClip;
    bool bMemDC = true;
};

}  // namespace app
