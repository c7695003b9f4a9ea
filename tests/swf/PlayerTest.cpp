// Movies from the writer played in a real player: pictures land where they were placed,
// colour multiplies blend, and an imported clip behaves inside another movie as it does alone.

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "PlayerHarness.h"
#include "Screenshot.h"
#include "TempFolder.h"

#include "platform/AtomicFile.h"
#include "swf/JpegBitmap.h"
#include "swf/Movie.h"
#include "swf/MovieClip.h"
#include "swf/PrebuiltClip.h"
#include "swf/SwfFile.h"

namespace swf {
namespace {

constexpr int kTolerance = 24;  // JPEG and smoothing leave colours a little off

// One pixel to check; `what` names the spot in the failure message.
struct Probe {
    const char* what;
    int x, y;
    Rgb expected;
};

// A failed ASSERT here leaves only this helper, not the test that called it. The EXPECT lets the
// remaining probes run, so one bad colour does not hide the others.
void ExpectColours(const test::Image& shot, const std::vector<Probe>& probes) {
    ASSERT_GT(shot.width, 0) << "no screenshot";
    for (const Probe& p : probes) {
        // Image::At does no bounds check, so a probe outside the screenshot has to stop here
        // before it is read.
        ASSERT_LT(p.x, shot.width);
        ASSERT_LT(p.y, shot.height);
        Rgb got = shot.At(p.x, p.y);
        EXPECT_TRUE(test::Near(got, p.expected, kTolerance))
            << p.what << " at (" << p.x << "," << p.y << "): got " << ::testing::PrintToString(got)
            << ", expected " << ::testing::PrintToString(p.expected);
    }
}

// A picture of four coloured quarters, 80 x 60.
Bytes Quarters() {
    return test::MakeJpeg(80, 60, [](int x, int y) {
        if (y < 30) return x < 40 ? Rgb{255, 0, 0} : Rgb{0, 255, 0};
        return x < 40 ? Rgb{0, 0, 255} : Rgb{255, 255, 0};
    });
}

// AVM1 helpers for hand-written clip actions.
Bytes PushString(const std::string& s) {
    Bytes b{0x96};
    // The length counts the type byte and the closing zero as well as the text, hence + 2, and
    // goes out low byte first. For "x" it is 3, and the whole action is 96 03 00 00 78 00.
    auto length = static_cast<std::uint16_t>(s.size() + 2);
    b.push_back(static_cast<std::uint8_t>(length & 0xFF));
    b.push_back(static_cast<std::uint8_t>(length >> 8));
    // Type 0 marks the pushed value as a zero-terminated string.
    b.push_back(0x00);
    for (char c : s) b.push_back(static_cast<std::uint8_t>(c));
    b.push_back(0x00);
    return b;
}
// Trace takes its text from the stack, so the push has to come first.
Bytes Trace(const std::string& s) {
    Bytes b = PushString(s);
    b.push_back(0x26);
    return b;
}
// Actions run in byte order, so the parts are laid end to end in the order given.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A movie written tag by tag with ids of its own: a green square (3), a sprite (8) that
// shows it and traces, and a two-frame timeline that keeps a variable between frames.
Bytes ClipWithShapesSpriteAndActions() {
    BitWriter tags;
    WriteSetBackgroundColor(tags, {Rgb{255, 255, 255}});
    // Definitions go out before anything that uses them: the square before the sprite that shows
    // it, and the sprite before its placement on the timeline.
    DefineShape square;
    square.id = 3;
    square.bounds = Rect{Twips{}, Twips::FromPixels(40), Twips{}, Twips::FromPixels(40)};
    FillStyle green;
    green.color = Rgba{0, 200, 0, 255};
    square.fills.push_back(green);
    ShapeRecord start;
    start.moveX = Twips{};
    start.moveY = Twips{};
    // Fill numbers start at 1, so this picks the first entry of `fills`; 0 would mean no fill.
    start.fillStyle1 = 1;
    square.records.push_back(start);
    // Each edge is relative to the end of the one before. The four steps add up to (0, 0), which
    // closes the outline where it started.
    for (auto [dx, dy] : {std::pair{40, 0}, {0, 40}, {-40, 0}, {0, -40}}) {
        ShapeRecord e;
        e.kind = ShapeRecord::Kind::kStraightEdge;
        e.deltaX = Twips::FromPixels(dx);
        e.deltaY = Twips::FromPixels(dy);
        square.records.push_back(e);
    }
    WriteDefineShape(tags, square);

    // The sprite has a timeline of its own, so its tags are collected in a separate writer and
    // then embedded whole in the DefineSprite body.
    BitWriter spriteTags;
    PlaceObject2 inSprite;
    inSprite.depth = 1;
    inSprite.characterId = 3;
    inSprite.matrix = Matrix{};
    WritePlaceObject2(spriteTags, inSprite);
    WriteDoAction(spriteTags, {Trace("inner sprite runs")});
    WriteShowFrame(spriteTags);
    WriteDefineSprite(tags, {8, 1, spriteTags.Take()});

    PlaceObject2 place;
    place.depth = 1;
    place.characterId = 8;
    // Moves the 40 pixel square so that it covers 30 to 70 in both directions; the probes in the
    // imported clip test rely on this.
    place.matrix = Matrix::Translation(Twips::FromPixels(30), Twips::FromPixels(30));
    place.name = "inner";
    WritePlaceObject2(tags, place);
    // x = "kept"; trace("frame 1")
    WriteDoAction(tags,
                  {Join({PushString("x"), PushString("kept"), Bytes{0x1D}, Trace("frame 1")})});
    WriteShowFrame(tags);
    // trace(x); trace("frame 2"); stop()
    WriteDoAction(tags,
                  {Join({PushString("x"), Bytes{0x1C, 0x26}, Trace("frame 2"), Bytes{0x07}})});
    WriteShowFrame(tags);

    SwfHeader header;
    header.frameSize = Rect{Twips{}, Twips::FromPixels(120), Twips{}, Twips::FromPixels(100)};
    header.frameRate = Fixed8::FromDouble(12);
    // Counts the ShowFrame tags of the main timeline only; the one inside the sprite belongs to
    // the sprite's own count of 1.
    header.frameCount = 2;
    Bytes swf;
    EXPECT_TRUE(WriteSwfFile(header, tags.bytes(), 9, swf));
    return swf;
}

bool SaveMovie(const Movie& movie, const std::string& path) {
    std::string error;
    EXPECT_TRUE(movie.Save(path, kNoCompression, &error)) << error;
    return error.empty();
}

// A movie with the four-quarter picture put at (50, 40) through a clip, as photos are.
void WritePictureMovie(const std::string& path) {
    auto bitmap = JpegBitmap::FromJpeg(Quarters());
    ASSERT_TRUE(bitmap);
    Movie movie;
    movie.SetDimension(200, 150);
    movie.SetBackground(Rgb{255, 255, 255});
    movie.SetRate(25);
    auto clip = MovieClip::Create();
    // The picture sits at the clip's origin, so the clip's position alone decides where it lands:
    // x from 50 to 130 and y from 40 to 100, with the quarters meeting at (90, 70).
    clip->Add(bitmap).MoveTo(0, 0);
    clip->NextFrame();
    DisplayItem& item = movie.Add(clip);
    item.MoveTo(50, 40);
    item.SetName("mc_0");
    movie.NextFrame();
    SaveMovie(movie, path);
}

// The four multipliers given to a red square, and the colour it should then show over the blue
// background.
struct BlendCase {
    const char* what;
    double r, g, b, a;
    Rgb expected;
};
// Expected values are red * alpha + blue * (1 - alpha). For alpha 0.25 that is 255 * 0.25 = 64 red
// and 255 * 0.75 = 191 blue. A channel multiplier leaves the square opaque, so halved red shows no
// blue.
const BlendCase kBlendCases[] = {
    {"untouched", 1, 1, 1, 1, Rgb{255, 0, 0}},
    {"alpha 0.5 over blue", 1, 1, 1, 0.5, Rgb{128, 0, 128}},
    {"red halved", 0.5, 1, 1, 1, Rgb{128, 0, 0}},
    {"alpha 0.25 over blue", 1, 1, 1, 0.25, Rgb{64, 0, 191}},
};

// Red squares side by side on blue, each with its own colour multiply.
void WriteBlendMovie(const std::string& path) {
    // One bitmap serves all the clips; the colour multiply is set on each placed clip, not on the
    // picture.
    auto red = JpegBitmap::FromJpeg(test::MakeJpeg(40, 40, [](int, int) {
        return Rgb{255, 0, 0};
    }));
    ASSERT_TRUE(red);
    Movie movie;
    movie.SetDimension(200, 100);
    movie.SetBackground(Rgb{0, 0, 255});
    // Squares are 40 wide and start 50 apart, at 5, 55, 105 and 155, so blue shows between them
    // and the last ends at 195, inside the 200 pixel stage. The blend test repeats this start and
    // step to find them, so change both together.
    int x = 5;
    for (const BlendCase& c : kBlendCases) {
        auto clip = MovieClip::Create();
        clip->Add(red);
        clip->NextFrame();
        DisplayItem& item = movie.Add(clip);
        item.MoveTo(x, 30);
        item.MultiplyColor(c.r, c.g, c.b, c.a);
        x += 50;
    }
    movie.NextFrame();
    SaveMovie(movie, path);
}

// The clip fixture inside a new movie that has a picture of its own first, so the clip's
// ids have to move.
void WriteHostMovie(const Bytes& clipSwf, const std::string& path) {
    std::string error;
    auto clip = PrebuiltClip::FromSwf(clipSwf, &error);
    ASSERT_TRUE(clip) << error;
    Movie movie;
    // Size, background and rate match the fixture's own, so the same probes and traces can be
    // expected from both movies.
    movie.SetDimension(120, 100);
    movie.SetBackground(Rgb{255, 255, 255});
    movie.SetRate(12);
    auto own = MovieClip::Create();
    // A black square that will cover x 100 to 110 and y 80 to 90, clear of the clip's green square
    // and of every probe shared with the movie played alone.
    own->Add(JpegBitmap::FromJpeg(test::MakeJpeg(10, 10, [](int, int) { return Rgb{0, 0, 0}; })));
    own->NextFrame();
    movie.Add(own).MoveTo(100, 80);
    // Added without a move, so the clip's contents keep the coordinates they have when it plays
    // alone.
    movie.Add(clip).SetName("imported");
    movie.NextFrame();
    SaveMovie(movie, path);
}

// Plays movies in one browser (ctest runs each test in a process of its own, so each test
// plays just the movies it looks at) and screenshots each a second after it loaded.
class PlayerTest : public ::testing::Test {
protected:
    std::string Swf(const std::string& name) const { return folder_.File(name + ".swf"); }
    std::string Png(const std::string& name) const { return folder_.File(name + ".png"); }

