// pictavo-bench-theme-step
//
// Timed driver of the transition page and the classic theme step on Qt's offscreen platform
// (or Xvfb), with the program folder of the build tree.
//   transitions: walks the 52 effects with the Right arrow key and reports, for each, the time
//                from the key press to the preview being asked to play; goal: 300 ms at most.
//   themes:      walks the 57 classic themes with the Right arrow key and reports the longest
//                time the window thread went without running its event loop; goal: 50 ms.
// Both first report how long the page took from its creation (which reads the catalogue and
// decodes every picture) until it was shown with its list filled.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

#include "document/AlbumProject.h"
#include "steps/theme/CDialogStepTheme.h"
#include "steps/theme/CDialogThemeTemplate.h"
#include "steps/theme/CThumbnailListBox.h"
#include "steps/transition/CDialogTransitionEffect.h"
#include "steps/transition/CTransitionListCtrl.h"

namespace {

// The longest gap between two ticks of a 2 ms timer: how long the window thread was busy.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0) worst_ = std::max(worst_, now - last_);
            last_ = now;
        });
        clock_.start();
        timer_.start();
    }
    double WorstMs() const { return static_cast<double>(worst_) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 worst_ = 0;
};

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void PressRight(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// CPU time of the calling thread, in ms: on a busy machine it shows the work without the wait.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

const char* Verdict(bool ok) {
    return ok ? "PASS" : "FAIL";
}

int Transitions(CAlbumProject& project) {
    QElapsedTimer built;
    built.start();
    const double cpu0 = ThreadCpuMs();
    steps::CDialogTransitionEffect page(project);
    const double readMs = static_cast<double>(built.nsecsElapsed()) / 1e6;
    const double readCpuMs = ThreadCpuMs() - cpu0;
    page.resize(1000, 330);
    page.show();
    QCoreApplication::processEvents();
    steps::CTransitionListCtrl* list = page.List();
    const int count = list->model()->rowCount();
    std::printf("effect list filled:           %8.2f ms  (CPU %.2f ms, %d icons)\n", readMs,
                readCpuMs, count);
    std::printf("  and shown (movie view made): %8.2f ms\n",
                static_cast<double>(built.nsecsElapsed()) / 1e6);
    if (count == 0) {
        std::fprintf(stderr, "no effects: %s\n", page.CatalogueProblem().toUtf8().constData());
        return 1;
    }
    list->setFocus();
    int started = -1;
    QElapsedTimer clock;
    double worst = 0;
    QObject::connect(&page, &steps::CDialogTransitionEffect::previewStarted,
                     [&](int effect) { started = effect; });
    StallMeter stall;
    for (int k = 1; k < count; ++k) {
        clock.start();
        PressRight(list);
        if (!RunUntil([&] { return started == k; }, 5000)) {
            std::fprintf(stderr, "effect %d did not start its preview\n", k);
            return 1;
        }
        worst = std::max(worst, static_cast<double>(clock.nsecsElapsed()) / 1e6);
        RunUntil([] { return false; }, 20);  // the page repaints and the movie view restarts
    }
    std::printf("effects walked:            %d\n", count);
    std::printf("key to preview start, max: %8.2f ms  (goal 300 ms) %s\n", worst,
                Verdict(worst <= 300));
    std::printf("window thread stall, max:  %8.2f ms\n", stall.WorstMs());
    return worst <= 300 ? 0 : 2;
}

int Themes(CAlbumProject& project) {
    project.SetThemeId(0);
    QElapsedTimer built;
    built.start();
    const double cpu0 = ThreadCpuMs();
    steps::CDialogStepTheme page(project);
    const double readMs = static_cast<double>(built.nsecsElapsed()) / 1e6;
    const double readCpuMs = ThreadCpuMs() - cpu0;
    page.resize(1000, 720);
    page.show();
    QCoreApplication::processEvents();
    steps::CThumbnailListBox* list = page.Themes()->List();
    const int count = list->model()->rowCount();
    std::printf("theme list filled:            %8.2f ms  (CPU %.2f ms, %d previews)\n", readMs,
                readCpuMs, count);
    std::printf("  and shown:                   %8.2f ms\n",
                static_cast<double>(built.nsecsElapsed()) / 1e6);
    if (count == 0) {
        std::fprintf(stderr, "no themes: %s\n",
                     page.Themes()->CatalogueProblem().toUtf8().constData());
        return 1;
    }
    list->setFocus();
    StallMeter stall;
    for (int k = 1; k < count; ++k) {
        PressRight(list);
        if (!RunUntil([&] { return project.GetThemeId() == k; }, 5000)) {
            std::fprintf(stderr, "theme %d was not chosen\n", k);
            return 1;
        }
    }
    RunUntil([] { return false; }, 50);  // let the meter see the last repaint
    const double worst = stall.WorstMs();
    std::printf("themes walked:             %d\n", count);
    std::printf("window thread stall, max:  %8.2f ms  (goal 50 ms) %s\n", worst,
                Verdict(worst <= 50));
    return worst <= 50 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CAlbumProject project;
    const int a = Transitions(project);
    const int b = Themes(project);
    return a != 0 ? a : b;
}
