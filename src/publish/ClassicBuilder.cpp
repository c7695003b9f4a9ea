/*
 * Builds a slide show as a Flash movie and writes it with its HTML page and, if wanted, the web
 * player. BuildClassicSkeleton makes the opening frames; Run then adds photo scripts, decoration,
 * thumbnails, music and one frame per photo before it saves. Render workers write JPEG files and
 * fill in photo records, while the movie itself is changed by the thread that executes Run. A
 * failure is noted and sets the shared cancel event, which cuts the photo loop short; the movie is
 * then rebuilt around the photos it already holds and still saved.
 */
#include "publish/ClassicBuilder.h"

#include "platform/AtomicFile.h"
#include "publish/ClassicHtmlPage.h"
#include "publish/ClassicScripts.h"
#include "publish/PublishMessages.h"
#include "publish/RenderQueue.h"
#include "publish/SwfPatcher.h"
#include "publish/ThemeTables.h"
#include "publish/WebPlayerData.h"
#include "swf/JpegBitmap.h"
#include "swf/Movie.h"
#include "swf/MovieClip.h"
#include "swf/Mp3Stream.h"
#include "swf/actionscript/Compiler.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace publish {
namespace {

// Flash draws higher depths on top: the decoration at 5090 covers the base clip at 5010, and the
// theme clip at 220 lies below both.
constexpr int kBaseClipDepth = 5010;
constexpr int kThemeClipDepth = 220;
constexpr int kDecorationDepth = 5090;

// The skeleton and the music clip both take their rate from here, so the frames counted for the
// music match the movie's speed. A setting of 0 becomes 1, and 300 becomes 255.
int MovieRate(const ClassicPublishSettings& s) {
    return std::clamp(s.EffectiveFrameRate(), 1, 255);
}

// The lowest byte is red, as in a Windows COLORREF: 0x00336699 gives red 0x99, green 0x66 and blue
// 0x33.
swf::Rgb ColorFromColorRef(std::uint32_t color) {
    return swf::Rgb{static_cast<std::uint8_t>(color & 0xFF),
                    static_cast<std::uint8_t>((color >> 8) & 0xFF),
                    static_cast<std::uint8_t>((color >> 16) & 0xFF)};
}

// Compiles into a local buffer first, so a script that fails to compile adds nothing to the
// timeline.
bool AddScript(swf::Timeline& timeline, std::string_view text, std::string* error) {
    std::vector<std::uint8_t> actions;
    if (!CompileScript(text, actions, error)) return false;
    timeline.AddActions(std::move(actions));
    return true;
}

// An empty loader counts as a failed load. The caller gets a null clip and a message naming type
// and id, with the loader's reason appended when it gave one.
std::shared_ptr<const swf::Character> LoadClip(const ClipLoader& loader, int id,
                                               std::string_view type, std::string* error) {
    std::string why;
    std::shared_ptr<const swf::Character> clip = loader ? loader(id, type, &why) : nullptr;
    if (!clip && error)
        *error = "Cannot load the " + std::string(type) + " clip " + std::to_string(id) +
                 (why.empty() ? std::string() : ": " + why);
    return clip;
}

// Reads a rendered JPEG into a bitmap; null with `error`.
std::shared_ptr<swf::JpegBitmap> LoadBitmap(const std::string& path, std::string* error) {
    // Reading and parsing fail with different messages, so the user can tell a missing or locked
    // file from one that is no usable JPEG.
    std::string bytes, why;
    if (!platform::ReadWholeFile(path, bytes, &why)) {
        if (error) *error = "Error while opening file: " + path + " (" + why + ")";
        return nullptr;
    }
    auto bitmap = swf::JpegBitmap::FromJpeg(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &why);
    if (!bitmap && error) *error = "Error while reading file: " + path + " (" + why + ")";
    return bitmap;
}

}  // namespace

