/*
 * Turns a zero-based transition index into display text, using a catalogue read on the first call
 * and kept for the rest of the run.
 */
#include "steps/photo/TransitionNames.h"

#include "document/TransitionCatalogue.h"
#include "platform/AppFolder.h"

namespace steps {

std::string TransitionName(int index) {
    static const TransitionCatalogue catalogue = ReadTransitionCatalogue(GetAppFolder());
    if (index >= 0 && static_cast<std::size_t>(index) < catalogue.entries.size()) {
        const std::string& name = catalogue.entries[static_cast<std::size_t>(index)].name;
        if (!name.empty()) return name;
    }
    // Numbering here starts at one: index 0 gives "Transition 1".
    return "Transition " + std::to_string(index + 1);
}

}  // namespace steps
