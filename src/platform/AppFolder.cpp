#include "platform/AppFolder.h"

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

}  // namespace

std::string GetAppFolder() {
    if (const char* overrideFolder = std::getenv("PICTAVO_APP_FOLDER");
        overrideFolder && overrideFolder[0] != '\0') {
        return WithoutTrailingSlash(overrideFolder);
    }
    const std::string exe = platform::GetExecutablePath();
    if (!exe.empty()) {
        const std::string prefix = ParentFolder(ParentFolder(exe));
        const std::string buildData = (prefix == "/" ? "" : prefix) + "/data";
        if (platform::FolderExists(buildData)) return buildData;
    }
    return WithoutTrailingSlash(PICTAVO_INSTALL_DATA_DIR);
}
