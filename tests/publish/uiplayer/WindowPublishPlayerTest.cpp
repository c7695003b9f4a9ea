// "Publish Now!" from the publish page writes a classic movie that plays in the player harness.
#include "../TempFolder.h"
#include "Fixtures.h"
#include "PlayerHarness.h"

#include "document/AlbumProject.h"
#include "publish/ui/CDlgPublish.h"
#include "publish/ui/CDlgPublishHost.h"
#include "widgets/core/MessageBoxHook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#ifdef PICTAVO_SANITIZED
// The system's web engine library frees some of its own objects with a mismatched size; the
// sanitizer sees that inside the library, not in this code. Only that check is relaxed, for
// this binary only.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
// The web engine keeps objects of its own (and of the font library it loads) until the
// process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
}
#endif

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "publishui_player_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit, Qt's own globals are gone before a static application object
    // would be, and its destructor crashed the passing run.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

TEST(WindowPublishPlayer, TheMovieOfPublishNowPlays) {
    const std::string unavailable = player::Unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    Application();
    QStringList boxes;
    app::SetMessageBoxHook([&](QWidget*, QMessageBox::Icon, const QString&, const QString& text,
                               QMessageBox::StandardButtons) {
        boxes << text;
        return QMessageBox::Ok;
    });

    TempFolder dir;
    CAlbumProject project;
    project.SetOutputFolder(dir.Folder() + "out");
    project.SetTempFolder(dir.Folder() + "temp");
    project.SetThemeStyle(0);
    project.SetThemeId(56);  // the plain theme: the photo fills the stage
    project.SetDurations(1, 2);
    for (int i = 0; i < 3; ++i) {
        const std::string path = dir / ("p" + std::to_string(i) + ".jpg");
        ASSERT_TRUE(fixtures::WriteSolidJpeg(path, 640, 480, fixtures::PhotoColor(i)));
        project.AddPhoto(project.CreatePhotoNode(path));
    }

    publishui::CDlgPublish page(project);
    page.show();
    page.SwfEdit()->setText(QStringLiteral("window.swf"));
    page.runHost = [](QDialog& dialog) {
        auto& host = dynamic_cast<publishui::CDlgPublishHost&>(dialog);
        host.open();
        QElapsedTimer timer;
        timer.start();
        while (host.isVisible() && !host.CloseButton()->isEnabled() && timer.elapsed() < 120000) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        const bool finished = host.CloseButton()->isEnabled();
        host.accept();
        return finished ? static_cast<int>(QDialog::Accepted) : static_cast<int>(QDialog::Rejected);
    };
    page.PublishButton()->click();
    app::SetMessageBoxHook({});
    ASSERT_EQ(page.LastHostResult(), QDialog::Accepted) << boxes.join('\n').toStdString();

    player::Job job;
    job.swf = dir.Folder() + "out/window.swf";
    job.timeMs = 4000;
    std::vector<player::Result> results;
    std::string error;
    ASSERT_TRUE(player::PlayAll({job}, results, &error)) << error;
    ASSERT_EQ(results.size(), 1u);
    const player::Result& r = results[0];
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_TRUE(r.errors.empty()) << r.Describe();
    auto traced = [&](const std::string& prefix) {
        return std::any_of(r.traces.begin(), r.traces.end(),
                           [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(traced("pv:ready 3 ")) << r.Describe();
    EXPECT_TRUE(traced("pv:shown 0")) << r.Describe();
}

}  // namespace
