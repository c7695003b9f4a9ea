#pragma once

#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "publish/ClassicBuilder.h"
#include "publish/ClassicPublishSettings.h"
#include "publish/OutputNames.h"
#include "publish/PublishPrompt.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CAlbumProject;

// The "Publish Now!" road as the publish page drives it, without any window: the checks and
// completions before a run, the classic movie skeleton and the builder thread.
namespace publish {

// What the page does after the checks.
enum class RunRoute {
    Stop,      // no photos, or the user declined to overwrite: nothing is written
    Classic,   // build the skeleton and run the classic host
    Template,  // run the template host
};

// Steps 1-7 of a run: completes the page's names (which the page shows again), refuses an
// empty project, stores the names in the project, asks before overwriting, fills in default
// durations and picks the road by theme style.
RunRoute PrepareRun(CAlbumProject& project, OutputNames& names, PublishPrompt& prompt);

// The project's values for a classic run. The theme number is reduced into the theme table
// and stored back.
ClassicPublishSettings SettingsFromProject(CAlbumProject& project);

// The FRAME or DECORATE clip with this number from the program folder's clip files.
std::shared_ptr<const swf::Character> LoadResourceClip(int id, std::string_view type,
                                                       std::string* error = nullptr);
// The same from another folder (tests, the benchmark).
std::shared_ptr<const swf::Character> LoadResourceClipFrom(const std::string& clipFolder, int id,
                                                           std::string_view type,
                                                           std::string* error = nullptr);

// One classic run: builds the skeleton on the calling thread, then completes the movie on
// the project's publish thread, posting to `progress`. The host resets the cancel event and
// gives it to the run; the run's end is WM_PUBLISH_DONE or WM_PUBLISH_STOPPED, after which
// Problems() says what went wrong.
class ClassicPublishRun {
public:
    explicit ClassicPublishRun(CAlbumProject& project) : project_(project) {}
    ~ClassicPublishRun();
    ClassicPublishRun(const ClassicPublishRun&) = delete;
    ClassicPublishRun& operator=(const ClassicPublishRun&) = delete;

    // Where clips come from (default: the program folder) and how many photos render at once.
    void SetClipLoader(ClipLoader loader) { clipLoader_ = std::move(loader); }
    void SetRenderThreads(int threads) { renderThreads_ = threads; }

    // False, with a message in Problems(), when the skeleton cannot be built or a run is
    // still going; nothing is posted then.
    bool Start(platform::MessageSink& progress, platform::Event& cancel);
    // Waits for the builder thread; its result (0, or -1 after a music failure).
    int Join();

    std::vector<std::string> Problems() const;

private:
    CAlbumProject& project_;
    ClipLoader clipLoader_;
    int renderThreads_ = 0;
    mutable std::mutex mutex_;
    std::shared_ptr<ClassicBuilder> builder_;
    std::vector<std::string> startProblems_;
    int result_ = 0;
};

}  // namespace publish
