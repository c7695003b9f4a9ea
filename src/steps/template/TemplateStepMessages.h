#pragma once

#include <cstdint>

namespace steps {

// Sent to every window below a step page when the page is shown or hidden (wParam the show
// flag).
inline constexpr std::uint32_t WM_STEP_SHOWWINDOW = 10452;

}  // namespace steps