// `actions` is replaced on success and left as it was on an error.
bool CompileScript(std::string_view text, std::vector<std::uint8_t>& actions, std::string* error) {
    swf::actionscript::CompileResult result = swf::actionscript::Compile(text);
    if (!result.ok()) {
        if (error) *error = "ActionScript error: " + result.error->ToString();
        return false;
    }
    actions = std::move(result.actions);
    return true;
}

// Returns a movie whose last frame is still open: the caller goes on adding to the frame that
// holds the scripts and the theme clip. `photoCount` becomes the total the movie announces, so it
// must equal the number of photo clips added later. Any clip or script that fails gives null with
// `error`.
std::unique_ptr<swf::Movie> BuildClassicSkeleton(const ClassicPublishSettings& s, int photoCount,
                                                 const ClipLoader& loadClip, std::string* error) {
    auto movie = std::make_unique<swf::Movie>();
    movie->SetDimension(s.movieWidth, s.movieHeight);
    movie->SetBackground(ColorFromColorRef(s.background));
    const int rate = MovieRate(s);
    movie->SetRate(rate);

    auto base = LoadClip(loadClip, kFrameBaseClipId, "FRAME", error);
    if (!base) return nullptr;
    swf::DisplayItem& baseItem = movie->Add(base);
    baseItem.MoveTo(0, 0);
    baseItem.SetDepth(kBaseClipDepth);

    auto loader = LoadClip(loadClip, kFrameLoaderClipId, "FRAME", error);
    if (!loader) return nullptr;
    movie->Add(loader).MoveTo(0, 0);

    // The base and loader clips are placed before these two frames end, so they are in the movie
    // ahead of the scripts and the theme clip that follow.
    movie->NextFrame();
    movie->NextFrame();

    MovieOptions options;
    options.haveMusic = !s.musicList.empty();
    options.autoPlay = s.autoPlay;
    options.autoRepeat = s.autoRepeat;
    options.showButton = s.showControlButton;
    options.enableUrl = s.enableUrl;
    options.continuePlay = s.continueAfterClick;
    if (!AddScript(*movie, FirstFrameScript(options), error)) return nullptr;

    MovieGlobals globals;
    globals.totalImages = photoCount;
    globals.flashWidth = s.movieWidth;
    globals.flashHeight = s.movieHeight;
    globals.thumbnailWidth = s.thumbnailWidth;
    globals.thumbnailHeight = s.thumbnailHeight;
    // The clamped rate, not the raw setting, so the scripts calculate with the speed the movie
    // really has.
    globals.frameRate = rate;
    globals.showTitle = s.useTitle ? 1 : 0;
    globals.albumTitle = s.title;
    globals.urlTarget = s.urlTarget;
    if (!AddScript(*movie, GlobalsScript(globals), error)) {
        // The title is the only text of free length in these settings.
        if (error)
            *error = "The album title (" + std::to_string(s.title.size()) +
                     " bytes) cannot be put into the movie: " + *error;
        return nullptr;
    }

    auto theme = LoadClip(loadClip, FrameThemeFor(s.themeId).nFrameId, "FRAME", error);
    if (!theme) return nullptr;
    swf::DisplayItem& themeItem = movie->Add(theme);
    themeItem.MoveTo(0, 0);
    themeItem.SetDepth(kThemeClipDepth);
    themeItem.SetName("ctrl_mc");
    return movie;
}

// Null entries are dropped here, so every later index runs over `records_` without gaps: {A, null,
// B} gives two photos, with B at index 1. The records are borrowed and written to during the run,
// so they must outlive the builder.
ClassicBuilder::ClassicBuilder(ClassicRunContext context, std::unique_ptr<swf::Movie> movie)
    : ctx_(std::move(context)), movie_(std::move(movie)) {
    for (_PHOTO_LIST_NODE* p : ctx_.photos)
        if (p) records_.push_back(p);
}

ClassicBuilder::~ClassicBuilder() = default;

int ClassicBuilder::PhotoCount() const {
    return static_cast<int>(records_.size());
}

void ClassicBuilder::Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (ctx_.sink) ctx_.sink->Post(msg, wParam, lParam);
}

