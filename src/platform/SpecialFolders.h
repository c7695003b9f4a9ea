#pragma once

#include <string>

namespace platform {

// The user's folders, without a trailing '/'. Each honours its XDG_* environment variable
// when that holds an absolute path (relative values are ignored, as the XDG rules say).

std::string GetHomeFolder();    // $HOME, else the password database
std::string GetConfigFolder();  // $XDG_CONFIG_HOME, else ~/.config
std::string GetDataFolder();    // $XDG_DATA_HOME, else ~/.local/share
std::string GetCacheFolder();   // $XDG_CACHE_HOME, else ~/.cache
// $XDG_DOCUMENTS_DIR, else the entry of $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents.
std::string GetDocumentsFolder();

// The full path of the running program; empty when it cannot be read.
std::string GetExecutablePath();

bool FolderExists(const std::string& path);
bool RegularFileExists(const std::string& path);

// Creates `path` and every missing folder above it. True when the folder exists afterwards.
bool CreateDirectories(const std::string& path, std::string* error = nullptr);

}  // namespace platform
