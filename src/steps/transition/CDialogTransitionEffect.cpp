/*
 * Lets the user choose a transition effect and two durations, previews the effect and hands the
 * choice to the timeline editor. A change of the list's current cell leads to PreviewTransition,
 * which notes the effect in pendingEffect_; StartPreview plays it at once if the page is visible,
 * otherwise when showEvent runs. The Apply methods read the list and both combos, then call the
 * editor found in the window registry. LayoutPanes places the two panes and the bar between them
 * by hand, from a list width kept in the project.
 */
#include "steps/transition/CDialogTransitionEffect.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "document/AlbumProject.h"
#include "document/TransitionCatalogue.h"
#include "platform/AppFolder.h"
#include "steps/transition/CTransitionListCtrl.h"
#include "steps/transition/TransitionListModel.h"
#include "widgets/controls/SizerBar.h"
#include "widgets/core/TransitionEditor.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/swfview/SwfView.h"

namespace steps {

namespace {
constexpr int kMargin = 10;
// Inner margin of each pane. listWidth_ leaves it out, so a pane is listWidth_ plus twice this
// wide.
constexpr int kPaneMargin = 8;

QLabel* Label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAccessibleName(text);
    return label;
}
}  // namespace

CDialogTransitionEffect::CDialogTransitionEffect(CAlbumProject& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setObjectName(QStringLiteral("CDialogTransitionEffect"));
    setAccessibleName(tr("Transition Effects"));
    app::CUIDataManager& registry = app::GetUIDataManager();
    registry.RegisterWindow(QStringLiteral("CDialogTransitionEffect"), this);
    BuildControls();
    // The list can be registered only now, because BuildControls creates it.
    registry.RegisterWindow(QStringLiteral("CTransitionListCtrl"), list_);

    const TransitionCatalogue catalogue = ReadTransitionCatalogue(GetAppFolder());
    problem_ = QString::fromStdString(catalogue.problem);
    model_->SetCatalogue(catalogue);
    problemLabel_->setText(problem_);
    problemLabel_->setVisible(!problem_.isEmpty());
    transitionCombo_->setCurrentIndex(0);
    showCombo_->setCurrentIndex(0);
    // Making the first cell current already calls PreviewTransition, but the page is not visible
    // yet, so the effect is only noted as pending.
    if (model_->rowCount() > 0) list_->setCurrentIndex(model_->index(0, 0));
}

CDialogTransitionEffect::~CDialogTransitionEffect() = default;

