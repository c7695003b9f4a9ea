/*
 * Shows a folder tree, a sizer and a photo list side by side and keeps the tree and the list in
 * step. A folder the user picks goes from the tree through OnTreeSelection to the list's
 * FillFolder; one opened inside the list comes back by folderOpened to SelectFolder, which only
 * moves the tree. The selecting_ flag marks such moves made by code, so that they do not list the
 * folder a second time. Since the folder model reads directories in the background, pendingSelect_
 * keeps the target and OnTreeLoaded selects it again as directories arrive.
 */
#include "steps/photo/CExplorerBar.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QResizeEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>

#include "document/AlbumProject.h"
#include "document/AppSettings.h"
#include "steps/photo/CExplorerFileListCtrl.h"
#include "steps/photo/ItemsLaidOut.h"
#include "widgets/controls/SizerBar.h"
#include "widgets/core/UIDataManager.h"

#include <algorithm>

namespace steps {

namespace {
constexpr int kMargin = 8;
constexpr int kTop = 12;
constexpr int kBottom = 6;
constexpr int kSizerWidth = 9;
constexpr int kMinPane = 120;
}  // namespace

CExplorerBar::CExplorerBar(CAlbumProject& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setObjectName(QStringLiteral("CExplorerBar"));
    dirs_ = new QFileSystemModel(this);
    dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    dirs_->setReadOnly(true);
    dirs_->setRootPath(QStringLiteral("/"));

    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("folderTree"));
    tree_->setModel(dirs_);
    for (int c = 1; c < dirs_->columnCount(); ++c) tree_->hideColumn(c);
    tree_->setHeaderHidden(true);
    tree_->setDragEnabled(false);
    tree_->setFrameShape(QFrame::NoFrame);
    tree_->setAnimated(false);
    tree_->setAccessibleName(tr("Folders"));
    KeepItemsLaidOut(tree_);

    list_ = new CExplorerFileListCtrl(project_, this);

    sizer_ = new app::CSizerBar(this, 1174);
    sizer_->setObjectName(QStringLiteral("explorerSizer"));
    tree_->setMinimumWidth(kMinPane);
    list_->setMinimumWidth(kMinPane);
    sizer_->SetPanes(tree_, list_);
    connect(sizer_, &app::CSizerBar::sizerMoved, this, &CExplorerBar::OnSizerMoved);

    connect(dirs_, &QFileSystemModel::directoryLoaded, this, &CExplorerBar::OnTreeLoaded);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CExplorerBar::OnTreeSelection);
    connect(list_, &CExplorerFileListCtrl::folderOpened, this,
            [this](const QString& folder) { SelectFolder(folder.toStdString()); });
    BuildMenu();

    // SelectFolder leaves the list alone, so the first listing has to be asked for here.
    const std::string start = StartFolder(project_.GetLastFolder());
    SelectFolder(start);
    list_->FillFolder(start);
}

