/*
 * Turns a label into a link that opens its address through a replaceable opener and recolours
 * itself by state. Settings may be made before the control is shown: they are stored, and Bind
 * applies text, address, font and size once, on first show at the latest. After that the setters
 * act at once. Mouse and keyboard both end in Open, which marks the link visited on success or
 * shows a warning. Colour changes go through ApplyColor, which writes the current colour into the
 * palette.
 */
#include "widgets/controls/HyperlinkCtrl.h"

#include "widgets/controls/AccessibleControl.h"
#include "widgets/core/AccessibleFactory.h"

#include "platform/Launcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>

namespace app {

namespace {

QColor FromColorref(COLORREF c) {
    return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

CHyperlinkCtrl::OpenResult OpenWithLauncher(const std::string& url) {
    std::string error;
    // 33 is the lowest code that Open accepts as success. A failure returns 0 with the launcher's
    // own message, which Open prefers to the text for code 0.
    if (platform::OpenWithDesktop(url, &error)) return {33, {}};
    return {0, QString::fromStdString(error)};
}

}  // namespace

CHyperlinkCtrl::CHyperlinkCtrl(const QString& text, QWidget* parent)
    : QLabel(text, parent), opener_(OpenWithLauncher) {
    RegisterAccessibleFactory(&CHyperlinkCtrl::staticMetaObject, &CreateAccessibleHyperlink);
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAttribute(Qt::WA_Hover);
    // A link is reached with Tab and opened with Enter or Space, as in a browser.
    setFocusPolicy(Qt::StrongFocus);
    ApplyColor();
}

QString CHyperlinkCtrl::ErrorText(int code) {
    switch (code) {
        case 0:
            return QStringLiteral("The operating system is out\nof memory or resources.");
        case 2:
            return QStringLiteral("The specified file was not found.");
        case 3:
            return QStringLiteral("The specified path was not found.");
        case 5:
            return QStringLiteral("The operating system denied\naccess to the specified file.");
        case 8:
            return QStringLiteral("There was not enough memory to complete the operation.");
        case 11:
            return QStringLiteral(
                "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
        case 26:
            return QStringLiteral("A sharing violation occurred. ");
        case 27:
            return QStringLiteral("The filename association is\nincomplete or invalid.");
        case 28:
            return QStringLiteral(
                "The DDE transaction could not\nbe completed because the request timed out.");
        case 29:
            return QStringLiteral("The DDE transaction failed.");
        case 30:
            return QStringLiteral(
                "The DDE transaction could not\nbe completed because other DDE "
                "transactions\nwere being processed.");
        case 31:
            return QStringLiteral(
                "There is no application associated\nwith the given filename extension.");
        case 32:
            return QStringLiteral("The specified dynamic-link library was not found.");
        default:
            return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
    }
}

// Text and address each fill in for the other when one is empty. The font is set before Refit
// because the underlined font is what gets measured, and bBound is set first so that a repeated
// call returns at once.
void CHyperlinkCtrl::Bind() {
    if (bBound) return;
    bBound = true;
    if (strURL.isEmpty()) strURL = text();
    if (text().isEmpty()) setText(strURL);
    QFont linkFont = font();
    linkFont.setUnderline(bUnderline);
    setFont(linkFont);
    setToolTip(strURL);
    Refit();
}

void CHyperlinkCtrl::showEvent(QShowEvent* event) {
    Bind();
    QLabel::showEvent(event);
}

// Changes the address alone; the shown text stays, even if Bind had copied it from the old
// address.
void CHyperlinkCtrl::SetURL(const QString& url) {
    strURL = url;
    if (bBound) {
        Refit();
        setToolTip(strURL);
    }
}

void CHyperlinkCtrl::SetColors(COLORREF link, COLORREF visited, COLORREF hover) {
    crLink = link;
    crVisited = visited;
    crHover = hover;
    ApplyColor();
}

void CHyperlinkCtrl::SetVisited(bool visited) {
    bVisited = visited;
    ApplyColor();
}

void CHyperlinkCtrl::SetAutoSize(bool fit) {
    bAdjustToFit = fit;
    if (bBound) Refit();
}

void CHyperlinkCtrl::SetUnderline(bool underline) {
    bUnderline = underline;
    if (bBound) {
        QFont linkFont = font();
        linkFont.setUnderline(bUnderline);
        setFont(linkFont);
    }
}

QColor CHyperlinkCtrl::CurrentColor() const {
    if (bOverControl) {
        // Hover wins over visited. The marker 0xFFFFFFFF differs from white, 0xFFFFFF, so white
        // remains usable as a hover colour.
        return crHover == kSystemHighlight ? palette().color(QPalette::Highlight)
                                           : FromColorref(crHover);
    }
    return FromColorref(bVisited ? crVisited : crLink);
}

void CHyperlinkCtrl::ApplyColor() {
    QPalette colours = palette();
    // QLabel draws its plain text in the WindowText colour, so each change of state must be
    // written there to become visible.
    colours.setColor(QPalette::WindowText, CurrentColor());
    setPalette(colours);
    update();
}

// Resizes around the point that the alignment holds fixed: the centre, the right edge or the
// top-left corner.
void CHyperlinkCtrl::Refit() {
    if (!bAdjustToFit) return;
    const QSize textSize = fontMetrics().size(Qt::TextSingleLine, text());
    const int margins = 2 * margin();
    const int w = textSize.width() + margins;
    const int h = textSize.height() + margins;
    QRect r = geometry();
    const Qt::Alignment align = alignment();
    if (align & Qt::AlignVCenter) {
        // Works with twice the centre to avoid rounding it early. With top 10, height 21 and h 16,
        // centre2 is 41 and the new top is (41 - 16) / 2 = 12.
        const int centre2 = 2 * r.top() + r.height();
        r.setTop((centre2 - h) / 2);
        r.setHeight(h);
    } else {
        r.setHeight(h);
    }
    if (align & Qt::AlignHCenter) {
        const int centre2 = 2 * r.left() + r.width();
        r.setLeft((centre2 - w) / 2);
        r.setWidth(w);
    } else if (align & Qt::AlignRight) {
        // setLeft keeps the right edge in place and so changes the width: left 100, width 80 and w
        // 50 give left 130 and width 50.
        r.setLeft(r.left() + r.width() - w);
    } else {
        r.setWidth(w);
    }
    setGeometry(r);
}

void CHyperlinkCtrl::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    bOverControl = true;
    ApplyColor();
}

void CHyperlinkCtrl::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    bOverControl = false;
    ApplyColor();
}

void CHyperlinkCtrl::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged off the label and released outside does not open the link.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Open();
}

void CHyperlinkCtrl::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // A held key opens the link once. Returning without the base handler keeps the event
            // accepted, so Enter does not go on to a dialog's default button.
            if (!event->isAutoRepeat()) Open();
            return;
        default:
            QLabel::keyPressEvent(event);
    }
}

void CHyperlinkCtrl::Open() {
    // With no opener set, the default result has code 0 and is reported as a failure.
    const OpenResult result = opener_ ? opener_(strURL.toStdString()) : OpenResult{};
    if (result.code > 32) {
        SetVisited(true);
        return;
    }
    QApplication::beep();
    const QString why = result.reason.isEmpty() ? ErrorText(result.code) : result.reason;
    QMessageBox::warning(this, QStringLiteral("Error"),
                         QStringLiteral("Unable to open hyperlink:\n\n") + why);
}

}  // namespace app
