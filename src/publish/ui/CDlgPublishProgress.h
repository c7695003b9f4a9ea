#pragma once

#include <QWidget>

class QLabel;

namespace app {
class CProblemList;
class CTextProgressCtrl;
}  // namespace app

namespace publishui {

// The progress page of the publish hosts: a text progress bar and a status line. The burn
// routine's messages come here directly.
class CDlgPublishProgress : public QWidget {
    Q_OBJECT
public:
    explicit CDlgPublishProgress(QWidget* parent = nullptr);

    void SetStatus(const QString& text);
    QString Status() const;
    void SetBarText(const QString& text);
    void SetBarPos(int percent);
    // The bar's position and what it shows.
    int BarPos() const;
    QString BarText() const;
    app::CTextProgressCtrl* Bar() const { return bar_; }
    // The end of a run that ends on this page (a burned disc): `text` on a full bar and, for
    // a show made with problems, the count and the list of them.
    void ShowEnd(const QString& text, const QStringList& problems);
    app::CProblemList* ProblemList() const { return problems_; }

protected:
    bool event(QEvent* e) override;

private:
    app::CTextProgressCtrl* bar_ = nullptr;
    QLabel* status_ = nullptr;
    app::CProblemList* problems_ = nullptr;
};

}  // namespace publishui
