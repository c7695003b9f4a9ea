#pragma once

#include <QString>
#include <QWidget>

namespace app {

// The status line of the main window: light grey text with a dark blue shadow, drawn straight
// on whatever the window painted below it.
class CStatusLabel : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kText = 0xFFCCCCCC;
    static constexpr QRgb kShadow = 0xFF000060;

    explicit CStatusLabel(QWidget* parent = nullptr);
    void SetText(const QString& text);
    const QString& GetText() const { return strText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString strText;
};

// A label that paints no background of its own.
class CShadowLabel : public QWidget {
    Q_OBJECT
public:
    explicit CShadowLabel(QWidget* parent = nullptr);
};

}  // namespace app
