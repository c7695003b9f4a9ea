/*
 * Lets the user add, drop, move, remove, rotate and edit photos and set their transitions and
 * URLs, keeping the project's photo list and the view in step. User input arrives as Qt signals
 * from the list, as context menu actions, or as window messages that event() sends to the same
 * methods. Adding runs each path through MakeNode, which either gives a node or records a refusal
 * for the notice. Row numbers double as project indexes, so a change in the photos' number or
 * order goes together with a model notification or a RebuildList. Selection changes meet in
 * OnSelectionChanged, which tells the other pages which photo is bound. Thumbnails are requested
 * by path and come back as a message that repaints the list.
 */
#include "steps/photo/CDlgEditor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

#include "document/AlbumProject.h"
#include "platform/AppFolder.h"
#include "steps/photo/CExplorerFileListCtrl.h"
#include "steps/photo/CPhotoEditDialog.h"
#include "steps/photo/CTimelineDelegate.h"
#include "steps/photo/CTimelineListCtrl.h"
#include "steps/photo/CTimelineModel.h"
#include "steps/photo/PhotoFileRules.h"
#include "steps/photo/PhotoMessages.h"
#include "steps/photo/ThumbnailLoader.h"
#include "steps/photo/TransitionNames.h"
#include "widgets/controls/ImageButtonStrip.h"
#include "widgets/core/StringTable.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"

namespace steps {

namespace {

// The strip's buttons: enabled, id, x, y, width, height, tooltip text.
constexpr app::_STRIP_BUTTON_INFO kStrip[] = {
    {1, CDlgEditor::BtnAdd, 11, 0, 85, 31, 120},
    {1, CDlgEditor::BtnAddFolder, 100, 0, 114, 31, 57491},
    {1, CDlgEditor::BtnRemove, 218, 0, 83, 31, 121},
    {1, CDlgEditor::BtnRotateCcw, 323, 0, 82, 31, 122},
    {1, CDlgEditor::BtnRotateCw, 410, 0, 88, 31, 123},
    {1, CDlgEditor::BtnEdit, 514, 0, 86, 31, 124},
};
constexpr app::_STRIP_BITMAP_IDS kStripBitmaps{147, 149, 150, 151};

// Gives two loader threads on a machine with four or more hardware threads and one otherwise.
// hardware_concurrency may return 0 when the number is unknown, and that also ends as one thread.
int LoaderThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n >= 4 ? 2 : 1;
}

}  // namespace

