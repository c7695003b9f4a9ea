#include "app/ProjectPages.h"

#include "app/StepPages.h"
#include "widgets/core/UIDataManager.h"

namespace app {

namespace {

const QStringList kClassicThemePages = {QStringLiteral("CDialogThemeOption"),
                                        QStringLiteral("CDialogThemeTemplate"),
                                        QStringLiteral("CDialogThemeMusic")};
const QStringList kTemplateThemePages = {QStringLiteral("CThemeTemplateManagerUIWnd"),
                                         QStringLiteral("CDialogStepThemeNewBkMusic")};
const QString kPublishPage = QStringLiteral("CDlgPublish");

}  // namespace

QStringList StoredPageKeys(int themeStyle) {
    QStringList keys;
    // The options page first: the theme page then sets the photo size from the movie size the
    // options page has just stored.
    if (IsRealStepPage(StepPage::Theme)) {
        keys << (themeStyle == 1 ? kTemplateThemePages : kClassicThemePages);
    }
    if (IsRealStepPage(StepPage::Publish)) keys << kPublishPage;
    return keys;
}

QStringList LoadedPageKeys() {
    QStringList keys;
    // The theme page locks the options page's size fields after both show the project.
    if (IsRealStepPage(StepPage::Theme)) {
        keys << QStringLiteral("CDialogThemeOption") << QStringLiteral("CDialogThemeMusic")
             << QStringLiteral("CDialogThemeTemplate") << kTemplateThemePages;
    }
    if (IsRealStepPage(StepPage::Publish)) keys << kPublishPage;
    return keys;
}

QStringList TitlePageKeys() {
    QStringList keys;
    if (IsRealStepPage(StepPage::Theme)) keys << QStringLiteral("CDialogThemeOption");
    if (IsRealStepPage(StepPage::Publish)) keys << kPublishPage;
    return keys;
}

void EndPageEdits() {
    CUIDataManager& registry = GetUIDataManager();
    for (const QStringList& keys :
         {kTemplateThemePages, kClassicThemePages, QStringList{kPublishPage}}) {
        for (const QString& key : keys) {
            if (IProjectPage* page = registry.LookupProjectPage(key)) page->EndPageEdit();
        }
    }
}

PagesStored StorePages(int themeStyle) {
    EndPageEdits();
    PagesStored result;
    // A page that refuses a value does not keep the others from storing what they can.
    for (const QString& key : StoredPageKeys(themeStyle)) {
        if (IProjectPage* page = GetUIDataManager().LookupProjectPage(key)) {
            const PageStore stored = page->StorePageToProject();
            if (stored.refused && result.refusedPage.isEmpty()) {
                result.refusedPage = key;
                result.reason = stored.reason;
            }
        } else {
            result.missing << key;
        }
    }
    return result;
}

QStringList LoadPages(const QStringList& keys) {
    QStringList missing;
    for (const QString& key : keys) {
        if (IProjectPage* page = GetUIDataManager().LookupProjectPage(key)) {
            page->LoadPageFromProject();
        } else {
            missing << key;
        }
    }
    return missing;
}

}  // namespace app
