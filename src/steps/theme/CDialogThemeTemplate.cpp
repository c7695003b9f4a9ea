/*
 * Shows the catalogue's themes and the decoration names, and carries the user's choice of each to
 * the project. The constructor builds the controls, fills the model, connects the signals and last
 * selects what the project holds. A theme the user picks arrives through the list's currentChanged
 * signal and is written at once by ApplySelectedTheme, while a decoration waits for SaveToProject.
 * shownTheme_ and shownDecoration_ remember what was last displayed, so storing an untouched page
 * changes nothing.
 */
#include "steps/theme/CDialogThemeTemplate.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "document/AlbumProject.h"
#include "document/ThemeCatalogue.h"
#include "platform/AppFolder.h"
#include "steps/theme/CDialogThemeOption.h"
#include "steps/theme/CThumbnailListBox.h"
#include "steps/theme/PageFrame.h"
#include "steps/theme/ThemeListModel.h"
#include "widgets/core/UIDataManager.h"

namespace steps {

namespace {
constexpr int kFrameBitmap = 358;
}

CDialogThemeTemplate::CDialogThemeTemplate(CAlbumProject& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setObjectName(QStringLiteral("CDialogThemeTemplate"));
    setAccessibleName(tr("Theme"));
    app::GetUIDataManager().RegisterProjectPage(QStringLiteral("CDialogThemeTemplate"), this);

    group_ = new QGroupBox(tr("Theme"), this);
    auto* rows = new QVBoxLayout(group_);
    rows->setContentsMargins(8, 12, 8, 12);
    rows->setSpacing(0);
    rows->addSpacing(8);
    auto* decorationRow = new QHBoxLayout;
    decorationRow->setContentsMargins(18, 0, 4, 0);
    decorationRow->setSpacing(0);
    auto* label = new QLabel(tr("Decorate the photo with:   "), group_);
    decoration_ = new QComboBox(group_);
    decoration_->setObjectName(QStringLiteral("decoration"));
    decoration_->setAccessibleName(tr("Decorate the photo with:"));
    label->setBuddy(decoration_);
    for (int k = 0; k < kDecorationNameCount; ++k) decoration_->addItem(tr(DecorationName(k)));
    decorationRow->addWidget(label);
    decorationRow->addSpacing(10);
    decorationRow->addWidget(decoration_);
    decorationRow->addSpacing(3);
    problemLabel_ = new QLabel(group_);
    problemLabel_->setObjectName(QStringLiteral("catalogueProblem"));
    problemLabel_->setStyleSheet(QStringLiteral("color: #b02a1a;"));
    decorationRow->addSpacing(12);
    // The stretch gives spare width to the message, which is empty when the catalogue was read.
    decorationRow->addWidget(problemLabel_, 1);
    rows->addLayout(decorationRow);
    rows->addSpacing(8);
    model_ = new ThemeListModel(this);
    list_ = new CThumbnailListBox(group_);
    list_->setAccessibleName(tr("Theme"));
    list_->SetItemSize(180, 150);
    list_->setModel(model_);
    rows->addWidget(list_, 1);

    LoadThemeCatalogue();
    // The selection model exists only once setModel has run, so this connection has to follow it.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!loading_) ApplySelectedTheme();
    });
    // activated fires for a user's pick but not for setCurrentIndex, so LoadFromProject does not
    // trigger the handler.
    connect(decoration_, &QComboBox::activated, this, &CDialogThemeTemplate::OnDecorationChanged);
    LoadFromProject();
}

// Refilling resets the model, which drops the list's selection; LoadFromProject has to run
// afterwards to select the project's theme again.
void CDialogThemeTemplate::LoadThemeCatalogue() {
    const ThemeCatalogue catalogue = ReadThemeCatalogue(GetAppFolder());
    problem_ = QString::fromStdString(catalogue.problem);
    problemLabel_->setText(problem_);
    model_->SetCatalogue(catalogue);
}

