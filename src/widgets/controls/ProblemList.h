#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;

namespace app {

// Where a run ends with a result that is not whole: a headline that counts the problems
// ("... with 2 problems:") above one line per problem. With nothing to tell it shows the text
// for a clean end, or hides when there is none.
class CProblemList : public QWidget {
public:
    // `one` is the headline for a single problem, `many` the one for more (%1 the count);
    // `clean` is shown when there is none (empty: the control hides).
    CProblemList(const QString& one, const QString& many, const QString& clean,
                 QWidget* parent = nullptr);

    void SetProblems(const QStringList& problems);
    QStringList Problems() const { return problems_; }
    QString HeadlineText() const;
    QLabel* Headline() const { return headline_; }
    QListWidget* List() const { return list_; }

private:
    void ShowIf(bool visible);

    QString one_;
    QString many_;
    QString clean_;
    QStringList problems_;
    QLabel* headline_ = nullptr;
    QListWidget* list_ = nullptr;
};

}  // namespace app
