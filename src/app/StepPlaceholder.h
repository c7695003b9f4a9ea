#pragma once

#include <QString>
#include <QWidget>

namespace app {

// Stands in for a step page that is not built yet: a quiet card with the step's title and one
// line saying what will be here.
class CStepPlaceholder : public QWidget {
    Q_OBJECT
public:
    CStepPlaceholder(QString title, QString text, QWidget* parent = nullptr);

    const QString& Title() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString text_;
};

}  // namespace app
