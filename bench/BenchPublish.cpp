// pictavo-bench-publish PROJECT.ptv OUTDIR
// Loads a project file and publishes it by its theme style (classic movie or template slide
// show) into OUTDIR (temporary files in OUTDIR/temp/), the way the publish page does but
// without windows, and prints how long each phase took and the peak memory of the process.
#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "publish/HeadlessPublish.h"
#include "publish/PublishMessages.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the time each message arrived.
class TimingSink : public platform::MessageSink {
public:
    struct Entry {
        std::uint32_t msg;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        Clock::time_point at;
    };
    void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        std::lock_guard lock(mutex_);
        entries_.push_back({msg, wParam, lParam, Clock::now()});
    }
    std::vector<Entry> Entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// Answers as a user who wants the output: yes to overwriting.
class YesPrompt : public publish::PublishPrompt {
public:
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void ShowMessage(const std::string& text, const std::string&) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
};

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

long PeakKiB() {
#ifdef __linux__
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) return usage.ru_maxrss;
#endif
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROJECT.ptv OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string projectPath = argv[1];
    const std::string outDir = std::filesystem::absolute(argv[2]).string() + "/";

    const Clock::time_point start = Clock::now();
    // The template gallery is read first, as the program does at start, so that a project of
    // a template theme finds its template while it loads.
    GetThemeTemplateManager()->LoadTemplateClasses();
    CAlbumProject project;
    project.NewProject();
    if (!project.LoadFromFile(projectPath)) {
        std::fprintf(stderr, "cannot read %s\n", projectPath.c_str());
        return 1;
    }
    project.SetTempFolder(outDir + "temp/");
    const int style = project.GetThemeStyle();
    const Clock::time_point loaded = Clock::now();

    YesPrompt prompt;
    platform::ManualResetEvent cancel;
    TimingSink sink;
    const publish::HeadlessResult result =
        publish::PublishByThemeStyle(project, outDir, sink, cancel, prompt);
    const Clock::time_point finished = Clock::now();

    // Phase boundaries from the messages. Classic: the second "producing" starts the photo
    // frames, "saving" the save, patch and page. Template: "producing" starts the slides and
    // the first progress message after the last photo's starts the configuration.
    Clock::time_point first = finished, photos = finished, saving = finished;
    int producing = 0;
    for (const TimingSink::Entry& e : sink.Entries()) {
        if (first == finished) first = e.at;
        if (e.msg == WM_PUBLISH_PRODUCING && ++producing == (style == 0 ? 2 : 1)) photos = e.at;
        if (e.msg == WM_PUBLISH_SAVING) saving = e.at;
        if (style == 1 && e.msg == WM_PUBLISH_PROGRESS && e.wParam == 0 && producing > 0 &&
            e.at > photos) {
            saving = e.at;
        }
    }
    std::printf("theme style           %s\n", style == 0 ? "classic" : "template");
    std::printf("photos                %d\n", project.GetPhotoCount());
    std::printf("load project          %.3f s\n", Seconds(start, loaded));
    if (style == 0) {
        std::printf("skeleton              %.3f s\n", Seconds(loaded, first));
        std::printf("scripts, thumbnails   %.3f s\n", Seconds(first, photos));
        std::printf("photo frames          %.3f s\n", Seconds(photos, saving));
        std::printf("save, patch, page     %.3f s\n", Seconds(saving, finished));
    } else {
        std::printf("music, player, pages  %.3f s\n", Seconds(loaded, photos));
        std::printf("slides, thumbnails    %.3f s\n", Seconds(photos, saving));
        std::printf("configuration         %.3f s\n", Seconds(saving, finished));
    }
    std::printf("total                 %.3f s\n", Seconds(start, finished));
    std::printf("peak memory           %.1f MiB\n", static_cast<double>(PeakKiB()) / 1024.0);
    if (result.ok) std::printf("show folder           %s\n", result.showFolder.c_str());
    for (const std::string& p : result.problems) std::fprintf(stderr, "%s\n", p.c_str());
    return result.ok ? 0 : 1;
}