// Builds the parts in order of dependence: the sink before the loader that posts through it, the
// model and list before the delegate and the connections, and the strip before the layout that
// holds it. UpdateCommandState comes last because it uses the model, the list and the strip.
CDlgEditor::CDlgEditor(CAlbumProject& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setObjectName(QStringLiteral("CDlgEditor"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    sink_ = std::make_unique<app::QtMessageSink>(this);
    loader_ = std::make_unique<CThumbnailLoader>(sink_.get(), WM_THUMBNAIL_LOADED, LoaderThreads());

    model_ = new CTimelineModel(project_, this);
    list_ = new CTimelineListCtrl(this);
    list_->setModel(model_);
    // The delegate gets only a callback for thumbnails, so requests for the same path meet in
    // RequestThumbnail and are filtered there.
    delegate_ = new CTimelineDelegate(list_, project_,
                                      [this](const std::string& path) { RequestThumbnail(path); });
    list_->setItemDelegate(delegate_);

    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("refusalNotice"));
    notice_->setWordWrap(true);
    notice_->setStyleSheet(
        QStringLiteral("QLabel { background: #fff6e0; color: #6b4a00; border: 1px solid #f0d9a0;"
                       " border-radius: 4px; padding: 3px 8px; }"));
    notice_->hide();

    BuildStrip();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(4);
    auto* stripRow = new QHBoxLayout;
    stripRow->setContentsMargins(12, 0, 0, 0);
    stripRow->addWidget(strip_);
    stripRow->addStretch(1);
    layout->addLayout(stripRow);
    layout->addWidget(notice_);
    layout->addWidget(list_, 1);

    BuildContextMenu();
    // This must follow setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDlgEditor::OnSelectionChanged);
    // Makes sure after a reset that the view's current selection model still reports here.
    // UniqueConnection turns the call into a no-op while the connection exists, so
    // OnSelectionChanged does not run twice for one change.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &CDlgEditor::OnSelectionChanged, Qt::UniqueConnection);
    });
    connect(list_, &CTimelineListCtrl::moveRequested, this, &CDlgEditor::MoveSelectedTo);
    connect(list_, &CTimelineListCtrl::filesDropped, this,
            [this](const QStringList& paths, int target, bool fromExplorer) {
                // Only explorer drags use the drop position. Files from elsewhere are appended and
                // `target` is ignored.
                if (fromExplorer) {
                    DropExplorerItems(paths, target);
                } else {
                    AddDroppedFiles(paths);
                }
            });
    connect(list_, &CTimelineListCtrl::emptyAreaDoubleClicked, this, &CDlgEditor::AddPhotos);
    connect(list_, &CTimelineListCtrl::deletePressed, this, &CDlgEditor::RemoveSelectedPhotos);
    // The clicked index is dropped on purpose: editing works from the selection, as it does for
    // the strip button and the menu.
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] { EditSelectedPhoto(); });
    connect(list_, &CTimelineListCtrl::transitionDropped, this, &CDlgEditor::DropTransitionEffect);
    connect(list_, &CTimelineListCtrl::transitionSpotPressed, this,
            [this] { emit transitionPageWanted(); });

    app::GetUIDataManager().RegisterWindow(QStringLiteral("CDlgEditor"), this);
    app::GetUIDataManager().RegisterWindow(QStringLiteral("CTimelineListCtrl"), list_);
    currentFolder_ = project_.GetLastFolder();
    UpdateCommandState();
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions. Members go in reverse order of declaration, so the loader is
// destroyed while the sink it posts to still exists.
CDlgEditor::~CDlgEditor() = default;

// The list is not owned. It is held in a QPointer, which turns null when the widget is destroyed;
// the explorer commands then do nothing and the Add button falls back to the file dialog.
void CDlgEditor::SetExplorerList(CExplorerFileListCtrl* list) {
    explorer_ = list;
}

// The string ids here must match the last column of kStrip, and they are registered before
// CreateToolTips runs.
void CDlgEditor::BuildStrip() {
    app::AddResStrings({{120, "Add photo(s) to current project"},
                        {57491, "Add all photos in selected folder"},
                        {121, "Delete selected photo(s) from current project"},
                        {122, "Rotate photo(s) counterclockwise 90 degree"},
                        {123, "Rotate photo(s) clockwise 90 degree"},
                        {124, "View current selected photo"}});
    strip_ = new app::CImageButtonStrip(this);
    strip_->setObjectName(QStringLiteral("editorStrip"));
    strip_->SetButtons(static_cast<int>(std::size(kStrip)), kStrip, kStripBitmaps);
    strip_->SetNotify(this, WM_EDITOR_STRIP_COMMAND);
    strip_->CreateToolTips();
    // The last button starts at 514 and is 86 wide, so it ends at 600 and fits in the 602 pixels;
    // the height equals that of the buttons. A wider or added button needs this size changed too.
    strip_->setFixedSize(602, 31);
}

