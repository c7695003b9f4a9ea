/*
 * Shows the current template's parameter groups as tabs of property grids and keeps three of the
 * items in step with the project. RebuildGrids() fills the grids from the manager's item tree,
 * notes the three special items and loads the project's values into them; StoreProjectValues()
 * takes back what was changed. The grids and the three pointers refer to items the manager owns,
 * so TreeWatch has them dropped before the tree changes, and they stay empty until the next
 * rebuild. One movie view, shared by all grids, floats above the tabs for file properties.
 */
#include "steps/template/CThemeTemplateManagerUIWnd.h"

#include "document/AlbumProject.h"
#include "document/template/TemplateValue.h"
#include "document/template/ThemeTemplateManager.h"
#include "steps/template/CThemeTemplatePropModel.h"
#include "steps/template/CThemeTemplatePropWnd.h"
#include "steps/template/TemplatePropertyKinds.h"
#include "steps/template/TemplateStepMessages.h"
#include "widgets/core/UIDataManager.h"
#include "widgets/core/WindowMessage.h"
#include "widgets/swfview/SwfView.h"

#include <QFileInfo>
#include <QTabBar>
#include <QTreeView>

namespace steps {

// Told by the template manager before it deletes or refills the items the grids show.
class CThemeTemplateManagerUIWnd::TreeWatch final : public CThemeTemplateTreeListener {
public:
    // Registered for exactly as long as this object lives. The manager must not be null and must
    // outlive the watch, because the destructor calls it again.
    TreeWatch(CThemeTemplateManager* manager, CThemeTemplateManagerUIWnd* owner)
        : manager_(manager), owner_(owner) {
        manager_->AddTreeListener(this);
    }
    ~TreeWatch() { manager_->RemoveTreeListener(this); }
    TreeWatch(const TreeWatch&) = delete;
    TreeWatch& operator=(const TreeWatch&) = delete;