void CDialogTransitionEffect::BuildControls() {
    left_ = new QWidget(this);
    right_ = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left_);
    leftLayout->setContentsMargins(kPaneMargin, kPaneMargin, kPaneMargin, kPaneMargin);
    leftLayout->setSpacing(0);
    QLabel* title = Label(tr("Transition Effects:"), left_);
    title->setFixedHeight(20);
    leftLayout->addWidget(title);
    problemLabel_ = new QLabel(left_);
    problemLabel_->setObjectName(QStringLiteral("catalogueProblem"));
    problemLabel_->setStyleSheet(QStringLiteral("color: #a03020;"));
    problemLabel_->hide();
    leftLayout->addWidget(problemLabel_);

    model_ = new TransitionListModel(this);
    list_ = new CTransitionListCtrl(left_);
    list_->setModel(model_);
    leftLayout->addWidget(list_, 1);
    leftLayout->addSpacing(2);

    transitionCombo_ = new QComboBox(left_);
    transitionCombo_->setObjectName(QStringLiteral("transitionDuration"));
    transitionCombo_->setAccessibleName(tr("Transition Duration:"));
    transitionCombo_->addItem(tr("default"));
    transitionCombo_->addItem(tr("1 second"));
    // The index of an item equals its seconds, with 0 for the default. The Apply methods and
    // ShowPhotoTransition pass indexes as seconds, so the order of the items must stay as it is.
    for (int s = 2; s <= 10; ++s) transitionCombo_->addItem(tr("%1 seconds").arg(s));
    showCombo_ = new QComboBox(left_);
    showCombo_->setObjectName(QStringLiteral("showDuration"));
    showCombo_->setAccessibleName(tr("Photo Show Duration:"));
    showCombo_->addItem(tr("default"));
    for (int s = 1; s <= 15; ++s) showCombo_->addItem(tr("%1 seconds").arg(s));
    applySelected_ = new QPushButton(tr("Apply to Selected"), left_);
    applySelected_->setAccessibleName(applySelected_->text());
    applyAll_ = new QPushButton(tr("Apply to All"), left_);
    applyAll_->setAccessibleName(applyAll_->text());

    // Two rows of label, list and button; the labels share one width so the lists line up.
    QLabel* transitionLabel = Label(tr("Transition Duration:"), left_);
    QLabel* showLabel = Label(tr("Photo Show Duration:"), left_);
    transitionLabel->setBuddy(transitionCombo_);
    showLabel->setBuddy(showCombo_);
    const int labelWidth =
        std::max(transitionLabel->sizeHint().width(), showLabel->sizeHint().width());
    const int buttonWidth =
        std::max(applySelected_->sizeHint().width(), applyAll_->sizeHint().width());
    auto addRow = [&](QLabel* label, QComboBox* combo, QPushButton* button) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addSpacing(2);
        label->setFixedWidth(labelWidth);
        row->addWidget(label);
        row->addSpacing(2);
        row->addWidget(combo);
        row->addSpacing(2);
        button->setFixedWidth(buttonWidth);
        row->addWidget(button);
        row->addStretch(1);
        leftLayout->addLayout(row);
    };
    addRow(transitionLabel, transitionCombo_, applySelected_);
    leftLayout->addSpacing(6);
    addRow(showLabel, showCombo_, applyAll_);
    leftLayout->addSpacing(2);

    sizer_ = new app::CSizerBar(this, 1191);
    sizer_->setObjectName(QStringLiteral("transitionSizer"));
    sizer_->setAccessibleName(tr("Split"));
    sizer_->SetPanes(left_, right_);
    // The same minimums bound the split in LayoutPanes; the list's 150 plus two margins of 8 makes
    // 166.
    left_->setMinimumWidth(kMinListWidth + 2 * kPaneMargin);
    right_->setMinimumWidth(kMinPreviewWidth);
    connect(sizer_, &app::CSizerBar::sizerMoved, this, &CDialogTransitionEffect::OnSizerMoved);

    auto* rightLayout = new QVBoxLayout(right_);
    rightLayout->setContentsMargins(kPaneMargin, kPaneMargin, kPaneMargin, kPaneMargin);
    rightLayout->setSpacing(0);
    QLabel* previewLabel = Label(tr("Preview"), right_);
    previewLabel->setFixedHeight(20);
    rightLayout->addWidget(previewLabel);
    // The box only reserves the space. The movie view is a child of the page and is laid over it
    // using PreviewArea.
    previewFrame_ = new QGroupBox(right_);
    previewFrame_->setObjectName(QStringLiteral("previewFrame"));
    rightLayout->addWidget(previewFrame_, 1);

    connect(applySelected_, &QPushButton::clicked, this, &CDialogTransitionEffect::ApplyToSelected);
    connect(applyAll_, &QPushButton::clicked, this, &CDialogTransitionEffect::ApplyToAll);
    connect(list_, &QAbstractItemView::doubleClicked, this,
            &CDialogTransitionEffect::ApplyToSelected);
    // This has to follow setModel, which creates the selection model. Filling the catalogue later
    // resets the model but keeps this selection model, so the connection holds.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) PreviewTransition(current.row());
            });

    menu_ = new QMenu(this);
    menu_->addAction(tr("Apply transition effect and duration to all images"), this,
                     &CDialogTransitionEffect::ApplyToAll);
    menu_->addAction(tr("Apply transition effect and duration to selected images"), this,
                     &CDialogTransitionEffect::ApplyToSelected);

    // The Tab key goes along each row, from a duration list to the button beside it.
    setTabOrder(list_, transitionCombo_);
    setTabOrder(transitionCombo_, applySelected_);
    setTabOrder(applySelected_, showCombo_);
    setTabOrder(showCombo_, applyAll_);
}