void CDlgEditor::BuildContextMenu() {
    contextMenu_ = new QMenu(this);
    contextMenu_->addAction(tr("Add Photos..."), this, &CDlgEditor::AddFromExplorerOrDialog);
    contextMenu_->addAction(tr("Remove Selected Photos"), this, &CDlgEditor::RemoveSelectedPhotos);
    contextMenu_->addSeparator();
    contextMenu_->addAction(tr("Rotate 90 Degrees Clockwise"), this,
                            &CDlgEditor::RotateSelectedClockwise);
    contextMenu_->addAction(tr("Rotate 90 Degree Counterclockwise"), this,
                            &CDlgEditor::RotateSelectedCounterclockwise);
    contextMenu_->addSeparator();
    QMenu* transitions = contextMenu_->addMenu(tr("Transiton"));
    for (int k = 0; k < kTransitionCount; ++k) {
        QString name = QString::fromStdString(TransitionName(k));
        // Qt menus take a single ampersand as a shortcut marker, so it is doubled to show as a
        // plain character.
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const QString text =
            QStringLiteral("[%1] %2").arg(k + 1, 2, 10, QLatin1Char('0')).arg(name);
        // The label counts from 1 and the id from 0: k = 0 gives "[01]" with id 60000, and k = 51
        // gives "[52]" with id 60051. OnTransitionMenu turns the id back into k.
        const int id = kTransitionMenuFirst + k;
        transitions->addAction(text, this, [this, id] { OnTransitionMenu(id); });
    }
    contextMenu_->addSeparator();
    contextMenu_->addAction(tr("View Image Options..."), this, &CDlgEditor::EditSelectedPhoto);
}

void CDlgEditor::contextMenuEvent(QContextMenuEvent* event) {
    // Only over the timeline, not over the strip.
    if (!list_->geometry().contains(event->pos())) return;
    contextMenu_->popup(event->globalPos());
}

// Receives the window messages posted to the editor: strip clicks with the button id in WParam,
// redraw requests from the rotate methods, the editing dialog's answer, drags from the other lists
// and loader results. Other events and unknown messages go on to QWidget.
bool CDlgEditor::event(QEvent* e) {
    if (e->type() != app::WindowMessageEvent::EventType()) return QWidget::event(e);
    const auto* m = static_cast<app::WindowMessageEvent*>(e);
    switch (m->Msg()) {
        case WM_EDITOR_STRIP_COMMAND:
            switch (static_cast<int>(m->WParam())) {
                case BtnAdd:
                    AddFromExplorerOrDialog();
                    break;
                case BtnAddFolder:
                    AddExplorerFolder();
                    break;
                case BtnRemove:
                    RemoveSelectedPhotos();
                    break;
                case BtnRotateCcw:
                    RotateSelectedCounterclockwise();
                    break;
                case BtnRotateCw:
                    RotateSelectedClockwise();
                    break;
                case BtnEdit:
                    EditSelectedPhoto();
                    break;
                default:
                    break;
            }
            return true;
        case WM_EDITOR_REDRAW_CHANGED:
            // The row travels as an unsigned value, so it is cast back through the signed type of
            // the same width; -1, meaning all changed rows, survives the trip.
            RedrawChanged(static_cast<int>(static_cast<std::intptr_t>(m->WParam())));
            return true;
        case WM_PHOTO_EDITED:
            // The row was fixed when editing began and the list may have shrunk since, so a row
            // past the end is ignored.
            if (static_cast<int>(m->WParam()) < model_->rowCount()) {
                model_->RowChanged(static_cast<int>(m->WParam()));
            }
            return true;
        case WM_EXPLORER_DRAG_OVER:
        case WM_TRANSITION_DRAG_OVER:
            // Drag messages carry the screen position, x in WParam and y in LParam.
            HighlightDropTarget(
                QPoint(static_cast<int>(m->WParam()), static_cast<int>(m->LParam())),
                m->Msg() == WM_TRANSITION_DRAG_OVER);
            return true;
        case WM_THUMBNAIL_LOADED:
            OnThumbnailLoaded();
            return true;
        default:
            return QWidget::event(e);
    }
}

// ---- Adding.

void CDlgEditor::BeginRefusals() {
    // Starts a new batch, so the notice and LastRefusals speak only of the latest add.
    // AddPhotoFile and AddPhotosFromFolder neither clear nor show the reasons; the commands that
    // call them put this before and ShowRefusals after.
    refusals_.clear();
}

void CDlgEditor::Refuse(const std::string& reason) {
    refusals_.append(QString::fromStdString(reason));
}

