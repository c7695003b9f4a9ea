#pragma once

// Classic movies made with the real publisher and the program folder's clips, played in the
// player harness (Ruffle in headless Chromium), and the screenshots they leave.

#include "Fixtures.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace showtest {

using Color = fixtures::Rgb;
using fixtures::PhotoColor;  // the colour the test paints photo number n with

struct Photo {
    int color = 0;  // index for PhotoColor
    int show = 3;
    int transition = 1;
    int effect = 2;
    std::string title;
    std::string url;
    // > 0: a photo of this shape, letterboxed into the slide on the show's background colour
    // the way the renderer does it (its thumbnail is dark grey); 0: the colour fills the whole
    // slide and the thumbnail.
    int shapeWidth = 0;
    int shapeHeight = 0;
};

// A moment of the play: milliseconds after the movie loaded, or after the first trace line
// that starts with afterTrace. Timing from the movie's own lines keeps a busy machine from
// shifting the moment against the show.
struct Moment {
    int ms = 0;
    std::string afterTrace;
};

struct ShowSpec {
    std::string name;  // file stem; also names the screenshots
    int width = 480;
    int height = 360;
    int photoWidth = 0;  // 0: the movie size
    int photoHeight = 0;
    int theme = 17;                       // row of the theme table
    std::uint32_t background = 0x808080;  // the project's background colour, COLORREF
    int decoration = 0;
    bool thumbnails = false;
    bool autoPlay = true;
    bool autoRepeat = true;
    bool buttons = true;
    bool albumTitle = true;
    bool enableUrl = false;
    bool continueAfterClick = true;
    int urlTarget = 0;
    int musicSeconds = 0;  // > 0: a tone of this length is the show's music
    std::vector<Photo> photos;
    std::vector<Moment> shots;
    struct Click {
        Moment at;
        int x = 0, y = 0;
    };
    std::vector<Click> clicks;
    int playMs = 6000;
    // Ends the play early once the movie traces this line.
    std::string untilTrace;
};

struct Screenshot {
    int width = 0, height = 0;
    std::vector<Color> pixels;
    Color At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

struct ShowResult {
    bool loaded = false;
    std::string failure;
    std::vector<std::string> traces;
    std::vector<std::string> errors;
    std::vector<std::string> log;
    std::vector<std::optional<Screenshot>> shots;  // in the order of ShowSpec::shots
    std::vector<std::string> shotPaths;

    // The photo area the engine reported ("pv:ready n x y w h").
    bool PhotoArea(int& x, int& y, int& w, int& h) const;
    bool HasTrace(const std::string& line) const;
    // Index of the first trace starting with prefix, or -1.
    int FindTrace(const std::string& prefix) const;
};

// The program folder the build made (its clips, catalogues and preview movie).
std::string AppFolder();
// A screenshot file; nothing when it was not taken.
std::optional<Screenshot> ReadScreenshot(const std::string& path);

// Publishes every show into `folder`, plays them all in one browser and returns their results
// in the same order. Screenshots go to `shotFolder` as <name>_<n>.png. A publish failure is
// reported through `error`. `parallel` movies play at once; screenshots of pages playing side
// by side wait for each other, so shows whose moments must keep their spacing play alone.
std::vector<ShowResult> PlayShows(const std::vector<ShowSpec>& shows, const std::string& folder,
                                  const std::string& shotFolder, std::string* error,
                                  int parallel = 3);

// Pixels of the rectangle that are within `tolerance` of c in every channel, as a fraction.
double FractionNear(const Screenshot& s, int x, int y, int w, int h, Color c, int tolerance);
// Pixels of the rectangle that differ by more than `tolerance` in a channel between a and b.
double FractionDifferent(const Screenshot& a, const Screenshot& b, int x, int y, int w, int h,
                         int tolerance);

}  // namespace showtest
