#pragma once

// The template output job: writes a template slide-show folder (player movie, pages, fixed
// files, slides and thumbnails, music, XML configuration) on a worker thread, and zips it
// for an upload.

#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "publish/ZipWriter.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CAlbumProject;
class CThemeTemplateManager;

namespace publish {

// Zips a slide-show folder into `zipPath` (replaced when it exists): entries named by their
// path below the folder with '/' between folders, hidden files and folders, symbolic links and
// files named `skipName` (any case) left out. False, with the files that failed in `why`,
// when the archive could not be written whole; no archive is left then. `progress` hears of
// the bytes packed and can stop the packing (which then fails).
bool ZipSlideShowFolder(const std::string& folder, const std::string& zipPath,
                        const std::string& skipName, std::string* why = nullptr,
                        const ZipProgress& progress = {});

struct COutputJobParams {
    int fullOutput = 0;   // write everything (publishing)
    int preview = 0;      // preview run: no HTML pages
    int writePhotos = 1;  // write the slide and thumbnail JPEGs
    int writeMusic = 1;   // encode the background music
    CAlbumProject* project = nullptr;
    CThemeTemplateManager* templateManager = nullptr;
    std::string outputFolder;
    // The web player the show's folder gets (the program folder's "ruffle/"); empty: none.
    std::string webPlayerFolder;
    platform::MessageSink* notify = nullptr;
    platform::ManualResetEvent* stopEvent = nullptr;
    platform::ManualResetEvent* doneEvent = nullptr;
};

class COutputJob {
public:
    COutputJob() = default;
    // Waits for the thread.
    ~COutputJob();
    COutputJob(const COutputJob&) = delete;
    COutputJob& operator=(const COutputJob&) = delete;

    // 0 without starting when the project, the template manager, the stop or done event is
    // missing or the output folder is empty, or when a run of this job is still going; else
    // starts the worker and returns 1. The host resets the stop and done events before.
    int Start(const COutputJobParams& params);
    // Waits for the worker thread (the done event says the same without blocking).
    void Join();

    bool IsStopRequested() const;
    // The slide-show folder as the job prepared it (with a trailing '/').
    std::string GetOutputFolder() const;

    // Zips the slide-show folder into `zipPath` (replaced when it exists), leaving out hidden
    // files and folders, symbolic links and the main HTML page. False when the archive could
    // not be written whole. Call after the job is done.
    bool ZipOutput(const std::string& zipPath, std::string* why = nullptr,
                   const ZipProgress& progress = {});
    bool ZipFolder(const std::string& zipPath, const std::string& folder,
                   std::string* why = nullptr, const ZipProgress& progress = {});
    std::string GetZipSkipName() const { return zipSkipName_; }

    // How many photos are rendered at once (0: one per core).
    void SetRenderThreads(int threads) { renderThreads_ = threads; }
    // What went wrong or was left out; read after the job is done.
    std::vector<std::string> Problems() const;
    // True when this run wrote the player movie, the configuration and (outside a preview) the
    // pages, the files without which the folder holds no show (or an older one); read after
    // the job is done.
    bool WroteShow() const;

private:
    void ThreadProc();
    void Run();
    void EncodeMusic();
    void CopySwfAndPages();
    void CopyFixedFiles();
    void WriteSlideImages();
    void WriteXmlConfig();
    void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) const;
    void Problem(std::string text);
    std::string ResourceFolder() const;

    COutputJobParams params_;
    std::string folder_;
    std::string zipSkipName_;
    int renderThreads_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> problems_;
    bool wroteMovie_ = false;
    bool wroteConfig_ = false;
    bool pageFailed_ = false;
    std::thread thread_;
};

}  // namespace publish
