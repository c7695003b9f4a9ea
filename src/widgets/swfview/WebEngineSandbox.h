#pragma once

#include <functional>
#include <string>

namespace app {

// How the movie views' web engine is to start. Its browser refuses to run as the superuser
// inside its sandbox, and without a usable sandbox it ends the whole program: the choice is
// made before the engine starts, and the sandbox is left off where it cannot work.
struct WebSandboxChoice {
    bool changed = false;  // the engine's flags must become `flags`
    std::string flags;     // the engine's command-line flags
    std::string note;      // one line for the log when the sandbox is left off; else empty
};

// `flags`: the engine's flags as the environment gives them; `disabled`: the environment
// already turns the sandbox off; `superuser`: the process runs as root; `sandboxCanStart`
// is asked only when the answer depends on it.
WebSandboxChoice ChooseWebSandbox(const std::string& flags, bool disabled, bool superuser,
                                  const std::function<bool()>& sandboxCanStart);

// Makes the choice for this process once, before the web engine starts: sets the engine's
// flags and writes the note to standard error.
void PrepareWebEngineSandbox();

}  // namespace app
