#pragma once

#include <QString>
#include <QStringList>

class CSettingsStore;

namespace app {

// The recently saved or opened projects, newest first, without duplicates. Kept in the
// settings key "Recent File List" as File1, File2, ...
class CRecentFileList {
public:
    static constexpr int kDefaultSize = 12;
    static constexpr const char* kKeyPath =
        "Software\\Qorvex\\Pictavo Professional\\Recent File List";

    explicit CRecentFileList(int size = kDefaultSize) : size_(size) {}

    // Puts `path` first; an entry already in the list moves up; the oldest falls off.
    void Add(const QString& path);
    void Remove(const QString& path);
    const QStringList& Files() const { return files_; }
    int Size() const { return size_; }

    // Missing, empty or non-text values are skipped; the list stays within its size.
    bool Load(CSettingsStore& store);
    bool Save(CSettingsStore& store) const;
    bool Load();
    bool Save() const;

private:
    int size_;
    QStringList files_;
};

}  // namespace app
