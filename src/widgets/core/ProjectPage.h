#pragma once

namespace app {

// A page that shows values of the project. The shell reaches every such page through this
// interface (registered in the window registry beside the page's window), so a page it
// expects and cannot find is an error it can report, not a call that silently goes nowhere.
class IProjectPage {
public:
    IProjectPage() = default;
    IProjectPage(const IProjectPage&) = delete;
    IProjectPage& operator=(const IProjectPage&) = delete;
    // Leaves the window registry, so that the page is never reached half destroyed.
    virtual ~IProjectPage();

    // Shows the project's values.
    virtual void LoadPageFromProject() = 0;
    // Puts what the page shows into the project; marks the project modified when a value the
    // project file keeps has changed.
    virtual void StorePageToProject() = 0;
    // Commits an edit still open in the page (a value typed but not yet confirmed).
    virtual void EndPageEdit() {}
};

}  // namespace app
