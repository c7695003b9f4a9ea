#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>

class QDialog;
class QFileSystemModel;
class QLabel;
class QTreeView;

namespace app {

// Asks the user for a folder: a modal folder tree that opens on a given folder and shows the
// path under the selection, shortened, in its status line. Used as a stack object.
class CFolderBrowser {
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    static constexpr int kStatusLength = 35;

    CFolderBrowser(const std::string& initialPath = {}, unsigned flags = 0,
                   QWidget* owner = nullptr);
    virtual ~CFolderBrowser();
    CFolderBrowser(const CFolderBrowser&) = delete;
    CFolderBrowser& operator=(const CFolderBrowser&) = delete;

    // kOk when a file-system folder was chosen, else kCancel.
    virtual int DoModal();
    // The chosen folder after kOk; otherwise the path last under the selection.
    const std::string& GetFolderPath() const { return strResult; }
    // The caller's extra flags; the Qt folder tree needs none of them.
    unsigned GetFlags() const { return nFlags; }

    // A path longer than kStatusLength characters becomes its first kStatusLength and "...".
    static QString ShortenPath(const QString& path);

protected:
    virtual void OnInitialized();
    // `path` is empty for an item that is no file-system folder.
    virtual void OnSelChanged(const QString& path);

private:
    void SetStatusText(const QString& path);

    std::string strInitialPath;
    std::string strResult;
    unsigned nFlags;
    QPointer<QWidget> owner_;
    QDialog* hDialog = nullptr;
    QFileSystemModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace app
