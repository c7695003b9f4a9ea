/*
 * Keeps the numbered texts in one process-wide hash that callers fill before they read it.
 */
#include "widgets/core/StringTable.h"

#include <QHash>

namespace app {

namespace {

QHash<int, QString>& Table() {
    static QHash<int, QString> table;
    return table;
}

}  // namespace

QString LoadResString(int id) {
    return Table().value(id);
}

void AddResStrings(std::initializer_list<std::pair<int, const char*>> strings) {
    for (const auto& [id, text] : strings) {
        // A number added twice keeps the later text.
        Table().insert(id, QString::fromUtf8(text));
    }
}

}  // namespace app
