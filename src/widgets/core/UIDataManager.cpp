/*
 * Maps names to windows and to project pages. Window pointers clear themselves when the window
 * dies, while the raw page pointers rely on the page's destructor to remove them.
 */
#include "widgets/core/UIDataManager.h"

namespace app {

IProjectPage::~IProjectPage() {
    GetUIDataManager().ForgetProjectPage(this);
}

void CUIDataManager::RegisterWindow(QString key, QWidget* window) {
    windowMap.insert(std::move(key), QPointer<QWidget>(window));
}

QWidget* CUIDataManager::LookupWindow(const QString& key) const {
    const auto it = windowMap.constFind(key);
    return it == windowMap.constEnd() ? nullptr : it->data();
}

void CUIDataManager::RegisterProjectPage(const QString& key, QWidget* window, IProjectPage* page) {
    RegisterWindow(key, window);
    pageMap.insert(key, PageEntry{QPointer<QWidget>(window), page});
}

IProjectPage* CUIDataManager::LookupProjectPage(const QString& key) const {
    const auto it = pageMap.constFind(key);
    // The page pointer is raw, so the tracked window beside it decides whether it may still be
    // handed out.
    if (it == pageMap.constEnd() || it->window.isNull()) return nullptr;
    return it->page;
}

void CUIDataManager::ForgetProjectPage(const IProjectPage* page) {
    for (auto it = pageMap.begin(); it != pageMap.end();) {
        // Compares addresses only, because the caller is a page already in its base destructor.
        if (it->page == page) {
            it = pageMap.erase(it);
        } else {
            ++it;
        }
    }
}

CUIDataManager& GetUIDataManager() {
    static CUIDataManager manager;
    return manager;
}

}  // namespace app
