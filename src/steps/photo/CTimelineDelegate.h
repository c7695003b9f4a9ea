#pragma once

#include <QStyledItemDelegate>

#include <functional>
#include <string>

#include "image/PhotoListNode.h"

class CAlbumProject;

namespace steps {

class CTimelineListCtrl;

// Draws the timeline's cells: frame, thumbnail fitted into its box (turned by the photo's
// rotation), transition icon, durations and label. A thumbnail not yet cached is asked for
// through `requestThumbnail` and drawn when it arrives; painting never decodes a photo.
class CTimelineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using ThumbnailRequest = std::function<void(const std::string& path)>;

    CTimelineDelegate(CTimelineListCtrl* list, CAlbumProject& project, ThumbnailRequest request);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // One cell at `origin`: frame image `frame`, then the photo's parts (none without a record).
    void DrawCell(QPainter& p, QPoint origin, int frame, const _PHOTO_LIST_NODE* node,
                  const QString& label) const;

private:
    void DrawThumbnail(QPainter& p, QPoint origin, const _PHOTO_LIST_NODE& node) const;
    void DrawTransitionIcon(QPainter& p, QPoint origin, const _PHOTO_LIST_NODE& node) const;
    void DrawDurations(QPainter& p, QPoint origin, const _PHOTO_LIST_NODE& node) const;

    CTimelineListCtrl* list_;
    CAlbumProject& project_;
    ThumbnailRequest request_;
};

// Paints one of the timeline's frame images into the 223 x 130 cell at `cell`.
void DrawTimelineFrame(QPainter& p, const QRect& cell, int frame);

}  // namespace steps
