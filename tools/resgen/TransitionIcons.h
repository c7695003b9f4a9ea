#pragma once

#include <string>

namespace resgen {

inline constexpr int kTransitionCount = 52;

// The effect's name as the transition list names it.
std::string TransitionName(int id);

// Writes transition.xml and the icons 1.png .. 52.png (icon n shows effect n - 1 halfway).
bool WriteTransitionCatalogue(const std::string& folder, std::string& error);

}  // namespace resgen
