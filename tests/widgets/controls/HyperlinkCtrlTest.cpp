/*
 * Checks the hyperlink label: how text and address fill in for each other, how it shrinks to its
 * text, its colours, and what happens when the address is opened. A click or Open passes the
 * address to an opener, which SetOpener can replace so that no browser starts. The opener's result
 * decides between marking the link visited and showing an error box. That box is modal, so the
 * failure tests arm a polling timer before Open to read the box and close it.
 */
#include "widgets/controls/HyperlinkCtrl.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using app::CHyperlinkCtrl;

// The channels are taken out one by one because COLORREF has red in the low byte while QColor's
// integer form has it above green and blue; 0x0000FF must become QColor(255, 0, 0).
QColor Rgb(COLORREF c) {
    return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

TEST(HyperlinkCtrlTest, EmptyTextShowsTheAddressAndTheTextBecomesTheAddress) {
    QWidget page;
    CHyperlinkCtrl empty(QString(), &page);
    empty.SetURL(QStringLiteral("https://example.org/"));
    // This is the opposite case: no address is set, so the text serves as one.
    CHyperlinkCtrl named(QStringLiteral("https://named.example/"), &page);
    page.show();
    EXPECT_EQ(empty.text(), QStringLiteral("https://example.org/"));
    EXPECT_EQ(empty.toolTip(), QStringLiteral("https://example.org/"));
    EXPECT_EQ(named.GetURL(), QStringLiteral("https://named.example/"));
    EXPECT_TRUE(empty.font().underline());
    EXPECT_EQ(empty.cursor().shape(), Qt::PointingHandCursor);
}

TEST(HyperlinkCtrlTest, RefitKeepsTheRightEdgeWhenRightAligned) {
    QWidget page;
    CHyperlinkCtrl left(QStringLiteral("link"), &page);
    // Both labels start 300 wide and 40 high, far larger than the word, so that the refit has
    // something to shrink.
    left.setGeometry(10, 10, 300, 40);
    CHyperlinkCtrl right(QStringLiteral("link"), &page);
    right.setAlignment(Qt::AlignRight | Qt::AlignTop);
    right.setGeometry(10, 60, 300, 40);
    page.show();
    const int textWidth =
        left.fontMetrics().size(Qt::TextSingleLine, QStringLiteral("link")).width();
    EXPECT_EQ(left.geometry().left(), 10);
    EXPECT_EQ(left.width(), textWidth);
    // The right edge stays at 10 + 300 = 310 while the left edge moves in. The sum is used because
    // QRect::right() is one less than left plus width.
    EXPECT_EQ(right.geometry().left() + right.width(), 310);
    EXPECT_EQ(right.width(), textWidth);
    EXPECT_EQ(right.height(), right.fontMetrics().height());
}

TEST(HyperlinkCtrlTest, HoverAndLeaveSwitchColours) {
    QWidget page;
    CHyperlinkCtrl link(QStringLiteral("https://example.org/"), &page);
    page.show();
    EXPECT_EQ(link.CurrentColor(), Rgb(CHyperlinkCtrl::kDefaultLink));
    // The event is sent directly, so the result does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&link, &enter);
    EXPECT_EQ(link.CurrentColor(), Rgb(CHyperlinkCtrl::kDefaultHover));
    EXPECT_EQ(link.palette().color(QPalette::WindowText), Rgb(CHyperlinkCtrl::kDefaultHover));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&link, &leave);
    EXPECT_EQ(link.CurrentColor(), Rgb(CHyperlinkCtrl::kDefaultLink));
    // The leave event has ended the hover, so the visited colour is compared with the link at
    // rest.
    link.SetVisited(true);
    EXPECT_EQ(link.CurrentColor(), Rgb(CHyperlinkCtrl::kDefaultVisited));
}

TEST(HyperlinkCtrlTest, ClickOpensTheAddressAndMarksItVisited) {
    QWidget page;
    CHyperlinkCtrl link(QStringLiteral("https://example.org/x"), &page);
    std::string opened;
    link.SetOpener([&opened](const std::string& url) {
        opened = url;
        // Code 42 with no reason counts as success; codes 17, 2 and 0 in the next test count as
        // failures.
        return CHyperlinkCtrl::OpenResult{42, {}};
    });
    page.show();
    // The link shrinks to its text, so the click goes close to the top left corner to be sure of
    // hitting it.
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(opened, "https://example.org/x");
    EXPECT_TRUE(link.IsVisited());
}

TEST(HyperlinkCtrlTest, FailedOpeningShowsTheReasonForTheCode) {
    struct Case {
        int code;
        QString reason;
        QString expected;
    };
    // Without a reason the code is turned into a sentence: 2 has one of its own, while 17 has none
    // and is quoted as a number. A reason supplied by the opener is shown as it stands, whatever
    // the code.
    const Case cases[] = {
        {17, {}, QStringLiteral("Unknown Error (17) occurred.")},
        {2, {}, QStringLiteral("The specified file was not found.")},
        {0, QStringLiteral("xdg-open could not be started"),
         QStringLiteral("xdg-open could not be started")},
    };
    for (const Case& c : cases) {
        QWidget page;
        CHyperlinkCtrl link(QStringLiteral("https://example.org/"), &page);
        link.SetOpener([&c](const std::string&) {
            return CHyperlinkCtrl::OpenResult{c.code, c.reason};
        });
        page.show();
        QString shown, caption;
        auto* timer = new QTimer;
        timer->setInterval(10);
        // Open waits in the message box until this handler closes it, so shown and caption are
        // filled by the time Open returns.
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            timer->stop();
            timer->deleteLater();
            shown = box->text();
            caption = box->windowTitle();
            box->close();
        });
        timer->start();
        link.Open();
        EXPECT_EQ(shown, QStringLiteral("Unable to open hyperlink:\n\n") + c.expected) << c.code;
        EXPECT_EQ(caption, QStringLiteral("Error"));
        EXPECT_FALSE(link.IsVisited());
    }
}

TEST(HyperlinkCtrlTest, DefaultOpenerRefusesWhatIsNoWebAddress) {
    QWidget page;
    // No opener is set, so the built-in one runs. It has to answer a javascript: address with the
    // error box.
    CHyperlinkCtrl link(QStringLiteral("javascript:alert(1)"), &page);
    page.show();
    QString shown;
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        timer->stop();
        timer->deleteLater();
        shown = box->text();
        box->close();
    });
    timer->start();
    link.Open();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Unable to open hyperlink:\n\n")));
    // The text must be longer than its heading, so some reason has to follow; its wording is left
    // open.
    EXPECT_GT(shown.size(), QStringLiteral("Unable to open hyperlink:\n\n").size());
    EXPECT_FALSE(link.IsVisited());
}

}  // namespace
