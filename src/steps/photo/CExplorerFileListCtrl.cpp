/*
 * Lists one folder's sub-folders and photos in two views over one filtered, sorted model and fills
 * in thumbnails as worker threads deliver them. FillFolder resets the state of the listing and
 * points the model at the folder; once the entries are read, OnDirectoryLoaded runs StartLoader,
 * which gives each new photo a token, its index in paths_. The token comes back to event() with a
 * generation number, and the image moves from the shared cache into thumbs_, where the thumbnail
 * delegate finds it when painting. paths_, known_, thumbs_, loadedCount_ and generation_ belong to
 * one listing and must be reset together.
 */
#include "steps/photo/CExplorerFileListCtrl.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

#include "document/AlbumProject.h"
#include "steps/photo/CExplorerFilterProxy.h"
#include "steps/photo/CExplorerIconView.h"
#include "steps/photo/FitIntoBox.h"
#include "steps/photo/ItemsLaidOut.h"
#include "steps/photo/PhotoMessages.h"
#include "steps/photo/QtImage.h"
#include "steps/photo/ThumbnailLoader.h"
#include "widgets/core/WindowMessage.h"

namespace steps {

// Thumbnail view: a frame, the thumbnail fitted into the box (or the entry's icon), the name.
class CExplorerThumbnailDelegate : public QStyledItemDelegate {
public:
    explicit CExplorerThumbnailDelegate(CExplorerFileListCtrl* list)
        : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Must match what paint draws: the box has a 4 pixel margin on each side, and the name
        // ends at boxHeight_ + 12 + 24. An 80x60 box gives 88x96.
        return {list_->boxWidth_ + 8, list_->boxHeight_ + 36};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int bw = list_->boxWidth_, bh = list_->boxHeight_;
        const QPoint o = option.rect.topLeft();
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF frame(o.x() + 0.5, o.y() + 0.5, bw + 7, bh + 7);
        p->setPen(selected ? QColor(66, 120, 200) : QColor(210, 215, 224));
        p->setBrush(selected ? QColor(226, 236, 250) : QColor(252, 252, 253));
        p->drawRoundedRect(frame, 4, 4);
        const QRect box(o.x() + 4, o.y() + 4, bw, bh);

        const QString path = index.data(QFileSystemModel::FilePathRole).toString();
        // Painting only looks up what has already arrived and never decodes. The local shared
        // pointer keeps the image alive until it is drawn.
        const auto thumb = list_->ThumbnailOf(path.toStdString());
        if (thumb && thumb->IsValid()) {
            const FittedRect fit = FitIntoBox(thumb->Width(), thumb->Height(), bw, bh);
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            p->drawImage(QRect(box.x() + fit.x, box.y() + fit.y, fit.width, fit.height),
                         ToQImage(*thumb));
        } else {
            // Folders, and photos whose thumbnail has not arrived, show the model's icon; a null
            // one is replaced by the style's folder or file icon.
            QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
            if (icon.isNull()) {
                icon = QApplication::style()->standardIcon(
                    index.model()->hasChildren(index) || path.endsWith(QLatin1String(".."))
                        ? QStyle::SP_DirIcon
                        : QStyle::SP_FileIcon);
            }
            icon.paint(p, QRect(box.x() + (bw - 32) / 2, box.y() + (bh - 32) / 2, 32, 32));
        }
        const QRect textRect(o.x(), o.y() + bh + 12, bw + 8, 24);
        p->setPen(option.palette.color(QPalette::Text));
        p->drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                    p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(),
                                                Qt::ElideRight, bw + 8));
        p->restore();
    }

private:
    CExplorerFileListCtrl* list_;
};

namespace {
// Every core but one: decoding is what the user waits for, and the window thread keeps one.
int LoaderThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; 0, 1 and 2 all give one worker,
    // and 8 gives 7.
    return n > 2 ? static_cast<int>(n) - 1 : 1;
}
}  // namespace

