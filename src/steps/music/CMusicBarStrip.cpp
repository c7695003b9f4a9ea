/*
 * Gives a strip of painted buttons, which are not widgets of their own, keyboard control and a
 * place in the accessibility tree. SetAccessibleButtons() supplies the buttons and the callback;
 * until then the keys press nothing. The arrow keys move focus_, an index into that list, and the
 * focus rectangle follows it. Space, Enter and an accessibility client's press action all end in
 * Press(), which checks the button before it runs the callback. The accessible objects hold only
 * an index and read the strip's current list on each query.
 */
#include "steps/music/CMusicBarStrip.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <map>
#include <memory>

namespace steps {

namespace {

// One button of the strip in the accessibility tree.
class StripButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    StripButtonAccessible(CMusicBarStrip* strip, int index) : strip_(strip), index_(index) {}

    // An accessibility client may keep this object after the strip is gone or its list has become
    // shorter; the other queries test this before they index the list. The null test must come
    // first, as Count() uses strip_.
    bool isValid() const override { return strip_ != nullptr && index_ < Count(); }
    // No QObject stands behind a single button, so clients reach it through the strip's child().
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return strip_ ? strip_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(strip_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        // The button's name serves as its description too; other kinds of text are empty.
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Description)) return {};
        return strip_->AccessibleButtons()[static_cast<std::size_t>(index_)].name;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = strip_->AccessibleButtons()[static_cast<std::size_t>(index_)].rect;
        // Accessibility works in screen coordinates, while the list holds positions within the
        // strip.
        return QRect(strip_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const int id = strip_->AccessibleButtons()[static_cast<std::size_t>(index_)].id;
        s.disabled = !strip_->IsButtonEnabled(id);
        s.focusable = true;
        // The keyboard focus belongs to the strip, so a button counts as focused only when the
        // strip has it and focus_ points at this button.
        s.focused = strip_->hasFocus() && strip_->FocusIndex() == index_;
        s.invisible = !strip_->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast is needed because the action interface is the second base: its address can
        // differ from this, and a void pointer would not be adjusted later.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && strip_) strip_->Press(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    int Count() const { return static_cast<int>(strip_->AccessibleButtons().size()); }
    // Becomes null by itself when the strip is destroyed.
    QPointer<CMusicBarStrip> strip_;
    int index_;
};

// The strip: a tool bar whose children are its buttons.
class StripAccessible : public QAccessibleWidget {
public:
    explicit StripAccessible(CMusicBarStrip* strip)
        : QAccessibleWidget(strip, QAccessible::ToolBar), strip_(strip) {}
    // The buttons were registered one by one in child(), so they are removed from Qt's registry
    // here, with the strip's own interface.
    ~StripAccessible() override {
        for (const auto& [index, id] : ids_) QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return static_cast<int>(strip_->AccessibleButtons().size()); }
    // A button's interface is made at the first request and kept by index. Later calls return the
    // same pointer, which indexOfChild() relies on when it compares addresses.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        auto it = ids_.find(index);
        if (it == ids_.end()) {
            auto* button = new StripButtonAccessible(strip_, index);
            it = ids_.emplace(index, QAccessible::registerAccessibleInterface(button)).first;
        }
        return QAccessible::accessibleInterface(it->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child) return i;
        }
        return -1;
    }
    QAccessibleInterface* focusChild() const override {
        // With an empty list focus_ is still 0, and child() answers null for it.
        return strip_->hasFocus() ? child(strip_->FocusIndex()) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint p = strip_->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i) {
            if (strip_->AccessibleButtons()[static_cast<std::size_t>(i)].rect.contains(p)) {
                return child(i);
            }
        }
        return nullptr;
    }

private:
    CMusicBarStrip* strip_;
    mutable std::map<int, QAccessible::Id> ids_;
};

QAccessibleInterface* StripFactory(const QString& className, QObject* object) {
    // Qt passes the class name with its namespace. Null for other classes leaves them to other
    // factories.
    if (className == QLatin1String("steps::CMusicBarStrip") && object && object->isWidgetType()) {
        return new StripAccessible(static_cast<CMusicBarStrip*>(object));
    }
    return nullptr;
}

}  // namespace

CMusicBarStrip::CMusicBarStrip(QWidget* parent) : app::CImageButtonStrip(parent) {
    // The static initialiser installs the factory once, when the first strip is made.
    static const bool installed = [] {
        QAccessible::installFactory(StripFactory);
        return true;
    }();
    (void)installed;
    // Tab and a click can both give the strip the focus, which it needs to receive key presses.
    setFocusPolicy(Qt::StrongFocus);
}

void CMusicBarStrip::SetAccessibleButtons(std::vector<Button> list,
                                          std::function<void(int)> press) {
    buttons_ = std::move(list);
    press_ = std::move(press);
    // The old index might lie beyond the end of the new list.
    focus_ = 0;
}

// An index out of range, a missing callback or a disabled button makes this do nothing. The
// callback gets the button's id, not its index.
void CMusicBarStrip::Press(int index) {
    if (index < 0 || index >= static_cast<int>(buttons_.size()) || !press_) return;
    const int id = buttons_[static_cast<std::size_t>(index)].id;
    if (IsButtonEnabled(id)) press_(id);
}

void CMusicBarStrip::keyPressEvent(QKeyEvent* event) {
    const int count = static_cast<int>(buttons_.size());
    switch (event->key()) {
        case Qt::Key_Left:
            // Adding count keeps the result from going negative: with three buttons, 0 becomes (0
            // + 3 - 1) % 3 = 2, the last one. Disabled buttons are not skipped.
            if (count > 0) focus_ = (focus_ + count - 1) % count;
            update();
            break;
        case Qt::Key_Right:
            if (count > 0) focus_ = (focus_ + 1) % count;
            update();
            break;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Press(focus_);
            break;
        default:
            // Other keys go to the base class, and the return skips the focus event below.
            app::CImageButtonStrip::keyPressEvent(event);
            return;
    }
    // Tells accessibility clients which button is current; the child number is the same zero-based
    // index that child() takes. An empty list sends nothing.
    if (focus_ >= 0 && focus_ < count) {
        QAccessibleEvent focusEvent(this, QAccessible::Focus);
        focusEvent.setChild(focus_);
        QAccessible::updateAccessibility(&focusEvent);
    }
}

void CMusicBarStrip::paintEvent(QPaintEvent* event) {
    // The base class paints the buttons first, so that the focus rectangle lies on top of them.
    app::CImageButtonStrip::paintEvent(event);
    if (!hasFocus() || focus_ < 0 || focus_ >= static_cast<int>(buttons_.size())) return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Drawn two pixels inside the button: one of 40 by 27 gets a rectangle of 36 by 23.
    option.rect = buttons_[static_cast<std::size_t>(focus_)].rect.adjusted(2, 2, -2, -2);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void CMusicBarStrip::focusInEvent(QFocusEvent* event) {
    app::CImageButtonStrip::focusInEvent(event);
    // paintEvent() draws the rectangle only while the strip has the focus, so both focus events
    // need a repaint.
    update();
}

void CMusicBarStrip::focusOutEvent(QFocusEvent* event) {
    app::CImageButtonStrip::focusOutEvent(event);
    update();
}

}  // namespace steps
