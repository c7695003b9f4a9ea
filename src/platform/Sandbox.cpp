#include "platform/Sandbox.h"

#include <sched.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool RunsAsSuperuser() {
    return ::geteuid() == 0;
}

bool CanEnterNewUserNamespace() {
    // In a child: the kernel refuses unshare() to a process with several threads, and the
    // namespace must not stay with this process.
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::_exit(::unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
    }
    int status = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