bool ClassicBuilder::Cancelled() const {
    return ctx_.cancel && ctx_.cancel->IsSet();
}

// Notes a problem and lets the run go on. The lock lets Problems be called from another thread
// while the run is still adding to the list, which is why that method returns a copy.
void ClassicBuilder::Warn(std::string problem) {
    std::lock_guard lock(problemsMutex_);
    problems_.push_back(std::move(problem));
}

// Notes a problem and sets the same event a user's cancel sets. The loops that test Cancelled then
// stop, and Run ends with WM_PUBLISH_STOPPED instead of WM_PUBLISH_DONE.
void ClassicBuilder::Fail(std::string problem) {
    Warn(std::move(problem));
    if (ctx_.cancel) ctx_.cancel->Set();
}

std::vector<std::string> ClassicBuilder::Problems() const {
    std::lock_guard lock(problemsMutex_);
    return problems_;
}

// Folder and name are joined without a separator, so the folder setting must end with one; the
// same holds for the temporary folder in TempFile.
std::string ClassicBuilder::MoviePath() const {
    return ctx_.settings.outputFolder + ctx_.settings.swfFileName;
}

// `pattern` must take exactly one int. "resized_%04d.jpg" with 7 gives resized_0007.jpg; numbers
// above 9999 simply get longer. A name over 63 characters would be cut.
std::string ClassicBuilder::TempFile(const char* pattern, int number) const {
    char name[64];
    std::snprintf(name, sizeof name, pattern, number);
    return ctx_.settings.tempFolder + name;
}

// Prefers the callback that can explain a failure; the plain one leaves `error` untouched. A
// negative result means failure, and so does having neither callback (-1).
long ClassicBuilder::RenderPhoto(const std::string& path, int index, int width, int height,
                                 std::string* error) const {
    const int quality = ctx_.settings.jpegQuality;
    if (ctx_.renderWithReason)
        return ctx_.renderWithReason(path, index, width, height, quality, error);
    return ctx_.render ? ctx_.render(path, index, width, height, quality) : -1;
}

