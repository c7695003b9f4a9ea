#pragma once

#include <string>
#include <vector>

// The classic theme catalogue "theme/theme.xml" of the program folder: one record per theme,
// in theme-number order (the order of the publisher's theme table).
struct _THEME_DATA {
    std::string name;         // at most 99 characters
    std::string description;  // at most 1023 characters
    std::string previewPath;  // the preview picture; empty when the entry names none
    int bThumbnails = 0;
    int bFixedSize = 0;
    // Meaningful only for a fixed-size theme; a fixed-size entry that leaves them out keeps
    // the standard 640 x 480 movie with photos at the movie size.
    int nWidth = 640;
    int nHeight = 480;
    int nPhotoWidth = 640;
    int nPhotoHeight = 480;
};

struct ThemeCatalogue {
    std::vector<_THEME_DATA> entries;
    // One line on why the list is empty; empty when all is well.
    std::string problem;
};

// Entries beyond this are not read: a damaged count cannot make the page allocate without end.
inline constexpr int kMaxThemeEntries = 1000;

ThemeCatalogue ReadThemeCatalogue(const std::string& appFolder);

// The ten decoration names, in decoration-number order.
inline constexpr int kDecorationNameCount = 10;
const char* DecorationName(int number);
