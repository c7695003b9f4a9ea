// Pictures of the main window on each step, for judging the look.
#include <QCoreApplication>
#include <QImage>
#include <QSet>

#include <vector>

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "app/OrbaliaDialog.h"
#include "app/PanelWorkspace.h"

namespace {

// How many distinct colours a part of an image holds (a blank area holds one).
int ColourCount(const QImage& image, const QRect& area) {
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

TEST(ScreenshotTest, MainWindowOnEachStep) {
    shelltest::ShellFixture f;
    f.Start();
    app::COrbaliaDialog* window = f.app->MainWindow();
    window->showNormal();
    window->resize(1280, 800);
    struct Shot {
        int command;
        app::StepPage step;
        const char* name;
    };
    std::vector<QImage> shots;
    for (const Shot s : {Shot{32831, app::StepPage::Photo, "main-photo-step"},
                         Shot{32829, app::StepPage::Theme, "main-theme-step"},
                         Shot{32830, app::StepPage::Publish, "main-publish-step"}}) {
        SCOPED_TRACE(s.name);
        window->OnCommand(s.command);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->Workspace()->CurrentStep(), s.step);
        QWidget* page = window->Workspace()->Page(s.step);
        ASSERT_TRUE(page->isVisible());
        const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The page's part of the picture is drawn, not blank.
        const QRect at(page->mapTo(window, QPoint(0, 0)), page->size());
        ASSERT_TRUE(QRect(QPoint(0, 0), image.size()).contains(at));
        EXPECT_GT(ColourCount(image, at), 8);
        shots.push_back(image.copy(at));
        shelltest::SaveScreenshot(window, QString::fromLatin1(s.name));
    }
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NE(shots[0], shots[1]);
    EXPECT_NE(shots[1], shots[2]);
    f.app->ExitInstance();
}

}  // namespace
