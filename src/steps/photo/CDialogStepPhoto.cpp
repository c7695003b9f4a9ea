/*
 * Builds the photo step out of a button strip, a top panel with three pages, a draggable sizer and
 * a bottom panel with the timeline editor, and connects them. Strip clicks arrive as window
 * messages in event(), which switches the top page through ShowTop and then updates the strip. The
 * editor's signals feed the properties page and can bring up the transition page. The panels are
 * placed by hand in LayoutPanels, on each resize and after each sizer move, from the wanted height
 * in topHeight_.
 */
#include "steps/photo/CDialogStepPhoto.h"

#include <QApplication>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

#include "widgets/controls/ImageButtonStrip.h"
#include "widgets/controls/SizerBar.h"
#include "widgets/core/StringTable.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"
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

namespace {
// The second value is the page, which MarkStrip also uses as the button number. The last value is
// the id under which the constructor registers the button's text.
constexpr app::_STRIP_BUTTON_INFO kStrip[] = {
    {1, CPanelStep1Top::ExplorerPage, 0, 0, 168, 38, 57480},
    {1, CPanelStep1Top::TransitionPage, 169, 0, 169, 38, 57481},
    {1, CPanelStep1Top::PhotoInfoPage, 341, 0, 163, 38, 57482},
};
constexpr app::_STRIP_BITMAP_IDS kStripBitmaps{319, 318, 316, 317};
constexpr int kSizerId = 1177;
}  // namespace

CDialogStepPhoto::CDialogStepPhoto(CAlbumProject& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setObjectName(QStringLiteral("CDialogStepPhoto"));
    app::CUIDataManager& registry = app::GetUIDataManager();
    registry.RegisterWindow(QStringLiteral("CDialogStepPhoto"), this);
    top_ = new CPanelStep1Top(project_, this);
    // ShowTop finds the panel by this exact name, so the two strings must stay the same.
    registry.RegisterWindow(QStringLiteral("CPanelStep1Top"), top_);
    sizer_ = new app::CSizerBar(this, kSizerId);
    sizer_->setObjectName(QStringLiteral("photoStepSizer"));
    bottom_ = new CPanelStep1Bottom(project_, this);
    registry.RegisterWindow(QStringLiteral("CPanelStep1Bottom"), bottom_);
    top_->setMinimumHeight(kMinTopHeight);
    bottom_->setMinimumHeight(kMinBottomHeight);
    sizer_->SetPanes(top_, bottom_);
    connect(sizer_, &app::CSizerBar::sizerMoved, this, &CDialogStepPhoto::OnSizerMoved);

    app::AddResStrings({{57480, "Show File Explorer Panel"},
                        {57481, "Show transition effect panel"},
                        {57482, "Show photo properties panel"}});
    strip_ = new app::CImageButtonStrip(this);
    strip_->setObjectName(QStringLiteral("photoStepStrip"));
    strip_->SetButtons(static_cast<int>(std::size(kStrip)), kStrip, kStripBitmaps);
    strip_->SetNotify(this, WM_PHOTOSTEP_STRIP_COMMAND);
    strip_->CreateToolTips();
    // The strip keeps this fixed place; LayoutPanels starts the panels right below it, at
    // kStripHeight.
    strip_->setGeometry(15, 0, 492, kStripHeight);

    // Wiring between the pages.
    CDlgEditor* editor = Editor();
    // Both panels must exist by now: the properties page lives in the top one and the editor in
    // the bottom one.
    CDialogPhotoProperties* properties = top_->PhotoInfo()->Properties();
    properties->SetEditor(editor);
    editor->SetExplorerList(top_->ExplorerBar()->FileList());
    connect(editor, &CDlgEditor::photoBound, properties, &CDialogPhotoProperties::SetPhoto);
    connect(editor, &CDlgEditor::transitionPageWanted, this, &CDialogStepPhoto::ShowTransitionPage);
    connect(editor, &CDlgEditor::statusTextChanged, this, &CDialogStepPhoto::statusTextChanged);
    connect(top_->ExplorerBar()->FileList(), &CExplorerFileListCtrl::addSelectionRequested, editor,
            &CDlgEditor::AddExplorerSelection);

    // Marks the button without switching the page, so it relies on the top panel starting with its
    // explorer page.
    MarkStrip(CPanelStep1Top::ExplorerPage);
}