// Returns -1 when the music could not be encoded and 0 otherwise, even after a cancel or a failed
// save. Those outcomes show in the last message posted and in Problems.
int ClassicBuilder::Run() {
    const auto count = static_cast<std::intptr_t>(PhotoCount());
    Post(WM_PUBLISH_PRODUCING, 0, count);

    if (!movie_) {
        Fail("There is no movie to complete.");
        Post(WM_PUBLISH_STOPPED, 0, 0);
        return 0;
    }
    std::error_code ec;
    std::filesystem::create_directories(ctx_.settings.tempFolder, ec);

    // The web player does not depend on the movie: it is copied while the photos are made, but
    // only into a folder that is there (the movie's save reports a missing one).
    const bool withPlayer = !ctx_.settings.webPlayerFolder.empty();
    // This text stands when no copy is started because the output folder is not there;
    // AddWebPlayer then reports it.
    std::string playerError = "The folder " + ctx_.settings.outputFolder + " is missing";
    bool playerCopied = false;
    // Declared after the two variables its thread writes, so it is destroyed, and thereby joined,
    // before them. The early return after a music failure depends on that order.
    std::jthread playerCopy;
    if (withPlayer && std::filesystem::is_directory(ctx_.settings.outputFolder, ec)) {
        playerCopy = std::jthread([&] {
            playerCopied = WriteWebPlayer(ctx_.settings.webPlayerFolder, ctx_.settings.outputFolder,
                                          &playerError);
        });
    }

    // All of this goes into the frame the skeleton left open, which ends when the first photo is
    // placed. RebuildWithPhotos repeats the same order, so a change here belongs there too.
    AddPhotoScripts();
    AddDecorationClip();
    if (ctx_.settings.showThumbnails) AddThumbnailClips();
    // AddMusic has already posted WM_PUBLISH_STOPPED when it returns false, so the run ends here
    // without saving a movie.
    if (!ctx_.settings.musicList.empty() && !AddMusic()) return -1;

    Post(WM_PUBLISH_PRODUCING, 0, count);
    AddPhotoClips();
    // With 10 photos and a stop after the fourth, `photos_` holds 4 and the movie is made anew for
    // those 4.
    if (static_cast<int>(photos_.size()) < PhotoCount())
        RebuildWithPhotos(static_cast<int>(photos_.size()));
    movie_->NextFrame();
    movie_->NextFrame();

    Post(WM_PUBLISH_SAVING, 0, 0);
    if (beforeSave) beforeSave(*movie_);
    const std::string path = MoviePath();
    std::string error;
    // The movie gets network access before it is written, so it is written (and waited for)
    // once.
    swf::Bytes file;
    bool saved = movie_->ToBytes(file, swf::kNoCompression, &error);
    std::string patchError;
    const bool patched =
        saved && AddNetworkPrivileges(file, path, &patchError) != NetworkPatchResult::Failed;
    // A failed patch may have left the bytes half changed, so they are made again from the movie.
    // The file is then saved without network access, and `patched` stays false so that this is
    // reported below. That is why `movie_` is released only after this line.
    if (saved && !patched) saved = movie_->ToBytes(file, swf::kNoCompression, &error);
    movie_.reset();
    // The movie's data script is made from the bytes in memory while they are written.
    const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
    std::string movieScript;
    std::thread scriptMaker;
    if (saved && withPlayer)
        scriptMaker = std::thread([&] { movieScript = DataScriptForFile(path, bytes); });
    if (saved) saved = platform::WriteFileAtomically(path, bytes, &error);
    // `bytes` is a view into `file`, and the script thread reads through it, so the thread must
    // end before the buffer is given up. The join also makes `movieScript` readable here.
    if (scriptMaker.joinable()) scriptMaker.join();
    file = swf::Bytes();
    // Either failure sets the cancel event, yet a movie that was saved without network access
    // still gets its page below.
    if (!saved) {
        Fail("Error while saving the Flash file " + path + ": " + error);
    } else if (!patched) {
        Fail("Error while giving " + path + " network access: " + patchError);
    }

    DeleteResizedPhotos();
    // `playerCopied` and `playerError` belong to the copying thread until this join; they are read
    // only afterwards.
    if (playerCopy.joinable()) playerCopy.join();

    // The page depends on the saved movie, not on the cancel event: a run that was cut short still
    // gets a page for the photos it holds.
    if (saved) {
        HtmlPageValues page;
        page.title = ctx_.settings.title;
        page.swfFileName = ctx_.settings.swfFileName;
        page.movieWidth = ctx_.settings.movieWidth;
        page.movieHeight = ctx_.settings.movieHeight;
        page.pageColor = FrameThemeFor(ctx_.settings.themeId).nPageColor;
        page.webPlayer = withPlayer && AddWebPlayer(playerCopied, playerError, movieScript);
        const std::string pagePath = ctx_.settings.outputFolder + ctx_.settings.htmlFileName;
        if (!WriteClassicHtmlPage(pagePath, page, &error))
            Fail("Error while writing the HTML page " + pagePath + ": " + error);
    }

    // Asked last, so a cancel or failure at any earlier step, the HTML page included, turns the
    // result into a stop.
    Post(Cancelled() ? WM_PUBLISH_STOPPED : WM_PUBLISH_DONE, 0, 0);
    return 0;
}

// `error` comes in holding the reason the copy failed. If the copy succeeded, the script's write
// replaces it with its own reason, so the warning names whichever step went wrong. False makes the
// page do without the web player, and the publish goes on.
bool ClassicBuilder::AddWebPlayer(bool playerCopied, std::string error,
                                  const std::string& movieScript) {
    // The data script is a copy beside the movie, remade by any later publish.
    if (!playerCopied ||
        !platform::WriteScratchFileAtomically(MoviePath() + ".js", movieScript, &error)) {
        Warn(error + ": the page plays the movie only where a Flash player is installed.");
        return false;
    }
    return true;
}

