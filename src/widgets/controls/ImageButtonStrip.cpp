/*
 * Turns a table of rectangles and four pictures into a row of clickable buttons. SetButtons fills
 * the table; hover, pressed and focus are indexes into it, with -1 for none. The mouse and key
 * handlers change these indexes and ask for a repaint, and DrawButtons copies the matching picture
 * areas over the normal picture. A mouse release or PressButton posts the button's id to the
 * window given to SetNotify, so the owner reacts later, from its event loop.
 */
#include "widgets/controls/ImageButtonStrip.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "widgets/controls/AccessibleImageButtonStrip.h"
#include "widgets/controls/PictureCaptions.h"
#include "widgets/core/AccessibleFactory.h"
#include "widgets/core/Skin.h"
#include "widgets/core/StringTable.h"
#include "widgets/core/WindowMessage.h"

namespace app {

CImageButtonStrip::CImageButtonStrip(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a mouse button is held, and hover would
    // not work.
    setMouseTracking(true);
    // Qt does not erase the background before painting, so DrawButtons fills the area itself when
    // there is no normal picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tab reaches the strip, a click leaves the focus where it was (as toolbar buttons do).
    setFocusPolicy(Qt::TabFocus);
    RegisterAccessibleFactory(&staticMetaObject, &CreateAccessibleImageButtonStrip);
}

void CImageButtonStrip::SetButtons(int count, const _STRIP_BUTTON_INFO* info,
                                   const _STRIP_BITMAP_IDS& ids) {
    bmpNormal = LoadSkinPixmap(ids.nNormal);
    bmpHover = LoadSkinPixmap(ids.nHover);
    bmpPressed = LoadSkinPixmap(ids.nPressed);
    bmpDisabled = LoadSkinPixmap(ids.nDisabled);
    sizeNormal = bmpNormal.isNull() ? QSize(0, 0) : bmpNormal.size();
    // The old indexes could point past the end of a shorter new table.
    nHover = -1;
    nPressed = -1;
    nFocus = -1;
    // The clamp keeps the copy inside the fixed array and turns a negative count into an empty
    // strip. `info` must hold at least the clamped number of records.
    nButtons = std::clamp(count, 0, kMaxButtons);
    std::copy_n(info, nButtons, buttons.begin());
    // The words drawn on each button, so that its name in the accessibility tree is what the
    // eye reads on it.
    const QList<PictureText> texts = ReadPictureTextsOfFile(SkinPath(ids.nNormal));
    for (int i = 0; i < kMaxButtons; ++i) {
        // This needs the records copied above, since ButtonRect reads them. Slots past the last
        // button are emptied so that no caption of an earlier table remains.
        captions[i] = i < nButtons ? CaptionIn(texts, QRectF(ButtonRect(i))) : QString();
    }
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    }
}

void CImageButtonStrip::SetNotify(QObject* window, std::uint32_t message) {
    hNotifyWnd = window;
    nNotifyMsg = message;
}

void CImageButtonStrip::SetEnabled(int id, bool enabled, bool redraw) {
    for (int i = 0; i < nButtons; ++i) {
        // Only the first button with this id is changed, and an unknown id changes nothing.
        if (buttons[i].nID == id) {
            // bEnabled is a number in which any nonzero value means enabled, so it is reduced to a
            // bool before the comparison. Setting the state it already has sends no accessibility
            // event.
            const bool changed = (buttons[i].bEnabled != 0) != enabled;
            buttons[i].bEnabled = enabled ? 1 : 0;
            if (redraw) {
                update();
            }
            if (changed) {
                NotifyAccessibleState(i);
            }
            return;
        }
    }
}

void CImageButtonStrip::DisableButton(int id, bool redraw) {
    SetEnabled(id, false, redraw);
}

void CImageButtonStrip::EnableButton(int id, bool redraw) {
    SetEnabled(id, true, redraw);
}

void CImageButtonStrip::EnableAllButtons(bool redraw) {
    for (int i = 0; i < nButtons; ++i) {
        if (!buttons[i].bEnabled) {
            buttons[i].bEnabled = 1;
            NotifyAccessibleState(i);
        }
    }
    if (redraw) {
        update();
    }
}

bool CImageButtonStrip::IsButtonEnabled(int id) const {
    for (int i = 0; i < nButtons; ++i) {
        if (buttons[i].nID == id) {
            return buttons[i].bEnabled != 0;
        }
    }
    return false;
}

void CImageButtonStrip::CreateToolTips(std::function<QString(int)> text) {
    // An empty function is replaced by LoadResString, so toolTipText can be called without a check
    // once bToolTips is true.
    toolTipText = text ? std::move(text) : std::function<QString(int)>(&LoadResString);
    bToolTips = true;
}

