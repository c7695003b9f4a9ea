/*
 * Keeps a table from class name to creator function and answers Qt's accessibility requests from
 * it; an unknown class or a null object yields null.
 */
#include "widgets/core/AccessibleFactory.h"

#include <QAccessible>
#include <QHash>
#include <QMetaObject>

namespace app {

namespace {

QHash<QString, AccessibleCreator>& Creators() {
    static QHash<QString, AccessibleCreator> creators;
    return creators;
}

QAccessibleInterface* Create(const QString& className, QObject* object) {
    const auto it = Creators().constFind(className);
    return it == Creators().cend() || !object ? nullptr : (*it)(object);
}

}  // namespace

void RegisterAccessibleFactory(const QMetaObject* meta, AccessibleCreator create) {
    // The static initialiser installs the factory once, however many controls register; repeated
    // registrations only replace their entry.
    static const bool installed = [] {
        QAccessible::installFactory(&Create);
        return true;
    }();
    (void)installed;
    Creators().insert(QString::fromLatin1(meta->className()), create);
}

}  // namespace app
