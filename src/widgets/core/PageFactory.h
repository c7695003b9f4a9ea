#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace app {

// Pages that hold pages built in other folders (the theme step holds the music and template
// pages, the photo step the transition page) create them by name through this table, so no
// page folder includes another. The shell fills the table at start-up; it alone knows every
// page.
using PageFactory = std::function<QWidget*(QWidget* parent)>;

// A second registration under a name replaces the first.
void RegisterPageFactory(const QString& name, PageFactory factory);
// A new page made by the factory registered under `name`, or null when none is.
QWidget* CreateRegisteredPage(const QString& name, QWidget* parent);
// Forgets every factory (tests start from an empty table).
void ClearPageFactories();

}  // namespace app
