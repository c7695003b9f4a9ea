// pictavo-bench-publish PROJECT.ptv OUTDIR [THREADS]
// Loads a project file and publishes it as a classic movie into OUTDIR (temporary files in
// OUTDIR/temp/), the way the publish page does but without windows, and prints how long each
// phase took and the peak memory of the process.
#include "document/AlbumProject.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "publish/PublishMessages.h"
#include "publish/PublishRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s PROJECT.ptv OUTDIR [THREADS]\n", argv[0]);
        return 2;
    }
    const std::string projectPath = argv[1];
    const std::string outDir = std::filesystem::absolute(argv[2]).string() + "/";
    const int threads = argc == 4 ? std::atoi(argv[3]) : 0;

    const Clock::time_point start = Clock::now();
    CAlbumProject project;
    project.NewProject();
    if (!project.LoadFromFile(projectPath)) {
        std::fprintf(stderr, "cannot read %s\n", projectPath.c_str());
        return 1;
    }
    project.SetOutputFolder(outDir);
    project.SetTempFolder(outDir + "temp/");
    project.SetThemeStyle(0);
    const Clock::time_point loaded = Clock::now();

    publish::OutputNames names{project.GetOutputFolder(), project.GetHtmlFileName(),
                               project.GetSwfFileName()};
    YesPrompt prompt;
    if (publish::PrepareRun(project, names, prompt) != publish::RunRoute::Classic) {
        std::fprintf(stderr, "the project cannot be published\n");
        return 1;
    }
    platform::ManualResetEvent cancel;
    TimingSink sink;
    publish::ClassicPublishRun run(project);
    run.SetRenderThreads(threads);
    if (!run.Start(sink, cancel)) {
        for (const std::string& p : run.Problems()) std::fprintf(stderr, "%s\n", p.c_str());
        return 1;
    }
    const Clock::time_point started = Clock::now();
    const int result = run.Join();
    const Clock::time_point finished = Clock::now();

    // Phase boundaries from the messages: the second "producing" starts the photo frames,
    // "saving" the save, patch and page.
    Clock::time_point photos = started, saving = finished;
    int producing = 0;
    bool done = false;
    for (const TimingSink::Entry& e : sink.Entries()) {
        if (e.msg == WM_PUBLISH_PRODUCING && ++producing == 2) photos = e.at;
        if (e.msg == WM_PUBLISH_SAVING) saving = e.at;
        if (e.msg == WM_PUBLISH_DONE) done = true;
    }
    std::printf("photos                %d\n", project.GetPhotoCount());
    std::printf("load project          %.3f s\n", Seconds(start, loaded));
    std::printf("skeleton              %.3f s\n", Seconds(loaded, started));
    std::printf("scripts, thumbnails   %.3f s\n", Seconds(started, photos));
    std::printf("photo frames          %.3f s\n", Seconds(photos, saving));
    std::printf("save, patch, page     %.3f s\n", Seconds(saving, finished));
    std::printf("total                 %.3f s\n", Seconds(start, finished));
    std::printf("peak memory           %.1f MiB\n", static_cast<double>(PeakKiB()) / 1024.0);
    for (const std::string& p : run.Problems()) std::fprintf(stderr, "%s\n", p.c_str());
    return done && result == 0 ? 0 : 1;
}
