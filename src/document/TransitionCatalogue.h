#pragma once

#include <string>
#include <vector>

// The transition catalogue "transition_effect/transition.xml" of the program folder: one record
// per effect, in effect-number order. The list shows at most kTransitionEffectCount effects:
// only those have numbers the publisher and the timeline understand.
inline constexpr int kTransitionEffectCount = 52;

struct _TRANSITION_DATA {
    std::string name;         // at most 254 characters
    std::string description;  // at most 1284 characters
    std::string picturePath;  // the icon file; empty when the entry names none
};

struct TransitionCatalogue {
    std::vector<_TRANSITION_DATA> entries;
    // One line on why the list is empty or shorter than announced; empty when all is well.
    std::string problem;
};

// The catalogue below `appFolder` (no trailing '/'). A missing or damaged file gives no
// entries and a reason, never an error the caller must handle.
TransitionCatalogue ReadTransitionCatalogue(const std::string& appFolder);

// The list text of effect `number`: "[NN] name" with the effect's fixed name; empty out of range.
std::string TransitionEffectName(int number);
std::string TransitionListText(int number);