// Each statement is compiled by itself. The first one that fails ends the loop and, through Fail,
// the photo pass as well; statements added before it stay in the movie.
void ClassicBuilder::AddPhotoScripts() {
    for (const std::string& statement : PhotoStatements(records_, ctx_.cancel)) {
        std::string error;
        if (!AddScript(*movie_, statement, &error)) {
            Fail(error);
            return;
        }
    }
}

// Builds the decoration once and keeps it in `decoration_`, so a rebuilt movie can place the same
// clip without loading it again. An id that normalizes to 0 means no decoration.
void ClassicBuilder::AddDecorationClip() {
    if (NormalizeDecorationIndex(ctx_.settings.decorationId) == 0) return;
    const _DECORATION_INFO& row = DecorationFor(ctx_.settings.decorationId);
    std::string error;
    auto decoration = LoadClip(ctx_.loadClip, row.nDecorateId, "DECORATE", &error);
    if (!decoration) {
        Fail(error);
        return;
    }
    auto clip = swf::MovieClip::Create();
    swf::DisplayItem& inner = clip->Add(decoration);
    // Position and alpha belong to the placement itself, so they are set before the frame
    // is finished.
    inner.MoveTo(0, 0);
    // Colour factors of 1.0 leave the colours alone; only the opacity changes, so an alpha of 0.5
    // shows the decoration half transparent.
    inner.MultiplyColor(1.0, 1.0, 1.0, row.dAlpha);
    clip->NextFrame();
    decoration_ = clip;
    PlaceDecoration();
}

void ClassicBuilder::PlaceDecoration() {
    if (!decoration_) return;
    swf::DisplayItem& item = movie_->Add(decoration_);
    item.SetName("decoration_mc");
    item.Move(0, 0);
    item.SetDepth(kDecorationDepth);
}

