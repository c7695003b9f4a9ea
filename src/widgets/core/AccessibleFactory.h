#pragma once

#include <QAccessibleInterface>
#include <QString>

class QObject;

namespace app {

// How a control of ours shows up in the accessibility tree (AT-SPI through Qt's bridge).
//
// The pattern every window follows:
// - Plain Qt widgets need no code of their own: give an edit its label as buddy
//   (QLabel::setBuddy), a control without visible text an accessible name (its caption or
//   tooltip text), and list items their text or Qt::AccessibleTextRole.
// - A custom-painted control (a strip of buttons, a cell grid) gets a QAccessibleInterface
//   subclass that presents its parts as children with a role, the name the user reads (the
//   caption or tooltip text) and an action ("Press"). Its constructor registers the factory:
//       RegisterAccessibleFactory(&CMyControl::staticMetaObject, &CreateMyAccessible);
//   Registration is once per class; Qt asks the factory for the class and its subclasses.
// - Object-less child interfaces are registered with QAccessible and deleted by the parent
//   interface; they check that their control is still alive before every answer, since a
//   screen reader may ask at any moment, also while the control is going away.
using AccessibleCreator = QAccessibleInterface* (*)(QObject* object);

// Registers `create` for objects of `meta`'s class (and its subclasses). Safe to call again.
void RegisterAccessibleFactory(const QMetaObject* meta, AccessibleCreator create);

}  // namespace app
