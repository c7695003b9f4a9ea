/*
 * Describes several custom controls to assistive technology through one adapter class. A factory
 * checks the object's type, returns null for a different one, and otherwise builds a
 * CAccessibleControl with a role and plain function pointers for name, value and press. The
 * adapter calls these with its widget on each query and caches nothing, so the answers follow the
 * control's present state. What the functions do not cover goes to QAccessibleWidget.
 */
#include "widgets/controls/AccessibleControl.h"

#include <QAbstractButton>

#include "widgets/controls/ColorPickerButton.h"
#include "widgets/controls/GradientLabel.h"
#include "widgets/controls/HyperlinkCtrl.h"
#include "widgets/controls/IconButton.h"
#include "widgets/controls/StatusLabel.h"
#include "widgets/controls/TextProgressCtrl.h"

namespace app {

namespace {

QString WithoutMnemonic(QString text) {
    // "&Save" reads "Save"; "&&" stays one "&".
    for (int i = 0; i < text.size(); ++i) {
        // After a removal the next character slides into place i and the loop steps over it, which
        // is how the second "&" of a pair survives: "R&&D" becomes "R&D".
        if (text[i] == QLatin1Char('&')) text.remove(i, 1);
    }
    return text;
}

// Buttons that may show only a picture: their text, else their tooltip.
QString ButtonName(const QWidget* w) {
    // The cast has no check of its own; it relies on the factories, which pair this function only
    // with button classes.
    const auto* button = static_cast<const QAbstractButton*>(w);
    const QString text = WithoutMnemonic(button->text());
    return text.isEmpty() ? button->toolTip() : text;
}

void ClickButton(QWidget* w) {
    static_cast<QAbstractButton*>(w)->click();
}

}  // namespace

CAccessibleControl::CAccessibleControl(QWidget* widget, QAccessible::Role role, TextOf name,
                                       TextOf value, Press press)
    : QAccessibleWidget(widget, role), name_(name), value_(value), press_(press) {}

QString CAccessibleControl::text(QAccessible::Text t) const {
    // A name set by the owner skips the computed one and is left to the base class. The value
    // below has no such override.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && name_) {
        return name_(widget());
    }
    if (t == QAccessible::Value && value_) {
        return value_(widget());
    }
    return QAccessibleWidget::text(t);
}

QStringList CAccessibleControl::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    // Press comes first in the list, ahead of the base class's actions, and is offered only while
    // the widget is enabled.
    if (press_ && widget()->isEnabled()) names.prepend(pressAction());
    return names;
}

void CAccessibleControl::doAction(const QString& action) {
    if (action == pressAction() && press_) {
        // Tested again because the widget may have been disabled since the names were listed. The
        // action counts as handled either way and does not reach the base class.
        if (widget()->isEnabled()) press_(widget());
        return;
    }
    QAccessibleWidget::doAction(action);
}

// The name is the label's text and the value is the URL, so a user can learn where the link leads
// before pressing it.
QAccessibleInterface* CreateAccessibleHyperlink(QObject* object) {
    auto* link = qobject_cast<CHyperlinkCtrl*>(object);
    if (!link) return nullptr;
    return new CAccessibleControl(
        link, QAccessible::Link,
        [](const QWidget* w) { return static_cast<const QLabel*>(w)->text(); },
        [](const QWidget* w) { return static_cast<const CHyperlinkCtrl*>(w)->GetURL(); },
        [](QWidget* w) { static_cast<CHyperlinkCtrl*>(w)->Open(); });
}

// There is no value function, so a value query falls through to the base class.
QAccessibleInterface* CreateAccessibleIconButton(QObject* object) {
    auto* button = qobject_cast<CIconButton*>(object);
    return button ? new CAccessibleControl(button, QAccessible::Button, &ButtonName, nullptr,
                                           &ClickButton)
                  : nullptr;
}

QAccessibleInterface* CreateAccessibleColorPicker(QObject* object) {
    auto* picker = qobject_cast<CColorPickerButton*>(object);
    if (!picker) return nullptr;
    return new CAccessibleControl(
        picker, QAccessible::Button, &ButtonName,
        [](const QWidget* w) {
            // COLORREF is 0x00BBGGRR.
            const COLORREF c = static_cast<const CColorPickerButton*>(w)->crColor;
            // Red sits in the lowest byte: 0x000080FF gives red 255, green 128 and blue 0,
            // reported as "#ff8000".
            return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                          static_cast<int>((c >> 16) & 0xFF))
                .name();
        },
        &ClickButton);
}

QAccessibleInterface* CreateAccessibleStatusLabel(QObject* object) {
    auto* label = qobject_cast<CStatusLabel*>(object);
    return label ? new CAccessibleControl(label, QAccessible::StatusBar,
                                          [](const QWidget* w) {
                                              // The status text serves as the name; with no value
                                              // or press function, the label offers no action of
                                              // its own.
                                              return static_cast<const CStatusLabel*>(w)->GetText();
                                          })
                 : nullptr;
}

QAccessibleInterface* CreateAccessibleGradientLabel(QObject* object) {
    auto* label = qobject_cast<CGradientLabel*>(object);
    return label
               ? new CAccessibleControl(label, QAccessible::StaticText,
                                        [](const QWidget* w) {
                                            return static_cast<const CGradientLabel*>(w)->GetText();
                                        })
               : nullptr;
}

QAccessibleInterface* CreateAccessibleTextProgress(QObject* object) {
    auto* bar = qobject_cast<CTextProgressCtrl*>(object);
    if (!bar) return nullptr;
    return new CAccessibleControl(
        bar, QAccessible::ProgressBar,
        [](const QWidget* w) { return static_cast<const CTextProgressCtrl*>(w)->DisplayText(); },
        [](const QWidget* w) {
            // The value is the bare position, such as "42", without a range or percent sign; the
            // displayed text is already the name.
            return QString::number(static_cast<const CTextProgressCtrl*>(w)->GetPos());
        });
}

}  // namespace app
