/*
 * Edits the movie settings as a working copy of the project. LoadFromProject fills the widgets and
 * records in shown_ what they then display; SaveToProject compares the widgets with that record
 * and writes just the differences, so values changed elsewhere survive a store. Sizes and rates
 * pass the movie limits first, and a refused one stays in its field with the reason. The movie
 * options travel as an array whose order is the same in the check boxes, the getters and the
 * setters. Theme choice and the options dialog also act on this page, and both write some values
 * to the project directly.
 */
#include "steps/theme/CDialogThemeOption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <functional>
#include <optional>
#include <vector>

#include "document/AlbumProject.h"
#include "document/MovieLimits.h"
#include "document/ThemeCatalogue.h"
#include "steps/theme/PageFrame.h"
#include "widgets/controls/ColorPickerButton.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/options/DlgOptions.h"

namespace steps {

namespace {
constexpr int kFrameBitmap = 359;

// The number in an edit, or nothing when the edit is empty.
std::optional<int> Number(const QLineEdit* edit) {
    // Conversion also fails on text that is not a number, so callers see that the same way as an
    // empty edit.
    bool ok = false;
    const int n = edit->text().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// The label's text also becomes the field's accessible name, so a screen reader announces the
// field by it.
QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return label;
}
}  // namespace

CDialogThemeOption::CDialogThemeOption(CAlbumProject& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setObjectName(QStringLiteral("CDialogThemeOption"));
    setAccessibleName(tr("Flash Options"));
    app::GetUIDataManager().RegisterProjectPage(QStringLiteral("CDialogThemeOption"), this);

    group_ = new QGroupBox(tr("Flash Options"), this);
    auto* grid = new QGridLayout(group_);
    grid->setContentsMargins(10, 6, 10, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    // Digits only: the range is checked when the page is stored.
    auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), this);
    title_ = new QLineEdit(group_);
    title_->setObjectName(QStringLiteral("albumTitle"));
    title_->setMaxLength(255);
    width_ = new QLineEdit(group_);
    width_->setObjectName(QStringLiteral("movieWidth"));
    height_ = new QLineEdit(group_);
    height_->setObjectName(QStringLiteral("movieHeight"));
    frameRate_ = new QLineEdit(group_);
    frameRate_->setObjectName(QStringLiteral("frameRate"));
    for (QLineEdit* e : {width_, height_, frameRate_}) {
        e->setValidator(digits);
        e->setFixedWidth(56);
        // This fires for setText as well as typing. CheckFields writes to problem_, which
        // therefore has to exist before LoadFromProject sets the first text at the end of the
        // constructor.
        connect(e, &QLineEdit::textChanged, this, &CDialogThemeOption::CheckFields);
    }
    // In both duration lists, index n stands for n + 1 seconds; loading subtracts 1 and storing
    // adds it back. Inserting or reordering entries would shift the stored durations.
    transition_ = new QComboBox(group_);
    transition_->setObjectName(QStringLiteral("defaultTransition"));
    for (const char* t : {"1 second", "2 seconds", "3 seconds", "4 seconds", "5 second",
                          "6 seconds", "7 seconds", "8 seconds", "9 seconds", "10 seconds"})
        transition_->addItem(tr(t));
    show_ = new QComboBox(group_);
    show_->setObjectName(QStringLiteral("defaultShow"));
    show_->addItem(tr("1 second"));
    for (int s = 2; s <= 15; ++s) show_->addItem(tr("%1 seconds").arg(s));
    color_ = new app::CColorPickerButton(group_, 1033);
    color_->setText(tr("color"));
    // The order is shared with ProjectOptions and SetProjectOptions: index 3, for example, is the
    // URL option in all three. A change here has to be made there too.
    const char* optionTexts[5] = {"Auto Play at Begin", "Auto Repeat at End", "Show Control Button",
                                  "Enable URL on Photo", "Continue playing after clicking"};
    for (int k = 0; k < 5; ++k) {
        options_[k] = new QCheckBox(tr(optionTexts[k]), group_);
        options_[k]->setAccessibleName(options_[k]->text());
    }
    more_ = new QPushButton(tr("More Options..."), group_);
    more_->setAccessibleName(more_->text());
    connect(more_, &QPushButton::clicked, this, &CDialogThemeOption::OnMoreOptions);
    problem_ = new QLabel(group_);
    problem_->setObjectName(QStringLiteral("optionProblem"));
    problem_->setStyleSheet(QStringLiteral("color: #b02a1a;"));

    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(6);
    sizes->addWidget(Label(tr("Width:"), width_, group_));
    sizes->addWidget(width_);
    sizes->addSpacing(8);
    sizes->addWidget(Label(tr("Height:"), height_, group_));
    sizes->addWidget(height_);
    sizes->addSpacing(8);
    sizes->addWidget(Label(tr("Frame Rate (fps):"), frameRate_, group_));
    sizes->addWidget(frameRate_);
    sizes->addStretch(1);
    auto* durations = new QHBoxLayout;
    durations->setSpacing(6);
    durations->addWidget(transition_);
    durations->addSpacing(8);
    durations->addWidget(Label(tr("Photo show duration:"), show_, group_));
    durations->addWidget(show_);
    durations->addStretch(1);
    auto* colorRow = new QHBoxLayout;
    colorRow->setSpacing(6);
    colorRow->addWidget(color_);
    colorRow->addSpacing(8);
    colorRow->addWidget(problem_, 1);

