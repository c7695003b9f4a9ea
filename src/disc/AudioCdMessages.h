#pragma once

#include <cstdint>

// Messages of the audio-CD rip and play threads to the import dialog (wParam: the track's
// index in the dialog's list). The reader's own messages are in DiscMessages.h.
namespace disc {

inline constexpr std::uint32_t WM_RIP_TRACK_BEGIN = 0x798;
inline constexpr std::uint32_t WM_RIP_TRACK_DONE = 0x799;
inline constexpr std::uint32_t WM_RIP_ALL_DONE = 0x79C;
inline constexpr std::uint32_t WM_CDPLAY_BEGIN = 0x79F;
inline constexpr std::uint32_t WM_CDPLAY_DONE = 0x7A0;
inline constexpr std::uint32_t WM_CDPLAY_END = 0x7A1;
inline constexpr std::uint32_t WM_AUDIOCD_RESCAN = 0x7A3;
// The drive scan has ended (wParam: the number of drives found).
inline constexpr std::uint32_t WM_DRIVESCAN_DONE = 0x7A5;
// The TOC reader has ended (after ejecting, when asked to); its result waits in the reader.
inline constexpr std::uint32_t WM_AUDIOCD_TOC_DONE = 0x7A6;
// The media watcher's thread has ended.
inline constexpr std::uint32_t WM_AUDIOCD_WATCH_END = 0x7A7;
// A ripped file, on its way through the dialog to the notify target (wParam: the path block).
inline constexpr std::uint32_t WM_RIP_FILE_READY = 0x7A8;

}  // namespace disc
