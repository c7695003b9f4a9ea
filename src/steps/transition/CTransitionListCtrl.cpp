/*
 * Sets up an icon grid with one selectable cell and runs the drag that starts from it. A drag
 * takes the selected row, asks the model for its payload and has the delegate paint that cell into
 * a pixmap, so the grid and the drag picture share one painting routine. Without a selection no
 * drag starts.
 */
#include "steps/transition/CTransitionListCtrl.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>

#include "steps/transition/TransitionCellDelegate.h"

namespace steps {

CTransitionListCtrl::CTransitionListCtrl(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("CTransitionListCtrl"));
    setAccessibleName(tr("Transition Effects"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    // The grid step is 128 x 124 while a cell with its text is 110 x 120, which leaves 18 pixels
    // between columns and 4 between rows.
    setGridSize(TransitionCellDelegate::kSpacing);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionRectVisible(false);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    delegate_ = new TransitionCellDelegate(this);
    setItemDelegate(delegate_);
}

int CTransitionListCtrl::SelectedEffect() const {
    // A view has no selection model until a model is set.
    if (!selectionModel()) return -1;
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.front().row();
}

QPixmap CTransitionListCtrl::MakeDragImage(int row) const {
    if (!model() || row < 0 || row >= model()->rowCount()) return {};
    const QSize size(TransitionCellDelegate::kCellWidth,
                     TransitionCellDelegate::kCellHeight + TransitionCellDelegate::kTextHeight);
    QPixmap pix(size);
    pix.fill(palette().color(QPalette::Base));
    QPainter p(&pix);
    // PaintCell measures and draws with the painter's font, and a painter on a pixmap does not
    // take over the list's font by itself.
    p.setFont(font());
    delegate_->PaintCell(p, QPoint(0, 0), model()->index(row, 0), true);
    return pix;
}

void CTransitionListCtrl::startDrag(Qt::DropActions) {
    const int row = SelectedEffect();
    if (row < 0) return;
    QMimeData* mime = model()->mimeData({model()->index(row, 0)});
    if (!mime) return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the payload.
    drag->setMimeData(mime);
    drag->setPixmap(MakeDragImage(row));
    drag->setHotSpot(QPoint(8, 8));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

}  // namespace steps
