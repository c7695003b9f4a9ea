#pragma once

#include <QColor>

#include "platform/Colorref.h"

namespace app {

// COLORREF keeps red in the low byte; QColor is built from its channels.
inline QColor ToQColor(COLORREF c) {
    return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

inline COLORREF ToColorref(const QColor& c) {
    const QColor rgb = c.toRgb();
    return platform::MakeColorref(static_cast<std::uint8_t>(rgb.red()),
                                  static_cast<std::uint8_t>(rgb.green()),
                                  static_cast<std::uint8_t>(rgb.blue()));
}

}  // namespace app
