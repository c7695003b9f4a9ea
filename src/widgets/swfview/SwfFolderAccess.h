#pragma once

#include <QString>

#include <optional>

namespace app {

// The one rule of the movie view's file access: a path is served only when, with every link
// resolved, it is an existing file inside the folder.
class SwfFolderAccess {
public:
    // The canonical path of `relative` (or an absolute path) inside `folder`; nullopt when it
    // is missing, no regular file, or outside the folder.
    static std::optional<QString> Resolve(const QString& folder, const QString& path);
};

}  // namespace app
