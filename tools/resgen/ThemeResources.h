#pragma once

#include "ThemeTable.h"

#include <string>
#include <vector>

namespace resgen {

// Writes theme_<clip id>.as for every entry: the description the theme library draws from.
bool WriteThemeScripts(const std::vector<ThemeEntry>& themes, const std::string& folder,
                       std::string& error);

// Writes theme.xml and one 4:3 preview picture per catalogue entry (preview_NN.png).
bool WriteThemeCatalogue(const std::vector<ThemeEntry>& themes, const std::string& folder,
                         std::string& error);

// Draws the preview of one theme at width x height.
Raster DrawThemePreview(const ThemeEntry& theme, int width, int height);

}  // namespace resgen
