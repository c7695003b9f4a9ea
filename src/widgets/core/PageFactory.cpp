/*
 * Keeps one process-wide table from page name to factory and builds a page by calling the factory
 * found there.
 */
#include "widgets/core/PageFactory.h"

#include <QHash>

namespace app {

namespace {
QHash<QString, PageFactory>& Factories() {
    static QHash<QString, PageFactory> factories;
    return factories;
}
}  // namespace

void RegisterPageFactory(const QString& name, PageFactory factory) {
    Factories().insert(name, std::move(factory));
}

QWidget* CreateRegisteredPage(const QString& name, QWidget* parent) {
    const auto it = Factories().constFind(name);
    // An empty function stored under a name counts as unregistered, since calling it would throw.
    return it == Factories().constEnd() || !*it ? nullptr : (*it)(parent);
}

void ClearPageFactories() {
    Factories().clear();
}

}  // namespace app
