#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "image/PhotoListNode.h"

class CAlbumProject;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace app {
class CSizerBar;
class SwfView;
struct SizerMove;
}  // namespace app

namespace steps {

class CTransitionListCtrl;
class TransitionListModel;

// The transition page of the photo step: the effects of the catalogue as picture cells, the
// two duration lists, Apply to Selected / Apply to All, and a preview of the chosen effect.
// The timeline editor does the applying; this page finds it by name when a button is pressed.
class CDialogTransitionEffect : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSizerWidth = 9;
    static constexpr int kMinListWidth = 150;
    static constexpr int kMinPreviewWidth = 160;
    static constexpr int kDefaultListWidth = 420;

    explicit CDialogTransitionEffect(CAlbumProject& project, QWidget* parent = nullptr);
    ~CDialogTransitionEffect() override;

    // The values of the one selected photo: its effect (selected and previewed) and its
    // durations (a duration outside a list shows no selection). A null record does nothing.
    void ShowPhotoTransition(const _PHOTO_LIST_NODE* node);
    Q_INVOKABLE void ShowPhotoTransition(int effect, int transitionSeconds, int showSeconds);
    Q_INVOKABLE void ApplyToSelected();
    Q_INVOKABLE void ApplyToAll();
    Q_INVOKABLE void PreviewTransition(int effect);

    CTransitionListCtrl* List() const { return list_; }
    QComboBox* TransitionDurationCombo() const { return transitionCombo_; }
    QComboBox* ShowDurationCombo() const { return showCombo_; }
    QPushButton* ApplySelectedButton() const { return applySelected_; }
    QPushButton* ApplyAllButton() const { return applyAll_; }
    app::CSizerBar* Sizer() const { return sizer_; }
    QMenu* ContextMenu() const { return menu_; }
    // The preview's movie view; null until the page is first shown.
    app::SwfView* Preview() const { return preview_; }
    // The effect the preview plays, -1 before the first.
    int PreviewEffect() const { return previewEffect_; }
    // Why the list is empty or short; empty when the catalogue was read whole.
    const QString& CatalogueProblem() const { return problem_; }
    int ListWidth() const { return listWidth_; }

signals:
    // The preview was asked to play `effect` (the movie itself loads in the background).
    void previewStarted(int effect);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildControls();
    void LayoutPanes();
    void OnSizerMoved(const app::SizerMove& move);
    void StartPreview();
    QRect PreviewArea() const;

    CAlbumProject& project_;
    TransitionListModel* model_ = nullptr;
    CTransitionListCtrl* list_ = nullptr;
    QWidget* left_ = nullptr;
    QWidget* right_ = nullptr;
    app::CSizerBar* sizer_ = nullptr;
    QComboBox* transitionCombo_ = nullptr;
    QComboBox* showCombo_ = nullptr;
    QPushButton* applySelected_ = nullptr;
    QPushButton* applyAll_ = nullptr;
    QLabel* problemLabel_ = nullptr;
    QGroupBox* previewFrame_ = nullptr;
    app::SwfView* preview_ = nullptr;  // a child, made at the first preview
    QMenu* menu_ = nullptr;
    QString problem_;
    int listWidth_ = -1;
    int previewEffect_ = -1;
    int pendingEffect_ = -1;
};

}  // namespace steps
