/*
 * Shows a single-selection list whose items are painted by a delegate from pictures the list
 * holds. LoadIcons and SetSelectedBitmap replace those pictures and repaint, while AddString
 * stores only an icon number in the item. The delegate looks the number up at paint time, so icons
 * may be loaded before or after the items are added.
 */
#include "widgets/controls/IconListBox.h"

#include <QBitmap>
#include <QPainter>

namespace app {

CIconListBox::CIconListBox(QWidget* parent) : QListWidget(parent) {
    // The view does not take ownership of a delegate; having the list as its parent is what
    // deletes it.
    setItemDelegate(new CIconListBoxDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::StyledPanel);
    setUniformItemSizes(true);
    setFocusPolicy(Qt::StrongFocus);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor::fromRgb(kBackground));
    setPalette(colours);
    viewport()->setAutoFillBackground(true);
    // Captions sit in a narrow column: a small face keeps "Background Music" on one line.
    QFont small = font();
    small.setPointSizeF(8.0);
    setFont(small);
}

void CIconListBox::LoadIcons(const QPixmap& strip) {
    imageList.clear();
    // The fixed 32-bit format makes each pixel one QRgb, which the cast of the scan line below
    // depends on.
    QImage image = strip.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The mask leaves alpha out of the comparison, and 0 is a fully transparent pixel.
            if ((line[x] & 0xFFFFFF) == 0xFF00FF) line[x] = 0;
        }
    }
    // Only whole icons are cut: a strip 100 pixels wide gives three and its last 4 columns are
    // dropped.
    for (int x = 0; x + kIconSize <= image.width(); x += kIconSize) {
        imageList.push_back(QPixmap::fromImage(image.copy(x, 0, kIconSize, kIconSize)));
    }
    viewport()->update();
}

void CIconListBox::SetSelectedBitmap(const QPixmap& picture) {
    bmpSelected = picture;
    viewport()->update();
}

int CIconListBox::AddString(const QString& text, int iconIndex) {
    // Passing the list to the constructor appends the item and gives the list ownership of it.
    auto* item = new QListWidgetItem(text, this);
    item->setData(Qt::UserRole, iconIndex);
    return row(item);
}

CIconListBoxDelegate::CIconListBoxDelegate(CIconListBox* list)
    : QStyledItemDelegate(list), list_(list) {}

QSize CIconListBoxDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& /*index*/) const {
    return {option.rect.width() > 0 ? option.rect.width() : 96, CIconListBox::kItemHeight};
}

void CIconListBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QRect r = option.rect;
    painter->save();
    if (option.state & QStyle::State_Selected) {
        const QPixmap& selected = list_->SelectedBitmap();
        painter->drawPixmap(QPoint(r.left() + 2, r.top()), selected,
                            QRect(0, 0, r.width(), r.height()));
    } else {
        painter->fillRect(r, QColor::fromRgb(CIconListBox::kBackground));
        // Unselected items are laid out in a rectangle one pixel smaller on each side. In a 60
        // pixel item the icon is 5 pixels from the top and the caption 41, against 4 and 42 when
        // selected.
        r.adjust(1, 1, -1, -1);
    }
    // r.right() in Qt is one less than the exclusive right edge the layout rule uses.
    const int left = r.left();
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    const int icon = index.data(Qt::UserRole).toInt();
    // A number outside the image list, such as -1, leaves the item with its caption alone.
    if (icon >= 0 && icon < list_->IconCount()) {
        painter->drawPixmap(left + (right - left) / 2 - 16, r.top() + 4, list_->Icon(icon));
    }
    painter->setPen(Qt::black);
    painter->drawText(QRect(left, bottom - 18, right - left, 12),
                      Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

}  // namespace app
