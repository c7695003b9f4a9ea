// Pictures of the main window on each step, for judging the look.
#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "app/OrbaliaDialog.h"
#include "app/PanelWorkspace.h"

namespace {

TEST(ScreenshotTest, MainWindowOnEachStep) {
    shelltest::ShellFixture f;
    f.Start();
    app::COrbaliaDialog* window = f.app->MainWindow();
    window->showNormal();
    window->resize(1280, 800);
    struct Shot {
        int command;
        const char* name;
    };
    for (const Shot s : {Shot{32831, "main-photo-step"}, Shot{32829, "main-theme-step"},
                         Shot{32830, "main-publish-step"}}) {
        window->OnCommand(s.command);
        QCoreApplication::processEvents();
        const QImage image = window->grab().toImage();
        EXPECT_EQ(image.size(), QSize(1280, 800));
        shelltest::SaveScreenshot(window, QString::fromLatin1(s.name));
    }
    f.app->ExitInstance();
}

}  // namespace
