/*
 * Lets the user pick a colour from a popup of 20 cells or a full colour dialog and posts the
 * choice to the button's parent. The cells' colours and recency ranks are process-wide, so a
 * colour added through one button also shows in the popups of others. A click runs a modal popup
 * on the stack; it yields a cell index, and the button then reads the colour from the shared
 * palette. Both ways of choosing update the ranks before the popup is accepted.
 */
#include "widgets/controls/ColorPickerButton.h"

#include "widgets/controls/AccessibleControl.h"
#include "widgets/core/AccessibleFactory.h"

#include "widgets/core/WindowMessage.h"

#include <QApplication>
#include <QColorDialog>
#include <QGridLayout>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr std::array<COLORREF, 20> kInitialPalette = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
    0xC0C0C0, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF,
    0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
// Ranks match the palette index by index. Cell 10 starts at rank 20, so the first new colour from
// "Other..." replaces it; cell 9 then ages from 19 to 20 and becomes next in line.
constexpr std::array<std::uint8_t, 20> kInitialRanks = {1,  3,  5,  7,  9,  11, 13, 15, 17, 19,
                                                        20, 18, 16, 14, 12, 10, 8,  6,  4,  2};

const QColor kGrey(0x80, 0x80, 0x80);

// One cell of the popup: a flat button painted in its palette colour.
class CColorCell : public QPushButton {
public:
    CColorCell(int index, QWidget* parent) : QPushButton(parent), index_(index) {
        setFixedSize(18, 18);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("cell%1").arg(index));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        painter.fillRect(rect().adjusted(1, 1, -1, -1), Qt::white);
        // The shared palette is read at paint time, so a replaced colour needs no call to the
        // cell. The insets leave 14 by 14 pixels of colour.
        painter.fillRect(rect().adjusted(2, 2, -2, -2), ToQColor(g_PickerPalette[index_]));
        if (underMouse()) {
            painter.setPen(QColor(0x2F, 0x6A, 0xA8));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    int index_;
};

}  // namespace

std::array<COLORREF, 20> g_PickerPalette = kInitialPalette;
std::array<std::uint8_t, 20> g_PickerRanks = kInitialRanks;

void ResetPickerPalette() {
    g_PickerPalette = kInitialPalette;
    g_PickerRanks = kInitialRanks;
}

// Moving up just the ranks below the chosen one keeps them a permutation. On the initial ranks,
// choosing cell 1 (rank 3) turns ranks 1 and 2 of cells 0 and 19 into 2 and 3, then cell 1 gets 1.
// An index outside 0 to 19 changes nothing.
void PickerRecencyUpdate(int k) {
    if (k < 0 || k >= 20) return;
    const std::uint8_t rank = g_PickerRanks[k];
    for (auto& r : g_PickerRanks) {
        if (r < rank) ++r;
    }
    g_PickerRanks[k] = 1;
}

// Leaves the ranks alone: the caller must pass the result to PickerRecencyUpdate, as OnOther does.
// Otherwise the replaced cell would stay at rank 20 and the next new colour would overwrite it.
int PickerCellForOtherColor(COLORREF c) {
    // Looking for the colour first avoids a duplicate cell and the needless loss of an older
    // colour.
    for (int i = 0; i < 20; ++i) {
        if (g_PickerPalette[i] == c) return i;
    }
    for (int i = 0; i < 20; ++i) {
        if (g_PickerRanks[i] == 20) {
            g_PickerPalette[i] = c;
            return i;
        }
    }
    return 0;  // unreachable while the ranks are a permutation
}

