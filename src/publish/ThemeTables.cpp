/*
 * Holds the fixed rows for classic themes and decorations and turns any project number into a
 * valid row. The lookup functions normalize the number first and return references into these
 * constant tables, which stay valid for the whole run of the program.
 */
#include "publish/ThemeTables.h"

// The row is the theme number, so inserting or reordering rows changes the look of existing
// projects. Clip numbers have gaps and some names occur twice, so neither can stand in for the
// row. A row too few still compiles and leaves a zeroed entry at the end.
const _FRAME_THEME_INFO g_FrameThemeInfo[kFrameThemeCount] = {
    {157, 0xC2CECE, "Page"},
    {158, 0xFFFFFF, "Paper"},
    {159, 0xFFFFFF, "White"},
    {160, 0xFFFFFF, "Stamp"},
    {161, 0xFFFFFF, "Tech"},
    {162, 0xEFEFEF, "Point"},
    {163, 0xFFFFFF, "Pixel"},
    {164, 0xFFFFFF, "Hole"},
    {196, 0xFFFFFF, "Cool"},
    {197, 0xEFEFEF, "Elegance"},
    {198, 0xFFFFFF, "Film"},
    {199, 0xFFFFFF, "Frame"},
    {200, 0xFFFFFF, "Heart"},
    {214, 0xFFFFFF, "Holiday"},
    {215, 0xFFFFFF, "Photo Only"},
    {216, 0xFFFFFF, "Photo w/ Title"},
    {222, 0xFFFFFF, "Control Panel"},
    {223, 0xFFFFFF, "Simple"},
    {235, 0xC2CECE, "Thumbnail Roll"},
    {236, 0xC2CECE, "Leaves"},
    {237, 0xE6DAA6, "Thumbnail at bottom"},
    {240, 0xC2CECE, "Thumbnail Style 2"},
    {241, 0xFFFFFF, "Page with all thumbnail"},
    {243, 0xFFFFFF, "Navigator Icon"},
    {244, 0xFFFFFF, "Photo Album"},
    {245, 0xFFFFFF, "Diao"},
    {246, 0xFFFFFF, "Thumbnail at bottom"},
    {247, 0xFFFFFF, "Home"},
    {249, 0xFFFFFF, "Old Book"},
    {250, 0xFFFFFF, "Specialty"},
    {251, 0xFFFFFF, "Advance Guard"},
    {252, 0xFFFFFF, "Advance Guard1"},
    {253, 0xFFFFFF, "Advance Guard2"},
    {254, 0xFFFFFF, "basketball"},
    {255, 0xFFFFFF, "Ball 2"},
    {256, 0xFFFFFF, "Youth"},
    {257, 0xFFFFFF, "Christmas-2"},
    {258, 0xFFFFFF, "Christmas"},
    {259, 0xFFFFFF, "Decoration"},
    {260, 0xFFFFFF, "Easter"},
    {261, 0xFFFFFF, "Football 1"},
    {262, 0xFFFFFF, "Graduation"},
    {263, 0xFFFFFF, "Happy New Year"},
    {264, 0xFFFFFF, "Vacation-2"},
    {265, 0xFFFFFF, "Vacation-2"},
    {266, 0xFFFFFF, "Heart Frame"},
    {267, 0xFFFFFF, "easter-1"},
    {268, 0xFFFFFF, "wedding4"},
    {269, 0xFFFFFF, "wedding5"},
    {270, 0xFFFFFF, "Sunflower"},
    {271, 0xFFFFFF, "Christmas 3"},
    {272, 0xFFFFFF, "Valentine 5"},
    {273, 0xFFFFFF, "Sky"},
    {274, 0xFFFFFF, "Thanksgiving"},
    {275, 0xFFFFFF, "Wedding3"},
    {277, 0xFFFFFF, "Halo Border"},
    {278, 0x000000, "(none)"},
};

// Row 0 is also where negative remainders land, so it has to remain the entry without a clip.
const _DECORATION_INFO g_DecorationInfo[kDecorationCount] = {
    {57510, 0, 0.0},     // No decoration
    {57511, 184, 0.25},  // Camera
    {57512, 185, 0.3},   // Circle
    {57513, 180, 1.0},   // Red Heart
    {57514, 182, 0.4},   // Line
    {57515, 181, 0.4},   // Jumping Line
    {57516, 183, 0.6},   // Snow Dropping
    {57517, 186, 0.3},   // Arrow Bar
    {57518, 188, 1.0},   // Dropping leaves
    {57519, 189, 1.0},   // Gifts
};

namespace publish {

int NormalizeThemeIndex(int themeId) {
    // The remainder takes the sign of the dividend: 58 gives row 1, while -1 gives -1 and then 56,
    // the "(none)" row.
    int row = themeId % kFrameThemeCount;
    return row < 0 ? row + kFrameThemeCount : row;
}

int NormalizeDecorationIndex(int decorationId) {
    // 13 gives row 3 and -1 gives row 0; unlike themes, negative remainders do not wrap to the
    // end.
    int row = decorationId % kDecorationCount;
    return row < 0 ? 0 : row;
}

const _FRAME_THEME_INFO& FrameThemeFor(int themeId) {
    return g_FrameThemeInfo[NormalizeThemeIndex(themeId)];
}

const _DECORATION_INFO& DecorationFor(int decorationId) {
    return g_DecorationInfo[NormalizeDecorationIndex(decorationId)];
}

}  // namespace publish
