// Times the program from process start to the first paint of its main window. Runs the
// program (default: pictavo beside this benchmark) with PICTAVO_EXIT_AFTER_FIRST_PAINT, which
// makes it print "first-paint" on its first paint and end, and reports each run and the
// median. Settings and documents go to a temporary folder. The display is whatever the
// environment gives (run under xvfb-run for X, or with QT_QPA_PLATFORM=offscreen).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

double RunOnce(const std::string& program) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buffer[256];
    double ms = -1;
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.find("first-paint") != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
            break;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    std::string program = argc > 1 ? argv[1] : "";
    if (program.empty()) {
        program = (std::filesystem::canonical("/proc/self/exe").parent_path() / "pictavo").string();
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    char pattern[] = "/tmp/pictavo-startup-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 2;
    const std::string home = pattern;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("PICTAVO_EXIT_AFTER_FIRST_PAINT", "1", 1);

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = RunOnce(program);
        if (ms < 0) {
            std::fprintf(stderr, "run %d: %s did not report its first paint\n", i + 1,
                         program.c_str());
            std::filesystem::remove_all(home);
            return 1;
        }
        std::printf("run %2d: %7.1f ms\n", i + 1, ms);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("start to first paint: median %.1f ms, min %.1f ms, max %.1f ms (%d runs)\n",
                times[times.size() / 2], times.front(), times.back(), runs);
    std::filesystem::remove_all(home);
    return 0;
}