    void TemplateTreeAboutToChange() override { owner_->ReleaseItems(); }

private:
    CThemeTemplateManager* manager_;
    CThemeTemplateManagerUIWnd* owner_;
};

CThemeTemplateManagerUIWnd::CThemeTemplateManagerUIWnd(CThemeTemplateManager* manager,
                                                       CAlbumProject* project, QWidget* parent)
    : QTabWidget(parent), manager_(manager), project_(project) {
    setObjectName(QStringLiteral("CThemeTemplateManagerUIWnd"));
    app::GetUIDataManager().RegisterProjectPage(QStringLiteral("CThemeTemplateManagerUIWnd"), this);
    setAccessibleName(tr("Template properties"));
    setDocumentMode(false);
    setUsesScrollButtons(true);
    setTabsClosable(false);
    connect(this, &QTabWidget::currentChanged, this, [this](int tab) {
        // Leaving a tab ends the edit of the tab left behind.
        for (int i = 0; i < GridCount(); ++i) {
            if (i != tab) OnTabChanged(i);
        }
    });
    // The watch is in place before the first rebuild, so the grids never hold items without being
    // told of a change to the tree.
    if (manager_) treeWatch_ = std::make_unique<TreeWatch>(manager_, this);
    RebuildGrids();
}

CThemeTemplateManagerUIWnd::~CThemeTemplateManagerUIWnd() {
    // Unregistered first, so the manager cannot call ReleaseItems() on a window that is being
    // taken apart.
    treeWatch_.reset();
    HideSwfPreview();
}

void CThemeTemplateManagerUIWnd::ReleaseItems() {
    // The posted notice rebuilds the grids later; until then they show nothing.
    colorItem_ = transitionItem_ = showItem_ = nullptr;
    HideSwfPreview();
    for (CThemeTemplatePropWnd* grid : grids_) grid->Release();
}

CThemeTemplatePropWnd* CThemeTemplateManagerUIWnd::Grid(int index) const {
    if (index < 0 || index >= GridCount()) return nullptr;
    return grids_[static_cast<std::size_t>(index)];
}

// Makes an empty, hidden grid and wires its signals once; RebuildGrids() reuses it for later
// templates, so the connections must not be made again there.
CThemeTemplatePropWnd* CThemeTemplateManagerUIWnd::AddGrid() {
    auto* grid =
        new CThemeTemplatePropWnd(manager_ ? manager_->GetAppFolder() : std::string(), this);
    grid->setObjectName(QStringLiteral("grid%1").arg(GridCount() + 1));
    grid->hide();
    connect(grid->Model(), &CThemeTemplatePropModel::propertyChanged, this,
            [this](CThemeTemplateItem* item) {
                // The same item may show on another grid's row (a joined group row).
                for (CThemeTemplatePropWnd* g : grids_) g->Model()->ItemChangedOutside(item);
                // An edit in a grid goes into the template item at once, but the project must
                // still be marked as changed.
                if (project_) project_->SetModified(1);
            });
    connect(grid->Description(), &CPropDescription::moviePreview, this,
            [this](const QString& path, const QRect& rect) {
                if (path.isEmpty()) {
                    HideSwfPreview();
                } else {
                    ShowSwfPreview(rect, path);
                }
            });
    grids_.push_back(grid);
    return grid;
}

// Grids are reused, not deleted. Going from a template with five groups to one with three leaves
// five grids, of which the last two are emptied and have no tab. Without a manager or a root there
// are no groups, and the widget ends up with no tabs.
int CThemeTemplateManagerUIWnd::RebuildGrids() {
    CThemeTemplateItem_Root* root = manager_ ? manager_->GetRoot() : nullptr;
    const int groups = root ? root->GetSubItemCount() : 0;
    while (GridCount() < groups) AddGrid();
    {
        // Signals are blocked so that removing tabs does not run the tab change handler, which
        // would end edits on grids whose items may already be gone. removeTab() does not delete
        // the page, so the grids survive.
        const QSignalBlocker quiet(this);
        while (count() > 0) removeTab(0);
    }
    // Cleared before the scan, so a template that lacks one of the special items leaves a null
    // pointer, which loading and storing then skip.
    colorItem_ = transitionItem_ = showItem_ = nullptr;
    HideSwfPreview();
    for (CThemeTemplatePropWnd* grid : grids_) grid->RemoveAll();
    for (int i = 0; i < groups; ++i) {
        CThemeTemplatePropWnd* grid = grids_[static_cast<std::size_t>(i)];
        CThemeTemplateItem_Group* group = root->GetGroup(i);
        if (!group) continue;
        for (int c = 0; c < group->GetSubItemCount(); ++c) {
            grid->Model()->AddCategory(group->GetCategory(c));
        }
        grid->View()->expandAll();
        RememberSpecial(grid);
        const QString name = QString::fromStdString(group->display_name);
        const int tab = addTab(grid, name);
        setTabToolTip(tab, name);
        grid->setAccessibleName(name);
    }
    // The items of a template just loaded show the project's background and durations, which
    // the template does not change.
    LoadProjectValues();
    return 1;
}

// Called for one grid after another, so if two items share a category the last one found is the
// one tied to the project.
void CThemeTemplateManagerUIWnd::RememberSpecial(CThemeTemplatePropWnd* grid) {
    for (CThemeTemplateItem* item : grid->Model()->Items()) {
        switch (item->item_category) {
            case tplui::kProjectBackgroundItem:
                colorItem_ = item;
                break;
            case tplui::kTransitionDurationItem:
                transitionItem_ = item;
                break;
            case tplui::kShowDurationItem:
                showItem_ = item;
                break;
            default:
                break;
        }
    }
}

void CThemeTemplateManagerUIWnd::EndActiveEdit() {
    // Whatever editor is open, on whichever grid, takes its text over and closes.
    for (CThemeTemplatePropWnd* grid : grids_) {
        // The visible grid is told to end its edit even when it reports no open editor.
        if (grid->OpenEditor() || grid == currentWidget()) grid->EndEdit();
    }
}

int CThemeTemplateManagerUIWnd::OnTabChanged(int tab) {
    if (CThemeTemplatePropWnd* grid = Grid(tab)) grid->EndEdit();
    return 1;
}

void CThemeTemplateManagerUIWnd::Refresh(CThemeTemplateItem* item) {
    for (CThemeTemplatePropWnd* g : grids_) g->Model()->ItemChangedOutside(item);
}

// The conversion result is not checked: the 2 set beforehand stands when the value cannot be
// converted.
long CThemeTemplateManagerUIWnd::Duration(const CThemeTemplateItem& item) {
    long seconds = 2;
    VariantToLong(item.value, seconds, 10);
    return seconds;
}

void CThemeTemplateManagerUIWnd::LoadProjectValues() {
    if (!project_) return;
    // An open editor is closed first; otherwise its old text could be committed later, over the
    // value loaded here.
    EndActiveEdit();
    if (colorItem_) {
        colorItem_->value = static_cast<std::int32_t>(project_->GetBackgroundColor());
        Refresh(colorItem_);
        // What is remembered is read back from the item, by the same conversion the store uses, so
        // an untouched row compares as equal.
        shown_.color.Show(static_cast<COLORREF>(tplui::ColorOf(*colorItem_)));
    }
    int transition = 0;
    int show = 0;
    project_->GetDurations(transition, show);
    if (transitionItem_) {
        transitionItem_->value = static_cast<std::int32_t>(transition);
        Refresh(transitionItem_);
        shown_.transition.Show(Duration(*transitionItem_));
    }
    if (showItem_) {
        showItem_->value = static_cast<std::int32_t>(show);
        Refresh(showItem_);
        shown_.show.Show(Duration(*showItem_));
    }
}

app::PageStore CThemeTemplateManagerUIWnd::StoreProjectValues() {
    if (!project_) return app::PageStore::Stored();
    // Text still being typed is committed first, so that it counts as a change.
    EndActiveEdit();
    // Only what the user changed in the grid: a template without one of the three rows, or a
    // row left alone, keeps the project's value.
    if (colorItem_) {
        const auto color = static_cast<COLORREF>(tplui::ColorOf(*colorItem_));
        if (shown_.color.Changed(color)) {
            project_->SetBackgroundColor(color);
            shown_.color.Show(color);
        }
    }
    int transition = 0;
    int show = 0;
    // SetDurations() takes both values, so both are read first and an unchanged one is handed back
    // as it was. With 5 and 3 in the project and the transition row edited to 8, the call gets 8
    // and 3.
    project_->GetDurations(transition, show);
    if (transitionItem_ && shown_.transition.Changed(Duration(*transitionItem_))) {
        transition = static_cast<int>(Duration(*transitionItem_));
        // The stored value becomes the new reference, so a second store without an edit finds no
        // change.
        shown_.transition.Show(transition);
    }
    if (showItem_ && shown_.show.Changed(Duration(*showItem_))) {
        show = static_cast<int>(Duration(*showItem_));
        shown_.show.Show(show);
    }
    project_->SetDurations(transition, show);
    return app::PageStore::Stored();
}

void CThemeTemplateManagerUIWnd::ShowSwfPreview(const QRect& globalRect, const QString& path) {
    // The rectangle comes in screen coordinates, while the view is a child placed in this widget's
    // own.
    const QRect local(mapFromGlobal(globalRect.topLeft()), globalRect.size());
    // Asking again for the movie already loaded only moves its view, so playback is not restarted.
    // Paths that differ only in case count as the same movie.
    if (swf_ && swfPath_.compare(path, Qt::CaseInsensitive) == 0) {
        swf_->setGeometry(local);
        swf_->raise();
        swf_->update();
        return;
    }
    HideSwfPreview();
    const QFileInfo file(path);
    swf_ = new app::SwfView(this);
    swf_->setObjectName(QStringLiteral("StaticFlash"));
    swf_->setAccessibleName(tr("Movie preview"));
    swf_->setGeometry(local);
    // The view may read the movie's own folder only.
    if (swf_->SetFolder(file.absolutePath())) swf_->LoadMovie(file.fileName());
    swfPath_ = path;
    swf_->raise();
    swf_->show();
}

void CThemeTemplateManagerUIWnd::HideSwfPreview() {
    if (swf_) {
        swf_->hide();
        // Deletion waits for the event loop, but the pointer and path are cleared at once, so a
        // following ShowSwfPreview() makes a new view and does not reuse the dying one.
        swf_->deleteLater();
    }
    swf_ = nullptr;
    swfPath_.clear();
    update();
}

bool CThemeTemplateManagerUIWnd::event(QEvent* e) {
    if (e->type() == app::WindowMessageEvent::EventType()) {
        const auto* m = static_cast<app::WindowMessageEvent*>(e);
        if (m->Msg() == WM_STEP_SHOWWINDOW) {
            // WParam 0 means the step is being hidden, so the open edit is committed; for other
            // values the message is just consumed.
            if (m->WParam() == 0) EndActiveEdit();
            return true;
        }
    }
    return QTabWidget::event(e);
}

}  // namespace steps
