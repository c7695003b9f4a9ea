#include "steps/photo/CDialogStepPhoto.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/WindowMessage.h"
#include "document/AlbumProject.h"
#include "steps/photo/CDialogAlbumPhoto.h"
#include "steps/photo/CDialogPhotoProperties.h"
#include "steps/photo/CDlgEditor.h"
#include "steps/photo/CExplorerBar.h"
#include "steps/photo/CExplorerFileListCtrl.h"
#include "steps/photo/CPanelPhotoInfo.h"
#include "steps/photo/CPanelStep1Top.h"
#include "steps/photo/PhotoMessages.h"

namespace steps {

CDialogStepPhoto::CDialogStepPhoto(CAlbumProject& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setObjectName(QStringLiteral("CDialogStepPhoto"));
    top_ = new CPanelStep1Top(project_, this);
    bottom_ = new CPanelStep1Bottom(project_, this);

    auto* stripBar = new QWidget(this);
    stripBar->setObjectName(QStringLiteral("photoStepStrip"));
    stripBar->setFixedHeight(kStripHeight);
    auto* row = new QHBoxLayout(stripBar);
    row->setContentsMargins(15, 4, 0, 2);
    row->setSpacing(2);
    const char* texts[3] = {"Photo Explorer", "Transition", "Photo Properties"};
    const char* tips[3] = {"Show File Explorer Panel", "Show transition effect panel",
                           "Show photo properties panel"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QToolButton(stripBar);
        b->setObjectName(QStringLiteral("stepStrip%1").arg(i));
        b->setText(tr(texts[i]));
        b->setToolTip(tr(tips[i]));
        b->setMinimumWidth(150);
        b->setFixedHeight(32);
        connect(b, &QToolButton::clicked, this, [this, i] {
            QCoreApplication::postEvent(
                this, new app::WindowMessageEvent(WM_PHOTOSTEP_STRIP_COMMAND,
                                                  static_cast<std::uintptr_t>(i), 0));
        });
        strip_[static_cast<std::size_t>(i)] = b;
        row->addWidget(b);
    }
    row->addStretch(1);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("photoStepSizer"));
    splitter_->setHandleWidth(kSizerHeight);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(top_);
    splitter_->addWidget(bottom_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    connect(splitter_, &QSplitter::splitterMoved, this,
            [this] { project_.SetSplitPhotoStep(top_->height()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(stripBar);
    layout->addWidget(splitter_, 1);

    // Wiring between the pages.
    CDlgEditor* editor = Editor();
    CDialogPhotoProperties* properties = top_->PhotoInfo()->Properties();
    properties->SetEditor(editor);
    editor->SetExplorerList(top_->ExplorerBar()->FileList());
    connect(editor, &CDlgEditor::photoBound, properties, &CDialogPhotoProperties::SetPhoto);
    connect(editor, &CDlgEditor::transitionPageWanted, this, &CDialogStepPhoto::ShowTransitionPage);
    connect(editor, &CDlgEditor::statusTextChanged, this, &CDialogStepPhoto::statusTextChanged);
    connect(top_->ExplorerBar()->FileList(), &CExplorerFileListCtrl::addSelectionRequested, editor,
            &CDlgEditor::AddExplorerSelection);

    MarkStrip(CPanelStep1Top::ExplorerPage);
}

CDlgEditor* CDialogStepPhoto::Editor() const {
    return bottom_->AlbumPage()->Editor();
}

void CDialogStepPhoto::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (sized_) return;
    sized_ = true;
    int height = project_.GetSplitPhotoStep();
    if (height <= 0) {
        const QScreen* screen = QApplication::primaryScreen();
        height = screen && screen->size().height() < 769 ? 320 : 480;
    }
    const int total = splitter_->height() - splitter_->handleWidth();
    splitter_->setSizes({height, std::max(1, total - height)});
}

bool CDialogStepPhoto::event(QEvent* e) {
    if (e->type() == app::WindowMessageEvent::EventType()) {
        const auto* m = static_cast<app::WindowMessageEvent*>(e);
        if (m->Msg() == WM_PHOTOSTEP_STRIP_COMMAND) {
            switch (m->WParam()) {
                case 0:
                    ShowExplorerPanel();
                    break;
                case 1:
                    ShowTransitionPage();
                    break;
                case 2:
                    ShowPhotoInfoPanel();
                    break;
                default:
                    break;
            }
            return true;
        }
    }
    return QWidget::event(e);
}

void CDialogStepPhoto::MarkStrip(int current) {
    // The button of the page on show is drawn disabled.
    for (int i = 0; i < 3; ++i) strip_[static_cast<std::size_t>(i)]->setEnabled(i != current);
}

void CDialogStepPhoto::ShowExplorerPanel() {
    top_->ShowExplorerBar();
    MarkStrip(CPanelStep1Top::ExplorerPage);
}

void CDialogStepPhoto::ShowTransitionPage() {
    top_->ShowTransitionEffect();
    MarkStrip(CPanelStep1Top::TransitionPage);
}

void CDialogStepPhoto::ShowPhotoInfoPanel() {
    top_->ShowPhotoInfo();
    MarkStrip(CPanelStep1Top::PhotoInfoPage);
}

void CDialogStepPhoto::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, kStripHeight);
    g.setColorAt(0, QColor(246, 248, 252));
    g.setColorAt(1, QColor(232, 237, 245));
    p.fillRect(QRect(0, 0, width(), kStripHeight), g);
    p.fillRect(QRect(0, kStripHeight, width(), height() - kStripHeight), QColor(232, 237, 245));
}

}  // namespace steps