// An empty batch hides the notice left by an earlier one. A single refusal shows its reason alone,
// while several show their number and then the reasons joined by spaces.
void CDlgEditor::ShowRefusals() {
    if (refusals_.isEmpty()) {
        notice_->hide();
        return;
    }
    QString text = refusals_.size() == 1 ? tr("Not added: %1").arg(refusals_.front())
                                         : tr("%1 files not added: %2")
                                               .arg(refusals_.size())
                                               .arg(refusals_.join(QLatin1Char(' ')));
    notice_->setText(text);
    notice_->show();
}

// Checks a path and makes its node without touching the project's list; the caller owns the
// result. Null means the path was skipped, and except for a missing file the reason has been
// recorded by then.
std::unique_ptr<_PHOTO_LIST_NODE> CDlgEditor::MakeNode(const std::string& path) {
    const PhotoFileCheck check = CheckPhotoFile(path);
    if (check == PhotoFileCheck::Missing) return nullptr;  // skipped without a word
    if (check != PhotoFileCheck::Ok) {
        Refuse(DescribeRefusal(path, check));
        return nullptr;
    }
    auto node = project_.CreatePhotoNode(path);
    if (!node) Refuse(PhotoLabel(path) + ": the path is too long.");
    return node;
}

// Appends one photo and returns its row, or -1 if MakeNode gave nothing. The project's list grows
// between BeginAppend and EndAppend so that the view learns of the new row in step with the data.
int CDlgEditor::AddPhotoFile(const std::string& path) {
    auto node = MakeNode(path);
    if (!node) return -1;
    model_->BeginAppend(1);
    project_.AddPhoto(std::move(node));
    model_->EndAppend();
    project_.SetModified(1);
    UpdateFolderAndTitle(path);
    UpdateStatusText();
    return model_->rowCount() - 1;
}

// Remembers the folder of a path and names a still untitled album after it. For
// "/photos/Summer/a.jpg" the folder is "/photos/Summer/" and the title becomes "Summer". A file
// directly under "/" gives an empty name and leaves the title alone, and a path without a slash
// changes nothing.
void CDlgEditor::UpdateFolderAndTitle(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return;
    const std::string folder = path.substr(0, slash + 1);
    const std::string parent = folder.substr(0, folder.size() - 1);
    const std::string folderName = parent.substr(parent.find_last_of('/') + 1);
    std::string title = project_.GetTitle();
    const std::string def = CAlbumProject::kDefaultTitle;
    // Compares with the default title, ignoring case, so that a title the user has chosen is not
    // replaced. The sizes are checked first because std::equal would otherwise read past the
    // shorter string, and the unsigned char casts keep tolower within its defined range.
    const bool isDefault = title.size() == def.size() &&
                           std::equal(title.begin(), title.end(), def.begin(), [](char a, char b) {
                               return std::tolower(static_cast<unsigned char>(a)) ==
                                      std::tolower(static_cast<unsigned char>(b));
                           });
    if (!folderName.empty() && isDefault) {
        project_.SetTitle(folderName);
        emit projectTitleChanged();
    }
    currentFolder_ = folder;
    project_.SetLastFolder(folder);
}

void CDlgEditor::AddPhotos() {
    const QString filter = QStringLiteral(
        "All Supported Formats(*.jpg *.jpeg *.tif *.tiff *.bmp *.pcx *.png *.gif);;"
        "JPEG (*.jpg *.jpeg);;TIFF(*.tif *.tiff);;Bitmap(*.bmp);;PNG (*.png);;GIF(*.gif)");
    const QStringList files = QFileDialog::getOpenFileNames(
        this, tr("Add Photos"), QString::fromStdString(currentFolder_), filter);
    // Cancelling returns before the batch begins, so an earlier notice stays as it was.
    if (files.isEmpty()) return;
    BeginRefusals();
    for (const QString& f : files) AddPhotoFile(f.toStdString());
    // AddPhotoFile updates the folder only for accepted files. This call makes the next dialog
    // open where the user last chose, even if the last file was refused.
    UpdateFolderAndTitle(files.back().toStdString());
    ShowRefusals();
}

