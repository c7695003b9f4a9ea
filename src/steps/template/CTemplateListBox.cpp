/*
 * Shows templates as picture tiles in a single-selection list. AddTemplate() stores two things on
 * each row, the template pointer and a ready-made thumbnail, and TileDelegate paints from the
 * thumbnail without going back to the template. TemplateAt() and RowOf() translate between rows
 * and templates through the stored pointer. The list does not own the templates, so they must
 * outlive their rows.
 */
#include "steps/template/CTemplateListBox.h"

#include "document/template/ThemeTemplateClass.h"
#include "image/Image.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace steps {

namespace {

constexpr int kThumbnailRole = Qt::UserRole + 2;

QImage ToQImage(const image::Image& img) {
    if (img.Width() <= 0 || img.Height() <= 0) return {};
    // This QImage constructor only wraps the given pixels, so copy() is needed to give the row a
    // picture that stays valid after the source image is gone.
    return QImage(img.Data(), img.Width(), img.Height(), static_cast<qsizetype>(img.Stride()),
                  QImage::Format_RGB888)
        .copy();
}

class TileDelegate : public QStyledItemDelegate {
public:
    TileDelegate(CTemplateListBox* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(r, selected ? QColor(0x80, 0xC5, 0x90) : QColor(0xD0, 0xD0, 0xD0));
        const QImage thumb = index.data(kThumbnailRole).value<QImage>();
        // Leaves room for the label below. In a 160x120 tile the area is 152x88; a 400x300
        // thumbnail scales to 117x88 and is drawn 17 pixels in from the area's left edge.
        const QRect area = r.adjusted(4, 8, -4, -24);
        if (!thumb.isNull()) {
            QSize s = thumb.size();
            s.scale(area.size(), Qt::KeepAspectRatio);
            p->drawImage(
                QRect(area.left() + (area.width() - s.width()) / 2,
                      area.top() + (area.height() - s.height()) / 2, s.width(), s.height()),
                thumb);
        } else {
            p->setPen(QColor(0x40, 0x40, 0x40));
            p->drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
                        QObject::tr("No preview picture"));
        }
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(Qt::black, 1, Qt::DotLine));
            p->drawRect(r.adjusted(1, 1, -2, -2));
        }
        const QRect label(r.left() + 10, r.bottom() - 20, r.width() - 20, 20);
        p->setPen(Qt::black);
        // Row 0 named Blue reads "01.Blue". The name is inserted last, so a percent sign in it is
        // not taken for a placeholder.
        const QString text = QStringLiteral("%1.%2")
                                 .arg(index.row() + 1, 2, 10, QLatin1Char('0'))
                                 .arg(index.data(Qt::DisplayRole).toString());
        p->drawText(label, Qt::AlignCenter | Qt::TextSingleLine,
                    option.fontMetrics.elidedText(text, Qt::ElideRight, label.width()));
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Read from the list on each call, so a new item size also applies to rows whose stored
        // size hint is older.
        return list_->ItemSize();
    }

private:
    CTemplateListBox* list_;
};

}  // namespace

CTemplateListBox::CTemplateListBox(QWidget* parent) : QListWidget(parent) {
    // The list is the delegate's parent and deletes it; setItemDelegate() does not take ownership.
    setItemDelegate(new TileDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::Box);
    setAccessibleName(tr("Templates"));
}

void CTemplateListBox::SetItemSize(int width, int height) {
    itemSize_ = QSize(width, height);
    doItemsLayout();
}

// Appends one tile; a null template adds no row. A template without a thumbnail is still listed,
// with a tooltip and painted text in place of the picture.
void CTemplateListBox::AddTemplate(CThemeTemplateClassItem* item) {
    if (!item) return;
    auto* row = new QListWidgetItem(QString::fromStdString(item->GetDisplayName()), this);
    row->setData(kItemRole, QVariant::fromValue(static_cast<void*>(item)));
    // The thumbnail is made once, when the template is listed.
    if (const image::Image* thumb = item->GetThumbnail()) {
        row->setData(kThumbnailRole, ToQImage(*thumb));
    } else {
        row->setToolTip(tr("The preview picture of this template cannot be read."));
    }
    row->setSizeHint(itemSize_);
}

// Null for a row outside the list, since item() returns null there.
CThemeTemplateClassItem* CTemplateListBox::TemplateAt(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? static_cast<CThemeTemplateClassItem*>(it->data(kItemRole).value<void*>()) : nullptr;
}

// Searches from the top by pointer, not by name; -1 when the template is not listed.
int CTemplateListBox::RowOf(const CThemeTemplateClassItem* t) const {
    for (int i = 0; i < count(); ++i) {
        if (TemplateAt(i) == t) return i;
    }
    return -1;
}

}  // namespace steps
