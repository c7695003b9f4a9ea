#include "publish/PublishRun.h"

#include "document/AlbumProject.h"
#include "platform/AppFolder.h"
#include "publish/BackgroundMusic.h"
#include "publish/ThemeTables.h"
#include "swf/Movie.h"

namespace publish {

RunRoute PrepareRun(CAlbumProject& project, OutputNames& names, PublishPrompt& prompt) {
    NormalizeFileNames(names, project.GetOutputFolder());
    if (RefuseEmptyProject(project.GetPhotoCount(), prompt)) return RunRoute::Stop;

    project.SetOutputFolder(names.outputFolder);
    project.SetHtmlFileName(names.htmlFileName);
    project.SetSwfFileName(names.swfFileName);
    names.outputFolder = project.GetOutputFolder();

    const int style = project.GetThemeStyle();
    const int declined = style == 0 ? ConfirmOverwriteFiles(names, prompt)
                                    : ConfirmOverwriteFolder(project.GetAlbumFolder(), prompt);
    if (declined) return RunRoute::Stop;

    project.ApplyDefaultDurations();
    if (style == 0) return RunRoute::Classic;
    if (style == 1) return RunRoute::Template;
    return RunRoute::Stop;
}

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
    p.SetThemeId(theme);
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
    return s;
}

ClassicPublishRun::~ClassicPublishRun() {
    Join();
}

bool ClassicPublishRun::Start(platform::MessageSink& progress, platform::Event& cancel) {
    std::lock_guard lock(mutex_);
    startProblems_.clear();
    if (project_.HasPublishThread()) {
        startProblems_.push_back("A publish run is still going.");
        return false;
    }
    ClassicRunContext ctx;
    ctx.settings = SettingsFromProject(project_);
    for (const auto& photo : project_.GetPhotoList()) ctx.photos.push_back(photo.get());
    const std::string clipFolder = ctx.settings.clipFolder;
    ctx.loadClip =
        clipLoader_ ? clipLoader_
                    : ClipLoader([clipFolder](int id, std::string_view type, std::string* error) {
                          return LoadResourceClipFrom(clipFolder, id, type, error);
                      });
    std::string error;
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
    ctx.renderSet = [images](int index, const std::vector<image::RenderTarget>& targets,
                             int quality, std::vector<long>& results) {
        if (images)
            images->SaveNodeToFiles(index, targets, quality, results);
        else
            results.assign(targets.size(), -1);
    };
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
    builder_ = std::make_shared<ClassicBuilder>(std::move(ctx), std::move(movie));

    project_.SetCancelEvent(&cancel);
    result_ = 0;
    std::shared_ptr<ClassicBuilder> builder = builder_;
    return project_.StartPublishThread(
        nullptr, &progress, [this, builder](CAlbumProject&) { result_ = builder->Run(); });
}

int ClassicPublishRun::Join() {
    project_.JoinPublishThread();
    return result_;
}

std::vector<std::string> ClassicPublishRun::Problems() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> all = startProblems_;
    if (builder_) {
        std::vector<std::string> more = builder_->Problems();
        all.insert(all.end(), more.begin(), more.end());
    }
    return all;
}

}  // namespace publish
