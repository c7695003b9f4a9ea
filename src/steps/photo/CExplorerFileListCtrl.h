#pragma once

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "image/Image.h"

class CAlbumProject;
class QFileSystemModel;
class QAbstractItemView;
class QListView;
class QModelIndex;
class QStackedWidget;
class QTreeView;

namespace app {
class QtMessageSink;
}

namespace steps {

class CExplorerFilterProxy;
class CThumbnailLoader;

// The explorer's file list: the sub-folders and photo files of one folder as details, small
// icons, large icons or thumbnails. Thumbnails load on worker threads into the application's
// thumbnail cache; the list keeps a shared reference to each image it shows, so an image the
// cache drops stays drawable. Photos are dragged from here to the timeline.
class CExplorerFileListCtrl : public QWidget {
    Q_OBJECT
public:
    enum ViewMode { Details = 0, SmallIcons = 1, LargeIcons = 2, Thumbnails = 3 };

    struct Entry {
        std::string path;
        bool isFolder = false;
    };

    explicit CExplorerFileListCtrl(CAlbumProject& project, QWidget* parent = nullptr);
    ~CExplorerFileListCtrl() override;

    // Lists `folder`, stops the loading of the previous one and starts loading thumbnails.
    void FillFolder(const std::string& folder);
    void SetViewMode(int mode);
    void SetThumbnailSize(int width, int height);
    int ViewModeValue() const { return mode_; }
    int ThumbnailWidth() const { return boxWidth_; }
    int ThumbnailHeight() const { return boxHeight_; }
    const std::string& CurrentFolder() const { return folder_; }

    // The selected entries in list order.
    std::vector<Entry> SelectedEntries() const;
    // Every listed entry in list order (what the user sees).
    std::vector<Entry> Entries() const;
    // The thumbnail the list holds for a photo, or null while it has none.
    std::shared_ptr<const image::Image> ThumbnailOf(const std::string& path) const;
    // Number of photos whose thumbnail has arrived since the last FillFolder.
    int LoadedThumbnailCount() const { return loadedCount_; }
    int PhotoCount() const { return static_cast<int>(paths_.size()); }
    bool IsListed() const { return listed_; }

    QListView* IconView() const { return iconView_; }
    QTreeView* DetailsView() const { return detailsView_; }
    CExplorerFilterProxy* Proxy() const { return proxy_; }

signals:
    // A double-click on a photo: the timeline adds the selection.
    void addSelectionRequested();
    // A double-click opened a sub-folder (or ".."): the bar selects it in the tree.
    void folderOpened(const QString& folder);
    // The folder's entries are all listed (thumbnails may still be loading).
    void listed();
    void thumbnailArrived(const QString& path);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnDirectoryLoaded(const QString& path);
    void OnDoubleClicked(const QModelIndex& index);
    void StartLoader();
    QAbstractItemView* ActiveView() const;

    CAlbumProject& project_;
    QFileSystemModel* fs_ = nullptr;
    CExplorerFilterProxy* proxy_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QListView* iconView_ = nullptr;
    QTreeView* detailsView_ = nullptr;
    std::unique_ptr<app::QtMessageSink> sink_;
    std::unique_ptr<CThumbnailLoader> loader_;
    std::string folder_;
    int mode_ = Thumbnails;
    int boxWidth_ = 80;
    int boxHeight_ = 60;
    bool listed_ = false;
    std::intptr_t generation_ = 0;
    std::vector<std::string> paths_;  // photos of this listing, by loader token
    std::set<std::string> known_;
    std::map<std::string, std::shared_ptr<const image::Image>> thumbs_;
    int loadedCount_ = 0;

    friend class CExplorerThumbnailDelegate;
};

}  // namespace steps
