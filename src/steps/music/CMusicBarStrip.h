#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "widgets/controls/ImageButtonStrip.h"

namespace steps {

// The music bar's strip, reachable without a mouse: it takes keyboard focus (Left and Right
// move between its buttons, Space or Enter presses one) and shows each button to assistive
// technology as a push button named by its tooltip.
class CMusicBarStrip : public app::CImageButtonStrip {
    Q_OBJECT
public:
    struct Button {
        int id;
        QRect rect;
        QString name;
    };

    explicit CMusicBarStrip(QWidget* parent = nullptr);

    // The buttons as the strip lays them out, and what pressing one does.
    void SetAccessibleButtons(std::vector<Button> list, std::function<void(int)> press);
    const std::vector<Button>& AccessibleButtons() const { return buttons_; }
    void Press(int index);
    int FocusIndex() const { return focus_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::vector<Button> buttons_;
    std::function<void(int)> press_;
    int focus_ = 0;
};

}  // namespace steps
