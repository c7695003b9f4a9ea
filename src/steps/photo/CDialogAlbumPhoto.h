#pragma once

#include <QWidget>

class CAlbumProject;

namespace steps {

class CDlgEditor;

// The page of the bottom panel that hosts the timeline editor over its whole area.
class CDialogAlbumPhoto : public QWidget {
    Q_OBJECT
public:
    explicit CDialogAlbumPhoto(CAlbumProject& project, QWidget* parent = nullptr);
    CDlgEditor* Editor() const { return editor_; }

private:
    CDlgEditor* editor_ = nullptr;
};

// The bottom panel of the photo step: the album page over its whole area.
class CPanelStep1Bottom : public QWidget {
    Q_OBJECT
public:
    explicit CPanelStep1Bottom(CAlbumProject& project, QWidget* parent = nullptr);
    CDialogAlbumPhoto* AlbumPage() const { return album_; }

private:
    CDialogAlbumPhoto* album_ = nullptr;
};

}  // namespace steps