std::string CExplorerBar::StartFolder(const std::string& lastFolder) {
    // The settings' default last folder is the file system's root: no folder chosen yet.
    const bool chosen = !lastFolder.empty() && lastFolder != CAppSettings::kDefaultLastFolder;
    if (chosen && QDir(QString::fromStdString(lastFolder)).exists()) return lastFolder;
    // No usable last folder: the user's pictures, or home when there is no pictures folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    std::string path = QDir::cleanPath(folder).toStdString();
    // cleanPath drops a trailing slash, so "/a/Pictures" gets one back, while "/" already ends in
    // one and stays as it is.
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

void CExplorerBar::resizeEvent(QResizeEvent*) {
    LayoutPanes();
}

void CExplorerBar::LayoutPanes() {
    // A negative width means that no layout has run yet. The stored width is read once, and zero
    // or less falls back to a default chosen by screen width.
    if (treeWidth_ < 0) {
        treeWidth_ = project_.GetSplitExplorer();
        if (treeWidth_ <= 0) {
            const QScreen* screen = QApplication::primaryScreen();
            treeWidth_ = screen && screen->size().width() <= 1024 ? 180 : 260;
        }
    }
    const int room = width() - 2 * kMargin - kSizerWidth;
    const int lo = std::min(kMinPane, room);
    // In a bar 800 wide, room is 800 - 16 - 9 = 775, so a tree of 260 lies within 120 to 655 and
    // the list gets 515. The outer max keeps the upper limit from falling below lo, which
    // std::clamp requires. The clamped value is not written back here, so a bar that grows again
    // returns to the wanted width.
    const int tree = std::clamp(treeWidth_, lo, std::max(lo, room - kMinPane));
    const int h = std::max(0, height() - kTop - kBottom);
    tree_->setGeometry(kMargin, kTop, tree, h);
    sizer_->setGeometry(kMargin + tree, kTop, kSizerWidth, h);
    list_->setGeometry(kMargin + tree + kSizerWidth, kTop, std::max(0, room - tree), h);
}

void CExplorerBar::OnSizerMoved(const app::SizerMove& move) {
    // The width is read back after the layout so that the clamped value is stored: in a bar 800
    // wide, a tree of 260 moved by 600 asks for 860 and stores 655.
    treeWidth_ = tree_->width() + move.x;
    LayoutPanes();
    treeWidth_ = tree_->width();
    project_.SetSplitExplorer(treeWidth_);
}

std::string CExplorerBar::GetCurrentFolder() const {
    const QModelIndex i = tree_->currentIndex();
    if (!i.isValid()) return {};
    std::string path = dirs_->filePath(i).toStdString();
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

void CExplorerBar::SelectFolder(const std::string& folder) {
    selecting_ = true;
    const QString path = QDir::cleanPath(QString::fromStdString(folder));
    QModelIndex i = dirs_->index(path);
    if (i.isValid()) {
        tree_->setCurrentIndex(i);
        tree_->expand(i);
        tree_->scrollTo(i, QAbstractItemView::PositionAtCenter);
    } else {
        // Until the tree has read the way there, its nearest folder is current, so that
        // nothing (the tree's first focus, for one) makes "/" current and lists it instead.
        for (QString up = path; !i.isValid() && !up.isEmpty() && up != QLatin1String("/");) {
            // From "/a/b/c" the tries are "/a/b", "/a" and at last "/"; the loop ends at the first
            // folder the model can index.
            up = QDir::cleanPath(up + QStringLiteral("/.."));
            i = dirs_->index(up);
        }
        if (i.isValid()) tree_->setCurrentIndex(i);
    }
    // The tree reads folders lazily: select again as the way to the folder arrives.
    pendingSelect_ = path;
    selecting_ = false;
}

void CExplorerBar::OnTreeLoaded(const QString& loaded) {
    if (pendingSelect_.isEmpty()) return;
    if (!pendingSelect_.startsWith(loaded)) return;
    // Copied because the member is cleared once the target itself has loaded. For "/a/b", the
    // loads of "/" and "/a" select it again and keep it pending; the load of "/a/b" is the last.
    const QString target = pendingSelect_;
    if (loaded == target) pendingSelect_.clear();
    selecting_ = true;
    const QModelIndex i = dirs_->index(target);
    if (i.isValid()) {
        tree_->setCurrentIndex(i);
        tree_->scrollTo(i, QAbstractItemView::PositionAtCenter);
    }
    selecting_ = false;
}

void CExplorerBar::OnTreeSelection() {
    if (selecting_) return;
    // Without this, a directory that loads later would pull the tree back to the earlier target.
    pendingSelect_.clear();  // the user chose
    const QModelIndex i = tree_->currentIndex();
    const std::string path = GetCurrentFolder();
    if (path.empty()) return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The folder may have been deleted since the tree read it; then the list keeps its content and
    // the tree shows the parent. A return between the two cursor calls would leave the busy cursor
    // on.
    if (QDir(QString::fromStdString(path)).exists()) {
        list_->FillFolder(path);
    } else if (i.parent().isValid()) {
        tree_->expand(i.parent());
        tree_->scrollTo(i.parent());
    }
    QApplication::restoreOverrideCursor();
}

void CExplorerBar::BuildMenu() {
    menu_ = new QMenu(this);
    menu_->addAction(tr("&Thumbnail"), this,
                     [this] { list_->SetViewMode(CExplorerFileListCtrl::Thumbnails); });
    menu_->addAction(tr("Small Icon"), this,
                     [this] { list_->SetViewMode(CExplorerFileListCtrl::SmallIcons); });
    menu_->addAction(tr("Large Icon"), this,
                     [this] { list_->SetViewMode(CExplorerFileListCtrl::LargeIcons); });
    menu_->addAction(tr("Details"), this,
                     [this] { list_->SetViewMode(CExplorerFileListCtrl::Details); });
    menu_->addSeparator();
    struct Size {
        const char* text;
        int w, h;
    };
    for (const Size s :
         {Size{"80x60", 80, 60}, Size{"120x90", 120, 90}, Size{"160x120", 160, 120}}) {
        QAction* a = menu_->addAction(QString::fromLatin1(s.text), this,
                                      [this, s] { list_->SetThumbnailSize(s.w, s.h); });
        a->setCheckable(true);
        // UpdateMenuChecks finds the current size by this width alone, so the widths in the table
        // must differ from each other.
        a->setData(s.w);
    }
    connect(menu_, &QMenu::aboutToShow, this, &CExplorerBar::UpdateMenuChecks);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(list_->IconView()),
                                    static_cast<QAbstractItemView*>(list_->DetailsView())}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](QPoint pos) { menu_->popup(view->viewport()->mapToGlobal(pos)); });
    }
}

void CExplorerBar::UpdateMenuChecks() {
    for (QAction* a : menu_->actions()) {
        // The view mode actions are not checkable and are passed over. A click toggles a checkable
        // action by itself, so the marks are set anew each time the menu is about to show.
        if (a->isCheckable()) a->setChecked(a->data().toInt() == list_->ThumbnailWidth());
    }
}

}  // namespace steps
