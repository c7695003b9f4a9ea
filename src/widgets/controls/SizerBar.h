#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace app {

// What a finished drag tells the page: which bar moved and by how far.
struct SizerMove {
    static constexpr int kMovedCode = 2;
    int controlId = 0;
    int code = kMovedCode;
    int x = 0;  // horizontal distance (0 for a horizontal bar)
    int y = 0;  // vertical distance (0 for a vertical bar)
};

// The splitter between two panes of a page. The user drags the bar; a tracking bar follows the
// pointer within the limits that keep both panes within their minimum and maximum sizes; on
// release the page is told the distance (sizerMoved) and lays its children out again. Escape
// or losing the focus during a drag cancels it without telling anything. A page connects
// sizerMoved and gives the previous pane that much more room (and the next pane that much less).
class CSizerBar : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kHorizontalFill = 0xFFE0EAF3;
    static constexpr QRgb kVerticalTop = 0xFFF7FAFB;
    static constexpr QRgb kVerticalBottom = 0xFFE0EAF3;

    explicit CSizerBar(QWidget* parent = nullptr, int controlId = 0);
    ~CSizerBar() override;

    // The panes before (left or above) and after the bar; both share the bar's parent.
    void SetPanes(QWidget* previous, QWidget* next);
    int ControlId() const { return nControlId; }

    // Fixed the first time it is asked once the bar has a size: horizontal when it is less
    // tall than wide (a square bar is vertical).
    bool IsHorizontal();
    bool IsDragging() const { return bDragging; }
    // Ends a drag without telling the page.
    void CancelDrag();
    // The tracking bar while dragging (in the parent's coordinates); null when not dragging.
    QWidget* TrackingBar() const { return track_; }

signals:
    void sizerMoved(const app::SizerMove& move);

protected:
    // Paints the tracking bar over `rect`.
    virtual void DrawBar(QPainter& painter, const QRect& rect);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CSizerTrack;
    QPoint Project(QPoint p);
    QPoint Clamp(QPoint p) const;
    // The limits of the pointer during a drag, in the bar's coordinates.
    QRect ConstrainRect(QPoint grab) const;

    int nControlId;
    int nHorizontal = -1;
    bool bDragging = false;
    QPoint ptStart;
    QPoint ptPrevious;
    QRect rcBar;  // the tracking bar, in the parent's coordinates
    QRect rcConstrain;
    QPointer<QWidget> hwndPrevFocus;
    QPointer<QWidget> previous_;
    QPointer<QWidget> next_;
    QPointer<QWidget> track_;
    QPixmap bmpGripVert;
    QPixmap bmpGripHorz;
};

}  // namespace app

Q_DECLARE_METATYPE(app::SizerMove)