// Renders all thumbnails, then reads them back in photo order. When `renderSet` is there, the
// slides are made in the same step and their results are left in the `slide...` members for
// AddPhotoClips. A thumbnail that fails is only a warning, unlike a photo.
void ClassicBuilder::AddThumbnailClips() {
    const ClassicPublishSettings& s = ctx_.settings;
    const int count = PhotoCount();
    std::vector<std::string> reasons(static_cast<std::size_t>(count));
    std::vector<long> rendered(static_cast<std::size_t>(count), 0);
    {
        // Thumbnail files are written whatever the cancel event says.
        slideRendered_.assign(static_cast<std::size_t>(count), 0);
        // These lists get their full size before the queue exists, because the workers write to
        // them without a lock, each only at its own index.
        slideResults_.assign(static_cast<std::size_t>(count), 0);
        slideReasons_.assign(static_cast<std::size_t>(count), std::string());
        RenderQueue queue(
            count,
            [&](int i) {
                const auto at = static_cast<std::size_t>(i);
                const std::string thumb = TempFile("thumbnail_%04d.jpg", i);
                // Without `renderSet`, or once cancelled, only the thumbnail is made. The slide's
                // flag stays 0, so the photo pass would render that slide itself.
                if (!ctx_.renderSet || Cancelled()) {
                    return RenderPhoto(thumb, i, s.thumbnailWidth, s.thumbnailHeight, &reasons[at]);
                }
                // One decode for the thumbnail and the slide; the photo pass takes the slide.
                PrepareSlideRecord(i);
                const std::vector<image::RenderTarget> targets = {
                    {thumb, s.thumbnailWidth, s.thumbnailHeight, true},
                    {TempFile("resized_%04d.jpg", i), s.photoWidth, s.photoHeight, true}};
                std::vector<long> results;
                std::string why;
                ctx_.renderSet(i, targets, s.jpegQuality, results, &why);
                // A result list of the wrong length says nothing about which target worked, so
                // both count as failed. Index 0 is the thumbnail and index 1 the slide, in the
                // order of `targets`.
                if (results.size() != targets.size()) results.assign(targets.size(), -1);
                if (results[0] < 0) reasons[at] = why;
                if (results[1] < 0) slideReasons_[at] = why;
                slideResults_[at] = results[1];
                slideRendered_[at] = 1;
                return results[0];
            },
            nullptr, ctx_.renderThreads);
        for (int i = 0; i < count; ++i) {
            // Taking the results by index keeps the progress messages in photo order, whichever
            // worker finishes first.
            rendered[static_cast<std::size_t>(i)] = queue.Take(i);
            Post(WM_PUBLISH_THUMBNAILS, static_cast<std::uintptr_t>(i), count);
        }
    }

    for (int k = 0; k < count; ++k) {
        if (Cancelled()) break;
        _PHOTO_LIST_NODE& rec = *records_[static_cast<std::size_t>(k)];
        // Only durations that are not positive are filled in, so a photo's own times win: 0 with a
        // setting of 5 becomes 5. The movie size set below lasts until PrepareSlideRecord puts in
        // the photo size.
        if (rec.nShowDuration <= 0) rec.nShowDuration = s.showDuration;
        if (rec.nTransitionDuration <= 0) rec.nTransitionDuration = s.transitionDuration;
        rec.nFrameRate = s.EffectiveFrameRate();
        rec.nWidth = s.movieWidth;
        rec.nHeight = s.movieHeight;
        rec.crBackground = static_cast<std::int32_t>(s.background);
        rec.nIndex = k;

        std::string error;
        const auto at = static_cast<std::size_t>(k);
        std::shared_ptr<swf::JpegBitmap> bitmap;
        if (rendered[at] < 0)
            Warn("Cannot render the thumbnail of " + std::string(image::NodeText(rec.szPath)) +
                 (reasons[at].empty() ? std::string() : ": " + reasons[at]));
        else if (!(bitmap = LoadBitmap(TempFile("thumbnail_%04d.jpg", k), &error)))
            Warn(error);
        thumbnails_.push_back(std::move(bitmap));  // null: an empty clip keeps the numbering
        Post(WM_PUBLISH_PROGRESS, static_cast<std::uintptr_t>(k + 1), count);
    }
    // After a cancel the list is shorter than the photo count, so its own size is passed.
    PlaceThumbnails(static_cast<int>(thumbnails_.size()));
}

// Needs `count` to be at most the size of `thumbnails_`. Names start at 1 (thumbnail_1 is photo
// 0), while PlacePhoto's names start at 0.
void ClassicBuilder::PlaceThumbnails(int count) {
    auto container = swf::MovieClip::Create();
    for (int k = 0; k < count; ++k) {
        auto clip = swf::MovieClip::Create();
        if (const auto& bitmap = thumbnails_[static_cast<std::size_t>(k)])
            clip->Add(bitmap).MoveTo(0, 0);
        clip->NextFrame();
        swf::DisplayItem& item = container->Add(clip);
        item.SetName("thumbnail_" + std::to_string(k + 1));
        item.SetDepth(k + 1);
        item.MoveTo(0, 0);
    }
    container->NextFrame();
    swf::DisplayItem& item = movie_->Add(container);
    // An x of the movie's full width puts the container just beyond the right edge, out of view at
    // first.
    item.MoveTo(ctx_.settings.movieWidth, 0);
    item.SetName("thumbnail");
}

// Only a failed encoding returns false and ends the run. A music file that is missing afterwards,
// or cannot be read or parsed, leaves the movie without music and returns true, with a warning in
// the last two cases.
bool ClassicBuilder::AddMusic() {
    const ClassicPublishSettings& s = ctx_.settings;
    Post(WM_PUBLISH_MUSIC, 0, 0);
    int seconds = 0;
    std::string error;
    const std::string path = s.tempFolder + s.musicFileName;
    if (!ctx_.encodeMusic || !ctx_.encodeMusic(seconds, &error)) {
        std::string text = "Error while encoding music file: \n" + path +
                           "\nPlease make sure you have writing permission on this folder.";
        if (!error.empty()) text += "\n" + error;
        Fail(std::move(text));
        Post(WM_PUBLISH_STOPPED, 0, 0);
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes, &error, platform::kMusicFileLimit)) {
        Warn("Error while opening file: " + path + " (" + error + ")");
        return true;
    }
    auto stream = swf::Mp3Stream::FromMp3(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &error);
    if (!stream) {
        Warn("Error while reading file: " + path + " (" + error + ")");
        return true;
    }
    music_ = stream;
    musicSeconds_ = seconds;
    PlaceMusic();
    return true;
}

