/*
 * Turns show descriptions into published movies, has the player harness play them and gathers what
 * they traced and showed. PlayShows drives it: Publish writes one movie per spec, with
 * solid-colour slides in place of real photos, then the whole batch is played, and the screenshots
 * are read back into the results by index. The pixel helpers at the end measure those screenshots.
 * Slides are plain colours so that a test can recognise a photo by counting pixels close to its
 * colour.
 */
#include "ShowMovies.h"

#include "Picture.h"
#include "PlayerHarness.h"
#include "image/Image.h"
#include "image/JpegCodec.h"
#include "image/PhotoListNode.h"
#include "image/Resize.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "publish/BackgroundMusic.h"
#include "publish/ClassicBuilder.h"
#include "publish/PublishRun.h"
#include "swf/Movie.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace showtest {

namespace {

// The program folder's clips, loaded as the publish run loads them.
publish::ClipLoader FolderClips() {
    // The lambda holds its own copy of the folder string, so the loader stays valid after this
    // function returns and when it is copied.
    return [folder = AppFolder() + "/clips/"](int id, std::string_view type, std::string* error) {
        return publish::LoadResourceClipFrom(folder, id, type, error);
    };
}

// A slide as the renderer makes it from a photo of the given shape: fitted into the slide,
// centred, the rest in the background colour.
bool WriteLetterboxedSlide(const std::string& path, int w, int h, const Photo& p,
                           std::uint32_t background, int quality) {
    image::Image slide(w, h, image::RgbFromColorRef(background));
    if (!slide.IsValid()) return false;
    const image::Size fit = image::FitSize(p.shapeWidth, p.shapeHeight, w, h);
    const Color c = PhotoColor(p.color);
    // Centres the fitted photo: one of 480x300 in a 480x360 slide gets offsets 0 and 30 and fills
    // rows 30 to 329. An odd leftover pixel goes to the right or bottom, because the division
    // rounds down.
    const int x0 = (w - fit.width) / 2, y0 = (h - fit.height) / 2;
    for (int y = y0; y < y0 + fit.height; ++y) {
        std::uint8_t* row = slide.Row(y);
        for (int x = x0; x < x0 + fit.width; ++x) {
            // Three bytes per pixel in the order red, green, blue.
            row[3 * x] = c.r;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.b;
        }
    }
    std::string error;
    return image::SaveJpeg(slide, path, quality, error);
}

// Publishes one show into folder, which must end in a slash because file names are appended to it
// directly. It returns only after the run has finished, which is what lets the callbacks below
// refer to local variables.
bool Publish(const ShowSpec& spec, const std::string& folder, std::string* error) {
    publish::ClassicPublishSettings s;
    s.movieWidth = spec.width;
    s.movieHeight = spec.height;
    // A photo size of 0 means the movie's size. Width and height fall back separately.
    s.photoWidth = spec.photoWidth > 0 ? spec.photoWidth : spec.width;
    s.photoHeight = spec.photoHeight > 0 ? spec.photoHeight : spec.height;
    s.frameRate = 25;
    s.background = spec.background;
    s.themeId = spec.theme;
    s.decorationId = spec.decoration;
    s.showThumbnails = spec.thumbnails;
    s.title = "Album " + spec.name;
    s.autoPlay = spec.autoPlay;
    s.autoRepeat = spec.autoRepeat;
    s.showControlButton = spec.buttons;
    s.enableUrl = spec.enableUrl;
    s.continueAfterClick = spec.continueAfterClick;
    s.useTitle = spec.albumTitle;
    s.urlTarget = spec.urlTarget;
    s.tempFolder = folder + "temp/";
    if (spec.musicSeconds > 0) {
        const std::string tone = folder + "tone.wav";
        if (!fixtures::WriteToneWav(tone, spec.musicSeconds, 44100)) {
            if (error) *error = "cannot write " + tone;
            return false;
        }
        s.musicList = {tone};
    }
    s.outputFolder = folder;
    s.clipFolder = AppFolder() + "/clips/";
    fs::create_directories(s.tempFolder);

    // nodes owns the list entries and photos holds plain pointers to them in the same order.
    // Growing nodes moves only the owning pointers, so the addresses in photos stay valid; nodes
    // must live until the run is over.
    std::vector<std::unique_ptr<_PHOTO_LIST_NODE>> nodes;
    std::vector<_PHOTO_LIST_NODE*> photos;
    for (const Photo& p : spec.photos) {
        auto node = std::make_unique<_PHOTO_LIST_NODE>();
        // Fields not set below are left at zero.
        std::memset(node.get(), 0, sizeof *node);
        // The node is not in the vector yet, so size() is its own index: the first becomes
        // photo0.jpg. Publish does not create that file; the render callback draws the slide from
        // the spec instead.
        image::SetNodeText(node->szPath, folder + "photo" + std::to_string(nodes.size()) + ".jpg");
        image::SetNodeText(node->szTitle, p.title);
        image::SetNodeText(node->szUrl, p.url);
        node->nShowDuration = p.show;
        node->nTransitionDuration = p.transition;
        node->nTransitionEffect = p.effect;
        node->nReserved = 1;
        photos.push_back(node.get());
        nodes.push_back(std::move(node));
    }
    const auto clips = FolderClips();
    auto movie = publish::BuildClassicSkeleton(s, static_cast<int>(photos.size()), clips, error);
    if (!movie) return false;
    // The event and the sink are handed on by address, so they are declared before the builder and
    // destroyed after it.
    platform::ManualResetEvent cancel;
    platform::RecordingMessageSink sink;
    publish::ClassicRunContext ctx;
    ctx.settings = s;
    ctx.photos = photos;
    // Stands in for the photo renderer and returns 0 on success or -1 on failure. The index
    // selects from spec.photos, which has the same order as the nodes. The callback only reads the
    // spec.
    ctx.render = [&spec](const std::string& path, int index, int w, int h, int q) -> long {
        const Photo& p = spec.photos[static_cast<std::size_t>(index)];
        if (p.shapeWidth > 0 && p.shapeHeight > 0) {
            // Thumbnails in a colour of their own, so that they never count as the photo.
            if (path.find("thumbnail_") != std::string::npos)
                return fixtures::WriteSolidJpeg(path, w, h, Color{60, 60, 60}, q) ? 0 : -1;
            return WriteLetterboxedSlide(path, w, h, p, spec.background, q) ? 0 : -1;
        }
        return fixtures::WriteSolidJpeg(path, w, h, PhotoColor(p.color), q) ? 0 : -1;
    };
    publish::MusicJob music;
    music.settings = &s;
    // The show's length comes from the nodes' durations, so this must follow the loop that fills
    // them.
    music.showSeconds = publish::TotalShowSeconds(photos);
    music.cancel = &cancel;
    music.sink = &sink;
    music.sampleRate = publish::MovieMusicSampleRate(s.sampleRate);
    // Captures the job by reference, and the job in turn points to the settings, the event and the
    // sink; all of them must outlive Run.
    ctx.encodeMusic = [&music](int& seconds, std::string* why) {
        return publish::EncodeBackgroundMusic(music, seconds, why);
    };
    ctx.loadClip = clips;
    ctx.cancel = &cancel;
    ctx.sink = &sink;
    ctx.renderThreads = 2;
    publish::ClassicBuilder builder(std::move(ctx), std::move(movie));
    // Nothing in Publish sets the event itself, so finding it set after the run counts as a
    // failure even when Run returned 0.
    if (builder.Run() != 0 || cancel.IsSet()) {
        std::string all;
        for (const auto& p : builder.Problems()) all += p + "; ";
        if (error) *error = "publishing " + spec.name + " failed: " + all;
        return false;
    }
    return true;
}

}  // namespace

