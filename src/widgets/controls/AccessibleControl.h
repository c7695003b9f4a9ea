#pragma once

#include <QAccessibleWidget>

namespace app {

// A custom-painted or text-less control in the accessibility tree: a fixed role, a name the
// control computes (its caption, text or tooltip), a value, and an optional "Press" action.
// An accessible name the owner set always wins.
class CAccessibleControl : public QAccessibleWidget {
public:
    using TextOf = QString (*)(const QWidget* widget);
    using Press = void (*)(QWidget* widget);

    CAccessibleControl(QWidget* widget, QAccessible::Role role, TextOf name, TextOf value = nullptr,
                       Press press = nullptr);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;

private:
    TextOf name_;
    TextOf value_;
    Press press_;
};

// Factories of the shared controls (registered by each control's constructor).
QAccessibleInterface* CreateAccessibleHyperlink(QObject* object);
QAccessibleInterface* CreateAccessibleIconButton(QObject* object);
QAccessibleInterface* CreateAccessibleColorPicker(QObject* object);
QAccessibleInterface* CreateAccessibleStatusLabel(QObject* object);
QAccessibleInterface* CreateAccessibleGradientLabel(QObject* object);
QAccessibleInterface* CreateAccessibleTextProgress(QObject* object);

}  // namespace app
