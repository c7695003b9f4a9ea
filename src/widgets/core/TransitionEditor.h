#pragma once

namespace app {

// The photo timeline as the transition page reaches it: the page lives beside the photo step,
// not under it, and finds the timeline in the window registry.
class ITransitionEditor {
public:
    virtual ~ITransitionEditor() = default;
    // The selected photos take the effect and the two durations; -1 when none is selected.
    virtual int ApplyTransitionToSelected(int effect, int transition, int show) = 0;
    // Every photo takes the effect and the two durations.
    virtual void ApplyTransitionToAll(int effect, int transition, int show) = 0;
};

}  // namespace app
