#pragma once

#include <cstdint>

namespace steps {

// The style strip's click: wParam 0 classic, 1 template.
inline constexpr std::uint32_t WM_THEMESTYLE_CLICK = 7100;
// A style page's show state, sent to every descendant: wParam show flag, lParam status.
inline constexpr std::uint32_t WM_STEP_SHOWWINDOW = 10452;

}  // namespace steps
