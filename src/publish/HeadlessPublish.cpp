/*
 * Runs a publish without windows and returns when it is over. PublishByThemeStyle puts the output
 * folder into the project, lets PrepareRun choose the route and hands over to the classic run or
 * the template output job. Both routes place an EndWatchingSink between the run and the caller's
 * sink and judge success by the end message it kept, together with the run's own result. The
 * template route first selects and checks the project's template and renews the slide-show folder,
 * so a refusal there leaves the job unstarted.
 */
#include "publish/HeadlessPublish.h"

#include "document/AlbumProject.h"
#include "document/template/TemplatePaths.h"
#include "document/template/ThemeTemplateManager.h"
#include "platform/XMLReader.h"
#include "publish/OutputJob.h"
#include "publish/PublishMessages.h"
#include "publish/PublishRun.h"

#include <atomic>
#include <filesystem>
#include <fstream>

namespace publish {
namespace {

// Passes every message on and remembers how the run ended.
class EndWatchingSink : public platform::MessageSink {
public:
    explicit EndWatchingSink(platform::MessageSink& next) : next_(next) {}
    void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (msg == WM_PUBLISH_DONE || msg == WM_PUBLISH_STOPPED) end_.store(msg);
        next_.Post(msg, wParam, lParam);
    }
    std::uint32_t End() const { return end_.load(); }

private:
    platform::MessageSink& next_;
    // Zero until an end message arrives; atomic, so a post from a worker thread and the reading in
    // End() do not clash.
    std::atomic<std::uint32_t> end_{0};
};

// Blocks in Join until the run is over. Success takes three things: no cancel, WM_PUBLISH_DONE as
// the last end message and an exit code of 0. Otherwise `showFolder` stays empty.
HeadlessResult PublishClassic(CAlbumProject& project, platform::MessageSink& sink,
                              platform::ManualResetEvent& cancel) {
    HeadlessResult result;
    EndWatchingSink watcher(sink);
    // Declared after the watcher, so the run is destroyed first and its sink outlives it.
    ClassicPublishRun run(project);
    if (!run.Start(watcher, cancel)) {
        result.problems = run.Problems();
        return result;
    }
    const int code = run.Join();
    result.problems = run.Problems();
    // A cancel set while the run was already finishing counts as a stop too, even if
    // WM_PUBLISH_DONE was posted.
    if (watcher.End() == WM_PUBLISH_STOPPED || cancel.IsSet()) {
        result.problems.push_back("The publish run was stopped.");
        return result;
    }
    result.ok = watcher.End() == WM_PUBLISH_DONE && code == 0;
    if (result.ok) result.showFolder = project.GetOutputFolder();
    return result;
}

}  // namespace

bool SelectProjectTemplate(CAlbumProject& project, CThemeTemplateManager& templates,
                           std::vector<std::string>& problems) {
    const bool late = templates.GetClassCount() == 0;
    if (late) {
        // Whoever shows the tree keeps being told when it is loaded.
        platform::MessageSink* const sink = templates.GetNotifySink();
        const bool loaded = templates.LoadTemplateClasses();
        // Put back before the result is looked at, so a failed load does not cost the caller its
        // sink either.
        templates.SetNotifySink(sink);
        if (!loaded) {
            problems.push_back("The template gallery cannot be read from " +
                               JoinPath(templates.GetAppFolder(), "template") + ".");
            return false;
        }
    }
    if (!templates.SelectTemplateByPaths(project.strXmlFile, project.strXmlPath,
                                         project.strPresetXmlFile, project.strPresetXmlPath)) {
        problems.push_back("The project's template \"" + project.strXmlFile +
                           "\" cannot be found or its profile cannot be read.");
        return false;
    }
    // The saved values are read here just after a late gallery load. A project without a path, or
    // a file that cannot be loaded, is no failure: the selection stands.
    if (late && !project.GetProjectPath().empty()) {
        CXMLReader reader;
        if (reader.Load(project.GetProjectPath())) {
            templates.ReadSavedValues(reader, "//Pictavo_Project/Theme_Data");
        }
    }
    return true;
}

namespace {

// True for "FWS" (uncompressed) and "CWS" (zlib) at the start of the file. A file that cannot be
// opened or has fewer than three bytes gives false, since the read fails.
bool StartsWithSwfSignature(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[3] = {};
    if (!in.read(head, 3)) return false;
    return (head[0] == 'F' || head[0] == 'C') && head[1] == 'W' && head[2] == 'S';
}

// A template that cannot make a show is refused before anything is written.
bool CheckTemplate(CThemeTemplateManager& templates, std::vector<std::string>& problems) {
    // The checks go on after a failure, so the user hears of the damaged parts in one go. The
    // result is `problems.empty()`: an entry already in the list on entry would refuse the
    // template as well.
    CThemeTemplateItem_Root& root = *templates.GetRoot();
    std::error_code ec;
    if (root.GetSubItemCount() == 0 || root.xml_name.empty()) {
        problems.push_back("The template's profile holds no parameters: it is damaged.");
    }
    const std::string player = templates.GetTemplateSwfPath();
    if (root.GetSwfFile().empty() || !std::filesystem::is_regular_file(player, ec)) {
        problems.push_back("The template's player movie is missing: " + player);
    } else if (!StartsWithSwfSignature(player)) {
        problems.push_back("The template's player movie is damaged: " + player);
    }
    const std::string page = templates.GetHttPath();
    if (root.GetHttFile().empty() || !std::filesystem::is_regular_file(page, ec)) {
        problems.push_back("The template's page template is missing: " + page);
    } else if (!std::ifstream(page, std::ios::binary)) {
        problems.push_back("The template's page template cannot be read: " + page);
    }
    if (root.GetXmlConfigFile().empty()) {
        problems.push_back("The template's profile names no configuration file.");
    }
    return problems.empty();
}

}  // namespace

