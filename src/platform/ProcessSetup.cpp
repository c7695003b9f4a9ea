/*
 * Sets SIGPIPE to ignored for the whole process, not just the calling thread.
 */
#include "platform/ProcessSetup.h"

#include <csignal>

namespace platform {

void IgnoreSigpipe() {
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace platform
