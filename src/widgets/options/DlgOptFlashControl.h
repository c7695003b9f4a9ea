#pragma once

#include <QWidget>

class CAlbumProject;
class QCheckBox;

namespace app {

// The Flash Control page of the Options dialog: the movie player's five switches.
class CDlgOptFlashControl : public QWidget {
    Q_OBJECT
public:
    CDlgOptFlashControl(CAlbumProject& project, QWidget* parent = nullptr);

    // Stores the five switches into the project (the dialog's OK).
    void Apply();

private:
    CAlbumProject& project;
    QCheckBox* checkAutoPlay;
    QCheckBox* checkAutoRepeat;
    QCheckBox* checkShowControl;
    QCheckBox* checkEnableUrl;
    QCheckBox* checkContinue;
};

}  // namespace app
