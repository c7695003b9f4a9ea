#pragma once

#include <QPixmap>
#include <QRect>

#include <cstdint>

class QPainter;

namespace steps {

// A framed square of the colour (COLORREF); transparent (0xFFFFFFFF) shows a 3 x 3
// checkerboard.
QPixmap ColorSwatch(std::uint32_t color, int side);
void DrawColorSquare(QPainter& painter, const QRect& rect, std::uint32_t color);

}  // namespace steps
