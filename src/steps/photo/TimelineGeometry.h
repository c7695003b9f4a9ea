#pragma once

#include <QColor>
#include <QRect>

namespace steps::timeline {

// A timeline cell, relative to the item's top-left corner.
inline constexpr QRect kCell{0, 0, 223, 130};
inline constexpr QRect kThumbnailBox{60, 4, 160, 120};
inline constexpr QRect kTransitionIcon{7, 49, 47, 35};
inline constexpr QRect kTransitionText{4, 83, 54, 16};
inline constexpr QRect kShowBox{189, 107, 30, 16};
inline constexpr QRect kLabel{0, 130, 223, 16};
inline constexpr QRect kTransitionSpot{2, 40, 58, 43};
inline constexpr int kSpacingWidth = 231;
inline constexpr int kSpacingHeight = 150;

// The frame images: normal, selected, selected after a press on the transition spot, drop
// target, drop target while a transition is dragged.
enum Frame { FrameNormal = 0, FrameSelected, FrameSpot, FrameDrop, FrameTransitionDrop };

inline constexpr QColor kHintColor{153, 153, 153};
inline constexpr QColor kShowBoxColor{240, 240, 240};

}  // namespace steps::timeline
