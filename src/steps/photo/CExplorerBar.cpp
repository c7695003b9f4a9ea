#include "steps/photo/CExplorerBar.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

#include "document/AlbumProject.h"
#include "steps/photo/CExplorerFileListCtrl.h"

namespace steps {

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

    list_ = new CExplorerFileListCtrl(project_, this);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("explorerSizer"));
    splitter_->setHandleWidth(9);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(tree_);
    splitter_->addWidget(list_);
    splitter_->setStretchFactor(1, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 12, 8, 6);
    layout->addWidget(splitter_);

    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CExplorerBar::OnTreeSelection);
    connect(splitter_, &QSplitter::splitterMoved, this,
            [this] { project_.SetSplitExplorer(tree_->width()); });
    connect(list_, &CExplorerFileListCtrl::folderOpened, this,
            [this](const QString& folder) { SelectFolder(folder.toStdString()); });
    BuildMenu();

    std::string start = project_.GetLastFolder();
    if (start.empty() || !QDir(QString::fromStdString(start)).exists()) {
        start = QDir::homePath().toStdString() + "/";
    }
    SelectFolder(start);
    list_->FillFolder(start);
}

void CExplorerBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (sized_) return;
    sized_ = true;
    int width = project_.GetSplitExplorer();
    if (width <= 0) {
        const QScreen* screen = QApplication::primaryScreen();
        width = screen && screen->size().width() <= 1024 ? 180 : 260;
    }
    splitter_->setSizes(
        {width, std::max(1, splitter_->width() - width - splitter_->handleWidth())});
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
    QString path = QDir::cleanPath(QString::fromStdString(folder));
    const QModelIndex i = dirs_->index(path);
    if (i.isValid()) {
        tree_->setCurrentIndex(i);
        tree_->expand(i);
        tree_->scrollTo(i);
    }
    selecting_ = false;
}

void CExplorerBar::OnTreeSelection() {
    if (selecting_) return;
    const QModelIndex i = tree_->currentIndex();
    const std::string path = GetCurrentFolder();
    if (path.empty()) return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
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
        if (a->isCheckable()) a->setChecked(a->data().toInt() == list_->ThumbnailWidth());
    }
}

}  // namespace steps
