// pictavo-bench-publish-window PROJECT.ptv OUTDIR [ROUNDS]
// Publishes a project the headless way and then from the publish page ("Publish Now!" to the
// completion page of the publish host) on Qt's offscreen platform, alternating ROUNDS times
// (default 1), and prints the best time of each, their ratio and the longest stall of the
// window thread during the window runs (the gap between ticks of a 5 ms timer), also less the
// time the thread waited for a processor (its own stall). Exit status 0 when the window run
// takes at most 1.1 times the headless one and the window thread's own stalls never last more
// than 50 ms.
#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "publish/HeadlessPublish.h"
#include "publish/ui/CDlgPublish.h"
#include "publish/ui/CDlgPublishHost.h"
#include "widgets/core/MessageBoxHook.h"

#include "WindowStallMeter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class SilentSink : public platform::MessageSink {
public:
    void Post(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
};

class YesPrompt : public publish::PublishPrompt {
public:
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void ShowMessage(const std::string& text, const std::string&) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
};

double HeadlessRun(CAlbumProject& project, const std::string& out) {
    SilentSink sink;
    platform::ManualResetEvent cancel;
    YesPrompt prompt;
    QElapsedTimer timer;
    timer.start();
    const publish::HeadlessResult result =
        publish::PublishByThemeStyle(project, out, sink, cancel, prompt);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (!result.ok) {
        for (const std::string& p : result.problems) std::fprintf(stderr, "%s\n", p.c_str());
        std::exit(1);
    }
    return seconds;
}

// From the click on "Publish Now!" to the completion page; the longest gap between ticks.
double WindowRun(CAlbumProject& project, const std::string& out, qint64& longestGapMs,
                 qint64& longestOwnMs) {
    publishui::CDlgPublish page(project);
    page.resize(900, 400);
    page.show();
    page.FolderEdit()->setText(QString::fromStdString(out));
    QElapsedTimer clock;
    double seconds = -1;
    page.runHost = [&](QDialog& dialog) {
        auto& host = dynamic_cast<publishui::CDlgPublishHost&>(dialog);
        host.open();
        bench::RunLoopUntil([&] { return host.CloseButton()->isEnabled() || !host.isVisible(); });
        seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (!host.FailureText().isEmpty()) {
            std::fprintf(stderr, "%s\n", host.FailureText().toStdString().c_str());
            std::exit(1);
        }
        host.accept();
        return static_cast<int>(QDialog::Accepted);
    };
    bench::WindowStallMeter meter;
    clock.start();
    meter.Start("Publish Now!");
    page.PublishButton()->click();
    meter.Stop();
    longestGapMs = meter.LongestMs();
    longestOwnMs = meter.LongestOwnMs();
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s PROJECT.ptv OUTDIR [ROUNDS]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::SetMessageBoxHook([](QWidget*, QMessageBox::Icon, const QString&, const QString& text,
                              QMessageBox::StandardButtons buttons) {
        std::fprintf(stderr, "%s\n", text.toStdString().c_str());
        return (buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    const int rounds = argc == 4 ? std::max(1, std::atoi(argv[3])) : 1;
    const std::string out = std::filesystem::absolute(argv[2]).string();
    GetThemeTemplateManager()->LoadTemplateClasses();
    CAlbumProject& project = GetAlbumProject();
    project.NewProject();
    std::string why;
    if (!project.LoadFromFile(argv[1], &why)) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    double bestHeadless = 1e30, bestWindow = 1e30;
    qint64 longestGap = 0, longestOwn = 0;
    for (int round = 0; round < rounds; ++round) {
        bestHeadless = std::min(bestHeadless, HeadlessRun(project, out + "/headless/"));
        qint64 gap = 0, own = 0;
        bestWindow = std::min(bestWindow, WindowRun(project, out + "/window/", gap, own));
        longestGap = std::max(longestGap, gap);
        longestOwn = std::max(longestOwn, own);
    }
    const double ratio = bestWindow / bestHeadless;
    std::printf("photos                %d\n", project.GetPhotoCount());
    std::printf("headless publish      %.3f s\n", bestHeadless);
    std::printf("window publish        %.3f s (Publish Now! to the completion page)\n", bestWindow);
    std::printf("ratio                 %.3f (at most 1.100)\n", ratio);
    std::printf("longest window stall  %lld ms, %lld ms of its own (at most 50)\n",
                static_cast<long long>(longestGap), static_cast<long long>(longestOwn));
    return ratio <= 1.1 && longestOwn <= 50 ? 0 : 1;
}
