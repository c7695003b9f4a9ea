#pragma once

#include <cstdint>

// Messages the audio engine's threads post to their window (wParam and lParam as noted).
inline constexpr std::uint32_t WM_BKMUSIC_DONE = 0x997;        // 0, 0
inline constexpr std::uint32_t WM_PLAYLIST_DONE = 0x9C7;       // 0, 0
inline constexpr std::uint32_t WM_MP3ENCODE_PROGRESS = 0xB6C;  // KiB consumed, KiB limit
inline constexpr std::uint32_t WM_MP3ENCODE_LIMIT = 0xB6D;     // 0, 0
inline constexpr std::uint32_t WM_PCMPLAYER_DONE = 0xD29;      // 0, 0
