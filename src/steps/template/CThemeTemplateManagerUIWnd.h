#pragma once

#include "platform/Colorref.h"
#include "widgets/core/ProjectPage.h"
#include "widgets/swfview/SwfView.h"

#include <QPointer>
#include <QRect>
#include <QTabWidget>

#include <memory>
#include <vector>

class CAlbumProject;
class CThemeTemplateItem;
class CThemeTemplateManager;

namespace steps {

class CThemeTemplatePropWnd;

// The template property editor: one property grid per parameter group of the current
// template, in tabs named by the groups. Edits go straight into the template items. Three
// items are tied to the project: 9011 (background colour), 9012 (default transition duration)
// and 9013 (default show duration); as a project page it stores and loads those three.
class CThemeTemplateManagerUIWnd : public QTabWidget, public app::IProjectPage {
    Q_OBJECT
public:
    CThemeTemplateManagerUIWnd(CThemeTemplateManager* manager, CAlbumProject* project,
                               QWidget* parent = nullptr);
    ~CThemeTemplateManagerUIWnd() override;

    Q_INVOKABLE int RebuildGrids();
    Q_INVOKABLE void EndActiveEdit();
    Q_INVOKABLE int OnTabChanged(int tab);
    // Project to items 9011-9013 (also after every rebuild), and back: the store takes only
    // the items the user changed since they showed the project.
    Q_INVOKABLE void LoadProjectValues();
    app::PageStore StoreProjectValues();
    void LoadPageFromProject() override { LoadProjectValues(); }
    app::PageStore StorePageToProject() override { return StoreProjectValues(); }
    void EndPageEdit() override { EndActiveEdit(); }
    // A movie chosen in a file property plays over `globalRect`; an empty path hides it.
    Q_INVOKABLE void ShowSwfPreview(const QRect& globalRect, const QString& path);
    Q_INVOKABLE void HideSwfPreview();

    int GridCount() const { return static_cast<int>(grids_.size()); }
    CThemeTemplatePropWnd* Grid(int index) const;
    app::SwfView* SwfPreview() const { return swf_; }
    const QString& SwfPreviewPath() const { return swfPath_; }

protected:
    bool event(QEvent* e) override;

private:
    class TreeWatch;

    CThemeTemplatePropWnd* AddGrid();
    // The template's items are about to go: every grid lets go of them at once.
    void ReleaseItems();
    void RememberSpecial(CThemeTemplatePropWnd* grid);
    void Refresh(CThemeTemplateItem* item);
    // A duration item's seconds; 2 when its value is not a number.
    static long Duration(const CThemeTemplateItem& item);

    // What items 9011-9013 last showed of the project.
    struct ShownValues {
        app::Shown<COLORREF> color;
        app::Shown<long> transition, show;
    };

    CThemeTemplateManager* manager_;
    CAlbumProject* project_;
    std::vector<CThemeTemplatePropWnd*> grids_;  // children; the list only grows
    CThemeTemplateItem* colorItem_ = nullptr;
    CThemeTemplateItem* transitionItem_ = nullptr;
    CThemeTemplateItem* showItem_ = nullptr;
    ShownValues shown_;
    QPointer<app::SwfView> swf_;
    QString swfPath_;
    std::unique_ptr<TreeWatch> treeWatch_;
};

}  // namespace steps
