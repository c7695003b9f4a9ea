/*
 * Turns a left-button drag on the bar into one distance, sent through sizerMoved. A press stores
 * the start point and the pointer limits and puts a tracking widget on the parent; moves shift
 * only that widget, and the panes keep their places until the page answers the signal. Release,
 * Escape and loss of focus all end in CancelDrag, but only a release emits. Pointer positions stay
 * in the bar's own coordinates, which works because the code here leaves the bar still during a
 * drag.
 */
#include "widgets/controls/SizerBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace app {

namespace {

// A grip of five raised dots along the bar.
QPixmap MakeGrip(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const bool across = width > height;
    // The dots start at 5, 15, 25, 35 and 45, which fills a grip 50 pixels long. White goes first,
    // one pixel down and right, so the darker dot covers all but its lower right edge.
    for (int i = 0; i < 5; ++i) {
        const int along = 5 + i * 10;
        const QPoint at = across ? QPoint(along, height / 2 - 1) : QPoint(width / 2 - 1, along);
        painter.fillRect(QRect(at + QPoint(1, 1), QSize(2, 2)), Qt::white);
        painter.fillRect(QRect(at, QSize(2, 2)), QColor(0x8F, 0xA6, 0xBF));
    }
    return QPixmap::fromImage(image);
}

}  // namespace

// The bar that follows the pointer while dragging, drawn over the page by the sizer bar.
class CSizerTrack : public QWidget {
public:
    // The parent is the bar's parent, not the bar, so the tracking widget can be drawn outside the
    // bar's rectangle.
    CSizerTrack(CSizerBar* bar, QWidget* parent) : QWidget(parent), bar_(bar) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("sizerTrack"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        bar_->DrawBar(painter, rect());
    }

private:
    CSizerBar* bar_;
};

// Both grips are made up front because the orientation is unknown until the bar has a size.
CSizerBar::CSizerBar(QWidget* parent, int controlId)
    : QWidget(parent),
      nControlId(controlId),
      bmpGripVert(MakeGrip(9, 50)),
      bmpGripHorz(MakeGrip(50, 9)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    qRegisterMetaType<app::SizerMove>();
}

// The tracking widget is a child of the bar's parent, so it would outlive a bar destroyed in
// mid-drag. If the parent has already deleted it, the QPointer is null and the delete does
// nothing.
CSizerBar::~CSizerBar() {
    delete track_;
}

void CSizerBar::SetPanes(QWidget* previous, QWidget* next) {
    previous_ = previous;
    next_ = next;
}

bool CSizerBar::IsHorizontal() {
    if (nHorizontal < 0) {
        // With no size yet the answer is a provisional false and nHorizontal stays -1, so a later
        // call can still decide.
        if (width() <= 0 && height() <= 0) return false;
        nHorizontal = height() < width() ? 1 : 0;
        setCursor(nHorizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    }
    return nHorizontal == 1;
}

void CSizerBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Called for its side effect: the first real size fixes the orientation and the cursor.
    IsHorizontal();
}

QPoint CSizerBar::Project(QPoint p) {
    return IsHorizontal() ? QPoint(0, p.y()) : QPoint(p.x(), 0);
}

// std::clamp needs its low bound not above its high one. When the panes' limits cross, std::max
// raises the high bound to the low one, so left and top win.
QPoint CSizerBar::Clamp(QPoint p) const {
    return {
        std::clamp(p.x(), rcConstrain.left(), std::max(rcConstrain.left(), rcConstrain.right())),
        std::clamp(p.y(), rcConstrain.top(), std::max(rcConstrain.top(), rcConstrain.bottom()))};
}

