#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace app {

// The caption above a page of a dialog: white bold text with a soft shadow on a gradient that
// runs from steel blue at the left to white at the right.
class CGradientLabel : public QWidget {
    Q_OBJECT
public:
    explicit CGradientLabel(QWidget* parent = nullptr);

    void SetText(const QString& text);
    const QString& GetText() const { return strText; }

    QSize sizeHint() const override;

    // The gradient's colour at the left edge and where the text ends.
    static constexpr QRgb kDeep = 0xFF3A5F8C;
    static constexpr QRgb kUnderTextEnd = 0xFF4A6F99;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString strText;
};

}  // namespace app