CExplorerFileListCtrl::CExplorerFileListCtrl(CAlbumProject& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setObjectName(QStringLiteral("ExplorerFileListCtrl"));
    sink_ = std::make_unique<app::QtMessageSink>(this);
    // The loader is given the sink's raw pointer, so the sink has to be created first and outlive
    // it.
    loader_ = std::make_unique<CThumbnailLoader>(sink_.get(), WM_THUMBNAIL_LOADED, LoaderThreads());

    fs_ = new QFileSystemModel(this);
    // Entries whose names start with a dot stay hidden, as in the desktop's file choosers.
    fs_->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDot | QDir::System);
    fs_->setReadOnly(true);
    proxy_ = new CExplorerFilterProxy(this);
    proxy_->setSourceModel(fs_);
    proxy_->setDynamicSortFilter(true);
    // A proxy keeps the source order until sort is called once; with the dynamic filter on,
    // entries read later are then put in place too. Both views share this order.
    proxy_->sort(0);

    iconView_ = new CExplorerIconView(this);
    iconView_->setObjectName(QStringLiteral("explorerIcons"));
    iconView_->setModel(proxy_);
    iconView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    iconView_->setDragEnabled(true);
    iconView_->setDragDropMode(QAbstractItemView::DragOnly);
    iconView_->setResizeMode(QListView::Adjust);
    iconView_->setMovement(QListView::Static);
    iconView_->setUniformItemSizes(true);
    iconView_->setFrameShape(QFrame::NoFrame);
    iconView_->setAccessibleName(tr("Photos"));

    detailsView_ = new QTreeView(this);
    detailsView_->setObjectName(QStringLiteral("explorerDetails"));
    detailsView_->setModel(proxy_);
    detailsView_->setRootIsDecorated(false);
    detailsView_->setItemsExpandable(false);
    detailsView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    detailsView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    detailsView_->setDragEnabled(true);
    detailsView_->setDragDropMode(QAbstractItemView::DragOnly);
    detailsView_->setFrameShape(QFrame::NoFrame);
    detailsView_->setAccessibleName(tr("Photos"));
    detailsView_->setSortingEnabled(false);
    detailsView_->header()->resizeSection(0, 200);
    detailsView_->header()->resizeSection(1, 80);
    detailsView_->header()->resizeSection(2, 100);
    detailsView_->header()->resizeSection(3, 130);

    stack_ = new QStackedWidget(this);
    stack_->addWidget(detailsView_);
    stack_->addWidget(iconView_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);

    KeepItemsLaidOut(detailsView_);
    connect(fs_, &QFileSystemModel::directoryLoaded, this,
            &CExplorerFileListCtrl::OnDirectoryLoaded);
    connect(iconView_, &QAbstractItemView::doubleClicked, this,
            &CExplorerFileListCtrl::OnDoubleClicked);
    connect(detailsView_, &QAbstractItemView::doubleClicked, this,
            &CExplorerFileListCtrl::OnDoubleClicked);
    // Enter does what a double-click does, so the keyboard can open folders and add photos.
    iconView_->installEventFilter(this);
    detailsView_->installEventFilter(this);
    SetThumbnailSize(80, 60);
}

