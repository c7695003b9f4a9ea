/*
 * Produces a slide-show folder on a worker thread and packs such a folder into a zip archive.
 * Start stores the parameters and launches ThreadProc, which makes the folder, lets Run take the
 * stages in order, then sets the done event and posts the closing message. The stop event is
 * looked at between stages and inside the long ones. Most failures are recorded as problems and
 * the run goes on, but a folder that cannot be made or a slide that cannot be written sets the
 * stop event from within. Problems and result flags are shared with the host's thread under
 * mutex_.
 */
#include "publish/OutputJob.h"

#include "audio/MusicEncodeJob.h"
#include "document/AlbumProject.h"
#include "document/template/TemplatePaths.h"
#include "document/template/ThemeTemplateItemKinds.h"
#include "document/template/ThemeTemplateManager.h"
#include "platform/XMLElement.h"
#include "publish/BackgroundMusic.h"
#include "publish/HtmlTemplateEngine.h"
#include "publish/PlayablePicture.h"
#include "publish/PublishMessages.h"
#include "publish/RenderQueue.h"
#include "publish/WebPlayerData.h"
#include "publish/ZipWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace publish {
namespace fs = std::filesystem;

namespace {

// A name for a file of the slide-show folder: a plain name that stays in the folder.
std::string PlainName(std::string name) {
    SanitizeFileName(name, '-');
    return name;
}

// The pattern must take exactly one int, and the result is cut at 31 characters.
// "slides/p_%04d.jpg" with 7 gives "slides/p_0007.jpg"; above 9999 the number simply grows wider.
std::string Numbered(const char* pattern, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

// The casts to unsigned char matter because tolower is undefined for negative char values, which
// bytes above 127 can be.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// WriteSlideImages and WriteXmlConfig both skip entries by this test. They number the slides
// separately, so the test has to stay common to both or the file names in the configuration stop
// matching the files.
bool IsEmptyEntry(const _PHOTO_LIST_NODE* node) {
    return !node || node->szPath[0] == '\0';
}

// A file this run failed to write again goes, so that an earlier run's copy (a preview folder
// is used again and again) never passes for this run's.
void RemoveStale(const std::string& path) {
    std::error_code ec;
    // symlink_status looks at the link and not at its target, so a symbolic link is left in place.
    // A path that does not exist is not a regular file either and passes without an error.
    if (fs::is_regular_file(fs::symlink_status(path, ec))) fs::remove(path, ec);
}

// Adds the folder's files below `archiveFolder`, sub-folders recursively, in name order.
// Hidden files and folders and symbolic links are left out, and so are the skipped page and
// the archive itself.
// The web player and the data scripts that let a show play from its files stay out of the
// upload archive: the service plays the show itself, and the player alone would take the
// archive past the service's size limit.
bool IsWebPlayerPart(const fs::path& folder, bool atRoot, const std::string& name, bool isFolder) {
    if (atRoot && (name == kWebPlayerFolderName || (!isFolder && name == kShowIndexName))) {
        return true;
    }
    // A script is taken for player data when the file it is named after stands beside it:
    // "p_0001.jpg.js" is left out if "p_0001.jpg" exists in the same folder, while a "menu.js"
    // with no file "menu" next to it is packed.
    if (isFolder || name.size() <= 3 || name.compare(name.size() - 3, 3, ".js") != 0) return false;
    std::error_code ec;
    return fs::is_regular_file(folder / name.substr(0, name.size() - 3), ec);
}

// Each file that belongs in the archive goes to `add` (path, folder in the archive); a false
// answer counts the file as failed.
using ZipEntryVisitor = std::function<bool(const fs::path& file, const std::string& folder)>;

// Handles one folder level and calls itself for sub-folders. A failure does not end the walk, so
// `failed` gathers the files and folders that went wrong, and the result is false if there was
// one. An empty `archiveFolder` marks the top level.
bool AddFolderToZip(const ZipEntryVisitor& add, const fs::path& folder,
                    const std::string& archiveFolder, const std::string& skipName,
                    const fs::path& archive, std::vector<std::string>& failed) {
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (const auto& e : fs::directory_iterator(folder, ec)) entries.push_back(e);
    if (ec) {
        failed.push_back(folder.string());
        return false;
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    bool ok = true;
    for (const fs::directory_entry& e : entries) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        const fs::file_status st = e.symlink_status(ec);
        // Passing over links also keeps the recursion from running in circles through a link to a
        // parent folder.
        if (ec || fs::is_symlink(st)) continue;
        if (IsWebPlayerPart(folder, archiveFolder.empty(), name, fs::is_directory(st))) continue;
        if (fs::is_directory(st)) {
            // The recursive call stands before `&& ok`; the other way round, an earlier failure
            // would short-circuit it and the remaining sub-folders would not be visited.
            ok = AddFolderToZip(add, e.path(),
                                archiveFolder.empty() ? name : archiveFolder + "/" + name, skipName,
                                archive, failed) &&
                 ok;
        } else if (fs::is_regular_file(st)) {
            // The comparison applies at every level, not just the top: with "index.html" to skip,
            // "Index.HTML" in a sub-folder is left out too. An empty skip name matches nothing,
            // since empty names were passed over above.
            if (EqualNoCase(name, skipName)) continue;
            // The archive may lie inside the folder being packed. Comparing the files themselves
            // finds it however the two paths are spelled.
            if (fs::equivalent(e.path(), archive, ec)) continue;
            if (!add(e.path(), archiveFolder)) {
                failed.push_back(e.path().string());
                ok = false;
            }
        }
    }
    return ok;
}

}  // namespace

// Waits for the worker without asking it to stop; an owner that wants a quick end sets the stop
// event first.
COutputJob::~COutputJob() {
    Join();
}

// Gives 1 when a worker was launched, and 0 when a required parameter is missing or the previous
// run has not finished. The project, template manager, events and sink are used through pointers,
// so they must outlive the run.
int COutputJob::Start(const COutputJobParams& params) {
    if (!params.project || !params.templateManager || !params.stopEvent || !params.doneEvent ||
        params.outputFolder.empty()) {
        return 0;
    }
    // A finished thread stays joinable until it is joined. Its done event must still be set here,
    // otherwise the earlier run counts as active and Start returns 0; after Join the event is not
    // consulted.
    if (thread_.joinable()) {
        if (!params_.doneEvent || !params_.doneEvent->IsSet()) return 0;
        thread_.join();
    }
    // The worker reads params_ without the lock. That works because it is assigned here, after the
    // previous thread was joined and before the next one starts.
    params_ = params;
    {
        std::lock_guard lock(mutex_);
        problems_.clear();
        wroteMovie_ = false;
        wroteConfig_ = false;
        pageFailed_ = false;
    }
    thread_ = std::thread([this] { ThreadProc(); });
    return 1;
}

void COutputJob::Join() {
    if (thread_.joinable()) thread_.join();
}

bool COutputJob::IsStopRequested() const {
    return params_.stopEvent && params_.stopEvent->IsSet();
}

std::string COutputJob::GetOutputFolder() const {
    return folder_;
}

std::vector<std::string> COutputJob::Problems() const {
    std::lock_guard lock(mutex_);
    return problems_;
}

bool COutputJob::WroteShow() const {
    std::lock_guard lock(mutex_);
    // A preview writes no pages, so pageFailed_ stays false and the other two flags decide. A
    // failed slide has no flag of its own: it stops the run before the configuration is written,
    // which leaves wroteConfig_ false.
    return wroteMovie_ && wroteConfig_ && !pageFailed_;
}

void COutputJob::Problem(std::string text) {
    std::lock_guard lock(mutex_);
    problems_.push_back(std::move(text));
}

void COutputJob::Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) const {
    if (params_.notify) params_.notify->Post(msg, wParam, lParam);
}