CDlgEditor* CDialogStepPhoto::Editor() const {
    return bottom_->AlbumPage()->Editor();
}

void CDialogStepPhoto::resizeEvent(QResizeEvent*) {
    LayoutPanels();
}

// topHeight_ is the wanted height and is not overwritten with the clamped one here. A window made
// small and then large again therefore gets its old split back.
void CDialogStepPhoto::LayoutPanels() {
    if (topHeight_ < 0) {
        // First layout: the stored height, or one chosen by the screen for a new installation.
        topHeight_ = project_.GetSplitPhotoStep();
        if (topHeight_ <= 0) {
            const QScreen* screen = QApplication::primaryScreen();
            // A screen 768 pixels high gives 320, one of 769 gives 480, and so does having no
            // screen at all. The choice is not stored in the project until the sizer is moved.
            topHeight_ = screen && screen->size().height() < 769 ? 320 : 480;
        }
    }
    const int room = height() - kStripHeight - kSizerHeight;
    // std::clamp needs a lower bound no greater than the upper one, which the std::max ensures.
    // When the room is too small for both minimum heights, the top's is met first; when it is
    // below even kMinTopHeight, both bounds equal the room and nothing is left for the bottom.
    const int top = std::clamp(topHeight_, std::min(kMinTopHeight, room),
                               std::max(std::min(kMinTopHeight, room), room - kMinBottomHeight));
    top_->setGeometry(0, kStripHeight, width(), top);
    sizer_->setGeometry(0, kStripHeight + top, width(), kSizerHeight);
    bottom_->setGeometry(0, kStripHeight + top + kSizerHeight, width(), std::max(0, room - top));
}

// The move is relative to the height on show: 400 with a move of -30 asks for 370. After the
// layout the real height is read back, so a drag past a limit stores the limit and not the
// position of the mouse.
void CDialogStepPhoto::OnSizerMoved(const app::SizerMove& move) {
    topHeight_ = top_->height() + move.y;
    LayoutPanels();
    topHeight_ = top_->height();
    project_.SetSplitPhotoStep(topHeight_);
}

bool CDialogStepPhoto::event(QEvent* e) {
    if (e->type() == app::WindowMessageEvent::EventType()) {
        const auto* m = static_cast<app::WindowMessageEvent*>(e);
        if (m->Msg() == WM_PHOTOSTEP_STRIP_COMMAND) {
            // The numbers are the strip's buttons from left to right. Another number is consumed
            // without effect.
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
    strip_->EnableAllButtons(false);
    strip_->DisableButton(current, true);
}

// Returns false, with the strip unchanged, when the panel is not registered. A page other than the
// explorer or transition page leads to the photo properties.
bool CDialogStepPhoto::ShowTop(int page) {
    auto* top = app::GetUIDataManager().Lookup<CPanelStep1Top>(QStringLiteral("CPanelStep1Top"));
    if (!top) {
        QMessageBox::warning(this, QApplication::applicationName(), tr("Unexptected error!"));
        return false;
    }
    switch (page) {
        case CPanelStep1Top::ExplorerPage:
            top->ShowExplorerBar();
            break;
        case CPanelStep1Top::TransitionPage:
            top->ShowTransitionEffect();
            break;
        default:
            top->ShowPhotoInfo();
            break;
    }
    // Marked after the switch, so the strip never points to a page that was not brought up.
    MarkStrip(page);
    return true;
}

void CDialogStepPhoto::ShowExplorerPanel() {
    ShowTop(CPanelStep1Top::ExplorerPage);
}
void CDialogStepPhoto::ShowTransitionPage() {
    ShowTop(CPanelStep1Top::TransitionPage);
}
void CDialogStepPhoto::ShowPhotoInfoPanel() {
    ShowTop(CPanelStep1Top::PhotoInfoPage);
}

void CDialogStepPhoto::paintEvent(QPaintEvent* event) {
    // The whole page: the panels leave margins unpainted, and the workspace below paints
    // nothing where a page stands.
    QPainter p(this);
    p.fillRect(event->rect(), palette().color(QPalette::Window));
    // Painted second because the fill above may cover the strip's band as well.
    p.fillRect(QRect(0, 0, width(), kStripHeight), QColor(238, 242, 247));
}

}  // namespace steps
