#pragma once

#include <cstdint>

// Messages of the disc subsystem. The burn messages go to the publish host and its progress
// page; the reader's go to the audio-CD dialog.
namespace disc {

inline constexpr std::uint32_t WM_BURN_START = 0xBD0;
inline constexpr std::uint32_t WM_BURN_DONE = 0xBD1;
inline constexpr std::uint32_t WM_BLANK_BEGIN = 0xBD2;
inline constexpr std::uint32_t WM_BLANK_OK = 0xBD3;
inline constexpr std::uint32_t WM_BLANK_FAILED = 0xBD4;

inline constexpr std::uint32_t WM_BURN_CACHE_WAIT_BEGIN = 0x1788;
inline constexpr std::uint32_t WM_BURN_CACHE_WAIT_END = 0x1789;
inline constexpr std::uint32_t WM_BURN_SYNC_BEGIN = 0x178A;
inline constexpr std::uint32_t WM_BURN_SYNC_END = 0x178B;
inline constexpr std::uint32_t WM_BURN_FORMAT_PLUSRW_BEGIN = 0x178C;
inline constexpr std::uint32_t WM_BURN_FORMAT_PLUSRW_END = 0x178D;
inline constexpr std::uint32_t WM_BURN_FORMAT_MINUSRW_BEGIN = 0x178E;
inline constexpr std::uint32_t WM_BURN_FORMAT_MINUSRW_END = 0x178F;
inline constexpr std::uint32_t WM_BURN_PROGRESS = 0x1790;
inline constexpr std::uint32_t WM_BURN_PADDING = 0x1792;

inline constexpr std::uint32_t WM_RIP_PROGRESS = 0x796;
inline constexpr std::uint32_t WM_RIP_READ_ERROR = 0x797;
inline constexpr std::uint32_t WM_RIP_CANCELLED = 0x79D;
inline constexpr std::uint32_t WM_CDPLAY_POSITION = 0x79E;

}  // namespace disc
