/*
 * Checks the splash window and the about box, which both show skin picture 166 at 400 by 250. The
 * splash case goes through disabled, shown, asked for again and gone by itself, in that order,
 * because the switch and the current window are shared state. Drawing is checked by comparing
 * single pixels with the picture.
 */
#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "app/AboutDlg.h"
#include "app/SplashWnd.h"
#include "widgets/core/Skin.h"

namespace {

TEST(SplashWndTest, ShowsOnceOnlyWhenEnabledAndGoesAwayBySelf) {
    QWidget owner;
    owner.resize(1000, 800);
    owner.show();
    app::EnableSplash(false);
    app::ShowSplash(&owner);
    EXPECT_EQ(app::CSplashWnd::Current(), nullptr);

    app::EnableSplash(true);
    app::ShowSplash(&owner);
    app::CSplashWnd* splash = app::CSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->size(), QSize(400, 250));
    EXPECT_TRUE(splash->isVisible());
    // The tolerance of 2 allows one pixel of rounding in each direction when the centres are
    // computed.
    EXPECT_LE((splash->geometry().center() - owner.geometry().center()).manhattanLength(), 2);
    EXPECT_TRUE(splash->testAttribute(Qt::WA_TransparentForMouseEvents));
    // While it shows, another request does nothing.
    app::ShowSplash(&owner);
    EXPECT_EQ(app::CSplashWnd::Current(), splash);
    EXPECT_EQ(splash->grab().toImage().pixel(200, 120),
              app::LoadSkinPixmap(166).toImage().pixel(200, 120));

    // Keeps handling events while it waits, which a plain sleep would not do, and fails after 3
    // seconds. The splash pointer is not used from here on.
    QTRY_VERIFY_WITH_TIMEOUT(app::CSplashWnd::Current() == nullptr, 3000);
    // The switch outlasts this test, so it is turned off again for whatever runs next in the
    // process.
    app::EnableSplash(false);
}

TEST(AboutDlgTest, HasThePictureSizeAndAClickCloses) {
    QWidget owner;
    owner.resize(1000, 800);
    app::CAboutDlg about(&owner);
    EXPECT_EQ(about.size(), QSize(400, 250));
    about.resize(800, 600);
    // The request for 800 by 600 has no effect, since the size is fixed to the picture.
    EXPECT_EQ(about.size(), QSize(400, 250));
    about.show();
    const QImage shot = about.grab().toImage();
    const QImage picture = app::LoadSkinPixmap(166).toImage();
    EXPECT_EQ(shot.pixel(30, 118), picture.pixel(30, 118));
    EXPECT_EQ(shot.pixel(350, 200), picture.pixel(350, 200));
    shelltest::SaveScreenshot(&about, QStringLiteral("about"));
    QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Rejected);
    // Escape closes it too.
    about.show();
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
}

}  // namespace
