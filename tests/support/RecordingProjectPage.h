#pragma once

// Stands in for the template property window, recording the calls the shell makes on it.

#include "widgets/core/ProjectPage.h"
#include "widgets/core/UIDataManager.h"

#include <QStringList>
#include <QWidget>

namespace testsupport {

class RecordingProjectPage : public QWidget, public app::IProjectPage {
public:
    explicit RecordingProjectPage(QWidget* parent = nullptr) : QWidget(parent) {
        app::GetUIDataManager().RegisterProjectPage(QStringLiteral("CThemeTemplateManagerUIWnd"),
                                                    this);
    }
    void LoadPageFromProject() override { calls << QStringLiteral("load"); }
    app::PageStore StorePageToProject() override {
        calls << QStringLiteral("store");
        return app::PageStore::Stored();
    }
    void EndPageEdit() override { calls << QStringLiteral("end"); }
    QStringList calls;
};

}  // namespace testsupport
