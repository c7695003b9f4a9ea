#pragma once

#include <string>

namespace steps {

// The name of transition effect `index` (0 to 51) as the transition catalogue in the program
// folder gives it; "Transition N" when the catalogue cannot be read.
std::string TransitionName(int index);

}  // namespace steps
