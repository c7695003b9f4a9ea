#pragma once

// Which classic themes show a thumbnail strip. The project's strip flag follows its theme, so
// a project never asks a strip theme for no thumbnails or a plain theme for an empty strip.
bool ClassicThemeHasThumbnails(int themeId);
