#pragma once

#include <QListWidget>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QVector>

namespace app {

// The list of a dialog's pages: one tall item per page, a 32 x 32 icon above its caption, the
// selected item drawn on a selection picture. An item's data (Qt::UserRole) is its icon index.
class CIconListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 60;
    static constexpr int kIconSize = 32;
    static constexpr QRgb kBackground = 0xFFF1FAFF;

    explicit CIconListBox(QWidget* parent = nullptr);

    // Cuts a strip of 32 x 32 icons into the image list; magenta (255, 0, 255) is transparent.
    void LoadIcons(const QPixmap& strip);
    // The picture under the selected item, copied from its top-left corner.
    void SetSelectedBitmap(const QPixmap& picture);
    // Adds an item whose icon is number `iconIndex` of the strip; returns its row.
    int AddString(const QString& text, int iconIndex);

    int IconCount() const { return imageList.size(); }
    const QPixmap& Icon(int index) const { return imageList.at(index); }
    const QPixmap& SelectedBitmap() const { return bmpSelected; }

private:
    QVector<QPixmap> imageList;
    QPixmap bmpSelected;
};

// Paints the items of a CIconListBox.
class CIconListBoxDelegate : public QStyledItemDelegate {
public:
    explicit CIconListBoxDelegate(CIconListBox* list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CIconListBox* list_;
};

}  // namespace app