// Follows the same rule as the folder the clips are loaded from, so tests and publisher agree on
// one program folder.
std::string AppFolder() {
    const char* folder = std::getenv("PICTAVO_APP_FOLDER");
    return folder != nullptr ? folder : std::string(PICTAVO_TEST_BINARY_DIR) + "/data";
}

std::optional<Screenshot> ReadScreenshot(const std::string& path) {
    const auto picture = player::ReadPicture(path);
    if (!picture) return std::nullopt;
    Screenshot s{picture->width, picture->height, {}};
    s.pixels.reserve(picture->rgb.size() / 3);
    // The bound stops before an incomplete last triple: 7 bytes give 2 pixels and the odd byte is
    // dropped.
    for (std::size_t i = 0; i + 2 < picture->rgb.size(); i += 3) {
        s.pixels.push_back(Color{picture->rgb[i], picture->rgb[i + 1], picture->rgb[i + 2]});
    }
    return s;
}

bool ShowResult::PhotoArea(int& x, int& y, int& w, int& h) const {
    for (const auto& t : traces) {
        int n = 0;
        // "pv:ready 3 0 30 480 300" gives x 0, y 30, w 480 and h 300; the first number is read but
        // not returned. All five must parse. A shorter line can still overwrite some outputs, so
        // they mean something only when the result is true.
        if (std::sscanf(t.c_str(), "pv:ready %d %d %d %d %d", &n, &x, &y, &w, &h) == 5) return true;
    }
    return false;
}

