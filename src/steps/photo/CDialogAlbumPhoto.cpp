/*
 * Nests the timeline editor in two plain widgets, each filled completely by its single child. Both
 * set an object name, but only the inner one registers itself with the UI data manager here; Qt's
 * parent ownership deletes the children.
 */
#include "steps/photo/CDialogAlbumPhoto.h"

#include <QVBoxLayout>

#include "widgets/core/UIDataManager.h"
#include "steps/photo/CDlgEditor.h"

namespace steps {

CDialogAlbumPhoto::CDialogAlbumPhoto(CAlbumProject& project, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CDialogAlbumPhoto"));
    app::GetUIDataManager().RegisterWindow(QStringLiteral("CDialogAlbumPhoto"), this);
    editor_ = new CDlgEditor(project, this);
    auto* layout = new QVBoxLayout(this);
    // A layout's default margins would leave a border around the editor.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_);
}

CPanelStep1Bottom::CPanelStep1Bottom(CAlbumProject& project, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CPanelStep1Bottom"));
    album_ = new CDialogAlbumPhoto(project, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(album_);
}

}  // namespace steps
