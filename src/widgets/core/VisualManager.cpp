/*
 * Derives the program's control colours from a few constants and installs them as the Qt palette.
 * Apply sets the style first, then asks UseSystemColors whether MakePalette should build the
 * program's own scheme or return the style's standard palette. The own scheme takes its shades
 * from GetBarColors, which scales the bar face, and blends some roles with MixColors.
 */
#include "widgets/core/VisualManager.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>

#include "widgets/core/ColorConvert.h"
#include "widgets/core/Palette.h"

namespace app {

namespace {

std::uint8_t ClampChannel(double v) {
    // Clamping comes before the cast because converting an out-of-range double to an 8-bit integer
    // is undefined; the fraction is cut off, not rounded.
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

}  // namespace

COLORREF CPCTVVisualManager::ScaleColor(COLORREF color, int percent) {
    auto scale = [percent](std::uint8_t c) {
        // The product is computed as int, so it cannot wrap before the cap: blue 216 at 130
        // percent gives 280 and is stored as 255, while red 168 gives 218.
        return static_cast<std::uint8_t>(std::min(255, c * percent / 100));
    };
    return platform::MakeColorref(scale(platform::RedOf(color)), scale(platform::GreenOf(color)),
                                  scale(platform::BlueOf(color)));
}

COLORREF CPCTVVisualManager::MixColors(COLORREF first, COLORREF second, double lightness,
                                       int weightFirst, int weightSecond) {
    // At least 1, so two zero weights give black instead of a division by zero; being a double, it
    // also keeps the division from truncating early. Red 238 and 168 at weights 3 and 1 give 882 /
    // 4 = 220.5, stored as 220.
    const double total = std::max(1, weightFirst + weightSecond);
    auto mix = [&](std::uint8_t a, std::uint8_t b) {
        return ClampChannel((a * weightFirst + b * weightSecond) / total * lightness);
    };
    return platform::MakeColorref(mix(platform::RedOf(first), platform::RedOf(second)),
                                  mix(platform::GreenOf(first), platform::GreenOf(second)),
                                  mix(platform::BlueOf(first), platform::BlueOf(second)));
}

CPCTVVisualManager::BarColors CPCTVVisualManager::GetBarColors(bool systemColors) {
    if (systemColors) {
        const QPalette system = QApplication::style()->standardPalette();
        // The values are matched by position to face, shadow, highlight, darkShadow and light, so
        // both returns must follow the field order of BarColors.
        return {ToColorref(system.color(QPalette::Button)), ToColorref(system.color(QPalette::Mid)),
                ToColorref(system.color(QPalette::Light)), ToColorref(system.color(QPalette::Dark)),
                ToColorref(system.color(QPalette::Midlight))};
    }
    const COLORREF face = palette::kBarFace;
    return {face, ScaleColor(face, 70), ScaleColor(face, 130), ScaleColor(face, 50),
            ScaleColor(face, 110)};
}

COLORREF CPCTVVisualManager::TabFrameColor() {
    return palette::kFrame;
}

QPalette CPCTVVisualManager::MakePalette(bool systemColors) {
    if (systemColors) {
        return QApplication::style()->standardPalette();
    }
    const BarColors bar = GetBarColors(false);
    QPalette p;
    auto set = [&p](QPalette::ColorRole role, COLORREF c) {
        // Writes the active, inactive and disabled groups together, so the disabled exceptions
        // below must come after these calls or they would be overwritten.
        p.setColor(QPalette::All, role, ToQColor(c));
    };
    set(QPalette::Window, palette::kWindow);
    set(QPalette::WindowText, palette::kText);
    set(QPalette::Base, palette::kBase);
    set(QPalette::AlternateBase, palette::kAlternateBase);
    set(QPalette::Text, palette::kText);
    set(QPalette::ButtonText, palette::kText);
    set(QPalette::BrightText, 0xFFFFFF);
    // Buttons sit between the window colour and the bar face.
    set(QPalette::Button, MixColors(palette::kWindow, bar.face, 1.0, 3, 1));
    set(QPalette::Light, bar.highlight);
    set(QPalette::Midlight, bar.light);
    set(QPalette::Mid, bar.shadow);
    set(QPalette::Dark, MixColors(palette::kBaseGrey, bar.shadow, 1.0, 1, 3));
    set(QPalette::Shadow, bar.darkShadow);
    set(QPalette::Highlight, palette::kHighlight);
    set(QPalette::HighlightedText, palette::kHighlightedText);
    set(QPalette::Link, palette::kLink);
    set(QPalette::LinkVisited, ScaleColor(palette::kLink, 80));
    set(QPalette::ToolTipBase, palette::kToolTipBase);
    set(QPalette::ToolTipText, palette::kText);
    set(QPalette::PlaceholderText, palette::kDisabledText);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, ToQColor(palette::kDisabledText));
    }
    return p;
}

bool CPCTVVisualManager::UseSystemColors() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the answer is false, which selects the program's own scheme. A
    // depth of 8 bits means at most 256 colours.
    return screen != nullptr && screen->depth() <= 8;
}

void CPCTVVisualManager::Apply(QApplication& app) {
    // Creation returns null when the style is unavailable, and the current style then stays. The
    // application takes ownership of the new one.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    // Comes after setStyle because the system branch reads the standard palette of whichever style
    // is installed at that moment.
    app.setPalette(MakePalette(UseSystemColors()));
}

}  // namespace app
