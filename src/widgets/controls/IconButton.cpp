/*
 * Paints a push button in layers: the style draws the bare bevel, then the icon and caption go on
 * at positions computed here, and the focus frame comes last. SetIcon stores an icon together with
 * its size, and both the layout and the painting read that pair. Until it succeeds, the caption is
 * centred over the full width.
 */
#include "widgets/controls/IconButton.h"

#include "widgets/controls/AccessibleControl.h"
#include "widgets/core/AccessibleFactory.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace app {

CIconButton::CIconButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    RegisterAccessibleFactory(&CIconButton::staticMetaObject, &CreateAccessibleIconButton);
}

bool CIconButton::SetIcon(const QString& path, int width, int height) {
    QIcon icon(path);
    // An icon object can be non-null although its file does not load, so a pixmap is requested as
    // the real test. On failure the earlier icon and size stay in use.
    if (icon.isNull() || icon.pixmap(width, height).isNull()) return false;
    hIcon = icon;
    sizeIcon = QSize(width, height);
    update();
    return true;
}

QPoint CIconButton::IconPosition(QSize client, bool pushed) const {
    const int p = pushed ? 1 : 0;
    const int x = text().isEmpty() ? (client.width() - sizeIcon.width()) >> 1 : nIconGap;
    const int y = (client.height() - sizeIcon.height()) >> 1;
    return {x + p, y + p};
}

int CIconButton::FocusInset(const QRect& r) {
    // A 75 x 23 button gets 3 and one 8 pixels high gets 2, so the insets take at most half of a
    // side.
    return std::min(3, std::min(r.width(), r.height()) / 4);
}

void CIconButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const bool pushed = isDown() || isChecked();
    const bool disabled = !isEnabled();
    const int p = pushed ? 1 : 0;

    // The frame only; icon and text are placed here.
    QStyleOptionButton frame = option;
    frame.text.clear();
    frame.icon = QIcon();
    frame.state &= ~QStyle::State_HasFocus;
    painter.drawControl(QStyle::CE_PushButtonBevel, frame);

    const int w = width();
    const int h = height();
    if (!hIcon.isNull()) {
        const QPoint at = IconPosition(size(), pushed);
        const QPixmap pixmap = hIcon.pixmap(sizeIcon, disabled ? QIcon::Disabled : QIcon::Normal);
        painter.drawPixmap(QRect(at, sizeIcon), pixmap);
    }
    const QString caption = text();
    if (!caption.isEmpty()) {
        const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, caption);
        int x = 0;
        if (!hIcon.isNull()) {
            // With width 100, a 16 pixel icon, 40 pixel text and the default gaps, room is 32 and
            // the text starts at 8 + 16 + 16 + 4 = 44. Text that is too wide makes room 0, so it
            // starts after the icon and does not slide over it.
            const int room =
                std::max(0, w - nTextGap - sizeIcon.width() - nIconGap - textSize.width());
            x = nTextGap + (room >> 1) + sizeIcon.width() + nIconGap;
        } else {
            x = (w - textSize.width()) >> 1;
        }
        const int y = (h - textSize.height()) >> 1;
        painter.setPen(palette().color(disabled ? QPalette::Disabled : QPalette::Active,
                                       QPalette::ButtonText));
        painter.drawText(QRect(QPoint(x + p, y + p - 1), textSize), Qt::TextShowMnemonic, caption);
    }
    if (hasFocus() && !disabled) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        const int inset = FocusInset(rect());
        focus.rect = rect().adjusted(inset, inset, -inset, -inset);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

}  // namespace app
