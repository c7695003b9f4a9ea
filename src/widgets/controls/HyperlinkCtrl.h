#pragma once

#include "platform/Colorref.h"

#include <QLabel>
#include <QString>

#include <functional>
#include <string>

namespace app {

// A text that is a web link: coloured and underlined, another colour under the pointer and
// once opened, its address as tooltip, a hand cursor, and opened in the user's browser on a
// click. The text shown is the label's text; the address is the URL.
class CHyperlinkCtrl : public QLabel {
    Q_OBJECT
public:
    // What an attempt to open the address gave: a code above 32 is success; otherwise the
    // code, and a reason when the opener knows better than the code.
    struct OpenResult {
        int code = 0;
        QString reason;
    };
    using Opener = std::function<OpenResult(const std::string& url)>;

    static constexpr COLORREF kDefaultLink = 0x1CEEE6;
    static constexpr COLORREF kDefaultVisited = 0x00FF00;
    static constexpr COLORREF kDefaultHover = 0x1ECE05;
    static constexpr COLORREF kSystemHighlight = 0xFFFFFFFF;  // "-1": the highlight colour

    explicit CHyperlinkCtrl(const QString& text = {}, QWidget* parent = nullptr);

    void SetURL(const QString& url);
    const QString& GetURL() const { return strURL; }
    void SetColors(COLORREF link, COLORREF visited, COLORREF hover = kSystemHighlight);
    void SetVisited(bool visited);
    bool IsVisited() const { return bVisited; }
    void SetAutoSize(bool fit);
    void SetUnderline(bool underline);
    void SetOpener(Opener opener) { opener_ = std::move(opener); }

    // Takes the text as address (or the address as text), sets the font and fits the size.
    // Runs once, at the latest when the control is first shown.
    void Bind();
    // Opens the address; on failure beeps and shows "Unable to open hyperlink:" and why.
    void Open();
    // The text colour of the moment: hover, visited or link.
    QColor CurrentColor() const;

    static QString ErrorText(int code);

protected:
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Refit();
    void ApplyColor();

    COLORREF crLink = kDefaultLink;
    COLORREF crVisited = kDefaultVisited;
    COLORREF crHover = kDefaultHover;
    bool bOverControl = false;
    bool bVisited = false;
    bool bUnderline = true;
    bool bAdjustToFit = true;
    bool bBound = false;
    QString strURL;
    Opener opener_;
};

}  // namespace app