// Gives the music a clip of its own, long enough to carry the whole stream: 30 seconds at 12
// frames per second make 360 frames. RebuildWithPhotos calls it again with the kept `music_` and
// `musicSeconds_`.
void ClassicBuilder::PlaceMusic() {
    if (!music_) return;
    const int rate = MovieRate(ctx_.settings);
    movie_->SetSoundStream(music_);
    auto clip = swf::MovieClip::Create();
    clip->SetSoundStream(music_, rate);
    long frames = static_cast<long>(rate) * std::max(0, musicSeconds_);
    if (musicSeconds_ <= 0 && music_->sampleRate() > 0) {
        // Music of unknown or sub-second length: as many frames as the stream lasts.
        const std::uint64_t samples = music_->TotalSamples();
        const auto perSecond = static_cast<std::uint64_t>(music_->sampleRate());
        // Rounds up so the last samples still get a frame: 30000 samples at 44100 Hz and 12 frames
        // per second come to 8.16, hence 9 frames. The product is formed in 64 bits to keep long
        // streams from overflowing.
        frames = static_cast<long>((samples * static_cast<std::uint64_t>(rate) + perSecond - 1) /
                                   perSecond);
    }
    for (long f = 0; f < frames; ++f) clip->NextFrame();
    movie_->Add(clip).SetName("music_mc");
}

// Workers render ahead in parallel while this thread takes the results in photo order and places
// them. The loop stops at the first failure, so `photos_` holds an unbroken run from photo 0,
// which RebuildWithPhotos relies on.
void ClassicBuilder::AddPhotoClips() {
    const ClassicPublishSettings& s = ctx_.settings;
    const int count = PhotoCount();
    // Declared before the queue, so it outlives the workers that write into it.
    std::vector<std::string> reasons(static_cast<std::size_t>(count));
    // Each worker fills in its record just before rendering it, as the loop below would.
    RenderQueue queue(
        count,
        [&](int k) {
            PrepareSlideRecord(k);
            const auto at = static_cast<std::size_t>(k);
            // `slideRendered_` is empty when thumbnails are off, hence the size test. A slide that
            // failed during the thumbnail pass is reported with its reason, not tried again.
            if (at < slideRendered_.size() && slideRendered_[at]) {
                reasons[at] = slideReasons_[at];
                return slideResults_[at];
            }
            return RenderPhoto(TempFile("resized_%04d.jpg", k), k, s.photoWidth, s.photoHeight,
                               &reasons[static_cast<std::size_t>(k)]);
        },
        ctx_.cancel, ctx_.renderThreads);

    for (int k = 0; k < count; ++k) {
        if (Cancelled()) break;
        const std::string file = TempFile("resized_%04d.jpg", k);
        if (queue.Take(k) < 0) {
            const std::string& why = reasons[static_cast<std::size_t>(k)];
            Fail("Cannot render the photo " +
                 std::string(image::NodeText(records_[static_cast<std::size_t>(k)]->szPath)) +
                 " into " + file + (why.empty() ? std::string() : ": " + why));
            break;
        }
        std::string error;
        auto bitmap = LoadBitmap(file, &error);
        if (!bitmap) {
            Fail(error);
            break;
        }
        // Pushed before PlacePhoto, which looks the bitmap up at index k.
        photos_.push_back(bitmap);
        PlacePhoto(k);
        Post(WM_PUBLISH_PROGRESS, static_cast<std::uintptr_t>(k + 1), count);
    }
}