// AddPhotos opens in currentFolder_, so the member is switched for the call. If the user cancels
// or picks from the blank-image folder the old value comes back; picking from another folder keeps
// that one.
void CDlgEditor::AddBlankImages() {
    const std::string saved = currentFolder_;
    currentFolder_ = GetAppFolder() + "/blank_images/";
    AddPhotos();
    if (currentFolder_ == GetAppFolder() + "/blank_images/") currentFolder_ = saved;
}

// Adds the folder's photos one by one and returns the row of the last one accepted, or -1 if none
// was. A refused file at the end does not lose the row found before it.
int CDlgEditor::AddPhotosFromFolder(const std::string& folder) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int last = -1;
    for (const std::string& path : ListFolderPhotos(folder)) {
        const int added = AddPhotoFile(path);
        if (added >= 0) last = added;
    }
    QApplication::restoreOverrideCursor();
    return last;
}

void CDlgEditor::AddDroppedFiles(const QStringList& paths) {
    BeginRefusals();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const QString& p : paths) {
        const std::string path = p.toStdString();
        // Names without a photo extension are passed over silently. A file that has one but fails
        // the later checks still shows up in the notice.
        if (HasPhotoExtension(path)) AddPhotoFile(path);
    }
    QApplication::restoreOverrideCursor();
    ShowRefusals();
}

void CDlgEditor::AddExplorerSelection() {
    if (!explorer_) return;
    BeginRefusals();
    int last = -1;
    for (const auto& entry : explorer_->SelectedEntries()) {
        if (entry.isFolder) {
            // Each selected folder is asked about separately, and a No skips that folder while the
            // remaining entries are still handled. A question set through SetFolderQuestion
            // replaces the message box.
            const bool yes =
                askFolder_ ? askFolder_(QString::fromStdString(entry.path))
                           : QMessageBox::question(this, tr("Question?"),
                                                   tr("Do you want to add all image files in the "
                                                      "folder?\n\n%1")
                                                       .arg(QString::fromStdString(entry.path))) ==
                                 QMessageBox::Yes;
            if (yes) last = AddPhotosFromFolder(entry.path);
        } else {
            last = AddPhotoFile(entry.path);
        }
    }
    if (last >= 0) list_->scrollTo(model_->index(last, 0));
    ShowRefusals();
}

// A selection in the explorer wins; with no explorer or nothing selected there, the file dialog
// opens.
void CDlgEditor::AddFromExplorerOrDialog() {
    if (explorer_ && !explorer_->SelectedEntries().empty()) {
        AddExplorerSelection();
    } else {
        AddPhotos();
    }
}

// Takes the photos of the folder the explorer is showing, without the question that a selected
// folder brings.
void CDlgEditor::AddExplorerFolder() {
    if (!explorer_) return;
    const std::string folder = explorer_->CurrentFolder();
    if (folder.empty()) return;
    BeginRefusals();
    const int last = AddPhotosFromFolder(folder);
    if (last >= 0) list_->scrollTo(model_->index(last, 0));
    ShowRefusals();
}

// Makes all the nodes first and inserts them in one call, so they land as one block in the order
// dropped and the list is rebuilt once.
void CDlgEditor::DropExplorerItems(const QStringList& paths, int target) {
    BeginRefusals();
    std::vector<std::unique_ptr<_PHOTO_LIST_NODE>> nodes;
    for (const QString& p : paths) {
        const std::string path = p.toStdString();
        // Folders must be caught before MakeNode, which would refuse them as files.
        if (CheckPhotoFile(path) == PhotoFileCheck::Folder) {
            for (const std::string& photo : ListFolderPhotos(path)) {
                if (auto node = MakeNode(photo)) nodes.push_back(std::move(node));
            }
        } else if (auto node = MakeNode(path)) {
            UpdateFolderAndTitle(path);
            nodes.push_back(std::move(node));
        }
    }
    ShowRefusals();
    if (nodes.empty()) return;
    // The count is taken before the vector is moved away. With three nodes inserted at 4, rows 4,
    // 5 and 6 are selected afterwards.
    const int count = static_cast<int>(nodes.size());
    const int first = project_.InsertPhotos(target, std::move(nodes));
    if (first < 0) return;
    // The reset drops the old selection, so the new rows are selected only after it.
    RebuildList();
    QList<int> rows;
    for (int i = 0; i < count; ++i) rows.append(first + i);
    SelectRows(rows);
    list_->scrollTo(model_->index(first, 0));
    list_->SetDropHighlight(-1);
    project_.SetModified(1);
    UpdateStatusText();
}

