/*
 * Paints the cells of the timeline. paint() picks a frame look from the list's drop state and the
 * selection, fetches the photo record through the model and passes both to DrawCell(), which
 * layers frame, thumbnail, transition icon, durations and label. All positions are fixed
 * rectangles relative to the cell's origin. Thumbnails are taken from a shared cache and requested
 * when missing, while transition icons are loaded during the paint itself and then cached.
 */
#include "steps/photo/CTimelineDelegate.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include "document/AlbumProject.h"
#include "image/ImageCache.h"
#include "platform/AppFolder.h"
#include "steps/photo/CTimelineListCtrl.h"
#include "steps/photo/CTimelineModel.h"
#include "steps/photo/FitIntoBox.h"
#include "steps/photo/QtImage.h"
#include "steps/photo/ThumbnailLoader.h"
#include "steps/photo/TimelineGeometry.h"

namespace steps {

using namespace timeline;

void DrawTimelineFrame(QPainter& p, const QRect& cell, int frame) {
    struct Look {
        QColor fill, border;
        qreal width;
    };
    // Indexed by the frame value, so the rows must stay in the order of the Frame constants, with
    // FrameTransitionDrop as the last.
    static const Look kLooks[] = {
        {QColor(250, 251, 253), QColor(206, 212, 222), 1.0},  // normal
        {QColor(226, 236, 250), QColor(66, 120, 200), 2.0},   // selected
        {QColor(255, 240, 222), QColor(224, 128, 40), 2.0},   // selected at the transition spot
        {QColor(226, 244, 228), QColor(52, 160, 84), 2.5},    // drop target
        {QColor(244, 232, 250), QColor(150, 84, 190), 2.5},   // transition drop target
    };
    // A value outside the table falls back to the normal look.
    const Look& look = kLooks[frame >= 0 && frame <= FrameTransitionDrop ? frame : 0];
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half its width falls outside: with this inset a 2 pixel
    // border just reaches the cell's edge.
    const QRectF r = QRectF(cell).adjusted(1, 1, -1, -1);
    p.setPen(QPen(look.border, look.width));
    p.setBrush(look.fill);
    p.drawRoundedRect(r, 6, 6);
    // The transition column on the left is set off by a faint rule.
    p.setPen(QPen(look.border.lighter(112), 1.0));
    // The half pixel puts the one pixel line squarely on a pixel column; on a whole number
    // antialiasing would smear it over two.
    p.drawLine(QPointF(cell.left() + 57.5, cell.top() + 10),
               QPointF(cell.left() + 57.5, cell.bottom() - 10));
    p.restore();
}

CTimelineDelegate::CTimelineDelegate(CTimelineListCtrl* list, CAlbumProject& project,
                                     ThumbnailRequest request)
    : QStyledItemDelegate(list), list_(list), project_(project), request_(std::move(request)) {}

QSize CTimelineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // QRect::bottom() is the last row inside the rectangle, so one is added to get a height: a
    // rectangle from 0 with height 100 has bottom 99.
    return {kCell.width(), kLabel.bottom() + 1};
}

void CTimelineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    int frame = FrameNormal;
    // The drop highlight is tested first, so a selected cell that is also the drop target shows
    // the drop look.
    if (list_ && list_->DropHighlight() == index.row()) {
        frame = list_->TransitionDropLook() ? FrameTransitionDrop : FrameDrop;
    } else if (option.state & QStyle::State_Selected) {
        frame = list_ && list_->TransitionSpotFlag() ? FrameSpot : FrameSelected;
    }
    // The model passes the record's address as an integer. If the role has no data the value is 0,
    // which becomes a null node.
    const auto* node = reinterpret_cast<const _PHOTO_LIST_NODE*>(
        index.data(CTimelineModel::NodeRole).value<quintptr>());
    DrawCell(*painter, option.rect.topLeft(), frame, node, index.data(Qt::DisplayRole).toString());
}

void CTimelineDelegate::DrawCell(QPainter& p, QPoint origin, int frame,
                                 const _PHOTO_LIST_NODE* node, const QString& label) const {
    DrawTimelineFrame(p, kCell.translated(origin), frame);
    // Without a record the cell is just an empty frame.
    if (!node) return;
    DrawThumbnail(p, origin, *node);
    DrawTransitionIcon(p, origin, *node);
    DrawDurations(p, origin, *node);
    p.save();
    p.setPen(Qt::black);
    const QRect labelRect = kLabel.translated(origin);
    // Four pixels are held back, so a 100 pixel wide label is shortened to fit 96.
    const QString text = p.fontMetrics().elidedText(label, Qt::ElideRight, labelRect.width() - 4);
    p.drawText(labelRect, Qt::AlignCenter | Qt::TextSingleLine, text);
    p.restore();
}

