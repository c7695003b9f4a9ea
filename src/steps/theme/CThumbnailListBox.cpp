/*
 * Lays the themes out in fixed-size cells and paints each from the model's preview and caption.
 * The list owns the cell size and hands it to its delegate, which does the drawing.
 */
#include "steps/theme/CThumbnailListBox.h"

#include <QPainter>

#include "steps/theme/ThemeListModel.h"

namespace steps {

namespace {
const QColor kCellFill(208, 208, 208);
const QColor kSelectedFill(128, 197, 144);
}  // namespace

CThumbnailListBox::CThumbnailListBox(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("CThumbnailListBox"));
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);  // fills a column, then the next: scrolls sideways
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, kCellFill);
    setPalette(pal);
    setItemDelegate(new ThumbnailCellDelegate(this));
}

// The grid and the delegate must use the same size, or cells would overlap or leave gaps.
void CThumbnailListBox::SetItemSize(int width, int height) {
    itemSize_ = QSize(width, height);
    // The cast relies on the delegate set in the constructor; replacing it with another type would
    // break this.
    static_cast<ThumbnailCellDelegate*>(itemDelegate())->cellSize = itemSize_;
    setGridSize(itemSize_);
    doItemsLayout();
}

void ThumbnailCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // The painter is shared by the cells, so its pen, font and hints are restored at the end.
    p->save();
    const QRect r(option.rect.topLeft(), cellSize);
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(r, selected ? kSelectedFill : kCellFill);
    const QImage preview = index.data(ThemeListModel::kPreviewRole).value<QImage>();
    if (!preview.isNull()) {
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->drawImage(QRect(r.left() + 8, r.top() + 8, 160, 120), preview);
    }
    p->setPen(Qt::black);
    p->setFont(option.font);
    // In a 180 x 150 cell the preview ends at y 127 and the caption starts at y 129, so they do
    // not meet.
    const QRect caption(r.left(), r.bottom() - 20, r.width(), 20);
    p->drawText(caption, Qt::AlignHCenter | Qt::AlignVCenter,
                option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                              Qt::ElideRight, r.width() - 4));
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(QColor(0x2d, 0x5f, 0x93), 1, Qt::DotLine));
        p->drawRect(r.adjusted(2, 2, -3, -3));
    }
    p->restore();
}

}  // namespace steps