QString CImageButtonStrip::ToolTipAt(const QPoint& pos) const {
    if (!bToolTips) {
        return {};
    }
    // Disabled buttons keep their tooltips.
    const int index = HitTest(pos, false);
    return index < 0 ? QString() : toolTipText(buttons[index].nTooltipID);
}

QString CImageButtonStrip::ButtonText(int index) const {
    if (index < 0 || index >= nButtons) {
        return {};
    }
    const int id = buttons[index].nTooltipID;
    return toolTipText ? toolTipText(id) : LoadResString(id);
}

QString CImageButtonStrip::ButtonCaption(int index) const {
    return index < 0 || index >= nButtons ? QString() : captions[index];
}

bool CImageButtonStrip::PressButton(int index) {
    if (index < 0 || index >= nButtons || !buttons[index].bEnabled) {
        return false;
    }
    if (hNotifyWnd) {
        // The event is queued and Qt deletes it after delivery; the handler does not run inside
        // this call. hNotifyWnd becomes null when the window is destroyed, and then nothing is
        // posted although the result is still true.
        QCoreApplication::postEvent(
            hNotifyWnd,
            new WindowMessageEvent(nNotifyMsg, static_cast<std::uintptr_t>(buttons[index].nID), 0));
    }
    return true;
}

void CImageButtonStrip::NotifyAccessibleState(int index) {
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessible::State changed;
    // The flag names the state that changed, not its new value, so it is set for enabling as well
    // as for disabling.
    changed.disabled = true;
    QAccessibleStateChangeEvent event(this, changed);
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
}

int CImageButtonStrip::NextEnabled(int from, int step) const {
    // The search starts one step beyond `from`, so callers pass -1 or nButtons to include the
    // first or last button. It does not wrap: with four buttons and number 1 disabled, going right
    // from 0 gives 2 and going right from 3 gives -1.
    for (int i = from + step; i >= 0 && i < nButtons; i += step) {
        if (buttons[i].bEnabled) {
            return i;
        }
    }
    return -1;
}

void CImageButtonStrip::SetFocusIndex(int index) {
    // An unchanged index returns early and sends no event, which is why focusInEvent announces a
    // kept button itself.
    if (index < -1 || index >= nButtons || index == nFocus) {
        return;
    }
    nFocus = index;
    update();
    if (index >= 0 && hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
}

void CImageButtonStrip::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The button from the last visit is kept while it is still enabled. Otherwise Shift+Tab enters
    // at the last enabled button and other ways of getting focus at the first.
    if (nFocus < 0 || nFocus >= nButtons || !buttons[nFocus].bEnabled) {
        const bool back = event->reason() == Qt::BacktabFocusReason;
        const int first = back ? NextEnabled(nButtons, -1) : NextEnabled(-1, 1);
        nFocus = -1;
        SetFocusIndex(first);
    } else if (QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(nFocus);
        QAccessible::updateAccessibility(&focus);
    }
    update();
}

void CImageButtonStrip::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void CImageButtonStrip::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            // With no current button the search starts past the right end and finds the last
            // enabled one. When nothing is found the focus stays put, but the key still counts as
            // handled and does not reach the parent.
            if (const int i = NextEnabled(nFocus < 0 ? nButtons : nFocus, -1); i >= 0) {
                SetFocusIndex(i);
            }
            return;
        case Qt::Key_Right:
        case Qt::Key_Down:
            if (const int i = NextEnabled(nFocus, 1); i >= 0) {
                SetFocusIndex(i);
            }
            return;
        case Qt::Key_Home:
            if (const int i = NextEnabled(-1, 1); i >= 0) {
                SetFocusIndex(i);
            }
            return;
        case Qt::Key_End:
            if (const int i = NextEnabled(nButtons, -1); i >= 0) {
                SetFocusIndex(i);
            }
            return;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Holding the key down presses the button once, not once per repeat.
            if (!event->isAutoRepeat() && nFocus >= 0) {
                PressButton(nFocus);
            }
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

QRect CImageButtonStrip::ButtonRect(int index) const {
    const auto& b = buttons[index];
    return {b.x, b.y, b.cx, b.cy};
}

int CImageButtonStrip::HitTest(const QPoint& pos, bool enabledOnly) const {
    for (int i = 0; i < nButtons; ++i) {
        if (enabledOnly && !buttons[i].bEnabled) {
            continue;
        }
        const auto& b = buttons[i];
        // The right and bottom edges are exclusive: x 10 with width 20 covers 10 to 29, so
        // touching buttons never share a pixel. Where rectangles overlap, the lowest index wins.
        if (b.x <= pos.x() && pos.x() < b.x + b.cx && b.y <= pos.y() && pos.y() < b.y + b.cy) {
            return i;
        }
    }
    return -1;
}