// Compares the whole line, unlike FindTrace, which is content with its beginning.
bool ShowResult::HasTrace(const std::string& line) const {
    for (const auto& t : traces)
        if (t == line) return true;
    return false;
}

int ShowResult::FindTrace(const std::string& prefix) const {
    for (std::size_t i = 0; i < traces.size(); ++i)
        if (traces[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
}

std::vector<ShowResult> PlayShows(const std::vector<ShowSpec>& shows, const std::string& folder,
                                  const std::string& shotFolder, std::string* error, int parallel) {
    fs::create_directories(shotFolder);
    std::vector<player::Job> jobs;
    for (const ShowSpec& spec : shows) {
        // The folder must bring its own trailing slash, while shotFolder gets one added below.
        // Names must differ within a batch, or shows would overwrite each other's movies and
        // screenshots.
        const std::string movieFolder = folder + spec.name + "/";
        fs::create_directories(movieFolder);
        // One failed publish gives up the whole batch before anything is played, and the empty
        // result tells the caller.
        if (!Publish(spec, movieFolder, error)) return {};
        player::Job job;
        job.swf = movieFolder + "myalbum.swf";
        job.timeMs = spec.playMs;
        if (!spec.untilTrace.empty()) job.untilTrace = spec.untilTrace;
        for (std::size_t i = 0; i < spec.shots.size(); ++i) {
            const std::string path =
                shotFolder + "/" + spec.name + "_" + std::to_string(i) + ".png";
            // Removes the picture of an earlier run; otherwise a screenshot that was not taken
            // this time would be read back as the old one.
            fs::remove(path);
            job.screenshots.push_back({spec.shots[i].ms, path, spec.shots[i].afterTrace});
        }
        for (const auto& c : spec.clicks) {
            job.clicks.push_back(
                {c.at.ms, static_cast<double>(c.x), static_cast<double>(c.y), c.at.afterTrace});
        }
        jobs.push_back(std::move(job));
    }
    std::vector<player::Result> results;
    if (!player::PlayAll(jobs, results, error, parallel)) return {};
    std::vector<ShowResult> out;
    // Jobs, results and specs share one index, which keeps the returned order equal to the order
    // of the shows.
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const player::Result& r = results[i];
        ShowResult s;
        s.loaded = r.loaded;
        s.failure = r.failure;
        s.traces = r.traces;
        s.errors = r.errors;
        s.log = r.log;
        for (const auto& shot : jobs[i].screenshots) {
            s.shotPaths.push_back(shot.path);
            // A missing picture is stored as an empty optional instead of being skipped, so
            // shots[n] still belongs to the n-th requested moment.
            s.shots.push_back(ReadScreenshot(shot.path));
        }
        out.push_back(std::move(s));
    }
    return out;
}

double FractionNear(const Screenshot& s, int x, int y, int w, int h, Color c, int tolerance) {
    long near = 0, all = 0;
    // The rectangle is clipped to the picture: x = -10 with w = 30 visits columns 0 to 19. The
    // fraction is taken over the visited pixels, not over w * h.
    for (int yy = std::max(0, y); yy < std::min(s.height, y + h); ++yy) {
        for (int xx = std::max(0, x); xx < std::min(s.width, x + w); ++xx) {
            const Color p = s.At(xx, yy);
            ++all;
            // All three channels must be close. With tolerance 40, a red of 200 accepts 160 to
            // 240, both ends included.
            near += std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
                    std::abs(p.b - c.b) <= tolerance;
        }
    }
    // A rectangle entirely outside the picture gives 0 instead of a division by zero.
    return all > 0 ? static_cast<double>(near) / static_cast<double>(all) : 0.0;
}

double FractionDifferent(const Screenshot& a, const Screenshot& b, int x, int y, int w, int h,
                         int tolerance) {
    long diff = 0, all = 0;
    // Uses the smaller of both sizes so that At stays in range for either picture; parts that only
    // one of them has are ignored.
    const int width = std::min(a.width, b.width), height = std::min(a.height, b.height);
    for (int yy = std::max(0, y); yy < std::min(height, y + h); ++yy) {
        for (int xx = std::max(0, x); xx < std::min(width, x + w); ++xx) {
            const Color p = a.At(xx, yy), q = b.At(xx, yy);
            ++all;
            // One channel beyond the tolerance is enough, and a difference equal to the tolerance
            // still counts as the same.
            diff += std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                    std::abs(p.b - q.b) > tolerance;
        }
    }
    // When nothing could be compared the result is 0, which reads like two equal pictures.
    return all > 0 ? static_cast<double>(diff) / static_cast<double>(all) : 0.0;
}

}  // namespace showtest
