/*
 * Lays out the music list above the button bar inside a titled group box, with a sunken line over
 * it, and paints the page in a flat colour. The bar does not call this page through its parent: it
 * looks it up under the name registered in the constructor and runs the base class's list commands
 * on it.
 */
#include "steps/music/CDialogStepThemeNewBkMusic.h"

#include <QFrame>
#include <QGroupBox>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "steps/music/CDialogStepThemeNewMusicBar.h"
#include "steps/music/MusicMessages.h"
#include "widgets/core/UIDataManager.h"

namespace steps {

namespace {
const QColor kPageColour(228, 235, 245);
}

CDialogStepThemeNewBkMusic::CDialogStepThemeNewBkMusic(CAlbumProject& project, QWidget* parent)
    : CMusicListPage(project, WM_ADD_RIPPED_FILE_NEWSTYLE, parent) {
    setObjectName(QStringLiteral("CDialogStepThemeNewBkMusic"));
    app::GetUIDataManager().RegisterProjectPage(QStringLiteral("CDialogStepThemeNewBkMusic"), this);

    line_ = new QFrame(this);
    line_->setFrameShape(QFrame::HLine);
    line_->setFrameShadow(QFrame::Sunken);
    group_ = new QGroupBox(tr("Background Music for Slide Show"), this);
    group_->setObjectName(QStringLiteral("musicGroup"));
    // The list already exists in the base class; it is only moved into the group box here, and
    // several rows can be selected at once.
    List()->setParent(group_);
    List()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    bar_ = new CDialogStepThemeNewMusicBar(group_);

    auto* inner = new QVBoxLayout(group_);
    inner->setContentsMargins(4, 2, 4, 2);
    inner->setSpacing(0);
    auto* listRows = new QVBoxLayout;
    listRows->setContentsMargins(2, 4, 2, 4);
    listRows->addSpacing(14);
    listRows->addWidget(List(), 1);
    inner->addLayout(listRows, 1);
    inner->addWidget(bar_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(0);
    outer->addWidget(line_);
    outer->addSpacing(3);
    outer->addWidget(group_, 1);
}

// Ends an edit still open in the page registered under this name; when none is registered there is
// nothing to end.
void CDialogStepThemeNewBkMusic::BeforeCommand() {
    if (app::IProjectPage* editor = app::GetUIDataManager().LookupProjectPage(
            QStringLiteral("CThemeTemplateManagerUIWnd"))) {
        editor->EndPageEdit();
    }
}

void CDialogStepThemeNewBkMusic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPageColour);
}

}  // namespace steps