// Example for a vertical bar 6 wide at x 200: the previous pane starts at 0 with widths 100 to
// 500, the next one ends at 500 with minimum 150 and no maximum. The bar must stay between 100 and
// 350. Grabbed at x 2, the pointer may go from 100 - 200 + 2 = -98 to 350 - 200 - 4 = 146.
QRect CSizerBar::ConstrainRect(QPoint grab) const {
    // Edges as the layout rule uses them: right and bottom are exclusive.
    struct Edges {
        int left, top, right, bottom;
    };
    auto edges = [](const QRect& r) {
        return Edges{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    };
    Edges limit{0, 0, 0, 0};
    if (previous_ && next_) {
        const Edges p = edges(previous_->geometry());
        const Edges n = edges(next_->geometry());
        const QSize pMin = previous_->minimumSize(), pMax = previous_->maximumSize();
        const QSize nMin = next_->minimumSize(), nMax = next_->maximumSize();
        limit.left = std::max(p.left + pMin.width(), n.right - nMax.width());
        limit.top = std::max(p.top + pMin.height(), n.bottom - nMax.height());
        limit.right = std::min(p.left + pMax.width(), n.right - nMin.width());
        limit.bottom = std::min(p.top + pMax.height(), n.bottom - nMin.height());
    } else if (parentWidget()) {
        limit = edges(parentWidget()->rect());
    }
    // Into the bar's coordinates, then allow for the bar's thickness and the grab point.
    const QPoint origin = pos();
    const Edges bar = edges(QRect(QPoint(0, 0), size()));
    const int left = limit.left - origin.x() + (grab.x() - bar.left);
    const int top = limit.top - origin.y() + (grab.y() - bar.top);
    const int right = limit.right - origin.x() - (bar.right - grab.x());
    const int bottom = limit.bottom - origin.y() - (bar.bottom - grab.y());
    // Built from two corner points, so right() and bottom() return exactly these values to Clamp.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void CSizerBar::DrawBar(QPainter& painter, const QRect& rect) {
    // A dark veil of the button face: clearly over the page, and gone without a trace.
    QColor face = palette().color(QPalette::Button);
    face = face.darker(170);
    face.setAlpha(140);
    painter.fillRect(rect, face);
}

void CSizerBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || bDragging || !parentWidget()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    bDragging = true;
    ptStart = ptPrevious = Project(p);
    rcBar = geometry();
    delete track_;
    track_ = new CSizerTrack(this, parentWidget());
    track_->setGeometry(rcBar);
    track_->show();
    track_->raise();
    // Must be read before setFocus below moves the focus here. The bar needs the focus to receive
    // Escape, and CancelDrag hands it back.
    hwndPrevFocus = QApplication::focusWidget();
    setFocus(Qt::MouseFocusReason);
    rcConstrain = ConstrainRect(p);
}

void CSizerBar::mouseMoveEvent(QMouseEvent* event) {
    if (!bDragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Clamp comes first: it may shift the coordinate across the bar, and Project then sets that
    // one to 0.
    const QPoint point = Project(Clamp(event->position().toPoint()));
    rcBar.translate(point - ptPrevious);
    if (track_) track_->setGeometry(rcBar);
    ptPrevious = point;
}

void CSizerBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!bDragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint point = Project(Clamp(event->position().toPoint()));
    // The drag is closed before the signal goes out, so a page laying out its panes finds no
    // tracking widget and IsDragging() false.
    CancelDrag();
    SizerMove move;
    move.controlId = nControlId;
    move.x = point.x() - ptStart.x();
    move.y = point.y() - ptStart.y();
    emit sizerMoved(move);
}

void CSizerBar::keyPressEvent(QKeyEvent* event) {
    if (bDragging && event->key() == Qt::Key_Escape) {
        CancelDrag();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CSizerBar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (bDragging) CancelDrag();
}

void CSizerBar::CancelDrag() {
    if (!bDragging) return;
    // Cleared before the focus moves, since that calls focusOutEvent, which would otherwise enter
    // here again.
    bDragging = false;
    delete track_;
    track_ = nullptr;
    if (hwndPrevFocus) {
        hwndPrevFocus->setFocus(Qt::OtherFocusReason);
    } else {
        clearFocus();
    }
}

void CSizerBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const bool horizontal = IsHorizontal();
    if (horizontal) {
        painter.fillRect(rect(), QColor::fromRgb(kHorizontalFill));
    } else {
        QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
        gradient.setColorAt(0.0, QColor::fromRgba(kVerticalTop));
        gradient.setColorAt(1.0, QColor::fromRgba(kVerticalBottom));
        painter.fillRect(rect(), gradient);
    }
    const QPixmap& grip = horizontal ? bmpGripHorz : bmpGripVert;
    painter.drawPixmap((width() - grip.width()) / 2, (height() - grip.height()) / 2, grip);
}

}  // namespace app
