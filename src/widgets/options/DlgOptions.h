#pragma once

#include <QDialog>
#include <QStringList>

class CAlbumProject;
class QStackedWidget;

namespace app {

class CDlgOptBackgroundMusic;
class CDlgOptFlashControl;
class CDlgOptGeneral;
class CGradientLabel;
class CIconListBox;

// The modal Options dialog: a list of three pages at the left, the caption of the page shown
// above it. It edits the project's working copies of the settings; they are written to the
// settings file when the program ends. OK stores every page; Cancel stores nothing more (a
// bit rate moved on the slider and a folder chosen with Browse... are stored at once).
class CDlgOptions : public QDialog {
    Q_OBJECT
public:
    static constexpr int kListWidth = 104;
    enum Page { kGeneral = 0, kFlashControl = 1, kBackgroundMusic = 2 };

    explicit CDlgOptions(CAlbumProject& project, QWidget* parent = nullptr);
    // The program's own project.
    explicit CDlgOptions(QWidget* parent = nullptr);

    void ShowPage(int page);
    int CurrentPage() const;

    CDlgOptGeneral* GeneralPage() const { return pageGeneral; }
    CDlgOptFlashControl* FlashControlPage() const { return pageFlashControl; }
    CDlgOptBackgroundMusic* BackgroundMusicPage() const { return pageBackgroundMusic; }
    CGradientLabel* CaptionLabel() const { return labelCaption; }
    CIconListBox* PageList() const { return listPages; }

    void accept() override;

private:
    void OnSelChange(int row);

    CAlbumProject& project;
    CGradientLabel* labelCaption;
    CIconListBox* listPages;
    QStackedWidget* pageArea;
    CDlgOptGeneral* pageGeneral;
    CDlgOptBackgroundMusic* pageBackgroundMusic;
    CDlgOptFlashControl* pageFlashControl;
    QStringList strCaptions;
};

// The name the shell uses for it.
using COptionsDlg = CDlgOptions;

}  // namespace app
