/*
 * Drives the modal folder dialog through its own widgets and checks the result code and path it
 * leaves in the browser object. DoModal blocks, so a test first calls WithDialog, which waits for
 * the dialog, finds its tree and model and hands them to the test's answer. The answer selects an
 * index and accepts or rejects the dialog, and the test then reads GetFolderPath.
 */
#include "widgets/controls/FolderBrowser.h"

#include "../../support/ScopedTemp.h"

#include <QApplication>
#include <QDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using app::CFolderBrowser;

// Call this before DoModal. The timer polls from inside the dialog's event loop, answers once and
// deletes itself; answer must close the dialog, or DoModal does not return.
void WithDialog(std::function<void(QDialog*, QTreeView*, QFileSystemModel*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QStringLiteral("folderBrowser")) return;
        timer->stop();
        timer->deleteLater();
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("folders"));
        // The tree is used unchecked, so the dialog must contain a QTreeView named folders. The
        // model passed on is null if the tree shows anything but a QFileSystemModel directly.
        answer(dialog, tree, qobject_cast<QFileSystemModel*>(tree->model()));
    });
    timer->start();
}

TEST(FolderBrowserTest, ShortensPathsLongerThan35Characters) {
    // Exactly 35 characters are still shown whole; with 36, the first 35 stay and three dots
    // follow.
    const QString p35(35, QLatin1Char('a'));
    EXPECT_EQ(CFolderBrowser::ShortenPath(p35), p35);
    EXPECT_EQ(CFolderBrowser::ShortenPath(p35 + QLatin1Char('b')), p35 + QStringLiteral("..."));
}

TEST(FolderBrowserTest, OkGivesTheChosenFolderAndShowsItInTheStatusLine) {
    testsupport::ScopedTempFolder temp("browse");
    const std::string start = temp / "start";
    // This name alone has 39 characters, so the full path is over the limit wherever the temporary
    // folder lies.
    const std::string chosen = temp / "a folder with a rather long name inside";
    std::filesystem::create_directories(start);
    std::filesystem::create_directories(chosen);
    CFolderBrowser browser(start);
    // Copied out while the dialog is open, because its widgets may be gone once DoModal returns.
    QString statusAtStart, statusAfter, spokenPath, statusName, treeName;
    WithDialog([&](QDialog* dialog, QTreeView* tree, QFileSystemModel* model) {
        auto* status = dialog->findChild<QLabel*>(QStringLiteral("status"));
        statusAtStart = status->text();
        tree->setCurrentIndex(model->index(QString::fromStdString(chosen)));
        // Read straight after the selection changes, so the status line has to be updated at once
        // and not on a later turn of the event loop.
        statusAfter = status->text();
        spokenPath = status->accessibleDescription();
        statusName = status->accessibleName();
        treeName = tree->accessibleName();
        dialog->accept();
    });
    EXPECT_EQ(browser.DoModal(), CFolderBrowser::kOk);
    EXPECT_EQ(browser.GetFolderPath(), chosen);
    EXPECT_EQ(statusAtStart, CFolderBrowser::ShortenPath(QString::fromStdString(start)));
    EXPECT_EQ(statusAfter, CFolderBrowser::ShortenPath(QString::fromStdString(chosen)));
    EXPECT_TRUE(statusAfter.endsWith(QStringLiteral("...")));
    // The shortened line is for the eye; a screen reader reads the whole path.
    EXPECT_EQ(spokenPath, QString::fromStdString(chosen));
    EXPECT_EQ(statusName, QStringLiteral("Current Selection"));
    EXPECT_EQ(treeName, QStringLiteral("Folders"));
}

TEST(FolderBrowserTest, CancelReturns2AndLeavesTheLastSelectedPath) {
    testsupport::ScopedTempFolder temp("browse");
    const std::string start = temp / "start";
    const std::string other = temp / "other";
    std::filesystem::create_directories(start);
    std::filesystem::create_directories(other);
    CFolderBrowser browser(start);
    WithDialog([&](QDialog* dialog, QTreeView* tree, QFileSystemModel* model) {
        tree->setCurrentIndex(model->index(QString::fromStdString(other)));
        dialog->reject();
    });
    EXPECT_EQ(browser.DoModal(), CFolderBrowser::kCancel);
    // The path follows the selection as it changes, and Cancel does not bring start back. A caller
    // must look at the return code before using the path.
    EXPECT_EQ(browser.GetFolderPath(), other);
}

TEST(FolderBrowserTest, OkWithoutAFileSystemFolderReturns2) {
    CFolderBrowser browser;
    WithDialog([](QDialog* dialog, QTreeView* tree, QFileSystemModel*) {
        // An invalid index means that no folder is selected; OK then gives the same code as
        // Cancel.
        tree->setCurrentIndex(QModelIndex());
        dialog->accept();
    });
    EXPECT_EQ(browser.DoModal(), CFolderBrowser::kCancel);
}

}  // namespace
