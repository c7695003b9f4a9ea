#pragma once

#include <QPointer>
#include <QWidget>

#include <array>

#include "app/StepPages.h"

namespace app {

// The main window's client area below the step bar: holds the three step pages, each over
// the whole panel, one visible at a time. The main window has the pages store before it
// switches.
class CPanelWorkspace : public QWidget {
    Q_OBJECT
public:
    explicit CPanelWorkspace(QWidget* parent = nullptr);

    void ShowPhotoStep();
    void ShowThemeStep();
    void ShowPublishStep();

    QWidget* Page(StepPage step) const;
    // The page now showing.
    StepPage CurrentStep() const { return current_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Show(StepPage step);

    std::array<QPointer<QWidget>, 3> pages_;
    StepPage current_ = StepPage::Photo;
};

}  // namespace app
