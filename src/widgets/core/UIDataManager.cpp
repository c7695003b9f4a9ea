#include "widgets/core/UIDataManager.h"

namespace app {

void CUIDataManager::RegisterWindow(QString key, QWidget* window) {
    windowMap.insert(std::move(key), QPointer<QWidget>(window));
}

QWidget* CUIDataManager::LookupWindow(const QString& key) const {
    const auto it = windowMap.constFind(key);
    return it == windowMap.constEnd() ? nullptr : it->data();
}

CUIDataManager& GetUIDataManager() {
    static CUIDataManager manager;
    return manager;
}

}  // namespace app
