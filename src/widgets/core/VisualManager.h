#pragma once

#include <QPalette>

#include "platform/Colorref.h"

class QApplication;

namespace app {

// The colour scheme of the program's controls: Qt's Fusion style with a palette derived from
// the bar face and the base grey, so that menus, lists, grids and tabs match the skin.
class CPCTVVisualManager {
public:
    struct BarColors {
        COLORREF face;
        COLORREF shadow;
        COLORREF highlight;
        COLORREF darkShadow;
        COLORREF light;
        friend bool operator==(const BarColors&, const BarColors&) = default;
    };

    // Each channel times `percent` / 100, truncated, at most 255.
    static COLORREF ScaleColor(COLORREF color, int percent);
    // Weighted mix of two colours, then scaled by `lightness` (capped at 255 per channel).
    static COLORREF MixColors(COLORREF first, COLORREF second, double lightness, int weightFirst,
                              int weightSecond);

    // The bar face and the shades made from it. With `systemColors` (a display of 8 bits per
    // pixel or less): the style's own button colours.
    static BarColors GetBarColors(bool systemColors);
    static COLORREF TabFrameColor();

    // The whole Qt palette of the program.
    static QPalette MakePalette(bool systemColors);
    // Makes the scheme the application's: Fusion style and the palette.
    static void Apply(QApplication& app);
    // True when the primary screen has too few colours for the scheme.
    static bool UseSystemColors();
};

}  // namespace app