// ---- Changing.

bool CDlgEditor::MoveSelectedTo(int target) {
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) return false;
    // Row numbers lose their meaning once the photos move, so the nodes themselves are remembered
    // and looked up again to find the rows to reselect.
    std::vector<_PHOTO_LIST_NODE*> moved;
    for (int r : rows) moved.push_back(NodeAt(r));
    // A release on one of the moved photos has nowhere to put them: the order stays.
    if (!project_.MovePhotos(std::vector<int>(rows.begin(), rows.end()), target)) return false;
    RebuildList();
    QList<int> newRows;
    for (_PHOTO_LIST_NODE* node : moved) newRows.append(project_.IndexOfPhoto(node));
    SelectRows(newRows);
    if (!newRows.isEmpty()) list_->scrollTo(model_->index(newRows.front(), 0));
    UpdateCommandState();
    project_.SetModified(1);
    return true;
}

void CDlgEditor::RemoveSelectedPhotos() {
    QList<int> rows = SelectedRows();
    // Removal runs from the highest row down, so the rows still to go keep their numbers: 1, 3 and
    // 4 are taken as 4, 3, 1. In rising order, removing 1 would shift the others.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // The shrinking selection must not bind the properties page to a photo about to go.
    changingList_ = true;
    for (int row : rows) {
        if (NodeAt(row) == bound_) {
            bound_ = nullptr;
            emit photoBound(nullptr);  // the properties page lets go before the record goes
        }
        model_->BeginRemove(row);
        std::unique_ptr<_PHOTO_LIST_NODE> record = project_.RemovePhotoAt(row);
        model_->EndRemove();
        project_.SetModified(1);
        // `record` is freed here, once.
    }
    // The guard is lifted first, because OnSelectionChanged returns at once while it is set. This
    // single run then rebinds the pages and refreshes the buttons and the total.
    changingList_ = false;
    OnSelectionChanged();
}

// Turns each selected photo a quarter further: 0, 90, 180, 270 and back to 0. The photos are only
// flagged here; the posted message with row -1 later refreshes the flagged rows through
// RedrawChanged.
void CDlgEditor::RotateSelectedClockwise() {
    for (int row : SelectedRows()) {
        _PHOTO_LIST_NODE* node = NodeAt(row);
        node->nRotateAngle = node->nRotateAngle >= 270 ? 0 : node->nRotateAngle + 90;
        node->bBackgroundChanged = 1;
        project_.SetModified(1);
    }
    QCoreApplication::postEvent(
        this,
        new app::WindowMessageEvent(WM_EDITOR_REDRAW_CHANGED, static_cast<std::uintptr_t>(-1), 0));
}

void CDlgEditor::RotateSelectedCounterclockwise() {
    for (int row : SelectedRows()) {
        _PHOTO_LIST_NODE* node = NodeAt(row);
        // The mirror of the clockwise step: 90 goes to 0, and 0 wraps to 270, so the angle does
        // not turn negative.
        node->nRotateAngle = node->nRotateAngle <= 0 ? 270 : node->nRotateAngle - 90;
        node->bBackgroundChanged = 1;
        project_.SetModified(1);
    }
    QCoreApplication::postEvent(
        this,
        new app::WindowMessageEvent(WM_EDITOR_REDRAW_CHANGED, static_cast<std::uintptr_t>(-1), 0));
}

// A negative row checks the whole list and a valid one checks only itself. In both cases only rows
// flagged bBackgroundChanged are refreshed.
void CDlgEditor::RedrawChanged(int row) {
    if (row < 0) {
        for (int r = 0; r < model_->rowCount(); ++r) {
            if (NodeAt(r)->bBackgroundChanged) model_->RowChanged(r);
        }
    } else if (row < model_->rowCount() && NodeAt(row)->bBackgroundChanged) {
        model_->RowChanged(row);
    }
}

