/*
 * Presents a strip of painted buttons as a tool bar with one accessible child per button. The
 * buttons are not widgets, so child() makes a small interface object for an index on first
 * request, registers it with QAccessible and remembers its id in children_. These objects keep
 * only a weak pointer and an index and ask the strip for everything else, so they follow its
 * changes. The destructor deletes the registered children along with the strip's own interface.
 */
#include "widgets/controls/AccessibleImageButtonStrip.h"

#include <QAccessibleActionInterface>

#include "widgets/controls/ImageButtonStrip.h"

namespace app {

namespace {

// One button of a strip. It holds the strip weakly: the strip may go while a screen reader
// still has the button, which then answers as invalid.
class CAccessibleStripButton : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The index must not be negative, since isValid() tests only the upper end; child() checks the
    // range before it creates a button.
    CAccessibleStripButton(CImageButtonStrip* strip, int index) : strip_(strip), index_(index) {}

    // Validity is worked out on each call: a button whose index falls off the end when the strip
    // shrinks turns invalid, and becomes valid again if the strip grows back.
    bool isValid() const override { return strip_ && index_ < strip_->ButtonCount(); }
    // There is no QObject behind a single button; its place in the tree comes from parent() and
    // window().
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return strip_ && strip_->window() ? strip_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return strip_ ? QAccessible::queryAccessibleInterface(strip_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        switch (t) {
            case QAccessible::Name: {
                // What the eye reads on the button; a button that shows only a picture is
                // named by its tooltip.
                const QString caption = strip_->ButtonCaption(index_);
                return caption.isEmpty() ? strip_->ButtonText(index_) : caption;
            }
            case QAccessible::Description:
                // For a button without a caption this is the same text as its name.
                return strip_->ButtonText(index_);
            default:
                return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        // Only the part inside the strip counts: in a strip 100 pixels wide, a button 24 wide at x
        // = 90 is reported 10 wide. One lying wholly outside gives an empty rectangle, which
        // state() turns into invisible.
        const QRect r = strip_->ButtonRect(index_).intersected(strip_->rect());
        return QRect(strip_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // Either the button's own flag or a disabled strip disables it, and a disabled button is
        // not focusable either.
        s.disabled = strip_->ButtonInfo(index_).bEnabled == 0 || !strip_->isEnabled();
        s.invisible = !strip_->isVisible() || rect().isEmpty();
        s.focusable = !s.disabled;
        // The strip keeps a focus index of its own, so that index counts as focus only while the
        // strip widget has the keyboard focus.
        s.focused = strip_->hasFocus() && strip_->FocusIndex() == index_;
        s.pressed = strip_->PressedIndex() == index_;
        s.hotTracked = strip_->HoverIndex() == index_;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast to the action base is needed: with two base classes that part can lie at a
        // different address from this, and a void pointer cannot be adjusted later.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        if (!isValid()) return {};
        return {pressAction(), setFocusAction()};
    }
    void doAction(const QString& name) override {
        if (!isValid()) return;
        if (name == pressAction()) {
            strip_->PressButton(index_);
        } else if (name == setFocusAction()) {
            strip_->setFocus(Qt::OtherFocusReason);
            // Set after the widget focus, so this button is the final choice even if taking the
            // focus selects one by itself.
            strip_->SetFocusIndex(index_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<CImageButtonStrip> strip_;
    int index_;
};

}  // namespace

CAccessibleImageButtonStrip::CAccessibleImageButtonStrip(CImageButtonStrip* strip)
    : QAccessibleWidget(strip, QAccessible::ToolBar) {}

CAccessibleImageButtonStrip::~CAccessibleImageButtonStrip() {
    // Registered interfaces belong to QAccessible's cache and would stay there after the strip's
    // interface had gone, so they are removed by id here.
    for (const QAccessible::Id id : std::as_const(children_)) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

CImageButtonStrip* CAccessibleImageButtonStrip::Strip() const {
    return static_cast<CImageButtonStrip*>(widget());
}

int CAccessibleImageButtonStrip::childCount() const {
    return Strip() ? Strip()->ButtonCount() : 0;
}

QAccessibleInterface* CAccessibleImageButtonStrip::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    // The same index gives the same object again, so a client can compare interfaces and no second
    // one is registered for a button.
    if (const auto it = children_.constFind(index); it != children_.cend()) {
        return QAccessible::accessibleInterface(*it);
    }
    auto* button = new CAccessibleStripButton(Strip(), index);
    children_.insert(index, QAccessible::registerAccessibleInterface(button));
    return button;
}

int CAccessibleImageButtonStrip::indexOfChild(const QAccessibleInterface* iface) const {
    // Searching the buttons made so far is enough, because a button not yet handed out cannot be
    // asked about. If the strip shrinks from 5 buttons to 3, the one remembered for index 4 gives
    // -1.
    for (auto it = children_.cbegin(); it != children_.cend(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == iface) {
            return it.key() < childCount() ? it.key() : -1;
        }
    }
    return -1;
}

QAccessibleInterface* CAccessibleImageButtonStrip::childAt(int x, int y) const {
    CImageButtonStrip* strip = Strip();
    if (!strip) return nullptr;
    // The point comes in screen coordinates, while the button rectangles are relative to the
    // strip. Where rectangles overlap, the lowest index wins; a point between buttons gives null.
    const QPoint local = strip->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < strip->ButtonCount(); ++i) {
        if (strip->ButtonRect(i).contains(local)) return child(i);
    }
    return nullptr;
}

QAccessibleInterface* CAccessibleImageButtonStrip::focusChild() const {
    CImageButtonStrip* strip = Strip();
    // A negative focus index means that no button is chosen; child() rejects one that is too high.
    if (!strip || !strip->hasFocus() || strip->FocusIndex() < 0) return nullptr;
    return child(strip->FocusIndex());
}

QString CAccessibleImageButtonStrip::text(QAccessible::Text t) const {
    return QAccessibleWidget::text(t);
}

QAccessibleInterface* CreateAccessibleImageButtonStrip(QObject* object) {
    auto* strip = qobject_cast<CImageButtonStrip*>(object);
    return strip ? new CAccessibleImageButtonStrip(strip) : nullptr;
}

}  // namespace app
