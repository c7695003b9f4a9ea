#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace app {

// The process-wide name-to-window map through which pages and panels find each other at the
// moment of use. It does not own the windows; a window that has been destroyed is never
// returned (its entry reads as missing).
class CUIDataManager {
public:
    CUIDataManager() = default;
    virtual ~CUIDataManager() = default;
    CUIDataManager(const CUIDataManager&) = delete;
    CUIDataManager& operator=(const CUIDataManager&) = delete;

    // Keys are compared exactly. A second registration under a key replaces the first.
    void RegisterWindow(QString key, QWidget* window);
    // The window under `key`, or null when the key was never registered or its window is gone.
    QWidget* LookupWindow(const QString& key) const;

    // The window under `key` as the class the caller expects for that key; null when missing
    // or of another class.
    template <typename T>
    T* Lookup(const QString& key) const {
        return qobject_cast<T*>(LookupWindow(key));
    }

    // Forgets every entry (tests start each case from an empty map).
    void Clear() { windowMap.clear(); }

private:
    QHash<QString, QPointer<QWidget>> windowMap;
};

CUIDataManager& GetUIDataManager();

}  // namespace app
