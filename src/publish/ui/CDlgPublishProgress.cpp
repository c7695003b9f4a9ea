/*
 * Shows how a publish or a disc burn is getting on: a status line, a bar with its own text, and a
 * list of problems for the end. Its owner can drive it through the setters, while disc messages
 * arrive as window message events, which `event()` turns into the same setter calls. `ShowEnd`
 * puts the closing text and the problems on show. The bar's position is set before its text, since
 * only the text setter refreshes what screen readers are told about the bar.
 */
#include "publish/ui/CDlgPublishProgress.h"

#include "disc/DiscMessages.h"
#include "publish/ui/PublishUiMessages.h"
#include "widgets/controls/ProblemList.h"
#include "widgets/controls/TextProgressCtrl.h"
#include "widgets/core/WindowMessage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace publishui {

CDlgPublishProgress::CDlgPublishProgress(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CDlgPublishProgress"));
    bar_ = new app::CTextProgressCtrl(this);
    bar_->setObjectName(QStringLiteral("PublishProgressBar"));
    bar_->setAccessibleName(tr("Progress"));
    bar_->setMinimumHeight(24);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("PublishStatus"));
    // A label named apart from its text would hide what the run says from screen readers.
    status_->setAccessibleDescription(tr("Status"));
    status_->setWordWrap(true);
    problems_ = new app::CProblemList(tr("Your slide show has been produced with 1 problem:"),
                                      tr("Your slide show has been produced with %1 problems:"),
                                      QString(), this);
    problems_->setObjectName(QStringLiteral("PublishEndProblems"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(status_);
    layout->addWidget(bar_);
    // The list weighs 2 against 1 for the space above and 1 for the space below, so it gets the
    // larger share of the spare height.
    layout->addWidget(problems_, 2);
    layout->addStretch(1);
}

// Fills the bar to 100 whatever it last showed, and puts the closing text on the bar in place of a
// percentage.
void CDlgPublishProgress::ShowEnd(const QString& text, const QStringList& problems) {
    SetStatus(text);
    SetBarPos(100);
    SetBarText(text);
    problems_->SetProblems(problems);
}

void CDlgPublishProgress::SetStatus(const QString& text) {
    status_->setText(text);
}

QString CDlgPublishProgress::Status() const {
    return status_->text();
}

void CDlgPublishProgress::SetBarText(const QString& text) {
    bar_->SetText(text);
    // Read back from the bar after the new text is set, so the description matches what the bar
    // displays; the other order would describe the previous text.
    bar_->setAccessibleDescription(bar_->DisplayText());
}

// Moves the bar only. The accessible description stays as it was until `SetBarText` runs, so call
// that afterwards.
void CDlgPublishProgress::SetBarPos(int percent) {
    bar_->SetPos(percent);
}

int CDlgPublishProgress::BarPos() const {
    return bar_->GetPos();
}

QString CDlgPublishProgress::BarText() const {
    return bar_->DisplayText();
}

bool CDlgPublishProgress::event(QEvent* e) {
    // The cast below is valid only for this event type, so everything else goes to the base class
    // first.
    if (e->type() != app::WindowMessageEvent::EventType()) return QWidget::event(e);
    const auto* m = static_cast<app::WindowMessageEvent*>(e);
    // Read for every message but used only by the two progress cases, where it carries the
    // percentage.
    const auto percent = static_cast<int>(m->WParam());
    // Stages without a percentage write the same text to the status line and the bar, and leave
    // the bar's position where it was.
    auto both = [this](const QString& text) {
        SetStatus(text);
        SetBarText(text);
    };
    switch (m->Msg()) {
        case disc::WM_BURN_CACHE_WAIT_BEGIN:
            both(tr("Wait cache full begin..."));
            break;
        case disc::WM_BURN_CACHE_WAIT_END:
            both(tr("Wait cache full end"));
            break;
        case disc::WM_BURN_SYNC_BEGIN:
            both(tr("Synchronize cache begin..."));
            break;
        case disc::WM_BURN_SYNC_END:
            both(tr("Synchronize cache end"));
            break;
        case disc::WM_BURN_FORMAT_PLUSRW_BEGIN:
            both(tr("Format DVD+RW begin..."));
            break;
        case disc::WM_BURN_FORMAT_PLUSRW_END:
            both(tr("Format DVD+RW end."));
            break;
        case disc::WM_BURN_FORMAT_MINUSRW_BEGIN:
            both(tr("Format DVD-RW begin..."));
            break;
        case disc::WM_BURN_FORMAT_MINUSRW_END:
            both(tr("Format DVD-RW end."));
            break;
        // Burning a disc and writing an image differ only in the status text. A value of 42 moves
        // the bar to 42 and labels it "42%".
        case disc::WM_BURN_PROGRESS:
        case WM_BURN_IMAGE_PROGRESS:
            SetStatus(m->Msg() == disc::WM_BURN_PROGRESS
                          ? tr("Writting disc in progress...")
                          : tr("Writting disc image file in progress..."));
            SetBarPos(percent);
            SetBarText(QStringLiteral("%1%").arg(percent));
            break;
        case disc::WM_BURN_PADDING:
            both(tr("Padding DVD Disc..."));
            break;
        // A message this page doesn't know is passed on to the base class and changes nothing
        // here.
        default:
            return QWidget::event(e);
    }
    return true;
}

}  // namespace publishui
