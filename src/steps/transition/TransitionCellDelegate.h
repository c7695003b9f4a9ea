#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

namespace steps {

// One effect cell: the cell picture (selected or not), the icon stretched to 106 x 80 over it,
// and the text under it, centred and word-wrapped with an ellipsis when it does not fit.
class TransitionCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 110;
    static constexpr int kCellHeight = 84;
    static constexpr int kTextHeight = 36;
    static constexpr QSize kSpacing{kCellWidth + 18, kCellHeight + 40};

    explicit TransitionCellDelegate(QObject* parent = nullptr);

    // Paints the cell with its top-left corner at `topLeft`.
    void PaintCell(QPainter& painter, QPoint topLeft, const QModelIndex& index,
                   bool selected) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPixmap normal_;
    QPixmap selected_;
};

}  // namespace steps
