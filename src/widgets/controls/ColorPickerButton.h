#pragma once

#include "platform/Colorref.h"

#include <QColor>
#include <QDialog>
#include <QPushButton>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace app {

// Shared by every colour picker of the process: the colours of the 20 cells and how recently
// each was chosen (1 most recently, 20 least; always a permutation of 1 to 20).
extern std::array<COLORREF, 20> g_PickerPalette;
extern std::array<std::uint8_t, 20> g_PickerRanks;
// Back to the colours and ranks of a fresh start.
void ResetPickerPalette();
// Cell `k` became the choice: cells more recent than it age by one, it becomes rank 1.
void PickerRecencyUpdate(int k);
// The cell that "Other..." colour `c` selects: the first cell of that colour, or else the least
// recently chosen cell, which takes the colour.
int PickerCellForOtherColor(COLORREF c);

QColor ToQColor(COLORREF c);
COLORREF ToColorref(const QColor& c);

class CColorPickerButton;

// The popup of 20 colour cells and an "Other..." button, opened under its button. A click
// outside closes it without a choice.
class CColorPickerPopup : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCellCount = 20;
    // Asks for any colour, starting from black; nullopt when the user cancels.
    using ColorChooser = std::function<std::optional<QColor>(QWidget* parent)>;

    CColorPickerPopup(CColorPickerButton* button, ColorChooser chooser);

    int Selected() const { return nSelected; }
    // Where the popup goes: under the button, above it when it would leave the screen at the
    // bottom, moved left to end at the screen's right edge when it would leave it there.
    static QPoint Placement(const QRect& button, const QSize& popup, const QRect& screen);

    void OnCell(int k);
    void OnOther();

protected:
    void showEvent(QShowEvent* event) override;

private:
    CColorPickerButton* button_;
    ColorChooser chooser_;
    int nSelected = -1;
};

// A push button showing a colour swatch and a drop-down arrow; a click opens the colour
// popup. A chosen colour is shown and posted to the parent as WM_COLOR_PICKED.
class CColorPickerButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr std::uint32_t WM_COLOR_PICKED = 1963;

    explicit CColorPickerButton(QWidget* parent = nullptr, int controlId = 0);

    COLORREF crColor = 0;

    int ControlId() const { return nControlId; }
    // Replaces the standard colour dialog behind "Other...".
    void SetColorChooser(CColorPickerPopup::ColorChooser chooser) { chooser_ = std::move(chooser); }
    // Runs the popup; true when a colour was chosen.
    bool RunPopup();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int nControlId;
    CColorPickerPopup::ColorChooser chooser_;
};

}  // namespace app
