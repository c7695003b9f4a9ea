#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "platform/Colorref.h"

namespace app {

// A page that paints its own background: a solid colour, a picture tiled from the top-left
// corner, or both (the picture wins). Labels, check boxes, radio buttons and group boxes on
// it show the background through. A page with neither paints like a plain page.
class CPropertyPageBackground : public QWidget {
    Q_OBJECT
public:
    static constexpr std::int64_t kNoColor = -1;

    explicit CPropertyPageBackground(QWidget* parent = nullptr);

    // A COLORREF, or kNoColor to remove the colour.
    void SetBackgroundColor(std::int64_t color, bool redraw);
    // Picture `id` (see LoadSkinPixmap), tiled; 0 removes it. False, changing nothing, when
    // the picture cannot be loaded.
    bool SetBackgroundBitmap(int id, bool redraw);
    // Paints the background; false when the page has none.
    bool DrawBackground(QPainter& painter);

    bool HasBackground() const { return brBackground.has_value() || !hBackBitmap.isNull(); }
    std::optional<QColor> BackgroundColor() const { return brBackground; }
    QSize BackgroundBitmapSize() const { return sizeBackBitmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Redraw(bool redraw);

    QPixmap hBackBitmap;
    QSize sizeBackBitmap{0, 0};
    std::optional<QColor> brBackground;
    int nBitmapPlacement = -1;
};

}  // namespace app