bool CImageButtonStrip::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString text = ToolTipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            e->ignore();
        } else {
            // A non-empty text means that a button was hit, so the index is valid here. Qt hides
            // the tooltip when the pointer leaves the given rectangle.
            const int index = HitTest(help->pos(), false);
            QToolTip::showText(help->globalPos(), text, this, ButtonRect(index));
        }
        return true;
    }
    return QWidget::event(e);
}

void CImageButtonStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int old = nPressed;
    // A press on a gap or a disabled button gives -1 but still starts a capture, so hover stays
    // frozen until the release.
    nPressed = HitTest(event->position().toPoint(), true);
    if (nPressed != old) {
        update();
    }
    // Qt keeps the mouse with this widget until the release.
    bCaptured = true;
}

void CImageButtonStrip::mouseMoveEvent(QMouseEvent* event) {
    if (bCaptured) {
        return;  // hover does not follow the pointer during a press
    }
    const int index = HitTest(event->position().toPoint(), true);
    if (index != nHover) {
        nHover = index;
        update();
    }
}

void CImageButtonStrip::leaveEvent(QEvent*) {
    if (!bCaptured && nHover != -1) {
        nHover = -1;
        update();
    }
}

void CImageButtonStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !bCaptured) {
        return;
    }
    // Disabled buttons are included so that a release over one is told apart from a release
    // outside all buttons: the first keeps the hover index, the second clears it. Leaving the
    // strip during a press does not clear hover, so that case relies on the second branch.
    const int index = HitTest(event->position().toPoint(), false);
    if (index >= 0) {
        if (hNotifyWnd && buttons[index].bEnabled) {
            update();
            QCoreApplication::postEvent(
                hNotifyWnd, new WindowMessageEvent(
                                nNotifyMsg, static_cast<std::uintptr_t>(buttons[index].nID), 0));
        }
        if (nPressed != -1) {
            nPressed = -1;
            update();
        }
    } else {
        nHover = -1;
        nPressed = -1;
        update();
    }
    bCaptured = false;
}

void CImageButtonStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawButtons(painter);
    if (hasFocus() && nFocus >= 0 && nFocus < nButtons) {
        // The keyboard's button: a dotted frame inside its picture.
        QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A one pixel outline is drawn one pixel wider and higher than its rectangle, so -4 at the
        // right and bottom matches the 3 pixel margin at the left and top.
        painter.drawRect(ButtonRect(nFocus).adjusted(3, 3, -4, -4));
    }
}

void CImageButtonStrip::DrawButtons(QPainter& painter) {
    if (bmpNormal.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    const int w = width();
    const int bw = sizeNormal.width();
    const int bh = sizeNormal.height();
    // The second test keeps the source offsets bw - 6 and bw - 10 positive. With bw 100 and w 150,
    // the first 94 columns are copied and column 94 is repeated at x 94 to 143.
    if (w > bw && bw > 10) {
        // Wider than the picture: the picture's left part, one column repeated, its end.
        painter.drawPixmap(0, 0, bmpNormal, 0, 0, bw - 6, bh);
        const QPixmap column = bmpNormal.copy(bw - 6, 0, 1, bh);
        for (int x = bw - 6; x <= w - 7; ++x) {
            painter.drawPixmap(x, 0, column);
        }
        painter.drawPixmap(w - 6, 0, bmpNormal, bw - 10, 0, 10, bh);
    } else {
        painter.drawPixmap(0, 0, bmpNormal);
    }
    if (nPressed != -1 && !bmpPressed.isNull()) {
        const QRect r = ButtonRect(nPressed);
        // The button's rectangle serves as target and as source, because each picture has the
        // button at the same place. A pressed button hides the hover picture of another one.
        painter.drawPixmap(r.topLeft(), bmpPressed, r);
    } else if (nHover != -1 && !bmpHover.isNull()) {
        const QRect r = ButtonRect(nHover);
        painter.drawPixmap(r.topLeft(), bmpHover, r);
    }
    // Disabled pictures go on last, so they also cover a button that was disabled while hovered or
    // pressed.
    if (!bmpDisabled.isNull()) {
        for (int i = 0; i < nButtons; ++i) {
            if (!buttons[i].bEnabled) {
                const QRect r = ButtonRect(i);
                painter.drawPixmap(r.topLeft(), bmpDisabled, r);
            }
        }
    }
}

}  // namespace app