void CDialogTransitionEffect::ShowPhotoTransition(const _PHOTO_LIST_NODE* node) {
    if (!node) return;
    ShowPhotoTransition(node->nTransitionEffect, node->nTransitionDuration, node->nShowDuration);
}

void CDialogTransitionEffect::ShowPhotoTransition(int effect, int transitionSeconds,
                                                  int showSeconds) {
    auto show = [](QComboBox* combo, int index) {
        // The transition list has 11 items, so a duration of 12 shows as no selection.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    };
    show(showCombo_, showSeconds);
    show(transitionCombo_, transitionSeconds);
    // An effect outside the catalogue leaves the list's selection and the preview as they were.
    if (effect >= 0 && effect < model_->rowCount()) {
        const QModelIndex i = model_->index(effect, 0);
        // The preview follows from currentChanged, so showing a photo with the effect that is
        // already current does not restart it.
        list_->setCurrentIndex(i);
        list_->scrollTo(i);
    }
}

// Also runs on a double click in the list and from the context menu. Nothing happens without a
// selected effect.
void CDialogTransitionEffect::ApplyToSelected() {
    const int effect = list_->SelectedEffect();
    if (effect < 0) return;
    app::CUIDataManager& registry = app::GetUIDataManager();
    auto* editor = registry.Lookup<app::ITransitionEditor>(QStringLiteral("CDlgEditor"));
    auto* timeline = qobject_cast<QAbstractItemView*>(
        registry.LookupWindow(QStringLiteral("CTimelineListCtrl")));
    // The message appears only when the timeline is found and has no selection; if no timeline is
    // registered, the call goes on to the editor.
    if (timeline && timeline->selectionModel() && !timeline->selectionModel()->hasSelection()) {
        QMessageBox::information(
            this, tr("No photo selected"),
            tr("Please select the photos you want to apply transition effect."));
        return;
    }
    if (editor) {
        // A duration list with no selection has index -1, which is passed as 0, the default.
        editor->ApplyTransitionToSelected(effect, std::max(0, transitionCombo_->currentIndex()),
                                          std::max(0, showCombo_->currentIndex()));
    }
}

// The question comes first and No is its default button, so pressing Enter does not change every
// photo.
void CDialogTransitionEffect::ApplyToAll() {
    const auto answer = QMessageBox::question(
        this, tr("Apply to All?"),
        tr("Do you want to apply transition effect and duration to all photos?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    const int effect = list_->SelectedEffect();
    if (effect < 0) return;
    if (auto* editor =
            app::GetUIDataManager().Lookup<app::ITransitionEditor>(QStringLiteral("CDlgEditor"))) {
        editor->ApplyTransitionToAll(effect, std::max(0, transitionCombo_->currentIndex()),
                                     std::max(0, showCombo_->currentIndex()));
    }
}

// While the page is hidden a later effect replaces the earlier one, so only the last is played
// when it is shown.
void CDialogTransitionEffect::PreviewTransition(int effect) {
    pendingEffect_ = effect;
    // The movie view starts a browser: it is made when the page is first on screen, so a
    // photo step that never shows its transitions never pays for it.
    if (isVisible()) StartPreview();
}

void CDialogTransitionEffect::StartPreview() {
    if (pendingEffect_ < 0) return;
    const int effect = pendingEffect_;
    // Cleared before playing, so showing the page again does not replay the same effect.
    pendingEffect_ = -1;
    if (!preview_) {
        preview_ = new app::SwfView(this);
        preview_->setObjectName(QStringLiteral("transitionPreview"));
        preview_->setAccessibleName(tr("Preview"));
        preview_->SetFolder(QString::fromStdString(GetAppFolder()) + QStringLiteral("/transition"));
        preview_->setGeometry(PreviewArea());
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        preview_->show();
    }
    // Setting the variable restarts a loaded movie; the first preview loads it with the variable.
    const bool loaded = previewEffect_ >= 0;
    preview_->SetVariable(QStringLiteral("preview_mask_id"), QString::number(effect));
    if (!loaded) preview_->LoadMovie(QStringLiteral("transition.swf"));
    // Set only after the check above, which takes -1 to mean that no movie has been loaded.
    previewEffect_ = effect;
    emit previewStarted(effect);
}

QRect CDialogTransitionEffect::PreviewArea() const {
    // The frame's geometry is relative to the right pane, while the movie view and paintEvent work
    // in page coordinates.
    const QRect frame(right_->mapTo(this, previewFrame_->geometry().topLeft()),
                      previewFrame_->size());
    return frame.adjusted(2, 8, -2, -8);
}

void CDialogTransitionEffect::LayoutPanes() {
    // The saved width is read at the first layout; zero or less means none was saved, and the
    // default is used.
    if (listWidth_ < 0) {
        listWidth_ = project_.GetSplitTransition();
        if (listWidth_ <= 0) listWidth_ = kDefaultListWidth;
    }
    // A page 800 wide has 771 to share. A list width of 420 gives a left pane of 436, within 166
    // to 611, and leaves 335 for the right one.
    const int room = width() - 2 * kMargin - kSizerWidth;
    const int minLeft = kMinListWidth + 2 * kPaneMargin;
    // std::clamp needs its lower bound not to exceed the upper one. On a page 150 wide the room is
    // 121, so both bounds become 121 and the right pane gets 0.
    const int lo = std::min(minLeft, room);
    const int leftWidth =
        std::clamp(listWidth_ + 2 * kPaneMargin, lo, std::max(lo, room - kMinPreviewWidth));
    left_->setGeometry(kMargin, 0, leftWidth, height());
    sizer_->setGeometry(kMargin + leftWidth, 0, kSizerWidth, height());
    right_->setGeometry(kMargin + leftWidth + kSizerWidth, 0, std::max(0, room - leftWidth),
                        height());
    // Qt would otherwise lay out the right pane later, and PreviewArea would read the frame's old
    // geometry.
    right_->layout()->activate();
    if (preview_) preview_->setGeometry(PreviewArea());
}

void CDialogTransitionEffect::OnSizerMoved(const app::SizerMove& move) {
    // Starts from the width on screen, since listWidth_ may hold a wider wish that the page had no
    // room for.
    listWidth_ = left_->width() - 2 * kPaneMargin + move.x;
    LayoutPanes();
    // Keeps the width after clamping. On an 800-wide page, moving a 436 pane by -300 asks for a
    // list of 120, but the pane stops at 166 and 150 is stored.
    listWidth_ = left_->width() - 2 * kPaneMargin;
    project_.SetSplitTransition(listWidth_);
    // The page itself paints the pane frames, so they must be redrawn at the new split.
    update();
}

void CDialogTransitionEffect::resizeEvent(QResizeEvent*) {
    // Resizing leaves listWidth_ alone, so a list squeezed by a narrow page regains its width when
    // the page grows.
    LayoutPanes();
}

void CDialogTransitionEffect::showEvent(QShowEvent*) {
    LayoutPanes();
    // Falls back to the selected effect if nothing is waiting and nothing has played. After a
    // first preview, showing the page again starts nothing unless a new effect is pending.
    if (pendingEffect_ < 0 && previewEffect_ < 0) pendingEffect_ = list_->SelectedEffect();
    StartPreview();
}

void CDialogTransitionEffect::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // A soft frame around each pane; the preview area is black until the movie draws.
    p.setPen(QColor(0xc9, 0xd2, 0xdc));
    p.drawRect(left_->geometry().adjusted(2, 2, -3, -3));
    p.drawRect(right_->geometry().adjusted(2, 2, -3, -3));
    p.fillRect(PreviewArea(), Qt::black);
}

void CDialogTransitionEffect::contextMenuEvent(QContextMenuEvent* event) {
    // The position is relative to the page, so it is converted to the list's viewport; the menu
    // opens only over the cells' area.
    const QPoint inList = list_->viewport()->mapFrom(this, event->pos());
    if (!list_->viewport()->rect().contains(inList)) return;
    menu_->popup(event->globalPos());
}

}  // namespace steps
