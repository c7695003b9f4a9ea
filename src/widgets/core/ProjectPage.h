#pragma once

#include <QString>

#include <utility>

namespace app {

// What a page's store did. A value the project cannot take (a movie size out of range) is
// refused: the project keeps its value, the page keeps what the user typed, and `reason` says
// why, so the way out that stored stops there and tells the user.
struct PageStore {
    static PageStore Stored() { return {}; }
    static PageStore Refused(QString why) { return {true, std::move(why)}; }
    bool refused = false;
    QString reason;
};

// What a page last showed of one project value. A page writes a value back only when the user
// changed it on the page since the page last showed the project: a value the project changed
// elsewhere meanwhile (the album title taken from the photos' folder, a project just opened)
// is never overwritten with the page's older copy.
template <typename T>
class Shown {
public:
    // The page now shows `value` from the project (or the project now holds what it shows).
    void Show(const T& value) { shown_ = value; }
    // Whether the user changed the value to `now` on the page.
    bool Changed(const T& now) const { return now != shown_; }
    const T& Value() const { return shown_; }

private:
    T shown_{};
};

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

    // Shows the project's values; what it shows is what a later store compares with.
    virtual void LoadPageFromProject() = 0;
    // Puts into the project the values the user changed on the page since it last showed the
    // project, and only those; marks the project modified when a value the project file keeps
    // has changed.
    [[nodiscard]] virtual PageStore StorePageToProject() = 0;
    // Commits an edit still open in the page (a value typed but not yet confirmed).
    virtual void EndPageEdit() {}
};

// A page that keeps its own copies of the project's photos (the template preview's slides):
// told when the photos may have changed, it makes them anew before it uses them next.
class IPhotoCopies {
public:
    virtual void SetPhotosPending(int pending) = 0;

protected:
    ~IPhotoCopies() = default;
};

}  // namespace app
