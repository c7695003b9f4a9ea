#pragma once

#include <QWidget>

namespace app {

// A placeholder frame that paints nothing: pages use it to mark where a child goes, so the
// page's own background shows through.
class CBlankStatic : public QWidget {
    Q_OBJECT
public:
    explicit CBlankStatic(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace app