// Runs on the workers, each touching only the record of its own index. It must come before the
// rendering; `nIndex` also names the file that DeleteResizedPhotos removes.
void ClassicBuilder::PrepareSlideRecord(int k) {
    const ClassicPublishSettings& s = ctx_.settings;
    _PHOTO_LIST_NODE& rec = *records_[static_cast<std::size_t>(k)];
    if (rec.nShowDuration < 1) rec.nShowDuration = s.showDuration;
    if (rec.nTransitionDuration < 1) rec.nTransitionDuration = s.transitionDuration;
    rec.nFrameRate = s.EffectiveFrameRate();
    rec.nWidth = s.photoWidth;
    rec.nHeight = s.photoHeight;
    rec.crBackground = static_cast<std::int32_t>(s.background);
    rec.nIndex = k;
}

// Each photo gets its own frame and starts beyond the bottom right corner, outside the visible
// area. The first one is named mc_0.
void ClassicBuilder::PlacePhoto(int k) {
    auto clip = swf::MovieClip::Create();
    clip->Add(photos_[static_cast<std::size_t>(k)]).MoveTo(0, 0);
    clip->NextFrame();
    swf::DisplayItem& item = movie_->Add(clip);
    item.SetName("mc_" + std::to_string(k));
    item.MoveTo(ctx_.settings.movieWidth, ctx_.settings.movieHeight);
    movie_->NextFrame();
}

void ClassicBuilder::RebuildWithPhotos(int held) {
    // A movie cut short would still announce every photo, and a player would wait for the
    // missing ones: what is saved is the movie of exactly the photos it holds.
    std::string error;
    // Announces `held` photos instead of the full count. If this fails, `movie_` is still the
    // earlier movie, and Run saves that one.
    auto movie = BuildClassicSkeleton(ctx_.settings, held, ctx_.loadClip, &error);
    if (!movie) {
        Warn("Cannot save the movie as far as it was built: " + error);
        return;
    }
    movie_ = std::move(movie);
    // The first `held` records match `photos_` one to one. No cancel event is passed on, since it
    // is usually set by now and could cut the statements short.
    const std::vector<_PHOTO_LIST_NODE*> kept(records_.begin(), records_.begin() + held);
    for (const std::string& statement : PhotoStatements(kept, nullptr)) {
        // A statement that failed was reported on the first build already.
        if (!AddScript(*movie_, statement, &error)) break;
    }
    PlaceDecoration();
    if (ctx_.settings.showThumbnails)
        PlaceThumbnails(std::min(held, static_cast<int>(thumbnails_.size())));
    PlaceMusic();
    for (int k = 0; k < held; ++k) PlacePhoto(k);
}

// The bitmaps were read into memory when they were placed, so the files are no longer needed.
// Removal errors are ignored, as some files may not have been made; thumbnail files stay.
void ClassicBuilder::DeleteResizedPhotos() {
    for (const _PHOTO_LIST_NODE* rec : records_) {
        std::error_code ec;
        std::filesystem::remove(TempFile("resized_%04d.jpg", rec->nIndex), ec);
    }
}

// Waits for the run without cancelling it; whoever wants a quick end must set the cancel event
// first.
ClassicPublishThread::~ClassicPublishThread() {
    Join();
}

// Refuses a null builder, and a second start until Join has been called, even if the earlier run
// is already over. A refused builder is destroyed with the parameter.
bool ClassicPublishThread::Start(std::unique_ptr<ClassicBuilder> builder) {
    if (thread_.joinable() || !builder) return false;
    builder_ = std::move(builder);
    thread_ = std::thread([this] { result_ = builder_->Run(); });
    return true;
}

int ClassicPublishThread::Join() {
    // `result_` is written by the thread, so it is read after the join. Further calls return the
    // same value at once.
    if (thread_.joinable()) thread_.join();
    return result_;
}

}  // namespace publish
