#pragma once

#include "steps/music/CMusicListPage.h"

class QFrame;
class QGroupBox;

namespace steps {

class CDialogStepThemeNewMusicBar;

// The template-style theme step's music pane: the music list (no preview) with the button bar
// under it. It starts empty; the theme container fills it from the project.
class CDialogStepThemeNewBkMusic : public CMusicListPage {
    Q_OBJECT
public:
    explicit CDialogStepThemeNewBkMusic(CAlbumProject& project, QWidget* parent = nullptr);

    CDialogStepThemeNewMusicBar* Bar() const { return bar_; }

protected:
    void BeforeCommand() override;
    void paintEvent(QPaintEvent* event) override;

private:
    CDialogStepThemeNewMusicBar* bar_ = nullptr;
    QGroupBox* group_ = nullptr;
    QFrame* line_ = nullptr;
};

}  // namespace steps
