#pragma once

#include <QStringList>

namespace app {

// The one place that knows which pages show the project's values and in which order they
// store and load. The theme values live on the pages of the project's theme style: the
// classic options, theme and music pages for style 0, the template property window and the
// template-style music page for style 1 (a switch of style copies them across).

// The keys of the pages that store, in order, for a theme style.
QStringList StoredPageKeys(int themeStyle);
// The keys of the pages that show a project that was made or opened, in order.
QStringList LoadedPageKeys();

// Every page ends the edit it has open, then the pages of `themeStyle` store what they show.
// Returns the keys of the pages that were not found (the others have stored).
QStringList StorePages(int themeStyle);
// The pages show the project. Returns the keys of the pages that were not found.
QStringList LoadPages();
// Every page present ends the edit it has open.
void EndPageEdits();

}  // namespace app
