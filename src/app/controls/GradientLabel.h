#pragma once

#include <QString>
#include <QWidget>

namespace app {

// The caption above a page of a dialog: white bold text with a soft shadow on a gradient that
// runs from light steel blue at the left to white at the right.
class CGradientLabel : public QWidget {
    Q_OBJECT
public:
    explicit CGradientLabel(QWidget* parent = nullptr);

    void SetText(const QString& text);
    const QString& GetText() const { return strText; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString strText;
};

}  // namespace app
