#pragma once

#include <QPixmap>
#include <QWidget>

namespace app {

// The start-up picture, shown for 1.2 seconds centred over the main window. It takes no input;
// the main window is usable underneath. At most one exists at a time.
class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureId = 166;
    static constexpr int kShowMs = 1200;

    // The splash window now showing, or null.
    static CSplashWnd* Current();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend void ShowSplash(QWidget* owner);
    CSplashWnd(QWidget* owner, QPixmap picture);
    ~CSplashWnd() override;

    QPixmap bmpSplash;
};

// Switches the splash on for this run (off at start).
void EnableSplash(bool enable);
bool IsSplashEnabled();
// Shows the splash over `owner` when it is enabled and none is showing.
void ShowSplash(QWidget* owner);

}  // namespace app
