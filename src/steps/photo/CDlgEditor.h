#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "image/PhotoListNode.h"
#include "widgets/core/TransitionEditor.h"

class CAlbumProject;
class QLabel;
class QMenu;

namespace app {
class CImageButtonStrip;
class QtMessageSink;
}  // namespace app

namespace steps {

class CExplorerFileListCtrl;
class CThumbnailLoader;
class CTimelineDelegate;
class CTimelineListCtrl;
class CTimelineModel;

// The photo timeline: the slide show's photos in show order and every operation on the photo
// list. The project's list, the imaging list and the timeline items always hold the same
// photos in the same order; each operation changes them together on the window thread and
// marks the project modified.
class CDlgEditor : public QWidget, public app::ITransitionEditor {
    Q_OBJECT
public:
    // Strip buttons, by id.
    enum StripButton {
        BtnAdd = 0,
        BtnRemove = 1,
        BtnRotateCcw = 2,
        BtnRotateCw = 3,
        BtnEdit = 4,
        BtnAddFolder = 5
    };
    static constexpr int kTransitionMenuFirst = 60000;
    static constexpr int kTransitionCount = 52;

    explicit CDlgEditor(CAlbumProject& project, QWidget* parent = nullptr);
    ~CDlgEditor() override;

    // ---- Adding photos. Each returns the index of the (last) new item, or -1.
    int AddPhotoFile(const std::string& path);
    void AddPhotos();       // the Add Photos dialog in the current folder
    void AddBlankImages();  // the same dialog in the program's blank-image folder
    int AddPhotosFromFolder(const std::string& folder);
    void AddFromExplorerOrDialog();
    void AddExplorerSelection();
    void AddExplorerFolder();
    // Files dropped by another program: photo files are appended, other names ignored.
    void AddDroppedFiles(const QStringList& paths);
    // Files dragged from the explorer list, inserted before `target` (-1: appended); folders
    // bring their photos without a question.
    void DropExplorerItems(const QStringList& paths, int target);

    // ---- Changing photos.
    bool MoveSelectedTo(int target);
    void RemoveSelectedPhotos();
    void RotateSelectedClockwise();
    void RotateSelectedCounterclockwise();
    void EditSelectedPhoto();
    void OnTransitionMenu(int commandId);
    int ApplyTransitionToSelected(int effect, int transition, int show) override;
    void ApplyTransitionToAll(int effect, int transition, int show) override;
    void DropTransitionEffect(int row, int effect);
    // An effect dropped at a screen point: the photo under it, if any, takes the effect.
    Q_INVOKABLE void DropTransition(QPoint screenPos, int effect);
    void ApplyUrlToSelected(const std::string& url);
    void ApplyUrlToAll(const std::string& url);

    // ---- Selection and list.
    void SelectAll();
    void SelectRows(const QList<int>& rows);
    bool HasPhotos() const;
    int GetSelectedCount() const;
    QList<int> SelectedRows() const;
    void RebuildList();
    void UpdateStatusText();
    void UpdateCommandState();
    // The drop highlight that another list's drag asks for (screen coordinates).
    void HighlightDropTarget(QPoint screenPos, bool transitionLook);

    // ---- Neighbours.
    void SetExplorerList(CExplorerFileListCtrl* list);
    // Who opens the editing dialog for WM_EDIT_PHOTO; without one the editor opens it itself.
    void SetEditPhotoTarget(QObject* target) { editTarget_ = target; }
    // Asked before a folder's photos are added; the default shows a Yes/No question.
    using FolderQuestion = std::function<bool(const QString& folder)>;
    void SetFolderQuestion(FolderQuestion ask) { askFolder_ = std::move(ask); }

    CTimelineListCtrl* List() const { return list_; }
    CTimelineModel* Model() const { return model_; }
    CAlbumProject& Project() const { return project_; }
    app::CImageButtonStrip* Strip() const { return strip_; }
    // Why the files of the last add were refused (empty when none was).
    const QStringList& LastRefusals() const { return refusals_; }
    // The current folder of the Add Photos dialog (ends with '/').
    const std::string& CurrentFolder() const { return currentFolder_; }
    QMenu* ContextMenu() const { return contextMenu_; }

signals:
    void statusTextChanged(const QString& text);
    // The photo the properties page shows: the single selected one, or none.
    void photoBound(_PHOTO_LIST_NODE* node);
    // A press on a transition spot asks the step page for its transition page.
    void transitionPageWanted();
    // The single selected photo's transition, for the transition page.
    void photoTransitionShown(_PHOTO_LIST_NODE* node);
    // The title changed by the folder rule; pages that show it reload from the project.
    void projectTitleChanged();

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildStrip();
    void BuildContextMenu();
    void OnSelectionChanged();
    void UpdateFolderAndTitle(const std::string& path);
    void RedrawChanged(int row);
    void RequestThumbnail(const std::string& path);
    void OnThumbnailLoaded();
    void BeginRefusals();
    void Refuse(const std::string& reason);
    void ShowRefusals();
    _PHOTO_LIST_NODE* NodeAt(int row) const;
    std::unique_ptr<_PHOTO_LIST_NODE> MakeNode(const std::string& path);

    CAlbumProject& project_;
    CTimelineModel* model_ = nullptr;
    CTimelineListCtrl* list_ = nullptr;
    CTimelineDelegate* delegate_ = nullptr;
    QLabel* notice_ = nullptr;
    app::CImageButtonStrip* strip_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    std::unique_ptr<app::QtMessageSink> sink_;
    std::unique_ptr<CThumbnailLoader> loader_;
    std::unordered_set<std::string> pending_;
    QPointer<CExplorerFileListCtrl> explorer_;
    QPointer<QObject> editTarget_;
    FolderQuestion askFolder_;
    std::string currentFolder_;
    QStringList refusals_;
    _PHOTO_LIST_NODE* bound_ = nullptr;
    bool changingList_ = false;
};

}  // namespace steps