bool CExplorerFileListCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == iconView_ || watched == detailsView_)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            const QModelIndex current = static_cast<QAbstractItemView*>(watched)->currentIndex();
            // Returning true stops the view from handling the key as well. Without a current
            // entry, or with a modifier held, the key goes on to the view.
            if (current.isValid()) {
                OnDoubleClicked(current);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

CExplorerFileListCtrl::~CExplorerFileListCtrl() {
    // Workers are joined before the models they never touch go; posts to this window stop.
    loader_.reset();
}

QAbstractItemView* CExplorerFileListCtrl::ActiveView() const {
    return mode_ == Details ? static_cast<QAbstractItemView*>(detailsView_) : iconView_;
}

void CExplorerFileListCtrl::FillFolder(const std::string& folderIn) {
    std::string folder = folderIn;
    if (folder.empty()) return;
    if (folder.back() != '/') folder += '/';
    project_.SetLastFolder(folder);
    // Tokens index paths_, so the old generation has to end along with the old paths_; otherwise a
    // late message could be taken for a photo of the new listing.
    generation_ = loader_->Stop();
    paths_.clear();
    known_.clear();
    thumbs_.clear();
    loadedCount_ = 0;
    listed_ = false;
    folder_ = folder;
    const QString root =
        QString::fromStdString(folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder);
    // The path has no trailing slash, except for "/" itself. The filter learns the folder before
    // the model is pointed at it, so that its rows are filtered from the start.
    proxy_->SetListedFolder(root);
    const QModelIndex rootIndex = proxy_->mapFromSource(fs_->setRootPath(root));
    // The views lay out their items later; their accessibility interfaces must not read
    // the old ones in between.
    detailsView_->doItemsLayout();
    iconView_->setRootIndex(rootIndex);
    detailsView_->setRootIndex(rootIndex);
    // A new root index does not clear the selection model, and SelectedEntries would go on
    // returning entries of the previous folder.
    iconView_->clearSelection();
    detailsView_->clearSelection();
    // A folder the model has read before may come from its cache without a new load signal.
    QTimer::singleShot(0, this, [this, root] {
        // Another FillFolder may have run before the timer fires, hence the comparison with root;
        // listed_ is already true when the load signal came first. With no rows yet, nothing
        // starts here and the signal is awaited.
        if (!listed_ && fs_->rootPath() == root && fs_->rowCount(fs_->index(root)) > 0) {
            OnDirectoryLoaded(root);
        }
    });
}

void CExplorerFileListCtrl::OnDirectoryLoaded(const QString& path) {
    const QString root = fs_->rootPath();
    // The signal comes for each directory the model reads, not just for the listed one. Comparing
    // as QDir ignores differences such as a trailing slash.
    if (QDir(path) != QDir(root)) return;
    StartLoader();  // also after an early start from the cache: asks only for what is new
    if (!listed_) {
        listed_ = true;
        emit listed();
    }
}

void CExplorerFileListCtrl::StartLoader() {
    const QModelIndex root = proxy_->mapFromSource(fs_->index(fs_->rootPath()));
    const int rows = proxy_->rowCount(root);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex src = proxy_->mapToSource(proxy_->index(r, 0, root));
        if (fs_->isDir(src)) continue;
        const std::string path = fs_->filePath(src).toStdString();
        // StartLoader can run several times for one listing. If three photos hold tokens 0 to 2
        // and a fourth appears, only that one passes and gets token 3; the older tokens stay valid
        // because paths_ only grows until the next FillFolder.
        if (!known_.insert(path).second) continue;
        const std::uintptr_t token = paths_.size();
        paths_.push_back(path);
        if (auto cached = CachedThumbnail(path)) {
            thumbs_[path] = cached;  // seen before (here or in the timeline): no decode
            // No loader message follows for a cached image, so it is counted here, and
            // thumbnailArrived is not emitted for it.
            ++loadedCount_;
        } else {
            loader_->Request(path, token);
        }
    }
    ActiveView()->viewport()->update();
}

bool CExplorerFileListCtrl::event(QEvent* e) {
    if (e->type() != app::WindowMessageEvent::EventType()) return QWidget::event(e);
    const auto* m = static_cast<app::WindowMessageEvent*>(e);
    if (m->Msg() != WM_THUMBNAIL_LOADED) return QWidget::event(e);
    // The range check alone is not enough: token 3 of an earlier listing may well be a valid index
    // in the new one.
    if (m->LParam() != generation_ || m->WParam() >= paths_.size()) return true;  // old listing
    const std::string& path = paths_[m->WParam()];
    auto thumb = CachedThumbnail(path);
    if (!thumb) {
        loader_->Request(path, m->WParam(), true);  // dropped by the cache before it got here
        return true;
    }
    // emplace keeps an image already held, so a photo that arrives twice is counted once.
    if (thumbs_.emplace(path, std::move(thumb)).second) ++loadedCount_;
    const QModelIndex i = proxy_->mapFromSource(fs_->index(QString::fromStdString(path)));
    // The photo may have left the model by now; then there is no cell to repaint.
    if (i.isValid()) ActiveView()->update(i);
    emit thumbnailArrived(QString::fromStdString(path));
    return true;
}

std::shared_ptr<const image::Image> CExplorerFileListCtrl::ThumbnailOf(
    const std::string& path) const {
    const auto it = thumbs_.find(path);
    return it != thumbs_.end() ? it->second : nullptr;
}