void CTimelineDelegate::DrawThumbnail(QPainter& p, QPoint origin,
                                      const _PHOTO_LIST_NODE& node) const {
    const QRect box = kThumbnailBox.translated(origin);
    const std::string path(image::NodeText(node.szPath));
    // There are three outcomes: null means not loaded yet, an invalid image means decoding failed,
    // and a valid one is drawn.
    const auto thumb = CachedThumbnail(path);
    if (!thumb) {
        // Not loaded yet: a quiet placeholder until the loader reports it.
        p.fillRect(box.adjusted(30, 20, -30, -20), QColor(236, 239, 244));
        // Sent at each paint while the thumbnail is missing, so the callback can receive the same
        // path several times.
        if (request_) request_(path);
        return;
    }
    if (!thumb->IsValid()) return;  // could not be decoded: the box stays empty
    QImage img = ToQImage(*thumb);
    const int angle = node.nRotateAngle;
    if (angle != 0) {
        // An angle that is not a quarter turn leaves the box without a picture.
        if (angle != 90 && angle != 180 && angle != 270) return;
        img = img.transformed(QTransform().rotate(angle));  // a copy; the cache keeps its image
    }
    // Fitting comes after the rotation because a quarter turn swaps the sides: 160 by 120 becomes
    // 120 by 160 and needs another scale.
    const FittedRect fit = FitIntoBox(img.width(), img.height(), box.width(), box.height());
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(box.x() + fit.x, box.y() + fit.y, fit.width, fit.height), img);
    p.restore();
}

void CTimelineDelegate::DrawTransitionIcon(QPainter& p, QPoint origin,
                                           const _PHOTO_LIST_NODE& node) const {
    const QRect r = kTransitionIcon.translated(origin);
    std::shared_ptr<const image::Image> icon;
    if (CImageCache* cache = GetTransitionIconCache()) {
        // Icon files are numbered from one, effects from zero: effect 0 uses "1.png".
        const std::string path = GetAppFolder() + "/transition_effect/" +
                                 std::to_string(node.nTransitionEffect + 1) + ".png";
        icon = cache->Lookup(path, 0, 0);
        if (!icon) {
            // Icons are a few kilobytes each; the first paint loads each once.
            auto loaded = std::make_shared<image::Image>(path, image::ImageType::Png, 1, 60);
            // The result is cached even when loading failed, so a missing file is not read again
            // at each paint while the entry stays cached. The path and both zeros must match the
            // Lookup() call above.
            cache->Add(path, loaded, 0, 0);
            icon = loaded;
        }
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (icon && icon->IsValid()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(r, ToQImage(*icon));
    } else {
        // Without the icon file the effect's number stands in for it.
        p.setPen(QColor(170, 178, 192));
        p.setBrush(QColor(238, 241, 246));
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.setPen(QColor(96, 106, 124));
        p.drawText(r, Qt::AlignCenter, QString::number(node.nTransitionEffect + 1));
    }
    p.restore();
}

void CTimelineDelegate::DrawDurations(QPainter& p, QPoint origin,
                                      const _PHOTO_LIST_NODE& node) const {
    int defTransition = 0, defShow = 0;
    project_.GetDurations(defTransition, defShow);
    // A duration of zero or less means the photo has none of its own: with a project default of 3,
    // a stored 0 shows as 3 and a stored 5 as 5. The show duration follows the same rule.
    const int transition = node.nTransitionDuration > 0 ? node.nTransitionDuration : defTransition;
    const int show = node.nShowDuration > 0 ? node.nShowDuration : defShow;
    p.save();
    p.setPen(QColor(60, 66, 78));
    p.drawText(kTransitionText.translated(origin), Qt::AlignCenter | Qt::TextSingleLine,
               QStringLiteral("%1\"").arg(transition));
    const QRect showBox = kShowBox.translated(origin);
    p.fillRect(showBox, kShowBoxColor);
    p.setPen(Qt::black);
    p.drawText(showBox, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("%1\"").arg(show));
    p.restore();
}

}  // namespace steps
