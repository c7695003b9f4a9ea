#include "document/ThemeStrips.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kClassicThemes = 57;
// Rows of the classic theme table with a strip: "Film", "Thumbnail Roll", "Thumbnail at
// bottom", "Thumbnail Style 2", "Page with all thumbnail" and the second "Thumbnail at bottom".
constexpr int kStripRows[] = {10, 18, 20, 21, 22, 26};

}  // namespace

bool ClassicThemeHasThumbnails(int themeId) {
    int row = themeId % kClassicThemes;
    if (row < 0) row += kClassicThemes;
    return std::find(std::begin(kStripRows), std::end(kStripRows), row) != std::end(kStripRows);
}
