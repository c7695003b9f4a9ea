#pragma once

#include <QListView>
#include <QPixmap>

namespace steps {

class TransitionCellDelegate;

// The effect list of the transition page: picture cells in an icon grid, one selection, and
// the source of dragging one effect onto a timeline photo. The drag carries the effect number
// in the program's private format; the timeline decides what a drop does.
class CTransitionListCtrl : public QListView {
    Q_OBJECT
public:
    explicit CTransitionListCtrl(QWidget* parent = nullptr);

    // The picture a drag of `row` shows: its selected cell with icon and text; null out of range.
    QPixmap MakeDragImage(int row) const;
    // The selected effect number, -1 for none.
    int SelectedEffect() const;
    TransitionCellDelegate* Delegate() const { return delegate_; }

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    TransitionCellDelegate* delegate_ = nullptr;
};

}  // namespace steps