// An empty resource folder in the template means the show folder itself. EncodeMusic appends a
// file name directly to the result, so it has to end with a slash.
std::string COutputJob::ResourceFolder() const {
    const std::string res = params_.templateManager->GetRoot()->GetOutputResFolder();
    return res.empty() ? folder_ : WithTrailingSlash(JoinPath(folder_, res));
}

void COutputJob::ThreadProc() {
    std::string folder = params_.outputFolder;
    SanitizePath(folder, '-', true);
    folder_ = WithTrailingSlash(folder);
    std::string error;
    if (CreateFolderTree(folder_, &error)) {
        Run();
    } else {
        Problem("The slide-show folder cannot be made: " + error);
        // Makes this failure end like a stop: WM_PUBLISH_STOPPED is posted below, and a CJobWait
        // on the same stop event returns false.
        params_.stopEvent->Set();
    }
    // Nothing of the job is used once the done event is set: the host may delete it then.
    const bool stopped = IsStopRequested();
    platform::MessageSink* notify = params_.notify;
    // The event is set before the message is posted, so a handler that waits for it on receiving
    // the message finds it set already. The Post that follows uses locals alone.
    params_.doneEvent->Set();
    if (notify) notify->Post(stopped ? WM_PUBLISH_STOPPED : WM_PUBLISH_DONE, 0, 0);
}

