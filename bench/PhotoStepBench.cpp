// pictavo-bench-photo-step explorer FOLDER
// pictavo-bench-photo-step timeline PROJECT.ptv
//
// Timed driver of the photo step on Qt's offscreen platform.
//   explorer: lists FOLDER in the explorer's thumbnail view and reports when the listing, the
//             first screen of thumbnails and all thumbnails were there, and the longest time the
//             window thread went without running its event loop meanwhile.
//   timeline: opens the project, fills the timeline and scrolls it from top to bottom page by
//             page (waiting for each page's thumbnails), then reports the peak memory.
// Goals (on the development machine): 500 photos of 12 MP: first screen within 1 s, all within
// 10 s, no stall over 50 ms; a 1,000-photo project under 400 MiB peak.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QListView>
#include <QScrollBar>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "document/AlbumProject.h"
#include "image/ImageCache.h"
#include "steps/photo/CDlgEditor.h"
#include "steps/photo/CExplorerFileListCtrl.h"
#include "steps/photo/CTimelineListCtrl.h"
#include "steps/photo/CTimelineModel.h"
#include "steps/photo/ThumbnailLoader.h"

namespace {

// The longest gap between two ticks of a 2 ms timer: how long the window thread was busy.
class StallMeter {
public:
    // The timer ticks only while the thread that made the meter runs its event loop, so a blocked
    // loop shows as a long gap. Build it on the window thread, after any work that should not
    // count.
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            // The first tick has nothing to compare with and only sets last_. Ticks at 10, 12 and
            // 62 ms give gaps of 2 and 50 ms, so the worst is 50.
            if (last_ >= 0) worst_ = std::max(worst_, now - last_);
            last_ = now;
        });
        // Started before the timer so that the clock is valid at the first tick.
        clock_.start();
        timer_.start();
    }
    // A gap still open at the time of the call isn't included; it counts once the next tick has
    // run.
    double WorstMs() const { return static_cast<double>(worst_) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    // In nanoseconds on clock_; -1 means no tick so far.
    qint64 last_ = -1;
    qint64 worst_ = 0;
};

// Handles events in rounds of up to 5 ms until done() holds; returns false after the timeout. A
// condition that already holds returns at once without handling events. done() runs on the window
// thread between rounds, so a slow one adds to the measured stalls.
bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The high-water mark of the whole process since its start: it never falls, so memory used while
// opening counts too.
double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

const char* Verdict(bool ok) {
    return ok ? "PASS" : "FAIL";
}

// Returns 0 when the three goals are met, 3 when one is missed and 1 when a wait timed out. The
// three times share one clock started just before FillFolder, so each includes the ones before it.
int Explorer(const std::string& folder, CAlbumProject& project) {
    steps::CExplorerFileListCtrl list(project);
    list.resize(1280, 420);
    list.show();
    QCoreApplication::processEvents();
    // Created after the window is shown, so the cost of the first showing is left out.
    StallMeter stall;
    QElapsedTimer clock;
    clock.start();
    list.FillFolder(folder);
    if (!RunUntil([&] { return list.IsListed(); }, 30000)) {
        std::fprintf(stderr, "the folder was not listed\n");
        return 1;
    }
    const double listedMs = static_cast<double>(clock.elapsed());
    QListView* view = list.IconView();
    // True once each photo row touching the viewport has its thumbnail. It walks all rows on every
    // call, and that time is part of the stall figure.
    auto firstScreenDone = [&] {
        QAbstractItemModel* model = view->model();
        int visible = 0;
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
            const QModelIndex i = model->index(r, 0, view->rootIndex());
            if (!view->visualRect(i).intersects(view->viewport()->rect())) continue;
            // Folders and the ".." entry are passed over, since waiting for a photo thumbnail on
            // them would hold up the result.
            if (model->hasChildren(i) || i.data().toString() == QLatin1String("..")) continue;
            ++visible;
            const QString path = i.data(QFileSystemModel::FilePathRole).toString();
            if (!list.ThumbnailOf(path.toStdString())) return false;
        }
        // Requiring one visible photo keeps a view with nothing laid out yet from counting as
        // finished; a folder without photos therefore runs into the timeout.
        return visible > 0;
    };
    if (!RunUntil(firstScreenDone, 30000)) {
        std::fprintf(stderr, "the first screen of thumbnails did not arrive\n");
        return 1;
    }
    const double firstMs = static_cast<double>(clock.elapsed());
    if (!RunUntil([&] { return list.LoadedThumbnailCount() == list.PhotoCount(); }, 120000)) {
        std::fprintf(stderr, "not every thumbnail arrived\n");
        return 1;
    }
    const double allMs = static_cast<double>(clock.elapsed());
    const double worst = stall.WorstMs();
    std::printf("photos: %d\n", list.PhotoCount());
    std::printf("listed:               %8.0f ms\n", listedMs);
    std::printf("first screen:         %8.0f ms  (goal 1000 ms)  %s\n", firstMs,
                Verdict(firstMs <= 1000));
    std::printf("all thumbnails:       %8.0f ms  (goal 10000 ms) %s\n", allMs,
                Verdict(allMs <= 10000));
    std::printf("longest window stall: %8.1f ms  (goal 50 ms)    %s\n", worst,
                Verdict(worst <= 50));
    std::printf("peak memory:          %8.1f MiB\n", PeakMiB());
    return firstMs <= 1000 && allMs <= 10000 && worst <= 50 ? 0 : 3;
}

