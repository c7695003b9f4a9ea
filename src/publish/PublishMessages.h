#pragma once

#include <cstdint>

// Messages the classic builder thread posts to its progress window. The numbers are part of
// the system's message table and must not change.
inline constexpr std::uint32_t WM_PUBLISH_PROGRESS = 0x7EB;    // 2027: items done, item count
inline constexpr std::uint32_t WM_PUBLISH_STOPPED = 0x7EC;     // 2028: cancelled or failed
inline constexpr std::uint32_t WM_PUBLISH_SAVING = 0x7ED;      // 2029: before the SWF is saved
inline constexpr std::uint32_t WM_PUBLISH_DONE = 0x7EE;        // 2030: finished normally
inline constexpr std::uint32_t WM_PUBLISH_MUSIC = 0x7F1;       // 2033: before the music is encoded
inline constexpr std::uint32_t WM_PUBLISH_PRODUCING = 0x7F2;   // 2034: 0, number of photos
inline constexpr std::uint32_t WM_PUBLISH_THUMBNAILS = 0x7FE;  // 2046: file index, photo count
