#pragma once

#include <QDialog>
#include <QPixmap>

namespace app {

// The About picture, in a frameless dialog of the picture's size; a click or Escape closes it.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap bmpAbout;
};

}  // namespace app
