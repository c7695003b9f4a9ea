// pictavo-bench-template-preview PROJECT.ptv WORKDIR
// Times the template theme step's preview against the headless publish of the same project:
// the headless template publish into WORKDIR/out/, then the preview panel of the theme step
// (on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise) run twice with nothing
// changed in between. Prints the job and "shown" times (until the movie view has loaded the
// preview movie) and how many slide pictures the second preview wrote again.
#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "publish/HeadlessPublish.h"
#include "steps/template/CDialogStepThemeNew.h"
#include "steps/template/CDialogStepThemeNewRightPanel.h"
#include "steps/template/CDlgPreviewProgress.h"
#include "widgets/swfview/SwfView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

class QuietSink : public platform::MessageSink {
public:
    void Post(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
};

class YesPrompt : public publish::PublishPrompt {
public:
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void ShowMessage(const std::string&, const std::string&) override {}
};

std::map<std::string, fs::file_time_type> SlidePictures(const std::string& folder) {
    std::map<std::string, fs::file_time_type> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string parent = it->path().parent_path().filename().string();
        if (it->path().extension() == ".jpg" && (parent == "slides" || parent == "thumbs")) {
            out[it->path().string()] = it->last_write_time();
        }
    }
    return out;
}

struct PreviewTimes {
    double job = 0;     // the click to the end of the job (the progress dialog closes)
    double shown = -1;  // the click to the movie view having loaded the movie
};

PreviewTimes RunPreview(steps::CDialogStepThemeNewRightPanel& panel) {
    PreviewTimes t;
    const Clock::time_point start = Clock::now();
    // The job ends when its progress dialog closes; what follows (starting the player) counts
    // toward "shown" only.
    const QMetaObject::Connection started = QObject::connect(
        &panel, &steps::CDialogStepThemeNewRightPanel::previewStarted, &panel,
        [&t, start](steps::CDlgPreviewProgress* dialog) {
            QObject::connect(dialog, &QDialog::finished, dialog,
                             [&t, start] { t.job = Seconds(start, Clock::now()); });
        });
    const int played = panel.Preview(0);
    QObject::disconnect(started);
    if (t.job == 0) t.job = Seconds(start, Clock::now());
    app::SwfView* movie = panel.Movie();
    if (!played || !movie || !movie->IsAvailable()) return t;
    bool loaded = false;
    const QMetaObject::Connection c =
        QObject::connect(movie, &app::SwfView::movieLoaded, movie, [&loaded] { loaded = true; });
    QDeadlineTimer deadline{std::chrono::seconds(60)};
    while (!loaded && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (loaded) t.shown = Seconds(start, Clock::now());
    QObject::disconnect(c);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROJECT.ptv WORKDIR\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const std::string projectPath = argv[1];
    const std::string work = fs::absolute(argv[2]).string() + "/";

    CThemeTemplateManager& templates = *GetThemeTemplateManager();
    templates.LoadTemplateClasses();
    CAlbumProject& project = GetAlbumProject();
    project.NewProject();
    if (!project.LoadFromFile(projectPath) || project.GetThemeStyle() != 1) {
        std::fprintf(stderr, "%s is no readable project of a template theme\n",
                     projectPath.c_str());
        return 1;
    }

    // The publish runs a second time after the previews: the machine's state (file cache,
    // other load) is then the same on both sides of the comparison.
    auto publishOnce = [&](const std::string& out, double& seconds) {
        project.SetTempFolder(work + "publish-temp/");
        QuietSink sink;
        platform::ManualResetEvent cancel;
        YesPrompt prompt;
        const Clock::time_point start = Clock::now();
        const publish::HeadlessResult r =
            publish::PublishByThemeStyle(project, work + out, sink, cancel, prompt);
        seconds = Seconds(start, Clock::now());
        for (const std::string& p : r.problems) std::fprintf(stderr, "%s\n", p.c_str());
        return r.ok;
    };
    double publishBefore = 0;
    if (!publishOnce("out/", publishBefore)) return 1;
    project.SetTempFolder(work + "preview/");
    steps::CDialogStepThemeNew page(&templates, &project);
    page.resize(1100, 720);
    page.show();
    QDeadlineTimer exposed{std::chrono::seconds(10)};
    while (!(page.windowHandle() && page.windowHandle()->isExposed()) && !exposed.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    steps::CDialogStepThemeNewRightPanel& panel = *page.RightPanel();
    const PreviewTimes first = RunPreview(panel);
    const auto before = SlidePictures(templates.GetPreviewFolder());
    const PreviewTimes second = RunPreview(panel);
    const auto after = SlidePictures(templates.GetPreviewFolder());
    double publishAfter = 0;
    if (!publishOnce("out2/", publishAfter)) return 1;
    const double publishSeconds = (publishBefore + publishAfter) / 2;
    int rewritten = 0;
    for (const auto& [path, time] : after) {
        const auto it = before.find(path);
        if (it == before.end() || it->second != time) ++rewritten;
    }

    std::printf("photos                     %d\n", project.GetPhotoCount());
    std::printf("headless publish           %.3f s (%.3f before, %.3f after the previews)\n",
                publishSeconds, publishBefore, publishAfter);
    std::printf("first preview, job         %.3f s (%.2fx the publish)\n", first.job,
                first.job / publishSeconds);
    std::printf("first preview, shown       %.3f s\n", first.shown);
    std::printf("second preview, job        %.3f s\n", second.job);
    std::printf("second preview, shown      %.3f s\n", second.shown);
    // What the movie view takes once the job is over: starting a player and loading the movie.
    if (second.shown >= 0) {
        std::printf("second preview, movie     %.3f s after the job\n", second.shown - second.job);
    }
    std::printf("pictures written again     %d of %zu\n", rewritten, after.size());
    const bool met = first.job <= 1.2 * publishSeconds && rewritten == 0 && second.shown >= 0 &&
                     second.shown <= 1.0;
    std::printf("targets (first <= 1.2x publish, second: no picture, shown <= 1 s): %s\n",
                met ? "met" : "NOT met");
    return met ? 0 : 1;
}
