/*
 * Decides, once per process, whether the web engine has to start without its sandbox, and passes
 * the decision on through the environment. PrepareWebEngineSandbox collects the facts and applies
 * the result; ChooseWebSandbox holds the rules and touches nothing outside its arguments, so it
 * can be tried with made-up values. The engine reads the variable when it starts, so a later call
 * has no effect on it.
 */
#include "widgets/swfview/WebEngineSandbox.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <sstream>

#include "platform/Sandbox.h"

namespace app {

namespace {

constexpr const char* kNoSandbox = "--no-sandbox";
constexpr const char* kFlagsVariable = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr const char* kDisableVariable = "QTWEBENGINE_DISABLE_SANDBOX";

// Compares whole words, so a longer flag that merely begins with the wanted one does not match.
bool HasFlag(const std::string& flags, const std::string& flag) {
    std::istringstream words(flags);
    std::string word;
    while (words >> word) {
        if (word == flag) return true;
    }
    return false;
}

}  // namespace

WebSandboxChoice ChooseWebSandbox(const std::string& flags, bool disabled, bool superuser,
                                  const std::function<bool()>& sandboxCanStart) {
    WebSandboxChoice choice;
    choice.flags = flags;
    if (disabled || HasFlag(flags, kNoSandbox)) return choice;
    // Root is tested first, so the possibly costly probe is skipped for it. An empty probe
    // function counts as a sandbox that can start.
    if (superuser) {
        choice.note =
            "Running as root: the movie views' web engine runs without its sandbox, which "
            "refuses the superuser.";
    } else if (sandboxCanStart && !sandboxCanStart()) {
        choice.note =
            "This system lets no process enter a user namespace of its own: the movie views' "
            "web engine runs without its sandbox.";
    } else {
        return choice;
    }
    choice.changed = true;
    // Existing flags are kept: "--a" becomes "--a --no-sandbox".
    choice.flags = flags.empty() ? kNoSandbox : flags + " " + kNoSandbox;
    return choice;
}

void PrepareWebEngineSandbox() {
    // The initializer of a static local runs on the first call only, even with several threads.
    static const bool prepared = [] {
        const QByteArray disable = qgetenv(kDisableVariable);
        // Unset, empty and "0" all leave the sandbox on.
        const bool disabled = !disable.isEmpty() && disable != "0";
        const WebSandboxChoice choice =
            ChooseWebSandbox(qgetenv(kFlagsVariable).toStdString(), disabled,
                             platform::RunsAsSuperuser(), &platform::CanEnterNewUserNamespace);
        if (choice.changed) qputenv(kFlagsVariable, QByteArray::fromStdString(choice.flags));
        if (!choice.note.empty()) std::fprintf(stderr, "%s\n", choice.note.c_str());
        return true;
    }();
    (void)prepared;
}

}  // namespace app
