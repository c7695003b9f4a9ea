// The probe that tells whether a browser engine's sandbox could start here: a child process
// tries to enter a user namespace of its own.
#include "platform/Sandbox.h"

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace {

// Runs the probe in a child of this test whose unshare() is refused (as on a system that
// allows no user namespaces); the child's exit code: 0 refused, 1 allowed, 2 no filter.
int ProbeWithUnshareRefused() {
    const pid_t child = ::fork();
    if (child == 0) {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unshare, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            ::_exit(2);
        }
        ::_exit(platform::CanEnterNewUserNamespace() ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(SandboxProbe, ASystemThatRefusesUserNamespacesIsSeen) {
    const int refused = ProbeWithUnshareRefused();
    if (refused == 2) GTEST_SKIP() << "this machine lets no test install a system-call filter";
    EXPECT_EQ(refused, 0) << "the probe saw a namespace the system refused";
}

TEST(SandboxProbe, TheProbeLeavesThisProcessInItsOwnNamespace) {
    const bool superuser = platform::RunsAsSuperuser();
    const uid_t uid = ::geteuid();
    const bool first = platform::CanEnterNewUserNamespace();
    // The namespace is the child's: this process keeps its rights, and asking again answers
    // the same.
    EXPECT_EQ(::geteuid(), uid);
    EXPECT_EQ(platform::RunsAsSuperuser(), superuser);
    EXPECT_EQ(platform::CanEnterNewUserNamespace(), first);
}

}  // namespace
