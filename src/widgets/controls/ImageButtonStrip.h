#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

namespace app {

// One button of a strip: the same rectangle in the control and in each of its four pictures.
struct _STRIP_BUTTON_INFO {
    std::int32_t bEnabled;
    std::int32_t nID;
    std::int32_t x;
    std::int32_t y;
    std::int32_t cx;
    std::int32_t cy;
    std::int32_t nTooltipID;
};

// The four pictures of a strip, all of the same size and layout; the normal one is also the
// strip's background.
struct _STRIP_BITMAP_IDS {
    int nNormal;
    int nHover;
    int nPressed;
    int nDisabled;
};

// A row of buttons painted from four pictures. A click on an enabled button posts the owner's
// message (wParam = the button's id) to the owner's window.
class CImageButtonStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxButtons = 100;

    explicit CImageButtonStrip(QWidget* parent = nullptr);

    // Loads the pictures and copies the first `count` records (at most kMaxButtons; the rest
    // are ignored). Resets the hover and pressed state.
    void SetButtons(int count, const _STRIP_BUTTON_INFO* buttons, const _STRIP_BITMAP_IDS& ids);
    // Where a click is posted. Without it clicks only change the drawing.
    void SetNotify(QObject* window, std::uint32_t message);
    void DisableButton(int id, bool redraw);
    void EnableButton(int id, bool redraw);
    void EnableAllButtons(bool redraw);
    // Tooltips from the numbered texts (LoadResString) unless `text` is given.
    void CreateToolTips(std::function<QString(int)> text = {});

    // State, for the owner and for tests.
    int ButtonCount() const { return nButtons; }
    bool IsButtonEnabled(int id) const;
    int HoverIndex() const { return nHover; }
    int PressedIndex() const { return nPressed; }
    QSize BitmapSize() const { return sizeNormal; }
    // The tooltip of the button under `pos`, empty when none (or tooltips are not created).
    QString ToolTipAt(const QPoint& pos) const;

    // Buttons by index in array order, for the keyboard and the accessibility tree.
    const _STRIP_BUTTON_INFO& ButtonInfo(int index) const { return buttons[index]; }
    QRect ButtonRect(int index) const;
    // The button's tooltip text (also before CreateToolTips).
    QString ButtonText(int index) const;
    // What the button's picture reads (its caption), empty for a button that shows only a
    // picture. Taken from the texts the strip's normal picture draws inside the button.
    QString ButtonCaption(int index) const;
    // Reports a click of the button as a mouse release over it would; false when the button
    // is disabled or unknown (nothing is posted then).
    bool PressButton(int index);
    // The button the keyboard is on, -1 for none; Space or Enter presses it.
    int FocusIndex() const { return nFocus; }
    void SetFocusIndex(int index);

    // Paints the strip.
    virtual void DrawButtons(QPainter& painter);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int HitTest(const QPoint& pos, bool enabledOnly) const;
    // The next enabled button from `from` in direction `step` (+1/-1), or -1.
    int NextEnabled(int from, int step) const;
    void NotifyAccessibleState(int index);
    void SetEnabled(int id, bool enabled, bool redraw);

    int nButtons = 0;
    std::array<_STRIP_BUTTON_INFO, kMaxButtons> buttons{};
    std::array<QString, kMaxButtons> captions{};
    QPixmap bmpNormal, bmpHover, bmpPressed, bmpDisabled;
    QSize sizeNormal{0, 0};
    int nHover = -1;
    int nPressed = -1;
    int nFocus = -1;
    QPointer<QObject> hNotifyWnd;
    std::uint32_t nNotifyMsg = 0;
    bool bCaptured = false;
    bool bToolTips = false;
    std::function<QString(int)> toolTipText;
};

}  // namespace app
