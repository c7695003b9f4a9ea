#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// Plays SWF movies in Ruffle inside headless Chromium (tests/player/play.mjs) for tests.
// Give every movie of a test binary to one PlayAll call: the browser starts once per call.
namespace player {

struct Screenshot {
    int atMs = 0;  // after Ruffle reported the movie loaded, or after afterTrace
    std::string path;
    // When set, atMs counts from the first trace line starting with this; the screenshot is
    // not taken when no such line comes while the movie plays.
    std::string afterTrace;
};

struct Click {
    int atMs = 0;
    double x = 0;  // stage coordinates in pixels
    double y = 0;
    std::string afterTrace;  // as for Screenshot
};

struct Job {
    std::string swf;
    int timeMs = 1000;                      // how long the movie plays after it loaded
    std::optional<std::string> untilTrace;  // stop early once this line is traced
    std::vector<Screenshot> screenshots;
    std::vector<Click> clicks;
    // Variables the page gives the movie's root before it starts, as a host would set them.
    std::map<std::string, std::string> flashVars;
    // When set, the movie is served from inside this folder (it must lie in it) with the
    // folder's other files beside it, so that it can load them by relative URLs.
    std::string folder;
    // When set, this HTML page is opened by its file:// address with nothing served and
    // nothing added, and plays the movie it names with the player it loads itself (`swf`,
    // `folder` and `flashVars` are not used). Errors then also hold the page's console errors,
    // failed loads and any request for an address that is not a file.
    std::string page;
};

struct ScreenshotResult {
    int atMs = 0;
    std::string path;
    bool ok = false;
    int lateMs = 0;  // how long after its moment it was started
    int tookMs = 0;  // how long taking it lasted: the picture is from somewhere in that time
};

struct Result {
    bool loaded = false;              // Ruffle logged "Loaded SWF"
    std::vector<std::string> traces;  // trace() lines, in order
    std::vector<std::string> errors;  // errors of the ActionScript runtime or the page
    std::vector<std::string> log;     // every console line, for diagnostics
    std::vector<ScreenshotResult> screenshots;
    std::string failure;  // why the movie could not be played

    bool ok() const { return loaded && failure.empty(); }
    // The log and failure, for test messages.
    std::string Describe() const;
};

// Why movies cannot be played here (node, Chromium or the harness's npm packages missing);
// empty when they can.
std::string Unavailable();

// Plays the jobs in one browser, `parallel` pages at a time. False with `error` when the
// harness itself failed; a movie that fails has its own `failure`.
bool PlayAll(const std::vector<Job>& jobs, std::vector<Result>& results, std::string* error,
             int parallel = 1);

// Runs the build's pictavo-clipc with `args` (for example {"-o", "out.swf", "a.as"}); returns
// its exit status and leaves what it printed in `output`.
int RunClipCompiler(const std::vector<std::string>& args, std::string& output);

}  // namespace player
