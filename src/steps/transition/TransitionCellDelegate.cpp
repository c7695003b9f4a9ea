/*
 * Paints one effect cell in layers: the background picture, the effect's icon over it, then the
 * wrapped text below. The work sits in PaintCell, which needs only a painter and a corner, so it
 * can draw into a view or into a separate pixmap. paint() adds what belongs to a view: the
 * option's font, the selection state and the focus frame.
 */
#include "steps/transition/TransitionCellDelegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include "steps/transition/TransitionListModel.h"
#include "widgets/core/Skin.h"

namespace steps {

namespace {
constexpr int kNormalCellPicture = 340;
constexpr int kSelectedCellPicture = 341;

// `text` laid out in `width` with word wrap; the last line that fits ends with an ellipsis when
// more text follows.
QStringList WrapWithEllipsis(const QString& text, const QFontMetrics& fm, int width, int lines) {
    QStringList out;
    QString rest = text;
    while (!rest.isEmpty() && out.size() < lines) {
        // The last permitted line takes all the remaining text and is elided; text that already
        // fits comes back from elidedText unchanged. With `lines` at 1 this happens at once,
        // without a search for a break.
        if (out.size() == lines - 1 || fm.horizontalAdvance(rest) <= width) {
            out << fm.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        int cut = rest.size();
        while (cut > 0 && fm.horizontalAdvance(rest.left(cut)) > width) {
            // Steps back one space at a time until the part before it fits. The cut excludes the
            // space itself, which trimmed() then removes from the rest.
            cut = rest.lastIndexOf(QLatin1Char(' '), cut - 1);
            if (cut <= 0) break;
        }
        if (cut <= 0) {  // one long word: cut it where it stops fitting
            // At least one character is taken even if it is wider than the cell, since an empty
            // cut would leave `rest` unchanged.
            cut = 1;
            while (cut < rest.size() && fm.horizontalAdvance(rest.left(cut + 1)) <= width) ++cut;
        }
        out << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    return out;
}
}  // namespace

TransitionCellDelegate::TransitionCellDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      normal_(app::LoadSkinPixmap(kNormalCellPicture)),
      selected_(app::LoadSkinPixmap(kSelectedCellPicture)) {}

void TransitionCellDelegate::PaintCell(QPainter& p, QPoint topLeft, const QModelIndex& index,
                                       bool selected) const {
    const QRect cell(topLeft, QSize(kCellWidth, kCellHeight));
    const QPixmap& back = selected ? selected_ : normal_;
    if (!back.isNull()) {
        p.drawPixmap(cell, back);
    } else {
        // Without the skin picture a flat colour still tells a selected cell from a normal one.
        p.fillRect(cell, selected ? QColor(0x3b, 0x6e, 0xa5) : QColor(0xe4, 0xe9, 0xef));
    }
    const QImage picture = index.data(TransitionListModel::kPictureRole).value<QImage>();
    if (!picture.isNull()) {
        p.drawImage(QRect(topLeft + QPoint(2, 2), QSize(kCellWidth - 4, kCellHeight - 4)), picture);
    }
    const QRect textRect(topLeft.x(), topLeft.y() + kCellHeight, kCellWidth, kTextHeight);
    const QFontMetrics fm(p.font());
    // The number of lines follows from the font: a height of 15 gives 36 / 15 = 2 lines, and a
    // height of 40 gives 0, which is raised to 1.
    const QStringList lines = WrapWithEllipsis(index.data(Qt::DisplayRole).toString(), fm,
                                               kCellWidth, std::max(1, kTextHeight / fm.height()));
    p.setPen(Qt::black);
    int y = textRect.top();
    for (const QString& line : lines) {
        p.drawText(QRect(textRect.left(), y, kCellWidth, fm.height()), Qt::AlignHCenter, line);
        y += fm.height();
    }
}

void TransitionCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // PaintCell changes the pen, and the painter is shared with the view's other cells.
    painter->save();
    painter->setFont(option.font);
    PaintCell(*painter, option.rect.topLeft(), index, option.state & QStyle::State_Selected);
    if (option.state & QStyle::State_HasFocus) {
        QPen pen(QColor(0x3b, 0x6e, 0xa5), 1, Qt::DotLine);
        painter->setPen(pen);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so
        // shrinking it by one keeps the frame inside the cell.
        painter->drawRect(QRect(option.rect.topLeft(), QSize(kCellWidth, kCellHeight + kTextHeight))
                              .adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QSize TransitionCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {kCellWidth, kCellHeight + kTextHeight};
}

}  // namespace steps