void COutputJob::Run() {
    const bool full = params_.fullOutput != 0;
    if (IsStopRequested()) return;
    // Without full output, music and slides are made only on request, while the movie, fixed files
    // and configuration are written on each run that gets that far. Music has to precede the
    // configuration, because WriteXmlConfig looks for the encoded file on disk.
    if (full || params_.writePhotos || params_.writeMusic) EncodeMusic();
    if (IsStopRequested()) return;
    CopySwfAndPages();
    if (IsStopRequested()) return;
    CopyFixedFiles();
    if (IsStopRequested()) return;
    if (full || params_.writePhotos) WriteSlideImages();
    if (IsStopRequested()) return;
    WriteXmlConfig();
    // Last: the player's data scripts carry the files written above.
    if (IsStopRequested() || !full || params_.preview || params_.webPlayerFolder.empty()) return;
    std::vector<std::string> problems;
    AddWebPlayerToShowFolder(params_.webPlayerFolder, folder_, problems);
    for (std::string& problem : problems) Problem(std::move(problem));
}

void COutputJob::EncodeMusic() {
    CAlbumProject& project = *params_.project;
    // A music file from an earlier run may remain here; WriteXmlConfig does not name it, because
    // it asks for a non-empty list as well.
    if (project.GetMusicList().empty()) return;
    Post(WM_PUBLISH_MUSIC, 0, 0);
    const std::string folder = ResourceFolder();
    CreateFolderTree(folder);
    const std::string output =
        folder + PlainName(params_.templateManager->GetRoot()->GetMusicFileName());
    std::vector<std::string> leftOut;
    audio::MusicEncodeJob job;
    job.files = UsableMusicFiles(project.GetMusicList(), leftOut);
    for (std::string& problem : leftOut) Problem(std::move(problem));
    if (job.files.empty()) {
        RemoveStale(output);  // the configuration names music only when there is some
        return;
    }
    job.fitToShow = project.bTruncateMusic != 0;
    job.showSeconds = project.GetTotalDuration();
    // The player streams the file: a rate every player can play, the highest not above the
    // setting.
    job.sampleRate = audio::MovieMusicSampleRate(project.GetSampleRate());
    job.channels = project.GetStereo() ? 2 : 1;
    job.bitrate = project.GetBitrate();
    job.outputPath = output;
    job.cancel = params_.stopEvent;
    job.sink = params_.notify;
    int seconds = 0;
    std::string error;
    // Cancelling ends up here too: the partial file is removed in both cases, but a stop asked for
    // by the host is not reported as a problem.
    if (!audio::EncodeMusicFile(job, seconds, &error)) {
        RemoveStale(output);
        if (!IsStopRequested()) Problem("The background music was left out: " + error);
    }
}

void COutputJob::CopySwfAndPages() {
    CThemeTemplateManager& templates = *params_.templateManager;
    CThemeTemplateItem_Root& root = *templates.GetRoot();
    const std::string swfName =
        PlainName(root.GetOutputSwfName().empty() ? root.GetSwfFile() : root.GetOutputSwfName());
    const std::string player = templates.GetTemplateSwfPath();
    std::string error;
    // A missing or uncopied movie does not end the run; wroteMovie_ stays false, which is enough
    // for WroteShow to give false.
    if (swfName.empty()) {
        Problem("The template names no player movie.");
    } else if (!CopyFileIntoFolder(player, folder_, swfName, false, &error)) {
        Problem("The template's player movie was not copied: " + error);
        RemoveStale(folder_ + swfName);
    } else {
        std::lock_guard lock(mutex_);
        wroteMovie_ = true;
    }
    if (params_.preview) return;

    const std::string htmlName =
        PlainName(root.GetOutputHtmlName().empty() ? root.GetHtmlFile() : root.GetOutputHtmlName());
    const std::string auxName = PlainName(root.GetAuxHtmlFile());
    struct Page {
        std::string name, templatePath;
    };
    std::vector<Page> pages;
    if (!htmlName.empty()) pages.push_back({htmlName, templates.GetHttPath()});
    // The second page needs both a name and a template of its own; with either one missing it is
    // left out without a problem being recorded.
    if (!auxName.empty() && !root.GetAuxHttFile().empty()) {
        pages.push_back({auxName, root.GetAuxHttPath()});
    }
    for (const Page& page : pages) {
        // Each page gets a new engine, so variables, open conditions and script state of one page
        // cannot reach the next.
        CHtmlTemplateEngine engine(&templates);
        std::string why;
        if (engine.Render(page.templatePath, folder_ + page.name, &why)) continue;
        // The show is opened through its pages: one that is missing is a show that fails.
        Problem("The page " + page.name + " was not written: " + why);
        RemoveStale(folder_ + page.name);
        // Locked only after Problem has returned, since Problem takes the same mutex.
        std::lock_guard lock(mutex_);
        pageFailed_ = true;
    }
}