// Edits only the first of the selected rows. The request goes to the edit target if one is set and
// still alive; otherwise the dialog is opened here and reports back with WM_PHOTO_EDITED.
void CDlgEditor::EditSelectedPhoto() {
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) return;
    if (editTarget_) {
        QCoreApplication::postEvent(
            editTarget_, new app::WindowMessageEvent(WM_EDIT_PHOTO,
                                                     static_cast<std::uintptr_t>(rows.front()), 0));
    } else {
        ShowProcessDialog(project_, rows.front(), this, WM_PHOTO_EDITED);
    }
}

void CDlgEditor::OnTransitionMenu(int commandId) {
    // Wraps an id into 0 to 51. The remainder of a negative number is negative in C++, so the
    // count is added and the remainder taken again: 60051 gives 51, 60052 gives 0, and 59999 gives
    // -1, then 51.
    const int effect = ((commandId - kTransitionMenuFirst) % kTransitionCount + kTransitionCount) %
                       kTransitionCount;
    for (int row : SelectedRows()) {
        NodeAt(row)->nTransitionEffect = effect;
        project_.SetModified(1);
        model_->RowChanged(row);
    }
}

// Returns -1 when nothing is selected and 0 once the values are stored.
int CDlgEditor::ApplyTransitionToSelected(int effect, int transition, int show) {
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) return -1;
    for (int row : rows) {
        _PHOTO_LIST_NODE* node = NodeAt(row);
        node->nTransitionEffect = effect;
        node->nTransitionDuration = transition;
        node->nShowDuration = show;
        model_->RowChanged(row);
    }
    project_.SetModified(1);
    return 0;
}

void CDlgEditor::ApplyTransitionToAll(int effect, int transition, int show) {
    for (int row = 0; row < model_->rowCount(); ++row) {
        _PHOTO_LIST_NODE* node = NodeAt(row);
        node->nTransitionEffect = effect;
        node->nTransitionDuration = transition;
        node->nShowDuration = show;
    }
    if (model_->rowCount() > 0) project_.SetModified(1);
    // One notice for the whole list replaces a RowChanged call per row.
    model_->AllChanged();
}

void CDlgEditor::DropTransitionEffect(int row, int effect) {
    // The drag's look is cleared before the checks, so a drop that hits no photo still removes it.
    list_->SetTransitionDropLook(false);
    list_->SetDropHighlight(-1);
    if (row < 0 || row >= model_->rowCount() || effect < 0) return;
    // Negative effects were turned away above, so the remainder stays in 0 to 51; 53 becomes 1.
    // The effect is stored before the row is selected, because selecting it can send the photo to
    // the transition page, which must get the new value.
    NodeAt(row)->nTransitionEffect = effect % kTransitionCount;
    project_.SetModified(1);
    SelectRows({row});
    model_->RowChanged(row);
}

// Turns the screen point into viewport coordinates to find the row; a row outside the list is
// turned away by DropTransitionEffect.
void CDlgEditor::DropTransition(QPoint screenPos, int effect) {
    DropTransitionEffect(list_->RowAt(list_->viewport()->mapFromGlobal(screenPos)), effect);
}

void CDlgEditor::ApplyUrlToSelected(const std::string& url) {
    for (int row : SelectedRows()) {
        image::SetNodeText(NodeAt(row)->szUrl, url);
        project_.SetModified(1);
    }
}

void CDlgEditor::ApplyUrlToAll(const std::string& url) {
    for (int row = 0; row < model_->rowCount(); ++row) {
        image::SetNodeText(NodeAt(row)->szUrl, url);
        project_.SetModified(1);
    }
}

// ---- Selection and list.

_PHOTO_LIST_NODE* CDlgEditor::NodeAt(int row) const {
    // The row is used directly as the project index, which holds only while model and project have
    // the same order. The project owns the node, so the pointer must not be kept after the photo
    // is removed.
    return project_.GetPhoto(row);
}

