#pragma once

#include <QColor>

class QPainter;
class QWidget;

namespace steps {

// The fill of the three classic theme panes.
inline const QColor kPaneFill(238, 238, 238);

// Paints a pane: the fill, then picture `skinId` (400 x 200) as a nine-part frame over the
// whole widget: its quarters as the corners, the edges stretched from its middle row and column.
void DrawPageFrame(QPainter& painter, const QWidget& pane, int skinId);

}  // namespace steps