    grid->addWidget(Label(tr("Album Title:"), title_, group_), 0, 0);
    grid->addWidget(title_, 0, 1);
    grid->addWidget(new QLabel(tr("Movie Size:"), group_), 1, 0);
    grid->addLayout(sizes, 1, 1);
    grid->addWidget(Label(tr("Transition duration:"), transition_, group_), 2, 0);
    grid->addLayout(durations, 2, 1);
    grid->addWidget(Label(tr("Background Color:"), color_, group_), 3, 0);
    grid->addLayout(colorRow, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->addItem(new QSpacerItem(24, 1), 0, 2);
    grid->addWidget(options_[0], 0, 3);
    grid->addWidget(options_[1], 1, 3);
    grid->addWidget(options_[2], 2, 3);
    grid->addWidget(options_[3], 0, 4);
    grid->addWidget(options_[4], 1, 4);
    grid->addWidget(more_, 3, 4, Qt::AlignRight);

    // Runs last because it writes to all the fields created above.
    LoadFromProject();
}

int CDialogThemeOption::LoadFromProject() {
    int width = 0, height = 0, transition = 0, show = 0;
    project_.GetMovieSize(width, height);
    title_->setText(QString::fromStdString(project_.GetTitle()));
    width_->setText(QString::number(width));
    height_->setText(QString::number(height));
    frameRate_->setText(QString::number(project_.GetFrameRate()));
    project_.GetDurations(transition, show);
    // A duration with no entry leaves the list without a selection instead of picking a wrong one:
    // a transition of 12 gives index 11 in a list of 10, so -1.
    auto pick = [](QComboBox* combo, int index) {
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    };
    pick(transition_, transition - 1);
    pick(show_, show - 1);
    color_->crColor = project_.GetBackgroundColor();
    color_->update();
    ShowOptions(ProjectOptions());
    CheckFields();
    // The record is read back from the widgets, not from the project, as a widget may hold less
    // than the project does. A 300-character title is cut to 255 by the edit; recording the cut
    // text makes it count as unchanged, and the project keeps the long title until the user edits
    // it.
    shown_.title.Show(title_->text());
    shown_.width.Show(width_->text());
    shown_.height.Show(height_->text());
    shown_.frameRate.Show(frameRate_->text());
    shown_.transition.Show(transition_->currentIndex());
    shown_.show.Show(show_->currentIndex());
    shown_.color.Show(color_->crColor);
    shown_.options.Show(ShownOptions());
    return 1;
}

// The positions here must match SetProjectOptions and the check boxes, since the options are told
// apart by index alone.
CDialogThemeOption::MovieOptions CDialogThemeOption::ProjectOptions() const {
    return {project_.GetAutoPlay(), project_.GetAutoRepeat(), project_.GetShowControlButton(),
            project_.GetEnableURL(), project_.GetContinueAfterClick()};
}

void CDialogThemeOption::SetProjectOptions(const MovieOptions& options) {
    project_.SetAutoPlay(options[0]);
    project_.SetAutoRepeat(options[1]);
    project_.SetShowControlButton(options[2]);
    project_.SetEnableURL(options[3]);
    project_.SetContinueAfterClick(options[4]);
}

CDialogThemeOption::MovieOptions CDialogThemeOption::ShownOptions() const {
    MovieOptions shown{};
    // Ticks are reduced to 0 or 1, so arrays from this method can be compared element by element.
    for (std::size_t k = 0; k < shown.size(); ++k) shown[k] = options_[k]->isChecked() ? 1 : 0;
    return shown;
}

void CDialogThemeOption::ShowOptions(const MovieOptions& options) {
    for (std::size_t k = 0; k < options.size(); ++k) options_[k]->setChecked(options[k] != 0);
}

QString CDialogThemeOption::Problem() const {
    return problem_->text();
}

void CDialogThemeOption::CheckFields() {
    // The first refused value, with its range, while the user types.
    const int width = Number(width_).value_or(-1), height = Number(height_).value_or(-1);
    // An empty edit is checked as -1. Size comes before frame rate, the same precedence
    // SaveToProject uses for its reason, and an empty result clears the line.
    std::string why = movielimits::CheckMovieSize(width, height);
    if (why.empty()) why = movielimits::CheckFrameRate(Number(frameRate_).value_or(-1));
    problem_->setText(QString::fromStdString(why));
    problem_->setAccessibleName(problem_->text());
}

// The project values this page edits, to tell whether a store changed any.
std::vector<long long> CDialogThemeOption::Snapshot() const {
    // The title goes in as a hash so that it fits a vector of numbers; the values are only
    // compared with each other, never written back.
    int width = 0, height = 0, transition = 0, show = 0;
    project_.GetMovieSize(width, height);
    project_.GetDurations(transition, show);
    return {width,
            height,
            project_.GetFrameRate(),
            transition,
            show,
            static_cast<long long>(project_.GetBackgroundColor()),
            project_.GetAutoPlay(),
            project_.GetAutoRepeat(),
            project_.GetShowControlButton(),
            project_.GetEnableURL(),
            project_.GetContinueAfterClick(),
            static_cast<long long>(std::hash<std::string>{}(project_.GetTitle()))};
}

app::PageStore CDialogThemeOption::SaveToProject() {
    // Taken before the first write, so that the comparison at the end covers the whole store.
    const std::vector<long long> before = Snapshot();
    QString refused;
    if (const QString title = title_->text(); shown_.title.Changed(title)) {
        project_.SetTitle(title.toStdString());
        shown_.title.Show(title);
    }
    // Width and height are checked and stored as a pair, so a change to either one sends both.
    if (shown_.width.Changed(width_->text()) || shown_.height.Changed(height_->text())) {
        const int width = Number(width_).value_or(-1), height = Number(height_).value_or(-1);
        const std::string why = movielimits::CheckMovieSize(width, height);
        if (why.empty()) {
            project_.SetMovieSize(width, height);
            // The record moves on only after acceptance. A refused size still counts as changed,
            // so the next store checks it again and reports it again.
            shown_.width.Show(width_->text());
            shown_.height.Show(height_->text());
        } else {
            // The project keeps its size; the fields keep the text and its reason.
            refused = QString::fromStdString(why);
        }
    }
    // A refused size does not stop the frame rate from being stored. If both are refused, the
    // reason for the size is the one returned.
    if (shown_.frameRate.Changed(frameRate_->text())) {
        const int rate = Number(frameRate_).value_or(-1);
        const std::string why = movielimits::CheckFrameRate(rate);
        if (why.empty()) {
            project_.SetFrameRate(rate);
            shown_.frameRate.Show(frameRate_->text());
        } else if (refused.isEmpty()) {
            refused = QString::fromStdString(why);
        }
    }
    if (const COLORREF c = color_->crColor; shown_.color.Changed(c)) {
        // Has to be worked out before SetBackgroundColor below; afterwards the two colours would
        // be equal and the photos would be given 0.
        const int changed = c != project_.GetBackgroundColor() ? 1 : 0;
        for (const auto& node : project_.GetPhotoList()) {
            // The photo list may hold null entries.
            if (!node) continue;
            node->crBackground = c;
            node->bBackgroundChanged = changed;
        }
        project_.SetBackgroundColor(c);
        shown_.color.Show(c);
    }
    int transition = 0, show = 0;
    // The setter takes both durations, so the project's own values are the starting point and an
    // untouched list passes its value through. With a stored transition of 12, shown as no
    // selection, choosing index 4 in the other list stores 12 and 5.
    project_.GetDurations(transition, show);
    if (shown_.transition.Changed(transition_->currentIndex())) {
        transition = transition_->currentIndex() + 1;
        shown_.transition.Show(transition_->currentIndex());
    }
    if (shown_.show.Changed(show_->currentIndex())) {
        show = show_->currentIndex() + 1;
        shown_.show.Show(show_->currentIndex());
    }
    project_.SetDurations(transition, show);
    const MovieOptions ticked = ShownOptions();
    MovieOptions options = ProjectOptions();
    for (std::size_t k = 0; k < options.size(); ++k) {
        // Only ticks the user changed override the project. If the page showed 1, the tick is
        // still 1 and the project has since become 0, the 0 stays; if the user cleared the tick, 0
        // is written.
        if (ticked[k] != shown_.options.Value()[k]) options[k] = ticked[k];
    }
    SetProjectOptions(options);
    shown_.options.Show(ticked);
    // Durations and options are written on each store, changed or not, so the values themselves
    // decide whether the project counts as modified.
    if (Snapshot() != before) project_.SetModified(1);
    CheckFields();
    // A refusal does not undo the other fields: they are already in the project when the reason is
    // returned.
    return refused.isEmpty() ? app::PageStore::Stored() : app::PageStore::Refused(refused);
}

void CDialogThemeOption::ApplyThemeSize(const _THEME_DATA* theme) {
    // The photo size reaches the project at once, but the movie size only enters the fields. With
    // a theme of 800 x 600 and photos of 640 x 480, the project gets 640 x 480 now and 800 x 600
    // at the next accepted SaveToProject.
    if (theme && theme->bFixedSize == 1) {
        width_->setEnabled(false);
        height_->setEnabled(false);
        width_->setText(QString::number(theme->nWidth));
        height_->setText(QString::number(theme->nHeight));
        project_.SetPhotoSize(theme->nPhotoWidth, theme->nPhotoHeight);
        return;
    }
    width_->setEnabled(true);
    height_->setEnabled(true);
    // The photo size follows the movie size stored in the project, not text still waiting in the
    // fields.
    int width = 0, height = 0;
    project_.GetMovieSize(width, height);
    project_.SetPhotoSize(width, height);
}

// Touches neither the field texts nor the photo size, unlike ApplyThemeSize, so showing a loaded
// project changes none of its values. A null theme unlocks the fields.
void CDialogThemeOption::ShowSizeLock(const _THEME_DATA* theme) {
    const bool locked = theme && theme->bFixedSize == 1;
    width_->setEnabled(!locked);
    height_->setEnabled(!locked);
}

void CDialogThemeOption::OnMoreOptions() {
    // The dialog is run through a callback so that another caller can drive it without a modal
    // exec.
    RunOptionsDialog(this, [](QDialog& dialog) { dialog.exec(); });
}

void CDialogThemeOption::RunOptionsDialog(QWidget* owner,
                                          const std::function<void(QDialog&)>& run) {
    // The dialog edits the same five options in the project. It opens on the ticks this page
    // shows, stored or not; Cancel puts the project's own values back.
    const MovieOptions before = ProjectOptions();
    SetProjectOptions(ShownOptions());
    app::CDlgOptions dialog(project_, owner);
    run(dialog);
    // A dialog that was never accepted counts as cancelled, since its result starts as rejected.
    // The page's ticks and their record are untouched, so unsaved ticks are still stored later.
    if (dialog.result() != QDialog::Accepted) {
        SetProjectOptions(before);
        return;
    }
    const MovieOptions chosen = ProjectOptions();
    ShowOptions(chosen);
    shown_.options.Show(chosen);
    // Compared with the project's values from before the dialog, not with the ticks it opened on.
    // If the project had 0, the page an unsaved 1 and the user just presses OK, the project now
    // holds 1 and is modified.
    if (chosen != before) project_.SetModified(1);
}

void CDialogThemeOption::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawPageFrame(p, *this, kFrameBitmap);
}

void CDialogThemeOption::resizeEvent(QResizeEvent*) {
    // The group box is placed by hand, as this widget has no layout of its own. The 8-pixel border
    // leaves room for the frame; a pane 160 high gives a box of 144.
    group_->setGeometry(rect().adjusted(8, 8, -8, -8));
}

}  // namespace steps
