#pragma once

#include <string>

// The program folder (read-only data: themes, transitions, templates, clips), without a
// trailing '/': $PICTAVO_APP_FOLDER when set; else, for a program run from the build tree,
// the data folder beside its bin/ folder; else the installed data folder.
std::string GetAppFolder();