// Returns 1 when the project can't be opened, 3 when the peak reaches 400 MiB or a page timed out,
// otherwise 0. The times and stalls are printed but don't affect the result.
int Timeline(const std::string& ptv, CAlbumProject& project) {
    QElapsedTimer clock;
    clock.start();
    std::string error;
    if (!project.LoadFromFile(ptv, &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", ptv.c_str(), error.c_str());
        return 1;
    }
    steps::CDlgEditor editor(project);
    editor.resize(1280, 800);
    editor.show();
    editor.RebuildList();
    QCoreApplication::processEvents();
    const double openMs = static_cast<double>(clock.elapsed());
    // Started after opening and filling, so the stall figure covers scrolling only.
    StallMeter stall;
    steps::CTimelineListCtrl* list = editor.List();
    QScrollBar* bar = list->verticalScrollBar();
    // Repaints at once rather than waiting for a paint event, then looks up the thumbnail of each
    // visible row. Row r is taken as photo r, so the model must keep the project's order.
    auto pageLoaded = [&] {
        list->viewport()->repaint();
        for (int r = 0; r < editor.Model()->rowCount(); ++r) {
            const QModelIndex i = editor.Model()->index(r, 0);
            if (!list->visualRect(i).intersects(list->viewport()->rect())) continue;
            if (!steps::CachedThumbnail(project.GetPhoto(r)->szPath)) return false;
        }
        return true;
    };
    int pages = 0;
    bool complete = true;
    // The step is clamped to the maximum so that the last, partial page is visited too: a maximum
    // of 1000 and a page step of 400 give 0, 400, 800, 1000, four pages. A list without scrolling
    // gives one.
    for (int value = 0;; value = std::min(bar->maximum(), value + bar->pageStep())) {
        bar->setValue(value);
        // A page that times out only clears the flag; scrolling goes on, so the peak still covers
        // the whole list.
        complete &= RunUntil(pageLoaded, 20000);
        ++pages;
        if (value >= bar->maximum()) break;
    }
    const double scrollMs = static_cast<double>(clock.elapsed()) - openMs;
    const double peak = PeakMiB();
    std::printf("photos: %d, pages scrolled: %d%s\n", project.GetPhotoCount(), pages,
                complete ? "" : " (some pages timed out)");
    std::printf("open and fill:        %8.0f ms\n", openMs);
    std::printf("scroll to the end:    %8.0f ms\n", scrollMs);
    std::printf("longest window stall: %8.1f ms\n", stall.WorstMs());
    std::printf("peak memory:          %8.1f MiB (goal 400 MiB) %s\n", peak, Verdict(peak < 400));
    return peak < 400 && complete ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 ||
        (std::strcmp(argv[1], "explorer") != 0 && std::strcmp(argv[1], "timeline") != 0)) {
        std::fprintf(stderr, "usage: %s explorer FOLDER | timeline PROJECT.ptv\n", argv[0]);
        return 2;
    }
    // QApplication picks its platform plugin when constructed, so this must come first. A platform
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    image::CreateImageCaches();
    int rc = 0;
    {
        // The inner block destroys the project before the image caches go; the widgets are already
        // gone when Explorer or Timeline returns.
        CAlbumProject project;
        rc = std::strcmp(argv[1], "explorer") == 0 ? Explorer(argv[2], project)
                                                   : Timeline(argv[2], project);
    }
    image::DestroyImageCaches();
    return rc;
}
