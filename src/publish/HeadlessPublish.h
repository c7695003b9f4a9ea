#pragma once

#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "publish/PublishPrompt.h"

#include <string>
#include <vector>

class CAlbumProject;
class CThemeTemplateManager;

namespace publish {

// The end of a publish run without windows.
struct HeadlessResult {
    bool ok = false;
    // The folder that holds the finished show: the output folder of a classic movie (its SWF
    // and page), the slide-show folder of a template show. Empty when nothing was made.
    std::string showFolder;
    std::vector<std::string> problems;
};

// Publishes the project into `outDir` by its theme style, as the publish page and its host
// dialog would: classic themes through the classic run, template themes through the template
// output job with the program's template library (the template the project selected when it
// was loaded). Progress messages go to `sink`; setting `cancel` stops the run. Blocks until
// the run has ended.
HeadlessResult PublishByThemeStyle(CAlbumProject& project, const std::string& outDir,
                                   platform::MessageSink& sink, platform::ManualResetEvent& cancel,
                                   PublishPrompt& prompt);

// Makes the project's template the current one. The program reads the template gallery
// before it loads a project; a caller that did not is helped here (keeping the notify sink),
// the project file giving the template values once more. False with the reasons in
// `problems`.
bool SelectProjectTemplate(CAlbumProject& project, CThemeTemplateManager& templates,
                           std::vector<std::string>& problems);

// Before a template show is written: makes the project's template the current one (reading
// the gallery when nobody did), refuses a template that cannot make a show, gives it the
// output names and empties the slide-show folder. False with the reasons in `problems`.
bool PrepareTemplateShow(CAlbumProject& project, CThemeTemplateManager& templates,
                         std::vector<std::string>& problems);

}  // namespace publish
