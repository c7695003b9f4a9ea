#pragma once

// Folder and name helpers of the template library, also used by the publish run and the
// template output job. Paths use '/'; '\' read from data files counts as a separator.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Cleans a path in place: '\' becomes '/'; each of *?"<>|: and each control character becomes
// `replacement`. With `addRoot`, a relative path is made absolute by a leading '/'. Returns
// the new length.
int SanitizePath(std::string& path, char replacement, bool addRoot = false);

// Cleans a file name in place: each of :/\*?"<>| and each control character becomes
// `replacement`, and a name made only of dots ("." or "..") has its dots replaced too, so the
// name always stays inside its folder.
void SanitizeFileName(std::string& name, char replacement);

// Creates the folder and every missing parent; true when the folder exists afterwards.
bool CreateFolderTree(const std::string& path, std::string* error = nullptr);

// Copies `source` into `folder` under the plain file name `name` (cleaned as a file name),
// replacing what is there: the copy is written to a temporary file in the folder and renamed
// over the target, so a symbolic link standing at the target is replaced, never followed.
// Refused (false, with `error`) when the source is no regular file, when it is a symbolic
// link and `allowLinkedSource` is false (files a template names must not reach outside it),
// or when the folder is a symbolic link.
bool CopyFileIntoFolder(const std::string& source, const std::string& folder,
                        const std::string& name, bool allowLinkedSource,
                        std::string* error = nullptr);

// Deletes the folder and everything below it, without following symbolic links. Refused
// (false, with `error`) unless the folder lies strictly inside one of `allowedParents` (the
// output and temporary folders), when a part of the path is "." or "..", or when the folder or
// any folder between it and its allowed parent is a symbolic link. A folder that does not
// exist counts as deleted.
bool DeleteFolderTree(const std::string& path, const std::vector<std::string>& allowedParents,
                      std::string* error = nullptr);

// A relative path read from a template or project, made safe to join below a folder:
// separators become '/', leading separators and "." parts are dropped, doubled separators
// collapse. nullopt when a part is ".." or holds a control character; "" stays "".
std::optional<std::string> CleanRelativePath(std::string_view path);

// Where template folders lie: "template/preset" below the program folder, "template/custom"
// below the data folder.
inline constexpr const char* kTemplatePresetBase = "template/preset";
inline constexpr const char* kTemplateCustomBase = "template/custom";

// "template/preset/<name>" or "template/custom/<name>"; empty for no name.
std::string TemplateFolderRelPath(const std::string& name, bool preset);

// Joins a folder and a cleaned relative path with exactly one '/' between them.
std::string JoinPath(std::string_view folder, std::string_view relative);

// The folder with a trailing '/' (unchanged when empty or already there).
std::string WithTrailingSlash(std::string folder);

// The last part of a path ('/' or '\' separated), and everything before it (no trailing '/').
std::string FileNameOf(std::string_view path);
std::string FolderOf(std::string_view path);
