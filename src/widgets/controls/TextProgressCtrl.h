#pragma once

#include "platform/Colorref.h"

#include <QString>
#include <QWidget>

namespace app {

// A progress bar that writes its percentage, or a text of its own, over the bar: in the
// background colour where the text crosses the filled part and in the bar colour elsewhere.
class CTextProgressCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr COLORREF kFrame = 0xB99D7F;

    explicit CTextProgressCtrl(QWidget* parent = nullptr);

    // Stores the position and returns the old one; repaints only when the filled width changes.
    int SetPos(int position);
    int GetPos() const { return nPos; }
    // A non-empty text replaces the percentage; an empty one brings it back.
    void SetText(const QString& text);
    // Copies the text into `buffer` (at most size - 1 characters and a terminating zero);
    // returns the number of characters copied.
    int GetWindowText(char* buffer, int size) const;
    // What the bar shows.
    QString DisplayText() const;
    void SetShowText(bool show);

    COLORREF crBar = 0xD28264;
    COLORREF crBack = 0xE6F0DC;
    COLORREF crTextOnBack = 0xD28264;
    COLORREF crTextOnBar = 0xE6F0DC;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int FillWidth(int position) const;

    int nPos = 0;
    int nLower = 0;
    int nUpper = 100;
    QString strText;
    bool bShowText = true;
    int nLastFill = -1;
};

}  // namespace app