QList<int> CDlgEditor::SelectedRows() const {
    return list_->SelectedRows();
}

void CDlgEditor::SelectAll() {
    list_->selectAll();
    list_->viewport()->update();
}

// Gathers the rows into one selection and applies it in a single call, so listeners are not told
// row by row. An empty list clears the selection.
void CDlgEditor::SelectRows(const QList<int>& rows) {
    QItemSelection selection;
    for (int r : rows) {
        const QModelIndex i = model_->index(r, 0);
        selection.select(i, i);
    }
    list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!rows.isEmpty()) {
        // NoUpdate moves only the current item to the first row; the selection just made stays
        // whole.
        list_->selectionModel()->setCurrentIndex(model_->index(rows.front(), 0),
                                                 QItemSelectionModel::NoUpdate);
    }
}

bool CDlgEditor::HasPhotos() const {
    return model_->rowCount() > 0;
}

int CDlgEditor::GetSelectedCount() const {
    return static_cast<int>(SelectedRows().size());
}

// A model reset clears the selection without a selectionChanged signal, so the handler is called
// by hand to unbind the pages and refresh the buttons.
void CDlgEditor::RebuildList() {
    model_->Reset();
    OnSelectionChanged();
}

void CDlgEditor::UpdateStatusText() {
    emit statusTextChanged(tr("Total Images : %1").arg(model_->rowCount()));
}

void CDlgEditor::UpdateCommandState() {
    UpdateStatusText();
    const bool any = GetSelectedCount() > 0;
    // Only the buttons that act on selected photos are switched; the two add buttons are left as
    // they are.
    for (int id : {BtnRemove, BtnRotateCcw, BtnRotateCw, BtnEdit}) {
        if (any) {
            strip_->EnableButton(id, id == BtnEdit);
        } else {
            strip_->DisableButton(id, id == BtnEdit);
        }
    }
}

// Binds the photo when exactly one is selected; none or several bind null. The transition page is
// asked for before the photo's transition is sent, so it is requested first and filled second.
void CDlgEditor::OnSelectionChanged() {
    if (changingList_) return;
    const QList<int> rows = SelectedRows();
    bound_ = rows.size() == 1 ? NodeAt(rows.front()) : nullptr;
    emit photoBound(bound_);
    if (!rows.isEmpty()) {
        if (list_->TransitionSpotFlag()) emit transitionPageWanted();
        if (rows.size() == 1) emit photoTransitionShown(bound_);
    }
    UpdateCommandState();
}

// Moves the highlight to the row under a drag from another list. Clearing the selection runs
// OnSelectionChanged, so a bound photo is let go during the drag. repaint() draws at once instead
// of waiting for the event loop.
void CDlgEditor::HighlightDropTarget(QPoint screenPos, bool transitionLook) {
    if (transitionLook) list_->SetTransitionDropLook(true);
    const int hit = list_->RowAt(list_->viewport()->mapFromGlobal(screenPos));
    list_->ClearTransitionSpotFlag();
    list_->clearSelection();
    list_->SetDropHighlight(hit);
    list_->viewport()->repaint();
}

// ---- Thumbnails.

void CDlgEditor::RequestThumbnail(const std::string& path) {
    // A path already waiting is not queued again, however often the list is painted before its
    // thumbnail arrives.
    if (!pending_.insert(path).second) return;
    loader_->Request(path, 0, true);
}

void CDlgEditor::OnThumbnailLoaded() {
    // Forget what has arrived, so a thumbnail the cache later drops can be asked for again.
    for (auto it = pending_.begin(); it != pending_.end();) {
        // erase returns the next valid iterator, which is why the loop header has no step of its
        // own.
        it = CachedThumbnail(*it) ? pending_.erase(it) : std::next(it);
    }
    // With the loader idle nothing is outstanding, so paths that still have no cached thumbnail
    // are forgotten as well and may be requested again.
    if (loader_->IdleEvent().IsSet()) pending_.clear();
    list_->viewport()->update();
}

}  // namespace steps