void COutputJob::CopyFixedFiles() {
    const CThemeTemplateItem_Root& root = *params_.templateManager->GetRoot();
    const std::string folder = ResourceFolder();
    CreateFolderTree(folder);
    for (int i = 0; i < root.GetFixedFileCount(); ++i) {
        const std::string path = root.GetFixedFilePath(i);
        std::string error;
        // An empty path counts as a failure like a failed copy. Neither touches the flags behind
        // WroteShow, so a show without one of its fixed files still counts as written.
        if (path.empty() || !CopyFileIntoFolder(path, folder, FileNameOf(path), false, &error)) {
            Problem("A fixed file of the template was not copied: " +
                    (error.empty() ? path : error));
        }
    }
}

// Numbers the non-empty entries first, then lets a RenderQueue produce the pictures while this
// thread takes the results in slide order and posts the progress.
void COutputJob::WriteSlideImages() {
    CAlbumProject& project = *params_.project;
    CThemeTemplateItem_Root& root = *params_.templateManager->GetRoot();
    Post(WM_PUBLISH_PRODUCING, 0, 0);
    CreateFolderTree(folder_ + "thumbs/");
    CreateFolderTree(folder_ + "slides/");

    const CAlbumProject::PhotoList& photos = project.GetPhotoList();
    const auto total = static_cast<std::intptr_t>(photos.size());
    std::vector<int> listIndex;  // list index of slide n + 1
    // For the list photo, empty, photo this gives listIndex {0, 2}: the second photo gets nIndex 1
    // and the file p_0002.jpg, and its render looks up list entry 2. The nodes are changed before
    // the queue exists, so the renders find them finished.
    for (int i = 0; i < static_cast<int>(photos.size()); ++i) {
        _PHOTO_LIST_NODE* node = photos[static_cast<std::size_t>(i)].get();
        if (IsEmptyEntry(node)) continue;
        node->crBackground = static_cast<std::int32_t>(project.GetBackgroundColor());
        node->nIndex = static_cast<std::int32_t>(listIndex.size());
        listIndex.push_back(i);
    }
    const int slideWidth = static_cast<int>(root.GetPhotoWidth());
    const int slideHeight = static_cast<int>(root.GetPhotoHeight());
    const int thumbWidth = static_cast<int>(root.GetThumbnailWidth());
    const int thumbHeight = static_cast<int>(root.GetThumbnailHeight());
    const bool thumbs = root.IsThumbnailsOn();
    const int quality = project.GetJpegQuality();
    CImageObj* images = project.GetImageObj();
    const std::string folder = folder_;

    // The render function holds references to the locals above. The queue is declared after them
    // and so destroyed before them on each way out, including the early returns below.
    RenderQueue queue(
        static_cast<int>(listIndex.size()),
        [&](int k) -> long {
            // A negative value stands for a failed slide; without an image object, that is the
            // answer for each slide.
            if (!images) return -1;
            const int n = k + 1;
            const int index = listIndex[static_cast<std::size_t>(k)];
            const std::string slide = folder + Numbered("slides/p_%04d.jpg", n);
            if (!thumbs)
                return images->SaveNodeToFile(slide, index, slideWidth, slideHeight, quality, 1);
            // Decoding is most of the work: the slide and its thumbnail share one decode.
            std::vector<long> results;
            return images->SaveNodeToFiles(
                index,
                {{slide, slideWidth, slideHeight},
                 {folder + Numbered("thumbs/t_%04d.jpg", n), thumbWidth, thumbHeight}},
                quality, results);
        },
        params_.stopEvent, renderThreads_);
    // Progress before every list entry, the empty ones too, counting the slides written.
    int k = 0;
    // For photo, empty, photo the posted values are 0, 1, 1 with a total of 3. Nothing is posted
    // after the last entry, so the count does not reach the total.
    for (const auto& photo : photos) {
        Post(WM_PUBLISH_PROGRESS, static_cast<std::uintptr_t>(k), total);
        if (IsStopRequested()) return;
        if (IsEmptyEntry(photo.get())) continue;
        if (queue.Take(k) < 0) {
            Problem("The photo " + std::string(image::NodeText(photo->szPath)) +
                    " could not be written as a slide.");
            // One failed slide ends the whole run. The queue was given this same event, and Run
            // returns on it before WriteXmlConfig, so no configuration is written that names a
            // missing picture.
            params_.stopEvent->Set();
            return;
        }
        ++k;
    }
}

