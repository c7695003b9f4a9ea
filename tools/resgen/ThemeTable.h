#pragma once

#include "Raster.h"

#include <string>
#include <vector>

namespace resgen {

// One line of resources/theme/themes.txt.
struct ThemeEntry {
    int frameId = 0;
    bool inCatalogue = true;  // lines marked '+' make a clip that the catalogue does not list
    std::string name;
    std::string layout;
    Rgb background = 0;
    Rgb background2 = 0;
    Rgb frame = 0;
    Rgb accent = 0;
    Rgb text = 0;
    std::string ornament;
    std::string buttons;
    bool thumbnails = false;
    bool fixedSize = false;
    int width = 0, height = 0, photoWidth = 0, photoHeight = 0;
    std::string description;
};

// Reads the table; false with "file:line: reason" in error on the first bad line.
bool ReadThemeTable(const std::string& path, std::vector<ThemeEntry>& out, std::string& error);

}  // namespace resgen
