#pragma once

#include <cstdint>

namespace steps {

// Window messages of the photo step, by their system numbers.
inline constexpr std::uint32_t WM_EDIT_PHOTO = 2024;
inline constexpr std::uint32_t WM_EDITOR_REDRAW_CHANGED = 2026;
inline constexpr std::uint32_t WM_EDITOR_STRIP_COMMAND = 2036;
inline constexpr std::uint32_t WM_PHOTOSTEP_STRIP_COMMAND = 3224;
inline constexpr std::uint32_t WM_EXPLORER_DRAG_OVER = 3226;
inline constexpr std::uint32_t WM_TRANSITION_DRAG_OVER = 3227;
inline constexpr std::uint32_t WM_PHOTO_EDITED = 3228;

// Private to the photo step: a thumbnail loader finished one image (wParam: the caller's token,
// lParam: the loader's generation, so results of an abandoned listing are dropped).
inline constexpr std::uint32_t WM_THUMBNAIL_LOADED = 0x8C01;

}  // namespace steps
