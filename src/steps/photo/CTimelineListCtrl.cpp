#include "steps/photo/CTimelineListCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "steps/photo/TimelineGeometry.h"
#include "widgets/core/DragFormats.h"

namespace steps {

using namespace timeline;

CTimelineListCtrl::CTimelineListCtrl(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("CTimelineListCtrl"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setGridSize(QSize(kSpacingWidth, kSpacingHeight));
    setSpacing(0);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(kSpacingHeight / 3);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    viewport()->setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    autoScrollTimer_.setInterval(kAutoScrollInterval);
    connect(&autoScrollTimer_, &QTimer::timeout, this, &CTimelineListCtrl::AutoScrollTick);
}

void CTimelineListCtrl::SetDropHighlight(int row) {
    if (dropHighlight_ == row) return;
    dropHighlight_ = row;
    viewport()->update();
}

QList<int> CTimelineListCtrl::SelectedRows() const {
    QList<int> rows;
    if (!selectionModel()) return rows;
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CTimelineListCtrl::RowAt(QPoint viewportPos) const {
    const QModelIndex i = indexAt(viewportPos);
    return i.isValid() ? i.row() : -1;
}

void CTimelineListCtrl::paintEvent(QPaintEvent* event) {
    if (model() && model()->rowCount() == 0) {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), Qt::white);
        p.setPen(kHintColor);
        p.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap,
                   tr("Please double-click here or click the \"Add\" button to get started."));
        return;
    }
    QListView::paintEvent(event);
}

void CTimelineListCtrl::mousePressEvent(QMouseEvent* event) {
    transitionSpot_ = false;
    const QModelIndex hit = indexAt(event->position().toPoint());
    if (hit.isValid()) {
        const QPoint inCell = event->position().toPoint() - visualRect(hit).topLeft();
        transitionSpot_ = kTransitionSpot.contains(inCell);
        update(hit);
    }
    QListView::mousePressEvent(event);
    if (transitionSpot_ && hit.isValid()) emit transitionSpotPressed(hit.row());
}

void CTimelineListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (model() && model()->rowCount() == 0) {
        emit emptyAreaDoubleClicked();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void CTimelineListCtrl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        emit deletePressed();
        return;
    }
    QListView::keyPressEvent(event);
}

QPixmap CTimelineListCtrl::SelectionDragImage(QPoint* origin) const {
    // The selected cells on screen, painted where they stand.
    QRect united;
    const QList<int> rows = SelectedRows();
    for (int row : rows) {
        const QRect r = visualRect(model()->index(row, 0)).intersected(viewport()->rect());
        if (!r.isEmpty()) united = united.united(r);
    }
    if (united.isEmpty()) return {};
    QPixmap pix(united.size());
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    for (int row : rows) {
        const QModelIndex i = model()->index(row, 0);
        QRect r = visualRect(i);
        if (!r.intersects(viewport()->rect())) continue;
        QStyleOptionViewItem opt;
        initViewItemOption(&opt);
        opt.rect = r.translated(-united.topLeft());
        opt.state |= QStyle::State_Selected;
        itemDelegateForIndex(i)->paint(&p, opt, i);
    }
    p.end();
    *origin = united.topLeft();
    return pix;
}

void CTimelineListCtrl::startDrag(Qt::DropActions) {
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) return;
    QPoint origin;
    const QPixmap image = SelectionDragImage(&origin);
    if (image.isNull()) return;  // nothing selected on screen: no drag
    auto* mime = new QMimeData;
    QByteArray encoded;
    for (int row : rows) encoded += QByteArray::number(row) + ' ';
    mime->setData(QString::fromLatin1(kRowsMimeType), encoded);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    QPixmap faded(image.size());
    faded.fill(Qt::transparent);
    {
        QPainter p(&faded);
        p.setOpacity(0.7);
        p.drawPixmap(0, 0, image);
    }
    drag->setPixmap(faded);
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - origin);
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

bool CTimelineListCtrl::TransitionDragOver(QDropEvent* event) {
    if (!event->mimeData()->hasFormat(QString::fromLatin1(app::kTransitionEffectMimeType)))
        return false;
    // Only a photo takes an effect: elsewhere the pointer shows that a drop does nothing.
    const int row = RowAt(event->position().toPoint());
    transitionDropLook_ = true;
    SetDropHighlight(row);
    if (row >= 0) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    return true;
}

void CTimelineListCtrl::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (mime->hasFormat(QString::fromLatin1(app::kTransitionEffectMimeType))) {
        // Accepted as a whole so moves keep coming; each move says whether a drop would work.
        TransitionDragOver(event);
        event->accept();
        return;
    }
    if (mime->hasFormat(QString::fromLatin1(kRowsMimeType)) || mime->hasUrls()) {
        event->acceptProposedAction();
        transitionSpot_ = false;
        SetDropHighlight(RowAt(event->position().toPoint()));
    } else {
        event->ignore();
    }
}

void CTimelineListCtrl::dragMoveEvent(QDragMoveEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (TransitionDragOver(event)) {
        UpdateAutoScroll(pos, true);
        return;
    }
    transitionSpot_ = false;
    SetDropHighlight(RowAt(pos));
    UpdateAutoScroll(pos, true);
    event->acceptProposedAction();
}

void CTimelineListCtrl::dragLeaveEvent(QDragLeaveEvent* event) {
    SetDropHighlight(-1);
    UpdateAutoScroll({}, false);
    transitionDropLook_ = false;
    event->accept();
}

void CTimelineListCtrl::dropEvent(QDropEvent* event) {
    const int target = RowAt(event->position().toPoint());
    SetDropHighlight(-1);
    UpdateAutoScroll({}, false);
    const QMimeData* mime = event->mimeData();
    const QString effectFormat = QString::fromLatin1(app::kTransitionEffectMimeType);
    if (mime->hasFormat(effectFormat)) {
        transitionDropLook_ = false;
        bool ok = false;
        const int effect = mime->data(effectFormat).toInt(&ok);
        if (!ok || target < 0) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        emit transitionDropped(target, effect);
        return;
    }
    if (mime->hasFormat(QString::fromLatin1(kRowsMimeType)) && event->source() == this) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        // Ctrl held on release leaves the order as it was.
        if (!(event->modifiers() & Qt::ControlModifier)) emit moveRequested(target);
        return;
    }
    if (mime->hasUrls()) {
        QStringList paths;
        for (const QUrl& url : mime->urls()) {
            if (url.isLocalFile()) paths.append(url.toLocalFile());
        }
        event->acceptProposedAction();
        emit filesDropped(paths, target, event->source() != nullptr);
        return;
    }
    event->ignore();
}

void CTimelineListCtrl::UpdateAutoScroll(QPoint pos, bool dragging) {
    int direction = 0;
    if (dragging) {
        if (pos.y() < kAutoScrollMargin) {
            direction = 1;
        } else if (pos.y() > viewport()->height() - kAutoScrollMargin) {
            direction = 2;
        }
    }
    if (direction == 0) {
        autoScrollTimer_.stop();
        autoScrollDirection_ = 0;
    } else if (autoScrollDirection_ == 0) {
        autoScrollDirection_ = direction;
        autoScrollTimer_.start();
    }
}

void CTimelineListCtrl::AutoScrollTick() {
    verticalScrollBar()->triggerAction(autoScrollDirection_ == 1
                                           ? QAbstractSlider::SliderSingleStepSub
                                           : QAbstractSlider::SliderSingleStepAdd);
}

}  // namespace steps
