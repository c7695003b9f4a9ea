/*
 * Shows a picture in a frameless window that closes and deletes itself after kShowMs. The
 * constructor stores the window in g_pSplashWnd and the destructor clears it, which is how
 * ShowSplash knows that one is still up. EnableSplash(true) has to come before ShowSplash, or
 * nothing appears.
 */
#include "app/SplashWnd.h"

#include <QPainter>
#include <QTimer>

#include "widgets/core/Skin.h"

namespace app {

namespace {

bool g_bSplashEnabled = false;
CSplashWnd* g_pSplashWnd = nullptr;

}  // namespace

void EnableSplash(bool enable) {
    g_bSplashEnabled = enable;
}

bool IsSplashEnabled() {
    return g_bSplashEnabled;
}

CSplashWnd* CSplashWnd::Current() {
    return g_pSplashWnd;
}

CSplashWnd::CSplashWnd(QWidget* owner, QPixmap picture)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      bmpSplash(std::move(picture)) {
    // The timer only calls close(); this attribute turns that into deletion, so the window must be
    // created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(bmpSplash.size());
    g_pSplashWnd = this;
}

CSplashWnd::~CSplashWnd() {
    if (g_pSplashWnd == this) {
        g_pSplashWnd = nullptr;
    }
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, bmpSplash);
}

void ShowSplash(QWidget* owner) {
    if (!g_bSplashEnabled || g_pSplashWnd != nullptr) {
        return;
    }
    QPixmap picture = LoadSkinPixmap(CSplashWnd::kPictureId);
    if (picture.isNull()) {
        return;
    }
    auto* splash = new CSplashWnd(owner, std::move(picture));
    if (owner != nullptr) {
        const QRect frame = owner->geometry();
        // Centres the splash: a 400 x 300 picture over a centre of (960, 540) moves to (760, 390).
        splash->move(frame.center() - QPoint(splash->width() / 2, splash->height() / 2));
    }
    splash->show();
    // Paints at once instead of waiting for the event loop, which start-up work may hold up.
    splash->repaint();
    // With the splash as context object, Qt drops the call if the window is destroyed first.
    QTimer::singleShot(CSplashWnd::kShowMs, splash, &QWidget::close);
}

}  // namespace app