void COutputJob::WriteXmlConfig() {
    CAlbumProject& project = *params_.project;
    CThemeTemplateManager& templates = *params_.templateManager;
    CThemeTemplateItem_Root& root = *templates.GetRoot();
    const std::string name = PlainName(root.GetXmlConfigFile());
    if (name.empty()) {
        Problem("The template names no configuration file.");
        return;
    }
    // The trailing slash is taken off below, "out/res/" becoming "out/res", and a lone "/" is
    // kept. WithTrailingSlash puts it back where a file name is appended.
    std::string resources = ResourceFolder();
    while (resources.size() > 1 && resources.back() == '/') resources.pop_back();
    CreateFolderTree(resources);
    // Music is named only when the show has it: encoded by this run, or by the preview before
    // for the same list (a failed encode removes the file).
    std::error_code ec;
    // The path must be put together from the same folder and PlainName call as in EncodeMusic, or
    // music that was encoded would not be found.
    const bool hasMusic =
        !project.GetMusicList().empty() &&
        fs::is_regular_file(WithTrailingSlash(resources) + PlainName(root.GetMusicFileName()), ec);
    const bool thumbs = root.IsThumbnailsOn();
    const int quality = project.GetJpegQuality();
    const TemplatePictureWriter writePicture =
        [quality](const std::string& source, const std::string& folder, std::string& why) {
            return WritePictureAsJpeg(source, folder, quality, why);
        };
    std::vector<std::string> leftOut;
    int transition = 0, showDefault = 0;
    project.GetDurations(transition, showDefault);

    // The XML calls take no document argument: the elements and the final flush work on a buffer
    // kept between calls, so whatever an earlier run left in it has to go first.
    XMLResetBuffer();
    XMLBeginDocument();
    {
        CXMLElement top(0, "flash_parameters", false);
        top.WriteStartTag();
        templates.WriteFlashParameters(1, resources, hasMusic, writePicture, &leftOut);
        CXMLElement album(1, "album", false);
        album.WriteStartTag();
        const CAlbumProject::PhotoList& photos = project.GetPhotoList();
        const auto total = static_cast<std::intptr_t>(photos.size());
        int n = 0;
        for (const auto& photo : photos) {
            Post(WM_PUBLISH_PROGRESS, static_cast<std::uintptr_t>(n), total);
            // A stop leaves the loop only; the open elements are still closed, and the buffer is
            // then discarded without touching the configuration file on disk.
            if (IsStopRequested()) break;
            const _PHOTO_LIST_NODE* node = photo.get();
            if (IsEmptyEntry(node)) continue;
            // Counted after the test for empty entries, as in WriteSlideImages: for photo, empty,
            // photo the third entry becomes slide 2 and names p_0002.jpg.
            ++n;
            CXMLElement slide(2, "slide", true);
            // With thumbnails off the attribute is still written, with an empty value.
            slide.AddAttribute("jpegURL", thumbs ? Numbered("thumbs/t_%04d.jpg", n) : "");
            slide.AddAttribute("d_URL", Numbered("slides/p_%04d.jpg", n));
            slide.AddAttribute("comm", image::NodeText(node->szDescription));
            slide.AddIntAttribute("transition", node->nTransitionEffect);
            // A duration of zero or less means the photo has none of its own: 0 with a project
            // default of 5 writes 5.
            slide.AddIntAttribute("phototime",
                                  node->nShowDuration > 0 ? node->nShowDuration : showDefault);
            slide.AddAttribute("url", image::NodeText(node->szUrl));
            slide.AddAttribute("title", image::NodeText(node->szTitle));
            slide.WriteStartTag();
            slide.Close();
        }
        album.Close();
        top.Close();
    }
    for (std::string& problem : leftOut) Problem(std::move(problem));
    if (IsStopRequested()) {
        XMLResetBuffer();
        return;
    }
    std::string error;
    if (!XMLFlushToFile(folder_ + name, &error)) {
        Problem("The slide-show configuration was not written: " + error);
        RemoveStale(folder_ + name);
        return;
    }
    std::lock_guard lock(mutex_);
    wroteConfig_ = true;
}

