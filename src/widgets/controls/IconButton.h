#pragma once

#include <QIcon>
#include <QPushButton>
#include <QSize>

namespace app {

// A push button with a small icon: centred when the button has no text, otherwise at the left
// with the text centred in the space after it. Pushed, icon and text move one pixel.
class CIconButton : public QPushButton {
    Q_OBJECT
public:
    explicit CIconButton(const QString& text = {}, QWidget* parent = nullptr);

    // Loads the icon at that size; false when it cannot be loaded.
    bool SetIcon(const QString& path, int width, int height);
    const QSize& IconSize() const { return sizeIcon; }

    int nIconGap = 4;
    int nTextGap = 8;

    // Where the icon goes in a client area of `client`; p is 1 when pushed.
    QPoint IconPosition(QSize client, bool pushed) const;
    // The focus rectangle's inset for a button rectangle.
    static int FocusInset(const QRect& r);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon hIcon;
    QSize sizeIcon{0, 0};
};

}  // namespace app
