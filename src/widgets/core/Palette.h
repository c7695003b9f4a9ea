#pragma once

#include "platform/Colorref.h"

// Every colour of the windows, in one place. COLORREF values: red in the low byte.
namespace app::palette {

// The controls' colour scheme (CPCTVVisualManager).
inline constexpr COLORREF kBaseGrey = 0x5C5C5C;  // base of the derived control colours
inline constexpr COLORREF kBarFace = 0xD8BDA8;   // face of bars, buttons and grids
inline constexpr COLORREF kFrame = 0xEDCFB8;     // frame of tab windows and the property grid

// Fills between the pages (covered by the pages once they exist).
inline constexpr COLORREF kWorkspaceGap = 0x0000FF;
inline constexpr COLORREF kPhotoTopGap = 0x1010FF;

// Page brushes.
inline constexpr COLORREF kPageBrush = 0xFAFAFA;
inline constexpr COLORREF kPreviewPanelBrush = 0xFBF8F5;
inline constexpr COLORREF kPublishTop = 0xFFFFFF;
inline constexpr COLORREF kOutputGradientTop = 0xFFFFFF;
inline constexpr COLORREF kOutputGradientBottom = 0xDABFA6;

// The main window: what the skin leaves unpainted, and the status line.
inline constexpr COLORREF kSkinFill = 0x3E2F22;

// Text and selection on the Qt palette.
inline constexpr COLORREF kWindow = 0xF6F2EE;
inline constexpr COLORREF kBase = 0xFFFFFF;
inline constexpr COLORREF kAlternateBase = 0xFAF6F2;
inline constexpr COLORREF kText = 0x362A1F;
inline constexpr COLORREF kDisabledText = 0x978B80;
inline constexpr COLORREF kHighlight = 0xA56E3B;
inline constexpr COLORREF kHighlightedText = 0xFFFFFF;
inline constexpr COLORREF kLink = 0xB5661F;
inline constexpr COLORREF kToolTipBase = 0xE1FFFF;

}  // namespace app::palette
