#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <type_traits>

#include "widgets/core/ProjectPage.h"

namespace app {

// The process-wide name-to-window map through which pages and panels find each other at the
// moment of use. It does not own the windows; a window that has been destroyed is never
// returned (its entry reads as missing). Pages that show project values are also entered as
// project pages, which the shell loads and stores through their typed interface.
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

    // The window under `key` as the class the caller expects for that key, or as an interface
    // of a lower layer the window implements; null when missing or of another class.
    template <typename T>
    T* Lookup(const QString& key) const {
        if constexpr (std::is_base_of_v<QObject, T>) {
            return qobject_cast<T*>(LookupWindow(key));
        } else {
            return dynamic_cast<T*>(LookupWindow(key));
        }
    }

    // Enters `page` under `key` as a window and as a project page.
    template <typename Page>
    void RegisterProjectPage(const QString& key, Page* page) {
        RegisterProjectPage(key, static_cast<QWidget*>(page), static_cast<IProjectPage*>(page));
    }
    void RegisterProjectPage(const QString& key, QWidget* window, IProjectPage* page);
    // The project page under `key`; null when none was entered there or its window is gone.
    IProjectPage* LookupProjectPage(const QString& key) const;
    // Removes `page` from every key it was entered under.
    void ForgetProjectPage(const IProjectPage* page);

    // How every page stores what it shows into the project: the shell installs it (which pages,
    // in which order, and what the user is told when one is missing). Pages below the shell
    // that start work from the project (Publish Now!) call StoreProjectPages first; it returns
    // false when the pages could not all be stored, true when stored or when nothing is
    // installed.
    void SetPageStore(std::function<bool()> store) { pageStore_ = std::move(store); }
    bool StoreProjectPages() const { return !pageStore_ || pageStore_(); }

    // Forgets every entry and the page store (tests start each case from an empty map).
    void Clear() {
        windowMap.clear();
        pageMap.clear();
        pageStore_ = nullptr;
    }

private:
    struct PageEntry {
        QPointer<QWidget> window;
        IProjectPage* page = nullptr;
    };

    QHash<QString, QPointer<QWidget>> windowMap;
    QHash<QString, PageEntry> pageMap;
    std::function<bool()> pageStore_;
};

CUIDataManager& GetUIDataManager();

}  // namespace app
