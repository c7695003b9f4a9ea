#include "publish/HeadlessPublish.h"

#include "document/AlbumProject.h"
#include "publish/PublishMessages.h"
#include "publish/PublishRun.h"

#include <atomic>

namespace publish {
namespace {

// Passes every message on and remembers how the run ended.
class EndWatchingSink : public platform::MessageSink {
public:
    explicit EndWatchingSink(platform::MessageSink& next) : next_(next) {}
    void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (msg == WM_PUBLISH_DONE || msg == WM_PUBLISH_STOPPED) end_.store(msg);
        next_.Post(msg, wParam, lParam);
    }
    std::uint32_t End() const { return end_.load(); }

private:
    platform::MessageSink& next_;
    std::atomic<std::uint32_t> end_{0};
};

HeadlessResult PublishClassic(CAlbumProject& project, platform::MessageSink& sink,
                              platform::ManualResetEvent& cancel) {
    HeadlessResult result;
    EndWatchingSink watcher(sink);
    ClassicPublishRun run(project);
    if (!run.Start(watcher, cancel)) {
        result.problems = run.Problems();
        return result;
    }
    const int code = run.Join();
    result.problems = run.Problems();
    if (watcher.End() == WM_PUBLISH_STOPPED || cancel.IsSet()) {
        result.problems.push_back("The publish run was stopped.");
        return result;
    }
    result.ok = watcher.End() == WM_PUBLISH_DONE && code == 0;
    if (result.ok) result.showFolder = project.GetOutputFolder();
    return result;
}

}  // namespace

HeadlessResult PublishByThemeStyle(CAlbumProject& project, const std::string& outDir,
                                   platform::MessageSink& sink, platform::ManualResetEvent& cancel,
                                   PublishPrompt& prompt) {
    HeadlessResult result;
    if (outDir.empty()) {
        result.problems.push_back("No output folder was given.");
        return result;
    }
    project.SetOutputFolder(outDir);
    OutputNames names{project.GetOutputFolder(), project.GetHtmlFileName(),
                      project.GetSwfFileName()};
    cancel.Reset();
    switch (PrepareRun(project, names, prompt)) {
        case RunRoute::Classic:
            return PublishClassic(project, sink, cancel);
        case RunRoute::Template:
            result.problems.push_back("Template slide shows cannot be published yet.");
            return result;
        case RunRoute::Stop:
            break;
    }
    result.problems.push_back(project.GetPhotoCount() == 0
                                  ? "The project has no photos."
                                  : "The publish run was declined before it started.");
    return result;
}

}  // namespace publish
