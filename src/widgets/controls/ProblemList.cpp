#include "widgets/controls/ProblemList.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace app {

CProblemList::CProblemList(const QString& one, const QString& many, const QString& clean,
                           QWidget* parent)
    : QWidget(parent), one_(one), many_(many), clean_(clean) {
    headline_ = new QLabel(this);
    headline_->setWordWrap(true);
    QFont bold = headline_->font();
    bold.setBold(true);
    headline_->setFont(bold);
    list_ = new QListWidget(this);
    list_->setWordWrap(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::TabFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(headline_);
    layout->addWidget(list_, 1);
    SetProblems({});
}

void CProblemList::SetProblems(const QStringList& problems) {
    problems_ = problems;
    list_->clear();
    if (problems.isEmpty()) {
        headline_->setText(clean_);
        list_->hide();
        // Only the headline: no taller than its text, whatever room the page has.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        ShowIf(!clean_.isEmpty());
        return;
    }
    // Whatever there is to see, a headline that said "successfully" would hide what is missing.
    headline_->setText(problems.size() == 1 ? one_ : many_.arg(problems.size()));
    list_->addItems(problems);
    // The list is read by the line above it.
    list_->setAccessibleName(headline_->text());
    list_->show();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    ShowIf(true);
}

void CProblemList::ShowIf(bool visible) {
    // Shown without a parent it would become a window of its own.
    if (visible && parentWidget() == nullptr) return;
    setVisible(visible);
}

QString CProblemList::HeadlineText() const {
    return headline_->text();
}

}  // namespace app
