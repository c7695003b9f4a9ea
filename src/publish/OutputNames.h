#pragma once

#include "publish/PublishPrompt.h"

#include <string>
#include <string_view>
#include <vector>

// The checks a publish run makes before anything is written.
namespace publish {

inline constexpr std::string_view kDefaultSwfFileName = "myalbum.swf";
inline constexpr std::string_view kDefaultHtmlFileName = "myalbum.html";
inline constexpr std::string_view kNoPhotosText =
    "There is no image in current project, please add some images first.";
inline constexpr std::string_view kNoPhotosCaption = "No Photos. Please add some photos first.";

// The three names of the publish page.
struct OutputNames {
    std::string outputFolder;  // ends with '/' once completed
    std::string htmlFileName;
    std::string swfFileName;
};

// A file name as it may be written into the output folder: separators, the characters other
// systems refuse in names and control characters become '-'.
std::string SanitizeOutputFileName(std::string_view name);

// Why a name typed for the SWF or HTML file cannot be used as it is, or empty when it can: a
// path separator or a character other systems refuse, a name of only dots, or a device name
// such as "CON" or "nul.html" that discs and other systems reserve. An empty name is fine (the
// default takes its place).
std::string OutputFileNameProblem(std::string_view name);

// Why nothing can be written into `folder`, or empty when a file could be created there (the
// folder is made when it is missing; the probe file is removed again).
std::string OutputFolderProblem(const std::string& folder);

// Completes the names: the project's folder for an empty one, the default names, the ".swf"
// and ".html" extensions. Returns true when anything changed (the page shows the new values).
bool NormalizeFileNames(OutputNames& names, const std::string& projectOutputFolder);

// Refuses a run without photos with the "No Photos" box; true when refused.
bool RefuseEmptyProject(int photoCount, PublishPrompt& prompt);

// The existing paths among folder + SWF name and folder + HTML name, in that order.
std::vector<std::string> ExistingOutputFiles(const OutputNames& names);

// 1 when the user chose not to overwrite (the run stops), else 0.
int ConfirmOverwriteFiles(const OutputNames& names, PublishPrompt& prompt);
int ConfirmOverwriteFolder(const std::string& albumFolder, PublishPrompt& prompt);

}  // namespace publish