QColor ToQColor(COLORREF c) {
    return QColor(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

COLORREF ToColorref(const QColor& c) {
    return platform::MakeColorref(static_cast<std::uint8_t>(c.red()),
                                  static_cast<std::uint8_t>(c.green()),
                                  static_cast<std::uint8_t>(c.blue()));
}

// ---- Popup

CColorPickerPopup::CColorPickerPopup(CColorPickerButton* button, ColorChooser chooser)
    : QDialog(button, Qt::Popup), button_(button), chooser_(std::move(chooser)) {
    setObjectName(QStringLiteral("colorPickerPopup"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int k = 0; k < kCellCount; ++k) {
        auto* cell = new CColorCell(k, this);
        grid->addWidget(cell, k / 5, k % 5);
        connect(cell, &QPushButton::clicked, this, [this, k] { OnCell(k); });
    }
    layout->addLayout(grid);
    auto* other = new QPushButton(QStringLiteral("Other..."), this);
    other->setObjectName(QStringLiteral("other"));
    other->setAutoDefault(false);
    connect(other, &QPushButton::clicked, this, &CColorPickerPopup::OnOther);
    layout->addWidget(other);
}

// Adds the height and width itself because QRect::bottom() and right() fall one pixel short of the
// edge. On a 1920 by 1080 screen at the origin, with a button at (1880, 1040) of height 24 and a
// popup of 110 by 150, 1064 + 150 passes 1080, so y becomes 890; x becomes 1810.
QPoint CColorPickerPopup::Placement(const QRect& button, const QSize& popup, const QRect& screen) {
    QPoint at(button.left(), button.top() + button.height());
    if (at.y() + popup.height() > screen.top() + screen.height()) {
        at.setY(button.top() - popup.height());
    }
    if (at.x() + popup.width() > screen.left() + screen.width()) {
        at.setX(screen.left() + screen.width() - popup.width());
    }
    return at;
}

void CColorPickerPopup::showEvent(QShowEvent* event) {
    // The size must be settled first, because Placement compares it with the screen.
    adjustSize();
    const QRect buttonRect(button_->mapToGlobal(QPoint(0, 0)), button_->size());
    QScreen* screen = button_->screen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1 << 20, 1 << 20);
    move(Placement(buttonRect, size(), screenRect));
    QDialog::showEvent(event);
}

void CColorPickerPopup::OnCell(int k) {
    nSelected = k;
    PickerRecencyUpdate(k);
    accept();
}

void CColorPickerPopup::OnOther() {
    // An empty chooser counts as a cancel.
    const std::optional<QColor> chosen = chooser_ ? chooser_(this) : std::nullopt;
    if (!chosen) return;  // the popup stays open
    nSelected = PickerCellForOtherColor(ToColorref(*chosen));
    PickerRecencyUpdate(nSelected);
    accept();
}

// ---- Button

CColorPickerButton::CColorPickerButton(QWidget* parent, int controlId)
    : QPushButton(parent), nControlId(controlId), chooser_([](QWidget* owner) {
          const QColor c = QColorDialog::getColor(Qt::black, owner, QStringLiteral("Color"));
          return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
      }) {
    RegisterAccessibleFactory(&CColorPickerButton::staticMetaObject, &CreateAccessibleColorPicker);
    connect(this, &QPushButton::clicked, this, &CColorPickerButton::RunPopup);
}

QSize CColorPickerButton::sizeHint() const {
    return {48, 24};
}

bool CColorPickerButton::RunPopup() {
    CColorPickerPopup popup(this, chooser_);
    if (popup.exec() != QDialog::Accepted || popup.Selected() < 0) return false;
    // OnOther may have just put a new colour into the selected cell, so the palette is read after
    // the popup has finished.
    crColor = g_PickerPalette[popup.Selected()];
    update();
    if (QWidget* owner = parentWidget()) {
        // The event is queued, so the parent handles it later from the event loop; Qt owns and
        // deletes it.
        QCoreApplication::postEvent(owner,
                                    new WindowMessageEvent(WM_COLOR_PICKED, crColor, nControlId));
    }
    return true;
}

void CColorPickerButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    int left = 0, top = 0, right = width(), bottom = height();
    const bool pressed = isDown();
    const bool disabled = !isEnabled();

    painter.setPen(kGrey);
    if (!pressed) {
        painter.drawLine(left, bottom - 1, left, top);
        painter.drawLine(left, top, right - 1, top);
        painter.drawLine(right - 1, top, right - 1, bottom - 1);
        painter.drawLine(right - 1, bottom - 1, left, bottom - 1);
    } else {
        painter.drawLine(left, bottom - 1, left, top);
        painter.drawLine(left, top, right - 1, top);
        // Shifts the edges that later drawing measures from, so the swatch, separator and focus
        // dots move one pixel right and down.
        ++left, ++top, ++right, ++bottom;
    }

    // Separator before the arrow.
    painter.setPen(Qt::white);
    painter.drawLine(right - 10, top + 4, right - 10, bottom - 5);
    painter.setPen(kGrey);
    painter.drawLine(right - 11, top + 4, right - 11, bottom - 5);

    // The arrow: rows of five, three and one pixels.
    const int y = bottom / 2;
    painter.setPen(disabled ? kGrey : QColor(Qt::black));
    // At the hinted width of 48, unpressed, the rows cover x 40 to 44, 41 to 43 and 42.
    painter.drawLine(right - 8, y - 1, right - 4, y - 1);
    painter.drawLine(right - 7, y, right - 5, y);
    painter.drawPoint(right - 6, y + 1);
    if (disabled) {
        painter.setPen(Qt::white);
        painter.drawPoint(right - 4, y - 1);
        painter.drawPoint(right - 5, y);
        painter.drawPoint(right - 6, y + 1);
    }

    if (!disabled) {
        // Both corners are inclusive: at 48 by 24, unpressed, the swatch covers x 5 to 32 and y 4
        // to 19.
        const QRect swatch(QPoint(left + 5, top + 4), QPoint(right - 16, bottom - 5));
        painter.fillRect(swatch, ToQColor(crColor));
        painter.setPen(Qt::black);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    }

    if (hasFocus()) {
        painter.setPen(Qt::black);
        for (int x = left + 3; x < right - 4; x += 2) {
            painter.drawPoint(x, top + 3);
            painter.drawPoint(x, bottom - 4);
        }
        for (int yy = top + 3; yy < bottom - 4; yy += 2) {
            painter.drawPoint(left + 3, yy);
            painter.drawPoint(right - 4, yy);
        }
    }
}

}  // namespace app
