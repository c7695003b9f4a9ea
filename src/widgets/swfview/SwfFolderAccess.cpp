/*
 * Turns a requested path into its canonical form and returns it only for an existing file below
 * the given folder.
 */
#include "widgets/swfview/SwfFolderAccess.h"

#include <QDir>
#include <QFileInfo>

namespace app {

std::optional<QString> SwfFolderAccess::Resolve(const QString& folder, const QString& path) {
    if (folder.isEmpty() || path.isEmpty()) return std::nullopt;
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) return std::nullopt;
    const QString joined = QDir::isAbsolutePath(path) ? path : folder + QLatin1Char('/') + path;
    const QFileInfo target(joined);
    const QString resolved = target.canonicalFilePath();
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile()) return std::nullopt;
    // The closing slash matters: without it, root "/a/movies" would also match "/a/movies2/x.swf".
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!resolved.startsWith(prefix)) return std::nullopt;
    return resolved;
}

}  // namespace app
