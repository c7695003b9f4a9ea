#pragma once

#include <QListView>
#include <QStyledItemDelegate>

namespace steps {

// The theme list: preview cells in columns that scroll sideways, each cell a grey (or, when
// selected, green) box with the preview stretched to 160 x 120 and its numbered caption below.
class CThumbnailListBox : public QListView {
    Q_OBJECT
public:
    explicit CThumbnailListBox(QWidget* parent = nullptr);

    void SetItemSize(int width, int height);
    QSize ItemSize() const { return itemSize_; }

private:
    QSize itemSize_{120, 90};
};

// Draws one cell of the theme list.
class ThumbnailCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize cellSize{120, 90};
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return cellSize;
    }
};

}  // namespace steps