void CExplorerFileListCtrl::SetViewMode(int mode) {
    if (mode < Details || mode > Thumbnails) return;
    setUpdatesEnabled(false);
    mode_ = mode;
    // Keep the selection across the switch: both views share one model.
    const QModelIndexList selected = ActiveView() == iconView_
                                         ? detailsView_->selectionModel()->selectedRows()
                                         : iconView_->selectionModel()->selectedIndexes();
    if (mode == Details) {
        stack_->setCurrentWidget(detailsView_);
    } else {
        iconView_->setViewMode(mode == SmallIcons ? QListView::ListMode : QListView::IconMode);
        // List mode by itself runs in one column from top to bottom; wrapping and left-to-right
        // flow make the small icons fill rows instead.
        iconView_->setWrapping(true);
        iconView_->setFlow(QListView::LeftToRight);
        if (mode == Thumbnails) {
            iconView_->setItemDelegate(new CExplorerThumbnailDelegate(this));
            // An 80x60 box gives cells of 96x100, the delegate's 88x96 plus 8 across and 4 down
            // for spacing.
            iconView_->setGridSize(QSize(boxWidth_ + 8 + 8, boxHeight_ + 40));
            iconView_->setIconSize(QSize(32, 32));
        } else {
            iconView_->setItemDelegate(new QStyledItemDelegate(iconView_));
            iconView_->setGridSize(mode == LargeIcons ? QSize(96, 72) : QSize(200, 22));
            iconView_->setIconSize(mode == LargeIcons ? QSize(32, 32) : QSize(16, 16));
        }
        stack_->setCurrentWidget(iconView_);
    }
    // The details view selects whole rows, so Rows extends each index to all its columns. NoUpdate
    // is zero and adds nothing to Select.
    for (const QModelIndex& i : selected) {
        ActiveView()->selectionModel()->select(
            i, QItemSelectionModel::Select |
                   (mode == Details ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    }
    setUpdatesEnabled(true);
    ActiveView()->viewport()->update();
}

void CExplorerFileListCtrl::SetThumbnailSize(int width, int height) {
    if ((width == 80 && height == 60) || (width == 120 && height == 90) ||
        (width == 160 && height == 120)) {
        boxWidth_ = width;
        boxHeight_ = height;
    }
    // A size outside the three accepted ones keeps the present box, but the switch to thumbnails
    // still happens.
    SetViewMode(Thumbnails);
}

std::vector<CExplorerFileListCtrl::Entry> CExplorerFileListCtrl::SelectedEntries() const {
    QModelIndexList rows = ActiveView()->selectionModel()->selectedIndexes();
    // In the details view a selected row has one index per column; only column 0 counts, so that
    // each entry is returned once.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const QModelIndex& i) { return i.column() != 0; }),
               rows.end());
    // The selection need not be in list order: rows picked as 5 and then 2 come out as 2, 5.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<Entry> out;
    for (const QModelIndex& i : rows) {
        const QModelIndex src = proxy_->mapToSource(i);
        const QString name = fs_->fileName(src);
        // The way up is left out here, whereas Entries returns it like the other folders.
        if (name == QLatin1String("..")) continue;
        out.push_back({fs_->filePath(src).toStdString(), fs_->isDir(src)});
    }
    return out;
}

std::vector<CExplorerFileListCtrl::Entry> CExplorerFileListCtrl::Entries() const {
    std::vector<Entry> out;
    const QModelIndex root = proxy_->mapFromSource(fs_->index(fs_->rootPath()));
    for (int r = 0; r < proxy_->rowCount(root); ++r) {
        const QModelIndex src = proxy_->mapToSource(proxy_->index(r, 0, root));
        out.push_back({fs_->filePath(src).toStdString(), fs_->isDir(src)});
    }
    return out;
}

void CExplorerFileListCtrl::OnDoubleClicked(const QModelIndex& index) {
    // A double-click in the details view may hit any column, so the index is first moved to the
    // name column.
    const QModelIndex src = proxy_->mapToSource(index.siblingAtColumn(0));
    if (!src.isValid()) return;
    if (!fs_->isDir(src)) {
        emit addSelectionRequested();
        return;
    }
    // For ".." the parent is worked out from the root path: "/a/b" gives "/a", and "/a/" once the
    // slash is added. At "/" the parent is "/" again, which equals folder_, so nothing is listed
    // anew.
    QString path = fs_->fileName(src) == QLatin1String("..")
                       ? QFileInfo(fs_->rootPath()).absolutePath()
                       : fs_->filePath(src);
    path = QDir::cleanPath(path);
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    if (path.compare(QString::fromStdString(folder_), Qt::CaseInsensitive) == 0) return;
    FillFolder(path.toStdString());
    emit folderOpened(path);
}

}  // namespace steps
