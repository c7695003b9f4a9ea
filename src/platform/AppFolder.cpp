#include "platform/AppFolder.h"

#include <atomic>
#include <cstdlib>

#include "platform/SpecialFolders.h"

#ifndef PICTAVO_INSTALL_DATA_DIR
#define PICTAVO_INSTALL_DATA_DIR "/usr/local/share/pictavo-professional"
#endif

namespace {

std::string ParentFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// `folder` + "/" + `name`, without a doubled slash below the root.
std::string Child(const std::string& folder, const char* name) {
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

}  // namespace

namespace platform {

std::string InstalledDataFolder() {
    return WithoutTrailingSlash(PICTAVO_INSTALL_DATA_DIR);
}

std::vector<std::string> AppFolderCandidates(const std::string& executable,
                                             const std::string& installed) {
    std::vector<std::string> folders;
    if (!executable.empty()) {
        // bin/pictavo: the prefix (or the build tree) is the folder above bin/.
        const std::string prefix = ParentFolder(ParentFolder(executable));
        folders.push_back(Child(prefix, "data"));
        folders.push_back(Child(Child(prefix, "share"), "pictavo-professional"));
    }
    const std::string configured = WithoutTrailingSlash(installed);
    bool known = false;
    for (const std::string& folder : folders) known = known || folder == configured;
    if (!configured.empty() && !known) folders.push_back(configured);
    return folders;
}

bool IsAppFolder(const std::string& folder) {
    return RegularFileExists(folder + "/theme/theme.xml");
}

AppFolderLookup FindAppFolderFor(const std::string& executable, const std::string& installed) {
    AppFolderLookup lookup;
    lookup.tried = AppFolderCandidates(executable, installed);
    for (const std::string& folder : lookup.tried) {
        if (IsAppFolder(folder)) {
            lookup.folder = folder;
            break;
        }
    }
    return lookup;
}

namespace {

std::atomic<int> g_searches{0};

// The search reads the program's own path and looks at up to three folders; neither changes
// while the program runs, and the folder is asked for with every painted item and picture.
const AppFolderLookup& SearchOnce() {
    static const AppFolderLookup lookup = [] {
        ++g_searches;
        return FindAppFolderFor(GetExecutablePath(), InstalledDataFolder());
    }();
    return lookup;
}

// $PICTAVO_APP_FOLDER, read on every call so that a change to it (tests) is seen; empty when
// unset.
std::string OverrideFolder() {
    const char* folder = std::getenv("PICTAVO_APP_FOLDER");
    return folder && folder[0] != '\0' ? WithoutTrailingSlash(folder) : std::string();
}

}  // namespace

AppFolderLookup FindAppFolder() {
    if (std::string folder = OverrideFolder(); !folder.empty()) {
        AppFolderLookup lookup;
        lookup.folder = std::move(folder);
        lookup.tried.push_back(lookup.folder);
        return lookup;
    }
    return SearchOnce();
}

int AppFolderSearches() {
    return g_searches.load();
}

}  // namespace platform

std::string GetAppFolder() {
    if (std::string folder = platform::OverrideFolder(); !folder.empty()) return folder;
    static const std::string found = platform::SearchOnce().folder.empty()
                                         ? platform::InstalledDataFolder()
                                         : platform::SearchOnce().folder;
    // Without data anywhere the start-up has said so; what reads the folder then finds nothing.
    return found;
}
