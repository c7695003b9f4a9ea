/*
 * Takes a publish run from the user's names to a finished worker thread. PrepareRun completes the
 * names, asks the questions and picks the route; for the classic one, Start copies the project's
 * settings, builds the movie skeleton and hands a ClassicBuilder its callbacks for rendering and
 * music. The builder then runs on the project's publish thread, where rendering draws on one
 * shared decode budget. Join waits for that thread before it returns the result, and Problems
 * joins the notes of Start with those of the builder.
 */
#include "publish/PublishRun.h"

#include "document/AlbumProject.h"
#include "document/MovieLimits.h"
#include "image/JpegCodec.h"
#include "platform/AppFolder.h"
#include "platform/RunFolder.h"
#include "publish/BackgroundMusic.h"
#include "publish/DecodeBudget.h"
#include "publish/ThemeTables.h"
#include "swf/Movie.h"

#include <algorithm>

namespace publish {
namespace {

// Renders a photo once its decoded size fits the process's budget for pictures, refusing one
// beyond the pixel limit before anything is decoded; `why` names the file and the cause.
long RenderWithinBudget(const CImageObj* images, const std::string& path, int index, int width,
                        int height, int quality, std::string* why) {
    std::string error;
    // -1 stands for a photo that could not be measured or rendered, -2 for one that rendered but
    // could not be saved as a JPEG.
    long result = -1;
    if (!images) {
        error = "there is no photo list";
    } else {
        // The lease is held to the end of this block, so it covers the JPEG save as well as the
        // decode.
        DecodeBudget& budget = SharedDecodeBudget();
        std::uint64_t bytes = 0;
        if (images->MeasureNode(index, width, height, kMaxRenderPixels, bytes, &error)) {
            // A size the header does not tell runs alone.
            DecodeBudget::Lease lease = budget.Acquire(bytes > 0 ? bytes : budget.Capacity());
            image::Image out;
            if (images->RenderNode(index, width, height, out, &error) < 0)
                result = -1;
            else if (!image::SaveJpeg(out, path, quality, error, true))
                result = -2;
            else
                result = 0;
        }
    }
    if (result < 0 && why) *why = error;
    return result;
}

// The same for several sizes of one photo from one decode: the largest size decides the
// decode, each size adds its fitted copy and canvas.
void RenderSetWithinBudget(const CImageObj* images, int index,
                           const std::vector<image::RenderTarget>& targets, int quality,
                           std::vector<long>& results, std::string* why) {
    // Every size starts as failed, so a photo that cannot be measured reports -1 for each of them.
    results.assign(targets.size(), -1);
    std::string error;
    if (!images) {
        error = "there is no photo list";
    } else if (!targets.empty()) {
        // Picks the largest area; on a tie the earlier target stays. Of 160x120 (19200) and
        // 800x600 (480000) the second is chosen.
        std::size_t largest = 0;
        for (std::size_t i = 1; i < targets.size(); ++i) {
            const auto area = [&](std::size_t k) {
                // Multiplied in 64 bits, as the product of two large sides may not fit an int.
                return static_cast<std::int64_t>(targets[k].width) * targets[k].height;
            };
            if (area(i) > area(largest)) largest = i;
        }
        DecodeBudget& budget = SharedDecodeBudget();
        std::uint64_t bytes = 0;
        if (images->MeasureNode(index, targets[largest].width, targets[largest].height,
                                kMaxRenderPixels, bytes, &error)) {
            // With an unknown size (0 bytes) nothing is added, because the whole capacity is taken
            // below anyway.
            for (std::size_t i = 0; bytes > 0 && i < targets.size(); ++i) {
                if (i == largest) continue;
                // A further 160x120 target adds 2 * 3 * 160 * 120 = 115200 bytes. Negative sides
                // count as 0; converted to unsigned they would become huge.
                bytes += 2 * 3 * static_cast<std::uint64_t>(std::max(0, targets[i].width)) *
                         static_cast<std::uint64_t>(std::max(0, targets[i].height));
            }
            // A size the header does not tell runs alone.
            DecodeBudget::Lease lease = budget.Acquire(bytes > 0 ? bytes : budget.Capacity());
            images->SaveNodeToFiles(index, targets, quality, results, &error);
        }
    }
    const bool failed = std::any_of(results.begin(), results.end(), [](long r) { return r < 0; });
    if (failed && why) *why = error;
}

}  // namespace

// The names are stored in the project before the overwrite question, so they stay there when the
// user declines.
RunRoute PrepareRun(CAlbumProject& project, OutputNames& names, PublishPrompt& prompt) {
    NormalizeFileNames(names, project.GetOutputFolder());
    if (RefuseEmptyProject(project.GetPhotoCount(), prompt)) return RunRoute::Stop;

    project.SetOutputFolder(names.outputFolder);
    project.SetHtmlFileName(names.htmlFileName);
    project.SetSwfFileName(names.swfFileName);
    // Read back so that the question and the caller see the folder as the project holds it.
    names.outputFolder = project.GetOutputFolder();

    const int style = project.GetThemeStyle();
    const int declined = style == 0 ? ConfirmOverwriteFiles(names, prompt)
                                    : ConfirmOverwriteFolder(project.GetAlbumFolder(), prompt);
    if (declined) return RunRoute::Stop;

    // Reached only once nothing stops the run, so a declined one leaves the durations alone.
    // Styles other than 0 and 1 still end in Stop.
    project.ApplyDefaultDurations();
    if (style == 0) return RunRoute::Classic;
    if (style == 1) return RunRoute::Template;
    return RunRoute::Stop;
}

// Besides reading, this may write to the project: a theme number that normalizes to another one is
// stored back. The strip flag is read after that, since setting the theme changes it.
ClassicPublishSettings SettingsFromProject(CAlbumProject& p) {
    ClassicPublishSettings s;
    p.GetMovieSize(s.movieWidth, s.movieHeight);
    s.photoWidth = p.GetPhotoWidth();
    s.photoHeight = p.GetPhotoHeight();
    p.GetThumbnailSize(s.thumbnailWidth, s.thumbnailHeight);
    s.frameRate = p.GetFrameRate();
    p.GetDurations(s.transitionDuration, s.showDuration);
    s.background = p.GetBackgroundColor();
    const int theme = NormalizeThemeIndex(p.GetThemeId());
    // Setting the theme sets its strip flag too; a number already in the table stays as it is.
    if (theme != p.GetThemeId()) p.SetThemeId(theme);
    s.themeId = theme;
    s.decorationId = p.GetDecorationId();
    s.showThumbnails = p.GetShowThumbnails() != 0;
    s.title = p.GetTitle();
    s.jpegQuality = p.GetJpegQuality();
    s.autoPlay = p.GetAutoPlay() != 0;
    s.autoRepeat = p.GetAutoRepeat() != 0;
    s.showControlButton = p.GetShowControlButton() != 0;
    s.enableUrl = p.GetEnableURL() != 0;
    s.continueAfterClick = p.GetContinueAfterClick() != 0;
    s.useTitle = p.bUseTitle != 0;
    s.urlTarget = p.nDefaultURLTarget;
    s.musicList = p.GetMusicList();
    s.truncateMusic = p.bTruncateMusic != 0;
    s.bitrate = p.GetBitrate();
    s.sampleRate = p.GetSampleRate();
    s.stereo = p.GetStereo() != 0;
    s.tempFolder = p.GetTempFolder();
    s.outputFolder = p.GetOutputFolder();
    s.swfFileName = p.GetSwfFileName();
    s.htmlFileName = p.GetHtmlFileName();
    s.musicFileName = p.GetMusicFileName();
    s.clipFolder = GetAppFolder() + "/clips/";
    s.webPlayerFolder = GetAppFolder() + "/ruffle/";
    return s;
}

// The thread writes result_ through this object, so it must have ended before the members go.
ClassicPublishRun::~ClassicPublishRun() {
    Join();
}

// Everything that can be checked early is checked on the calling thread, before the worker starts.
// Both `progress` and `cancel` are kept by reference or pointer and must outlive the run.
bool ClassicPublishRun::Start(platform::MessageSink& progress, platform::Event& cancel) {
    // Guards startProblems_ and builder_, which Problems reads under the same mutex.
    std::lock_guard lock(mutex_);
    startProblems_.clear();
    if (project_.HasPublishThread()) {
        startProblems_.push_back("A publish run is still going.");
        return false;
    }
    ClassicRunContext ctx;
    ctx.settings = SettingsFromProject(project_);
    // Sizes and rates no player shows (from an edited or old project file) stop the run here.
    for (const std::string& problem :
         {movielimits::CheckMovieSize(ctx.settings.movieWidth, ctx.settings.movieHeight),
          movielimits::CheckFrameRate(ctx.settings.EffectiveFrameRate())}) {
        // Both checks are noted before the return below, so the user hears of a bad size and a bad
        // rate at once.
        if (!problem.empty()) startProblems_.push_back(problem);
    }
    // Up to here each entry is fatal. Later ones about left-out music are not, so Start can
    // succeed with a list that is not empty.
    if (!startProblems_.empty()) return false;
    // Music that cannot be used is left out, and said so, rather than encoded as silence.
    ctx.settings.musicList = UsableMusicFiles(ctx.settings.musicList, startProblems_);
    // The run works in a folder of its own inside the temporary folder, so runs sharing that
    // folder (or the user's files in it) cannot read, overwrite or delete each other's files.
    std::string error;
    std::shared_ptr<platform::RunFolder> folder =
        platform::RunFolder::Create(ctx.settings.tempFolder, &error);
    if (!folder) {
        startProblems_.push_back("Cannot start the publish run: " + error);
        return false;
    }
    // Must come before the skeleton is built and the settings are copied for the music, so that
    // both use the run's own folder.
    ctx.settings.tempFolder = folder->Path();
    // These are plain pointers into the project's list; its photos must stay in place until the
    // run ends.
    for (const auto& photo : project_.GetPhotoList()) ctx.photos.push_back(photo.get());
    const std::string clipFolder = ctx.settings.clipFolder;
    // A loader that was set beforehand wins. The default captures its own copy of the folder, as
    // ctx is moved away below.
    ctx.loadClip = clipLoader_
                       ? clipLoader_
                       : ClipLoader([clipFolder](int id, std::string_view type, std::string* why) {
                             return LoadResourceClipFrom(clipFolder, id, type, why);
                         });
    std::unique_ptr<swf::Movie> movie = BuildClassicSkeleton(
        ctx.settings, static_cast<int>(ctx.photos.size()), ctx.loadClip, &error);
    if (!movie) {
        startProblems_.push_back(error);
        return false;
    }
    CImageObj* images = project_.GetImageObj();
    ctx.render = [images](const std::string& path, int index, int width, int height,
                          int quality) -> long {
        return images ? images->SaveNodeToFile(path, index, width, height, quality, 1) : -1;
    };
    ctx.renderWithReason = [images](const std::string& path, int index, int width, int height,
                                    int quality, std::string* why) -> long {
        return RenderWithinBudget(images, path, index, width, height, quality, why);
    };
    ctx.renderSet = [images](int index, const std::vector<image::RenderTarget>& targets,
                             int quality, std::vector<long>& results, std::string* why) {
        RenderSetWithinBudget(images, index, targets, quality, results, why);
    };
    // The music callback gets its own copy of the settings, shared by pointer, because ctx and its
    // settings move into the builder.
    auto music = std::make_shared<ClassicPublishSettings>(ctx.settings);
    const int showSeconds = TotalShowSeconds(ctx.photos);
    ctx.encodeMusic = [music, showSeconds, &cancel, &progress](int& seconds, std::string* why) {
        MusicJob job;
        job.settings = music.get();
        job.showSeconds = showSeconds;
        job.cancel = &cancel;
        job.sink = &progress;
        job.sampleRate = MovieMusicSampleRate(music->sampleRate);
        return EncodeBackgroundMusic(job, seconds, why);
    };
    ctx.cancel = &cancel;
    ctx.sink = &progress;
    ctx.renderThreads = renderThreads_;
    // ctx and movie are moved from here; nothing below may read them.
    builder_ = std::make_shared<ClassicBuilder>(std::move(ctx), std::move(movie));

    project_.SetCancelEvent(&cancel);
    result_ = 0;
    // The thread holds its own reference, so the builder lives until the run ends even if builder_
    // is replaced.
    std::shared_ptr<ClassicBuilder> builder = builder_;
    return project_.StartPublishThread(nullptr, &progress, [this, builder, folder](CAlbumProject&) {
        // The folder is removed only after Run has returned, whatever its result, since the run
        // works on files in it.
        result_ = builder->Run();
        folder->Remove();
    });
}

// result_ is written by the worker, so it is read only after the thread has been joined.
int ClassicPublishRun::Join() {
    project_.JoinPublishThread();
    return result_;
}

std::vector<std::string> ClassicPublishRun::Problems() const {
    std::lock_guard lock(mutex_);
    // Notes from Start come first, then those of the builder, which exists only once a Start got
    // past its checks.
    std::vector<std::string> all = startProblems_;
    if (builder_) {
        std::vector<std::string> more = builder_->Problems();
        all.insert(all.end(), more.begin(), more.end());
    }
    return all;
}

}  // namespace publish