bool PrepareTemplateShow(CAlbumProject& project, CThemeTemplateManager& templates,
                         std::vector<std::string>& problems) {
    if (!SelectProjectTemplate(project, templates, problems) ||
        !CheckTemplate(templates, problems)) {
        return false;
    }
    CThemeTemplateItem_Root& root = *templates.GetRoot();
    // The page engine reads the SWF name back for its MainSWF variable, so the names have to be
    // set before pages are rendered.
    root.SetOutputHtmlName(project.GetHtmlFileName());
    root.SetOutputSwfName(project.GetSwfFileName());

    const std::string album = project.GetAlbumFolder();
    std::string error;
    std::error_code ec;
    if (std::filesystem::is_directory(album, ec) &&
        !DeleteFolderTree(album, {project.GetOutputFolder()}, &error)) {
        problems.push_back("The old slide-show folder cannot be replaced: " + error);
        return false;
    }
    if (!CreateFolderTree(album, &error)) {
        problems.push_back(error);
        return false;
    }
    return true;
}

namespace {

HeadlessResult PublishTemplate(CAlbumProject& project, platform::MessageSink& sink,
                               platform::ManualResetEvent& cancel) {
    HeadlessResult result;
    CThemeTemplateManager& templates = *GetThemeTemplateManager();
    if (!PrepareTemplateShow(project, templates, result.problems)) return result;
    const std::string album = project.GetAlbumFolder();

    EndWatchingSink watcher(sink);
    platform::ManualResetEvent done(true);
    COutputJobParams params;
    params.fullOutput = 1;
    params.project = &project;
    params.templateManager = &templates;
    params.outputFolder = album;
    params.webPlayerFolder = JoinPath(templates.GetAppFolder(), "ruffle");
    // The job gets plain pointers to these locals. They are declared before it, so they are still
    // there when it is destroyed.
    params.notify = &watcher;
    params.stopEvent = &cancel;
    params.doneEvent = &done;
    cancel.Reset();
    done.Reset();
    COutputJob job;
    if (!job.Start(params)) {
        result.problems.push_back("The template output job could not start.");
        return result;
    }
    done.Wait();
    job.Join();
    // Read after Join. Replacing the list loses nothing: PrepareTemplateShow returns true only
    // with an empty one.
    result.problems = job.Problems();
    // A run that ended without an end message leaves 0 here and is reported as stopped as well.
    if (watcher.End() != WM_PUBLISH_DONE) {
        result.problems.push_back("The publish run was stopped.");
        return result;
    }
    // As in the publish window: without these files the folder holds no show that plays.
    if (!job.WroteShow()) {
        result.problems.push_back(
            "The slide show was not made: its player movie, its configuration or a page is "
            "missing.");
        return result;
    }
    result.ok = true;
    result.showFolder = job.GetOutputFolder();
    return result;
}

}  // namespace

HeadlessResult PublishByThemeStyle(CAlbumProject& project, const std::string& outDir,
                                   platform::MessageSink& sink, platform::ManualResetEvent& cancel,
                                   PublishPrompt& prompt) {
    HeadlessResult result;
    if (outDir.empty()) {
        result.problems.push_back("No output folder was given.");
        return result;
    }
    project.SetOutputFolder(outDir);
    OutputNames names{project.GetOutputFolder(), project.GetHtmlFileName(),
                      project.GetSwfFileName()};
    cancel.Reset();
    // What the load left out or changed is part of what the user must hear.
    auto withLoadWarnings = [&project](HeadlessResult r) {
        const std::vector<std::string>& loaded = project.GetLoadWarnings();
        // Placed in front of the run's own problems, also after a success, so `ok` and not an
        // empty list tells whether the show was made.
        r.problems.insert(r.problems.begin(), loaded.begin(), loaded.end());
        return r;
    };
    switch (PrepareRun(project, names, prompt)) {
        case RunRoute::Classic:
            return withLoadWarnings(PublishClassic(project, sink, cancel));
        case RunRoute::Template:
            return withLoadWarnings(PublishTemplate(project, sink, cancel));
        case RunRoute::Stop:
            break;
    }
    // RunRoute::Stop carries no reason, so the photo count picks the text.
    result.problems.push_back(project.GetPhotoCount() == 0
                                  ? "The project has no photos."
                                  : "The publish run was declined before it started.");
    return result;
}

}  // namespace publish
