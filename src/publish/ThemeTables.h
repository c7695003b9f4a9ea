#pragma once

// The built-in tables of the classic themes and decorations. The theme catalogue lists its
// themes in the same order, so a project's theme number is an index into the first table.

struct _FRAME_THEME_INFO {
    int nFrameId;    // FRAME clip of the theme's controls
    int nPageColor;  // HTML page colour, 0xRRGGBB
    char szName[101];
};

struct _DECORATION_INFO {
    int nNameId;      // string id of the decoration's name
    int nDecorateId;  // DECORATE clip; 0 for none
    double dAlpha;    // alpha multiplier of the clip
};

inline constexpr int kFrameThemeCount = 57;
inline constexpr int kDecorationCount = 10;

// Placed in every classic movie.
inline constexpr int kFrameBaseClipId = 165;
inline constexpr int kFrameLoaderClipId = 239;

extern const _FRAME_THEME_INFO g_FrameThemeInfo[kFrameThemeCount];
extern const _DECORATION_INFO g_DecorationInfo[kDecorationCount];

namespace publish {

// A theme number from a project, reduced into the theme table; negative numbers wrap around
// like positive ones instead of indexing before the table.
int NormalizeThemeIndex(int themeId);

// A decoration number reduced modulo the table size; a negative remainder means no decoration.
int NormalizeDecorationIndex(int decorationId);

const _FRAME_THEME_INFO& FrameThemeFor(int themeId);
const _DECORATION_INFO& DecorationFor(int decorationId);

}  // namespace publish
