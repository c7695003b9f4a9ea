#pragma once

#include <string>
#include <vector>

// The program folder (read-only data: themes, transitions, templates, clips, pictures),
// without a trailing '/'. $PICTAVO_APP_FOLDER when set; else the first of these that holds
// the program's data: the build tree's data folder beside the program's bin/ folder, the
// installed data folder beside it (../share/pictavo-professional, so that an install works
// under any prefix), the data folder of the prefix the build was configured for.
std::string GetAppFolder();

namespace platform {

// The outcome of looking for the program folder: `folder` is empty when no candidate holds
// the data; `tried` lists every folder looked at, in order.
struct AppFolderLookup {
    std::string folder;
    std::vector<std::string> tried;
};

// The folders where a program at `executable` looks for its data, in order; `installed` is
// the configure-time data folder.
std::vector<std::string> AppFolderCandidates(const std::string& executable,
                                             const std::string& installed);
// Whether `folder` holds the program's data (its theme catalogue is the sign).
bool IsAppFolder(const std::string& folder);
// The look-up for a program at `executable`, with no regard to $PICTAVO_APP_FOLDER.
AppFolderLookup FindAppFolderFor(const std::string& executable, const std::string& installed);
// The look-up of this program: the override when set (taken as it is), else the candidates,
// searched once per run.
AppFolderLookup FindAppFolder();
// How many times this program searched the candidates (at most once).
int AppFolderSearches();
// The configure-time data folder.
std::string InstalledDataFolder();

}  // namespace platform
