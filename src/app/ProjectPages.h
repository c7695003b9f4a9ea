#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The one place that knows which pages show the project's values and in which order they
// store and load. The theme values live on the pages of the project's theme style: the
// classic options, theme and music pages for style 0, the template property window and the
// template-style music page for style 1 (a switch of style copies them across).
//
// A page stores only what the user changed on it since it last showed the project, and the
// shell has a page load again whenever the project changes what it shows elsewhere: a new or
// opened project (LoadPages), the album title taken from the photos' folder (TitlePageKeys).

// The keys of the pages that store, in order, for a theme style.
QStringList StoredPageKeys(int themeStyle);
// The keys of the pages that show a project that was made or opened, in order.
QStringList LoadedPageKeys();
// The keys of the pages that show the album title or the output names it renames.
QStringList TitlePageKeys();

// What storing the pages came to: pages not found, and the first page that refused a value
// (its key and its reason; empty when none refused).
struct PagesStored {
    QStringList missing;
    QString refusedPage;
    QString reason;
    bool Complete() const { return missing.isEmpty() && refusedPage.isEmpty(); }
};

// Every page ends the edit it has open, then the pages of `themeStyle` store what the user
// changed on them.
PagesStored StorePages(int themeStyle);
// The pages under `keys` show the project. Returns the keys of the pages that were not found.
QStringList LoadPages(const QStringList& keys = LoadedPageKeys());
// Every page present ends the edit it has open.
void EndPageEdits();

}  // namespace app
