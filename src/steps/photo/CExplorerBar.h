#pragma once

#include <QWidget>

#include <string>

class CAlbumProject;
class QFileSystemModel;
class QMenu;
class QTreeView;

namespace app {
class CSizerBar;
struct SizerMove;
}  // namespace app

namespace steps {

class CExplorerFileListCtrl;

// The photo source browser: a folder tree, a sizer bar, and the photo file list. Selecting a
// folder lists it; the tree's width and the last folder survive the run in the settings.
class CExplorerBar : public QWidget {
    Q_OBJECT
public:
    explicit CExplorerBar(CAlbumProject& project, QWidget* parent = nullptr);

    // The folder selected in the tree (ends with '/'), or empty.
    std::string GetCurrentFolder() const;
    // The folder the bar opens at: the last folder when it still exists, else the user's
    // pictures folder, else home (always ending in '/').
    static std::string StartFolder(const std::string& lastFolder);
    // Selects `folder` in the tree (expanding the way to it) without listing it again.
    void SelectFolder(const std::string& folder);
    CExplorerFileListCtrl* FileList() const { return list_; }
    QTreeView* Tree() const { return tree_; }
    app::CSizerBar* Sizer() const { return sizer_; }
    // The tree's width as laid out (-1 before the first layout).
    int TreeWidth() const { return treeWidth_; }
    QMenu* ContextMenu() const { return menu_; }
    // The view menu's check marks follow the list's thumbnail width.
    void UpdateMenuChecks();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnTreeSelection();
    void OnTreeLoaded(const QString& folder);
    void BuildMenu();
    void LayoutPanes();
    void OnSizerMoved(const app::SizerMove& move);

    CAlbumProject& project_;
    QFileSystemModel* dirs_ = nullptr;
    QTreeView* tree_ = nullptr;
    app::CSizerBar* sizer_ = nullptr;
    CExplorerFileListCtrl* list_ = nullptr;
    QMenu* menu_ = nullptr;
    bool selecting_ = false;
    int treeWidth_ = -1;
    QString pendingSelect_;  // a folder to select once the tree has read its way to it
};

}  // namespace steps
