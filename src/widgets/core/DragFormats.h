#pragma once

namespace app {

// A transition effect dragged from the transition list onto a timeline photo: the effect
// number in decimal. Private to this program, so other programs' drops are never mistaken for it.
inline constexpr const char* kTransitionEffectMimeType = "application/x-pictavo-transition-effect";

}  // namespace app
