#pragma once

#include <cstdint>

namespace steps {

// A ripped audio-CD track for the classic and the template-style music page: a
// discui::RippedPathEvent that holds its path.
inline constexpr std::uint32_t WM_ADD_RIPPED_FILE = 0x7A4;
inline constexpr std::uint32_t WM_ADD_RIPPED_FILE_NEWSTYLE = 0x28D5;
// The music bar's strip: wParam is the button (0 add, 1 remove, 2 from CD).
inline constexpr std::uint32_t WM_MUSICBAR_CLICK = 0x2316;
// The theme container's show state, forwarded to the pages it holds.
inline constexpr std::uint32_t WM_STEP_SHOWWINDOW = 0x28D4;

}  // namespace steps