// The record belongs to the model, so the pointer is good only until the catalogue is set again.
const _THEME_DATA* CDialogThemeTemplate::SelectedTheme() const {
    const QModelIndex current = list_->currentIndex();
    // Qt tracks the current cell apart from the selection, so a cell can be current and yet not
    // selected.
    if (!current.isValid() || !list_->selectionModel()->isSelected(current)) return nullptr;
    return model_->Theme(current.row());
}

void CDialogThemeTemplate::ApplySelectedTheme() {
    const QModelIndex current = list_->currentIndex();
    if (!current.isValid()) return;
    // Only the number reaches the project file; the strip flag and photo size follow from it.
    // Storing the same theme again is not a change, so leaving a page unchanged never makes
    // the project ask to be saved.
    const bool changed = project_.GetThemeId() != current.row();
    // The comparison above must come before this write, or the two numbers would always match.
    project_.SetThemeId(current.row());
    shownTheme_.Show(current.row());
    if (auto* options = app::GetUIDataManager().Lookup<CDialogThemeOption>(
            QStringLiteral("CDialogThemeOption"))) {
        options->ApplyThemeSize(model_->Theme(current.row()));
    }
    const _THEME_DATA* theme = model_->Theme(current.row());
    project_.SetShowThumbnails(theme ? theme->bThumbnails : 0);
    if (changed) project_.SetModified(1);
}

void CDialogThemeTemplate::LoadFromProject() {
    const int decoration = project_.GetDecorationId();
    // A decoration number outside the list shows as no selection.
    decoration_->setCurrentIndex(decoration >= 0 && decoration < decoration_->count() ? decoration
                                                                                      : -1);
    shownDecoration_.Show(decoration_->currentIndex());
    const int n = model_->rowCount();
    // With no themes the project's number is left alone, and the remainder below never divides by
    // zero.
    if (n <= 0) return;
    // With 10 themes, 23 becomes 3, and -3 stays -3 here and becomes 7 on the next line.
    int t = project_.GetThemeId() % n;
    if (t < 0) t += n;  // a negative number wraps like a positive one
    if (t != project_.GetThemeId()) project_.SetThemeId(t);
    // Selecting the row emits currentChanged. The flag keeps that from running ApplySelectedTheme,
    // which would push the theme's size to the options page merely because a project was shown.
    loading_ = true;
    list_->setCurrentIndex(model_->index(t, 0));
    list_->scrollTo(model_->index(t, 0));
    loading_ = false;
    shownTheme_.Show(t);
    // The size lock follows the shown theme; the project's sizes are not touched here.
    if (auto* options = app::GetUIDataManager().Lookup<CDialogThemeOption>(
            QStringLiteral("CDialogThemeOption"))) {
        options->ShowSizeLock(model_->Theme(t));
    }
}

app::PageStore CDialogThemeTemplate::SaveToProject() {
    // A theme picked goes into the project at once; this takes one the list shows picked
    // some other way since the page showed the project.
    if (shownTheme_.Changed(list_->currentIndex().row())) ApplySelectedTheme();
    // The comparison is with the index shown, not with the project's number. A project number
    // outside the list was shown as -1, so it survives storing unless the user picks a decoration.
    if (const int decoration = decoration_->currentIndex(); shownDecoration_.Changed(decoration)) {
        if (project_.GetDecorationId() != decoration) {
            project_.SetDecorationId(decoration);
            project_.SetModified(1);
        }
        shownDecoration_.Show(decoration);
    }
    return app::PageStore::Stored();
}

void CDialogThemeTemplate::OnDecorationChanged() {
    // New projects start with the decoration last picked; this project takes it when stored.
    project_.SetDecoration(decoration_->currentIndex());
}

void CDialogThemeTemplate::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawPageFrame(p, *this, kFrameBitmap);
}

// The group box is in no layout, so it is placed by hand, 8 pixels inside the pane to leave the
// painted frame visible.
void CDialogThemeTemplate::resizeEvent(QResizeEvent*) {
    group_->setGeometry(rect().adjusted(8, 8, -8, -8));
}

}  // namespace steps
