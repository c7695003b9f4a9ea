#pragma once

#include <QListView>
#include <QStringList>
#include <QTimer>

namespace steps {

// The timeline list: photo cells in show order, the grey hint while empty, the transition
// spot of each cell, the drop highlight and the autoscroll while something is dragged over it.
// Drops become signals; the editor decides what they do.
class CTimelineListCtrl : public QListView {
    Q_OBJECT
public:
    static constexpr const char* kRowsMimeType = "application/x-pictavo-timeline-rows";
    static constexpr int kAutoScrollInterval = 50;  // ms
    static constexpr int kAutoScrollMargin = 24;    // px from the top or bottom edge

    explicit CTimelineListCtrl(QWidget* parent = nullptr);

    bool TransitionSpotFlag() const { return transitionSpot_; }
    void ClearTransitionSpotFlag() { transitionSpot_ = false; }
    int DropHighlight() const { return dropHighlight_; }
    void SetDropHighlight(int row);
    bool TransitionDropLook() const { return transitionDropLook_; }
    void SetTransitionDropLook(bool on) { transitionDropLook_ = on; }
    // 0 none, 1 up, 2 down.
    int AutoScrollDirection() const { return autoScrollDirection_; }
    // Starts, keeps or stops the autoscroll for a pointer at `pos` (viewport coordinates).
    void UpdateAutoScroll(QPoint pos, bool dragging);

    QList<int> SelectedRows() const;
    // The row under a viewport point, -1 for none.
    int RowAt(QPoint viewportPos) const;

signals:
    // A drag of the timeline's own cells was released on `target` (-1: after the last).
    void moveRequested(int target);
    // Files were dropped: from this program's explorer list (inserted before `target`) or
    // from another program (appended).
    void filesDropped(const QStringList& paths, int target, bool fromExplorer);
    // A transition effect from the transition list was dropped on photo `row`.
    void transitionDropped(int row, int effect);
    void transitionSpotPressed(int row);
    void emptyAreaDoubleClicked();
    void deletePressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void AutoScrollTick();
    QPixmap SelectionDragImage(QPoint* hotSpotOrigin) const;
    bool TransitionDragOver(QDropEvent* event);

    bool transitionSpot_ = false;
    bool transitionDropLook_ = false;
    int dropHighlight_ = -1;
    int autoScrollDirection_ = 0;
    QTimer autoScrollTimer_;
};

}  // namespace steps
