#pragma once

#include <QWidget>

class QPushButton;

namespace app {
class CImageButtonStrip;
}

namespace steps {

// The button bar under the template-style music page: a strip of three buttons (add, remove,
// get music from an audio CD), kept centred, that run the page's commands.
class CDialogStepThemeNewMusicBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStripWidth = 235;
    static constexpr int kStripHeight = 27;

    explicit CDialogStepThemeNewMusicBar(QWidget* parent = nullptr);

    app::CImageButtonStrip* Strip() const { return strip_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Runs the page's command for strip button `id` (0 add, 1 remove, 2 from CD).
    void RunCommand(int id);

    app::CImageButtonStrip* strip_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* fromCd_ = nullptr;
};

}  // namespace steps
