// Times the program from process start to the first paint of its main window. Each run is a
// new process: this benchmark starts itself in "--child" mode, which runs the program's own
// application object with an event filter of the benchmark's that prints "first-paint" at the
// main window's first paint and ends the program. Reports each run and the median. Settings
// and documents go to a temporary folder. The display is whatever the environment gives (run
// under xvfb-run for X, or with QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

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

#include "app/OrbaliaDialog.h"
#include "app/PictavoApp.h"
#include "platform/ProcessSetup.h"

extern char** environ;

namespace {

// Watches every paint of the process; the first one of the main window (or of a part of it)
// is reported, and the program is asked to end once that paint is done.
class FirstPaintFilter : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (reported_ || event->type() != QEvent::Paint) return false;
        auto* widget = qobject_cast<QWidget*>(target);
        auto* window = widget ? qobject_cast<app::COrbaliaDialog*>(widget->window()) : nullptr;
        if (!window) return false;
        reported_ = true;
        std::fputs("first-paint\n", stdout);
        std::fflush(stdout);
        QMetaObject::invokeMethod(
            window, [window] { window->done(0); }, Qt::QueuedConnection);
        return false;
    }

private:
    bool reported_ = false;
};

int RunChild(int argc, char** argv) {
    platform::IgnoreSigpipe();
    QApplication qapp(argc, argv);
    FirstPaintFilter filter;
    qapp.installEventFilter(&filter);
    app::CPictavoApp program;
    return program.Run();
}

double RunOnce(const std::string& self) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char child[] = "--child";
    char* argv[] = {const_cast<char*>(self.c_str()), child, nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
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
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return RunChild(argc, argv);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    char pattern[] = "/tmp/pictavo-startup-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 2;
    const std::string home = pattern;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = RunOnce(self);
        if (ms < 0) {
            std::fprintf(stderr, "run %d: the program did not report its first paint\n", i + 1);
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