// folder_ is set by the worker, so this is for use after a run. Before the first one it is empty,
// and ZipSlideShowFolder refuses with a reason.
bool COutputJob::ZipOutput(const std::string& zipPath, std::string* why,
                           const ZipProgress& progress) {
    return ZipFolder(zipPath, folder_, why, progress);
}

bool COutputJob::ZipFolder(const std::string& zipPath, const std::string& folder, std::string* why,
                           const ZipProgress& progress) {
    zipSkipName_.clear();
    if (params_.templateManager) {
        const CThemeTemplateItem_Root& root = *params_.templateManager->GetRoot();
        // The template's main page is the one left out of the archive. Without a template manager
        // the name stays empty and no page is skipped.
        zipSkipName_ =
            root.GetOutputHtmlName().empty() ? root.GetHtmlFile() : root.GetOutputHtmlName();
    }
    return ZipSlideShowFolder(folder, zipPath, zipSkipName_, why, progress);
}

// Walks the folder twice when there is a progress callback, first to add up the sizes and then to
// pack. The callback can stop the work by answering false.
bool ZipSlideShowFolder(const std::string& folder, const std::string& zipPath,
                        const std::string& skipName, std::string* why,
                        const ZipProgress& progress) {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    if (folder.empty() || zipPath.empty()) return fail("No slide-show folder or archive given.");
    std::error_code ec;
    // The previous archive goes first, so it cannot be taken for the result of this call if the
    // packing fails.
    fs::remove(zipPath, ec);
    const fs::path base = fs::path(WithTrailingSlash(folder));
    std::vector<std::string> failed;
    bool written = false;
    bool stopped = false;
    {
        // The block ends the writer's life before the archive may be removed below; Windows, for
        // one, commonly refuses to delete a file that is still open.
        CZipWriter writer(zipPath, base.string(), true);
        if (!writer.IsOpen()) return fail("The archive " + zipPath + " cannot be created.");
        const fs::path archive = fs::absolute(zipPath, ec);
        // What there is to pack, so that the progress can say how far it got.
        std::uint64_t total = 0;
        if (progress) {
            std::vector<std::string> unread;
            // The same walk with another visitor, so both passes choose files by the same rules.
            // Files of 300 and 700 bytes give a total of 1000; a file whose size cannot be read
            // adds nothing. Failures are dropped here because the packing pass collects its own.
            AddFolderToZip(
                [&total](const fs::path& file, const std::string&) {
                    std::error_code sizeError;
                    const std::uintmax_t size = fs::file_size(file, sizeError);
                    if (!sizeError) total += size;
                    return true;
                },
                base, "", skipName, archive, unread);
            if (!progress(0, total)) return fail("The packing was stopped.");
            writer.SetReadCheck([&](std::uint64_t read) { return progress(read, total); });
        }
        const bool added = AddFolderToZip(
            [&writer](const fs::path& file, const std::string& folderInArchive) {
                return writer.AddFile(file.string(), folderInArchive);
            },
            base, "", skipName, archive, failed);
        stopped = writer.Stopped();
        // Close stands first in the condition so that it runs even when a file failed or the
        // packing was stopped.
        written = writer.Close() && added && !stopped;
    }
    if (written) return true;
    // An archive that misses a file must not travel as if it held the whole show.
    fs::remove(zipPath, ec);
    // Asked before the list of failures, because files refused on account of the stop can be in
    // that list and would read as faults.
    if (stopped) return fail("The packing was stopped.");
    // With no single file to blame, the archive itself could not be completed.
    if (failed.empty()) return fail("The archive " + zipPath + " could not be written whole.");
    std::string reason = "These files could not be packed into the archive:";
    for (const std::string& f : failed) reason += "\n" + f;
    return fail(reason);
}

}  // namespace publish
