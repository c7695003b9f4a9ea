#pragma once

#include "image/ImageObj.h"
#include "image/PhotoListNode.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "publish/ClassicPublishSettings.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace swf {
class Character;
class JpegBitmap;
class Movie;
class MovieClip;
class Mp3Stream;
}  // namespace swf

namespace publish {

// A prebuilt clip of the program folder ("FRAME" or "DECORATE" and its number); null with
// `error` when it cannot be read.
using ClipLoader = std::function<std::shared_ptr<const swf::Character>(
    int id, std::string_view type, std::string* error)>;
// Renders the photo at a list index into a JPEG file, a working file of the run's temporary
// folder; a negative result is a failure. Called from several threads at once for different
// photos.
using PhotoRenderer =
    std::function<long(const std::string& path, int index, int width, int height, int quality)>;
// The same, saying why in `error` when it fails (the file and the cause).
using PhotoRendererWithReason = std::function<long(const std::string& path, int index, int width,
                                                   int height, int quality, std::string* error)>;
// Renders the photo at a list index into several JPEG files from one decode; `results` gets
// each file's result as PhotoRenderer would give it, `error` why one failed.
using PhotoSetRenderer =
    std::function<void(int index, const std::vector<image::RenderTarget>& targets, int quality,
                       std::vector<long>& results, std::string* error)>;
// Encodes the music list into the temporary folder's music file; false on failure or
// cancel. `seconds` receives the length of the encoded music.
using MusicEncoder = std::function<bool(int& seconds, std::string* error)>;

// Everything one classic run works with.
struct ClassicRunContext {
    ClassicPublishSettings settings;
    std::vector<_PHOTO_LIST_NODE*> photos;  // list order; a null entry is not a photo
    PhotoRenderer render;
    PhotoRendererWithReason renderWithReason;  // used instead of `render` when set
    // Optional: with it, the thumbnail pass renders each photo's slide from the same decode.
    PhotoSetRenderer renderSet;
    ClipLoader loadClip;
    MusicEncoder encodeMusic;           // used only when the music list is not empty
    platform::Event* cancel = nullptr;  // manual reset; set by Cancel or by a failure
    platform::MessageSink* sink = nullptr;
    int renderThreads = 0;  // 0: one per core
};

// The skeleton of a classic movie: size, background, rate, the two clips of every movie, the
// frame-3 settings and the theme clip. Null with `error` when a clip or a script fails.
std::unique_ptr<swf::Movie> BuildClassicSkeleton(const ClassicPublishSettings& settings,
                                                 int photoCount, const ClipLoader& loadClip,
                                                 std::string* error);

// Compiles ActionScript text into the action records of one DoAction.
bool CompileScript(std::string_view text, std::vector<std::uint8_t>& actions, std::string* error);

// Completes the movie made by BuildClassicSkeleton on the builder thread: the per-photo
// variables, decoration, thumbnail strip, music and one frame per photo; saves it, gives it
// network access, writes the HTML page and posts the run's messages. Exactly one of
// WM_PUBLISH_DONE and WM_PUBLISH_STOPPED is the last message.
class ClassicBuilder {
public:
    ClassicBuilder(ClassicRunContext context, std::unique_ptr<swf::Movie> movie);
    ~ClassicBuilder();
    ClassicBuilder(const ClassicBuilder&) = delete;
    ClassicBuilder& operator=(const ClassicBuilder&) = delete;

    // The thread's work; 0, or -1 when the music could not be encoded.
    int Run();

    // What went wrong, for the host to show after WM_PUBLISH_STOPPED (and warnings that did
    // not stop the run). Safe to call from another thread.
    std::vector<std::string> Problems() const;

    // The path the movie was saved to.
    std::string MoviePath() const;

    // Test hooks: the movie before it is freed, for checks that read it back.
    std::function<void(const swf::Movie&)> beforeSave;

private:
    int PhotoCount() const;
    void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);
    bool Cancelled() const;
    void Fail(std::string problem);
    void Warn(std::string problem);

    // Writes the movie's data script beside it once the web player is copied (`error` says
    // why it was not); false when the page cannot play the movie with them.
    bool AddWebPlayer(bool playerCopied, std::string error, const std::string& movieScript);
    void AddPhotoScripts();
    void AddDecorationClip();
    void AddThumbnailClips();
    bool AddMusic();
    void AddPhotoClips();
    void PlaceDecoration();
    void PlaceThumbnails(int count);
    void PlaceMusic();
    void PlacePhoto(int k);
    void RebuildWithPhotos(int held);
    // Fills in the record of photo k as its slide is rendered (durations, size, colour).
    void PrepareSlideRecord(int k);
    void DeleteResizedPhotos();
    std::string TempFile(const char* pattern, int number) const;
    long RenderPhoto(const std::string& path, int index, int width, int height,
                     std::string* error) const;

    ClassicRunContext ctx_;
    std::unique_ptr<swf::Movie> movie_;
    std::vector<_PHOTO_LIST_NODE*> records_;  // the photos without null entries
    // Slides the thumbnail pass already rendered: their results and failure reasons.
    std::vector<char> slideRendered_;
    std::vector<long> slideResults_;
    std::vector<std::string> slideReasons_;
    // What the movie holds, kept so that a run stopped short can save a consistent movie.
    std::shared_ptr<swf::MovieClip> decoration_;
    std::vector<std::shared_ptr<swf::JpegBitmap>> thumbnails_;  // null: none for that photo
    std::shared_ptr<swf::Mp3Stream> music_;
    int musicSeconds_ = 0;
    std::vector<std::shared_ptr<swf::JpegBitmap>> photos_;
    mutable std::mutex problemsMutex_;
    std::vector<std::string> problems_;
};

// The classic builder on a worker thread of its own, joined by this object.
class ClassicPublishThread {
public:
    ClassicPublishThread() = default;
    ~ClassicPublishThread();
    ClassicPublishThread(const ClassicPublishThread&) = delete;
    ClassicPublishThread& operator=(const ClassicPublishThread&) = delete;

    // Starts the builder; false when a run is still going.
    bool Start(std::unique_ptr<ClassicBuilder> builder);
    // Waits for the thread; its result.
    int Join();
    bool Running() const { return thread_.joinable(); }
    ClassicBuilder* Builder() const { return builder_.get(); }

private:
    std::unique_ptr<ClassicBuilder> builder_;
    std::thread thread_;
    int result_ = 0;
};

}  // namespace publish