    // Plays the named movies, which must already be saved under Swf(name), and leaves a screenshot
    // of each at Png(name). Results are matched to the names by position. Problems are reported as
    // non-fatal failures, so the caller carries on and checks the pictures too.
    std::vector<player::Result> Play(const std::vector<std::string>& names) {
        std::vector<player::Job> jobs;
        for (const std::string& name : names) {
            player::Job job;
            job.swf = Swf(name);
            // Must stay longer than the screenshot time below, or the run would end before the
            // picture is due.
            job.timeMs = 1500;
            job.screenshots.push_back({1000, Png(name)});
            jobs.push_back(job);
        }
        std::vector<player::Result> results;
        std::string error;
        EXPECT_TRUE(player::PlayAll(jobs, results, &error, 2)) << error;
        // Keeps indexing by position valid for the caller even when PlayAll failed and returned
        // fewer results.
        results.resize(names.size());
        for (const player::Result& r : results) {
            EXPECT_TRUE(r.ok()) << r.Describe();
            EXPECT_TRUE(r.errors.empty()) << r.Describe();
        }
        return results;
    }

    // Holds the movies and screenshots of one test; gtest builds a new fixture object for each
    // test.
    test::TempFolder folder_;
};

TEST_F(PlayerTest, PlacedPictureShowsItsColoursWhereItWasPut) {
    WritePictureMovie(Swf("picture"));
    Play({"picture"});
    test::Image shot = test::ReadPng(Png("picture"));
    ASSERT_EQ(shot.width, 200);
    ASSERT_EQ(shot.height, 150);
    // The first four probes lie well inside their quarters, away from the seams at x 90 and y 70
    // where smoothing and JPEG mix colours. The last four lie 4 or 5 pixels outside the edges, so
    // a picture that is shifted or scaled by more than that is caught.
    ExpectColours(shot, {
                            {"red quarter", 70, 55, Rgb{255, 0, 0}},
                            {"green quarter", 110, 55, Rgb{0, 255, 0}},
                            {"blue quarter", 70, 85, Rgb{0, 0, 255}},
                            {"yellow quarter", 110, 85, Rgb{255, 255, 0}},
                            {"left of the picture", 45, 55, Rgb{255, 255, 255}},
                            {"above the picture", 70, 35, Rgb{255, 255, 255}},
                            {"right of the picture", 134, 85, Rgb{255, 255, 255}},
                            {"below the picture", 110, 104, Rgb{255, 255, 255}},
                        });
}

TEST_F(PlayerTest, ColourMultiplyBlendsWithWhatIsBehind) {
    WriteBlendMovie(Swf("blend"));
    Play({"blend"});
    std::vector<Probe> probes;
    int x = 5;
    for (const BlendCase& c : kBlendCases) {
        // The centre of each 40 pixel square: x + 20 across, and 30 + 20 = 50 down.
        probes.push_back({c.what, x + 20, 50, c.expected});
        x += 50;
    }
    ExpectColours(test::ReadPng(Png("blend")), probes);
}

TEST_F(PlayerTest, ImportedClipRunsInsideANewMovieAsItDoesAlone) {
    Bytes clipSwf = ClipWithShapesSpriteAndActions();
    // The fixture's bytes are saved directly, without passing through PrebuiltClip or Movie, so
    // this run is the baseline for the imported one.
    ASSERT_TRUE(platform::WriteFileAtomically(
        Swf("alone"),
        std::string_view(reinterpret_cast<const char*>(clipSwf.data()), clipSwf.size())));
    WriteHostMovie(clipSwf, Swf("inside"));
    auto results = Play({"alone", "inside"});
    const player::Result& alone = results[0];
    const player::Result& inside = results[1];
    // The fixture itself must do something worth comparing.
    ASSERT_EQ(alone.traces,
              (std::vector<std::string>{"inner sprite runs", "frame 1", "kept", "frame 2"}));
    EXPECT_EQ(inside.traces, alone.traces);
    // The square covers 30 to 70, so (32, 32) is just inside its corner while x 25 and y 75 are
    // just outside. One list serves both screenshots because importing must not move the clip.
    const std::vector<Probe> probes = {
        {"square", 50, 50, Rgb{0, 200, 0}},
        {"square corner", 32, 32, Rgb{0, 200, 0}},
        {"left of square", 25, 50, Rgb{255, 255, 255}},
        {"below square", 50, 75, Rgb{255, 255, 255}},
    };
    ExpectColours(test::ReadPng(Png("alone")), probes);
    test::Image insideShot = test::ReadPng(Png("inside"));
    ExpectColours(insideShot, probes);
    // Shows that the host's picture survived next to the clip, so the two sets of ids did not get
    // mixed up.
    ExpectColours(insideShot, {{"host's own picture", 105, 85, Rgb{0, 0, 0}}});
}

}  // namespace
}  // namespace swf
