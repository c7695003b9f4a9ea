/*
 * Keeps project paths newest first in memory and copies them to and from a settings store as
 * numbered values. The overloads without a parameter build a registry store on kKeyPath and hand
 * it to the ones that do the work. Add and Remove change only memory, so a change lasts only once
 * Save has run.
 */
#include "app/RecentFileList.h"

#include "platform/RegistryStore.h"

namespace app {

void CRecentFileList::Add(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    files_.removeAll(path);
    files_.prepend(path);
    while (files_.size() > size_) {
        files_.removeLast();
    }
}

void CRecentFileList::Remove(const QString& path) {
    files_.removeAll(path);
}

bool CRecentFileList::Load(CSettingsStore& store) {
    files_.clear();
    if (!store.OpenForRead()) {
        return false;
    }
    // Skipped slots close up: with File1 = a, File2 empty and File3 = b, the list becomes a, b.
    QStringList loaded;
    for (int i = 1; i <= size_; ++i) {
        std::string value;
        if (store.ExchangeString("File" + std::to_string(i), value, false) && !value.empty()) {
            const QString path = QString::fromStdString(value);
            if (!loaded.contains(path)) {
                loaded.append(path);
            }
        }
    }
    files_ = loaded;
    return store.Close();
}

bool CRecentFileList::Save(CSettingsStore& store) const {
    if (!store.OpenForWrite()) {
        return false;
    }
    bool ok = true;
    for (int i = 1; i <= size_; ++i) {
        // Slots past the end are written empty, so entries of a longer list saved earlier do not
        // come back.
        std::string value = i <= files_.size() ? files_[i - 1].toStdString() : std::string();
        // The exchange stands left of &&, so the remaining slots are still written after one
        // fails.
        ok = store.ExchangeString("File" + std::to_string(i), value, true) && ok;
    }
    return store.Close() && ok;
}

bool CRecentFileList::Load() {
    CRegistryStore store(kKeyPath);
    return Load(store);
}

bool CRecentFileList::Save() const {
    CRegistryStore store(kKeyPath);
    return Save(store);
}

}  // namespace app
