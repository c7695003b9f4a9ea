// Classic movies published with the real publisher and this build's clips, played in Ruffle.
// Each test plays its movies as one batch in one browser.
#include "PlayerHarness.h"
#include "ShowMovies.h"

#include "publish/ThemeTables.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using showtest::Color;
using showtest::Photo;
using showtest::PhotoColor;
using showtest::ShowResult;
using showtest::ShowSpec;

namespace {

constexpr int kTolerance = 40;  // JPEG and scaling blur the solid test colours a little

class ShowFolder {
public:
    explicit ShowFolder(const std::string& name)
        : path_(fs::temp_directory_path() /
                ("pictavo-themes-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ShowFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string Folder() const { return path_.string() + "/"; }

private:
    fs::path path_;
};

// Screenshots stay in the build tree for people to look at.
std::string ShotFolder() {
    return std::string(PICTAVO_TEST_BINARY_DIR) + "/screenshots";
}

std::vector<ShowResult> Play(const std::vector<ShowSpec>& shows, const ShowFolder& folder,
                             int parallel = 3) {
    std::string error;
    auto results = showtest::PlayShows(shows, folder.Folder(), ShotFolder(), &error, parallel);
    EXPECT_EQ(results.size(), shows.size()) << error;
    return results;
}

// Plays the shows; those whose run `conclusive` rejects (a busy machine can make the
// browser miss every moment it was asked for) are played once more, on their own.
// Plays the shows, then plays again (up to `rounds` plays in all) those whose result is not
// conclusive: a starved browser may have given a movie too few frames to judge. `widen` may
// change a show before it is played again (more screenshots, over a longer time).
std::vector<ShowResult> PlayWithRetry(
    const std::vector<ShowSpec>& shows, const ShowFolder& folder,
    const std::function<bool(const ShowSpec&, const ShowResult&)>& conclusive, int parallel = 3,
    int rounds = 2, const std::function<void(ShowSpec&)>& widen = {}) {
    auto results = Play(shows, folder, parallel);
    if (results.size() != shows.size()) return results;
    for (int round = 1; round < rounds; ++round) {
        const std::string suffix = round == 1 ? "_again" : "_again" + std::to_string(round);
        std::vector<ShowSpec> again;
        std::vector<std::size_t> where;
        for (std::size_t i = 0; i < shows.size(); ++i) {
            if (!conclusive(shows[i], results[i])) {
                again.push_back(shows[i]);
                again.back().name += suffix;
                if (widen) widen(again.back());
                where.push_back(i);
            }
        }
        if (again.empty()) break;
        const ShowFolder retry(shows.front().name + suffix);
        auto next = Play(again, retry, parallel);
        for (std::size_t k = 0; k < next.size() && k < where.size(); ++k) {
            results[where[k]] = std::move(next[k]);
        }
    }
    return results;
}

std::vector<ShowResult> PlayWithRetry(const std::vector<ShowSpec>& shows, const ShowFolder& folder,
                                      const std::function<bool(const ShowResult&)>& conclusive,
                                      int parallel = 3, int rounds = 2,
                                      const std::function<void(ShowSpec&)>& widen = {}) {
    return PlayWithRetry(
        shows, folder, [&](const ShowSpec&, const ShowResult& r) { return conclusive(r); },
        parallel, rounds, widen);
}

void ExpectPlayedCleanly(const ShowSpec& spec, const ShowResult& r) {
    EXPECT_TRUE(r.loaded) << spec.name << ": " << r.failure;
    EXPECT_TRUE(r.failure.empty()) << spec.name << ": " << r.failure;
    for (const auto& e : r.errors) ADD_FAILURE() << spec.name << ": player error: " << e;
}

struct Area {
    int x = 0, y = 0, w = 0, h = 0;
    // The middle part, away from edges that scaling smooths.
    Area Inner() const { return {x + w / 8, y + h / 8, w * 3 / 4, h * 3 / 4}; }
};

bool PhotoAreaOf(const ShowResult& r, Area& a) {
    return r.PhotoArea(a.x, a.y, a.w, a.h);
}

// The photo numbers in the order the show changed to them.
std::vector<int> PhotoSequence(const ShowResult& r) {
    std::vector<int> seq;
    for (const auto& t : r.traces) {
        int k = 0, effect = 0;
        if (std::sscanf(t.c_str(), "pv:photo %d %d", &k, &effect) == 2) seq.push_back(k);
    }
    return seq;
}

// The screenshots that show the show's two photos whole in the photo area: the first that
// shows photo 0 over the middle of the area, and a later one that shows photo 1 there with
// nothing of photo 0 left in the area. -1 where there is none.
struct PhotosSeen {
    int first = -1;
    int second = -1;
    bool Both() const { return first >= 0 && second > first; }
};

PhotosSeen SeenWhole(const ShowResult& r, const Area& area) {
    const Area in = area.Inner();
    // The photo is fitted into the area, so the area's middle shows the photo's colour.
    const Area middle{area.x + area.w / 3, area.y + area.h / 3, area.w / 3, area.h / 3};
    PhotosSeen seen;
    for (std::size_t k = 0; k < r.shots.size(); ++k) {
        if (!r.shots[k]) continue;  // a screenshot the busy browser did not take
        const auto& shot = *r.shots[k];
        if (seen.first < 0 && showtest::FractionNear(shot, middle.x, middle.y, middle.w, middle.h,
                                                     PhotoColor(0), kTolerance) > 0.9) {
            seen.first = static_cast<int>(k);
        }
        if (seen.first >= 0 && seen.second < 0 &&
            showtest::FractionNear(shot, middle.x, middle.y, middle.w, middle.h, PhotoColor(1),
                                   kTolerance) > 0.9 &&
            showtest::FractionNear(shot, in.x, in.y, in.w, in.h, PhotoColor(0), kTolerance) <
                0.01) {
            seen.second = static_cast<int>(k);
        }
    }
    return seen;
}

TEST(ThemePlayer, EveryThemeShowsItsPhotosInItsPhotoArea) {
    ShowFolder folder("themes");
    std::vector<ShowSpec> shows;
    for (int row = 0; row < kFrameThemeCount; ++row) {
        ShowSpec s;
        s.name = "theme_" + std::to_string(row);
        s.theme = row;
        const std::string name = g_FrameThemeInfo[row].szName;
        if (name == "Photo Album" || name == "Old Book") {
            // Fixed-size themes: the catalogue's movie and photo sizes.
            s.width = 640;
            s.height = 480;
            s.photoWidth = 262;
            s.photoHeight = 312;
        }
        s.thumbnails = name.find("humbnail") != std::string::npos || name == "Film";
        // Each photo held long enough for a starved browser's late screenshot.
        s.photos = {Photo{0, 4, 1, 2, "First"}, Photo{1, 4, 1, 2, "Second"},
                    Photo{2, 4, 1, 2, "Third"}};
        // Just after each photo is shown, whenever that is.
        s.shots = {{300, "pv:shown 0"}, {300, "pv:shown 1"}};
        s.untilTrace = "pv:shown 1";
        s.playMs = 60000;  // playing ends at the second photo
        shows.push_back(s);
    }
    // A play is judged as the checks below judge it: a starved browser's screenshot that
    // caught a photo not yet whole (still coming in, or the first still in the area) has the
    // show played again, three plays at most.
    const auto sawBoth = [](const ShowResult& r) {
        Area area;
        return PhotoAreaOf(r, area) && SeenWhole(r, area).Both();
    };
    const auto results = PlayWithRetry(shows, folder, sawBoth, 3, 3);
    ASSERT_EQ(results.size(), shows.size());
    std::map<std::vector<int>, std::string> looks;
    for (std::size_t i = 0; i < shows.size(); ++i) {
        const ShowSpec& s = shows[i];
        const ShowResult& r = results[i];
        SCOPED_TRACE(s.name + " " + g_FrameThemeInfo[s.theme].szName);
        ExpectPlayedCleanly(s, r);
        EXPECT_TRUE(r.HasTrace(std::string("pv:theme ") + g_FrameThemeInfo[s.theme].szName));
        EXPECT_TRUE(r.HasTrace("pv:shown 1"));
        Area area;
        ASSERT_TRUE(PhotoAreaOf(r, area));
        const PhotosSeen seen = SeenWhole(r, area);
        ASSERT_GE(seen.first, 0) << "the first photo never showed in the photo area";
        EXPECT_GT(seen.second, seen.first) << "the second photo did not follow the first";
        std::vector<int> pixels;
        for (const Color& c : r.shots[static_cast<std::size_t>(seen.first)]->pixels) {
            pixels.push_back(c.r << 16 | c.g << 8 | c.b);
        }
        const auto [it, fresh] = looks.emplace(pixels, s.name);
        EXPECT_TRUE(fresh) << s.name << " looks exactly like " << it->second;
    }
}

// Share of the stage a 16:10 photo and a portrait photo covered in each theme (rows of the
// theme table) with the clips as they were before the photo area was fitted to the slide.
struct Cover {
    double wide = 0, portrait = 0;
};
constexpr Cover kEarlierCover[kFrameThemeCount] = {
    {0.344, 0.233}, {0.282, 0.189}, {0.344, 0.233}, {0.344, 0.233}, {0.344, 0.233}, {0.344, 0.233},
    {0.344, 0.233}, {0.344, 0.233}, {0.692, 0.389}, {0.344, 0.233}, {0.112, 0.076}, {0.344, 0.233},
    {0.344, 0.233}, {0.344, 0.233}, {0.692, 0.389}, {0.692, 0.389}, {0.344, 0.233}, {0.344, 0.233},
    {0.344, 0.233}, {0.344, 0.233}, {0.163, 0.110}, {0.163, 0.110}, {0.216, 0.146}, {0.344, 0.233},
    {0.140, 0.237}, {0.344, 0.233}, {0.163, 0.110}, {0.344, 0.233}, {0.140, 0.238}, {0.282, 0.189},
    {0.344, 0.233}, {0.344, 0.233}, {0.344, 0.233}, {0.344, 0.233}, {0.344, 0.233}, {0.282, 0.189},
    {0.344, 0.233}, {0.344, 0.233}, {0.344, 0.233}, {0.344, 0.233}, {0.344, 0.233}, {0.344, 0.233},
    {0.344, 0.233}, {0.344, 0.233}, {0.282, 0.189}, {0.344, 0.233}, {0.282, 0.189}, {0.344, 0.233},
    {0.282, 0.189}, {0.344, 0.233}, {0.344, 0.233}, {0.282, 0.189}, {0.344, 0.233}, {0.344, 0.233},
    {0.344, 0.233}, {0.344, 0.233}, {0.692, 0.389},
};

// A photo of shape w x h letterboxed into a slide of sw x sh: the pixels it covers when the
// slide is shown at its own size.
double OneToOnePixels(int w, int h, int sw, int sh) {
    const double s = std::min(static_cast<double>(sw) / w, static_cast<double>(sh) / h);
    return w * s * h * s;
}

TEST(ThemePlayer, WideAndPortraitPhotosAreShownAsLargeAsTheLayoutAllows) {
    ShowFolder folder("cover");
    constexpr int kWide = 1, kPortrait = 5;  // colours unlike any theme's
    const Color background{0x80, 0x80, 0x80};
    std::vector<ShowSpec> shows;
    for (int row = 0; row < kFrameThemeCount; ++row) {
        ShowSpec s;
        s.name = "cover_" + std::to_string(row);
        s.theme = row;
        const std::string name = g_FrameThemeInfo[row].szName;
        if (name == "Photo Album" || name == "Old Book") {
            s.width = 640;
            s.height = 480;
            s.photoWidth = 262;
            s.photoHeight = 312;
        }
        s.thumbnails = name.find("humbnail") != std::string::npos || name == "Film";
        Photo wide{kWide, 4, 1, 2, "Wide"};
        wide.shapeWidth = 1600;
        wide.shapeHeight = 1000;
        Photo portrait{kPortrait, 4, 1, 2, "Portrait"};
        portrait.shapeWidth = 900;
        portrait.shapeHeight = 1200;
        s.photos = {wide, portrait};
        s.shots = {{300, "pv:shown 0"}, {300, "pv:shown 1"}};
        s.untilTrace = "pv:shown 1";
        s.playMs = 20000;
        s.autoRepeat = false;  // the last photo stays
        shows.push_back(s);
    }
    // Where the slide was shown well below its own size, the layout had room: the photo must
    // now cover at least 1.4 times as much. Elsewhere (the slide filled the stage, or was shown
    // at its own size) it must cover no less than before.
    const auto coverGoal = [](const ShowSpec& s, const showtest::Screenshot& shot, int k) {
        const int slideW = s.photoWidth > 0 ? s.photoWidth : s.width;
        const int slideH = s.photoHeight > 0 ? s.photoHeight : s.height;
        const Photo& p = s.photos[static_cast<std::size_t>(k)];
        const double stage = static_cast<double>(shot.width) * shot.height;
        const double full = OneToOnePixels(p.shapeWidth, p.shapeHeight, slideW, slideH) / stage;
        const double before =
            k == 0 ? kEarlierCover[s.theme].wide : kEarlierCover[s.theme].portrait;
        return before < 0.6 * full ? 1.4 * before : before - 0.01;
    };
    // What one screenshot shows of photo k: its share of the stage, its share of the photo
    // area and that of the project's colour behind it, and the other photo's share.
    struct Look {
        double cover = 0, photo = 0, behind = 0, other = 1;
        double InArea() const { return photo + behind; }
    };
    const auto lookOf = [&](const ShowSpec& s, const ShowResult& r, const Area& area, int k) {
        const showtest::Screenshot& shot = *r.shots[static_cast<std::size_t>(k)];
        const Photo& p = s.photos[static_cast<std::size_t>(k)];
        Look look;
        look.cover = showtest::FractionNear(shot, 0, 0, shot.width, shot.height,
                                            PhotoColor(p.color), kTolerance);
        // Inside the photo area there is the photo and the project's background colour, not a
        // second band in the theme's colours (edges left out: scaling blurs them). Where the
        // photo area is the whole stage, the title and control bars lie over its top and
        // bottom: only the rows between them count.
        const bool overlaid = area.x == 0 && area.y == 0 && area.w == s.width && area.h == s.height;
        const Area in = overlaid ? Area{0, s.height / 6, s.width, s.height / 2}
                                 : Area{area.x + 3, area.y + 3, area.w - 6, area.h - 6};
        look.photo =
            showtest::FractionNear(shot, in.x, in.y, in.w, in.h, PhotoColor(p.color), kTolerance);
        look.behind = showtest::FractionNear(shot, in.x, in.y, in.w, in.h, background, kTolerance);
        look.other = showtest::FractionNear(shot, 0, 0, shot.width, shot.height,
                                            PhotoColor(k == 0 ? kPortrait : kWide), kTolerance);
        return look;
    };
    const auto whole = [&](const ShowSpec& s, const showtest::Screenshot& shot, int k,
                           const Look& look) {
        return look.other <= 0.002 && look.InArea() > 0.97 && look.cover >= coverGoal(s, shot, k);
    };
    // A play is judged as the checks below judge it: each screenshot shows its photo alone
    // and whole. A screenshot a starved browser took late can catch the next photo's way in,
    // or a photo still growing or fading into its place; such a show is played again, three
    // plays at most.
    const auto sawBoth = [&](const ShowSpec& s, const ShowResult& r) {
        Area area;
        if (r.shots.size() != 2 || !r.shots[0] || !r.shots[1] || !r.HasTrace("pv:shown 1") ||
            !PhotoAreaOf(r, area))
            return false;
        for (int k = 0; k < 2; ++k) {
            if (!whole(s, *r.shots[static_cast<std::size_t>(k)], k, lookOf(s, r, area, k)))
                return false;
        }
        return true;
    };
    const auto results = PlayWithRetry(shows, folder, sawBoth, 3, 3);
    ASSERT_EQ(results.size(), shows.size());
    std::string table;
    for (std::size_t i = 0; i < shows.size(); ++i) {
        const ShowSpec& s = shows[i];
        const ShowResult& r = results[i];
        SCOPED_TRACE(s.name + " " + g_FrameThemeInfo[s.theme].szName);
        ExpectPlayedCleanly(s, r);
        ASSERT_EQ(r.shots.size(), 2u);
        ASSERT_TRUE(r.shots[0] && r.shots[1]);
        Area area;
        ASSERT_TRUE(PhotoAreaOf(r, area));
        double cover[2] = {};
        for (int k = 0; k < 2; ++k) {
            const showtest::Screenshot& shot = *r.shots[static_cast<std::size_t>(k)];
            const Look look = lookOf(s, r, area, k);
            cover[k] = look.cover;
            std::printf("%-26s photo %d: %.3f of the stage, %.3f of the photo area\n",
                        g_FrameThemeInfo[s.theme].szName, k, look.cover, look.photo);
            EXPECT_GT(look.InArea(), 0.97) << "photo " << k << " in its area " << area.x << ","
                                           << area.y << " " << area.w << "x" << area.h;
            EXPECT_LE(look.other, 0.002)
                << "photo " << k << " shares the stage with the other photo";
            EXPECT_GE(look.cover, coverGoal(s, shot, k))
                << "photo " << k << " covers " << look.cover;
        }
        char line[64];
        std::snprintf(line, sizeof line, "    {%.3f, %.3f},\n", cover[0], cover[1]);
        table += line;
    }
    std::printf("cover table:\n%s", table.c_str());
}

// A strip theme published without thumbnails draws no empty strip: the photo takes its room.
TEST(ThemePlayer, StripThemesWithoutThumbnailsGiveTheStripsRoomToThePhoto) {
    ShowFolder folder("strips");
    const int rows[] = {10, 18, 20, 22};  // Film, Thumbnail Roll, Thumbnail at bottom, grid
    std::vector<ShowSpec> shows;
    for (const int row : rows) {
        for (const bool thumbnails : {true, false}) {
            ShowSpec s;
            s.name = "strip_" + std::to_string(row) + (thumbnails ? "_with" : "_without");
            s.theme = row;
            s.thumbnails = thumbnails;
            s.photos = {Photo{1, 2, 1, 2, "One"}, Photo{5, 2, 1, 2, "Two"}};
            s.shots = {{300, "pv:shown 0"}};
            s.untilTrace = "pv:shown 0";
            s.playMs = 15000;
            shows.push_back(s);
        }
    }
    // A starved browser may take the screenshot while the photo is still coming in: such a
    // show is played again (three plays at most) before it is judged.
    const auto results = PlayWithRetry(
        shows, folder,
        [](const ShowResult& r) {
            Area b;
            if (r.shots.size() != 1 || !r.shots[0].has_value() || !PhotoAreaOf(r, b)) return false;
            const showtest::Screenshot& shot = *r.shots[0];
            return showtest::FractionNear(shot, b.x + 3, b.y + 3, b.w - 6, b.h - 6, PhotoColor(1),
                                          kTolerance) +
                       showtest::FractionNear(shot, b.x + 3, b.y + 3, b.w - 6, b.h - 6,
                                              Color{0x80, 0x80, 0x80}, kTolerance) >
                   0.97;
        },
        3, 3);
    ASSERT_EQ(results.size(), shows.size());
    for (std::size_t i = 0; i + 1 < shows.size(); i += 2) {
        SCOPED_TRACE(g_FrameThemeInfo[shows[i].theme].szName);
        const ShowResult& with = results[i];
        const ShowResult& without = results[i + 1];
        ExpectPlayedCleanly(shows[i], with);
        ExpectPlayedCleanly(shows[i + 1], without);
        Area a, b;
        ASSERT_TRUE(PhotoAreaOf(with, a));
        ASSERT_TRUE(PhotoAreaOf(without, b));
        EXPECT_NE(with.FindTrace("pv:thumb 1 "), -1);
        EXPECT_NE(with.FindTrace("pv:strip "), -1);
        EXPECT_EQ(without.FindTrace("pv:thumb "), -1);
        EXPECT_EQ(without.FindTrace("pv:strip "), -1) << "an empty strip box";
        // The photo takes the strip's room: more of it where the strip cost height.
        const bool besideThePhoto = shows[i].theme == 18;  // "Thumbnail Roll"
        EXPECT_GE(b.w * b.h, a.w * a.h);
        if (!besideThePhoto) {
            EXPECT_GT(b.w * b.h, a.w * a.h * 6 / 5)
                << a.w << "x" << a.h << " -> " << b.w << "x" << b.h;
        }
        // The photo area holds the photo and the project's colour only.
        ASSERT_TRUE(without.shots[0]);
        const showtest::Screenshot& shot = *without.shots[0];
        const double photo = showtest::FractionNear(shot, b.x + 3, b.y + 3, b.w - 6, b.h - 6,
                                                    PhotoColor(1), kTolerance) +
                             showtest::FractionNear(shot, b.x + 3, b.y + 3, b.w - 6, b.h - 6,
                                                    Color{0x80, 0x80, 0x80}, kTolerance);
        EXPECT_GT(photo, 0.97);
    }
}

TEST(ThemePlayer, EveryTransitionIsBetweenThePhotosHalfwayAndDoneAtTheEnd) {
    ShowFolder folder("transitions");
    std::vector<ShowSpec> shows;
    for (int effect = 0; effect < 52; ++effect) {
        ShowSpec s;
        s.name = "transition_" + std::to_string(effect);
        s.width = 320;
        s.height = 240;
        s.theme = 56;  // "(none)": the photo fills the stage
        s.buttons = false;
        s.albumTitle = false;
        // A long transition, so that a busy machine's late screenshots still fall inside it.
        s.photos = {Photo{0, 2, 1, 2}, Photo{1, 6, 6, effect}};
        // Before, three moments of the transition, and after.
        s.shots = {{300, "pv:shown 0"},
                   {1500, "pv:photo 1 "},
                   {3000, "pv:photo 1 "},
                   {4500, "pv:photo 1 "},
                   {500, "pv:shown 1"}};
        s.untilTrace = "pv:shown 1";
        s.playMs = 20000;
        shows.push_back(s);
    }
    // The moments of one play: the last screenshot of the first photo alone, those after it
    // that show neither photo alone, and the last screenshot; and whether one of those moments
    // differs from both photos alone (a moment of the transition, not a late or early frame).
    struct Moments {
        const showtest::Screenshot* before = nullptr;
        std::vector<const showtest::Screenshot*> during;
        const showtest::Screenshot* after = nullptr;
        bool endsOnTheNewPhoto = false;
        bool halfway = false;
    };
    const auto momentsOf = [](const ShowResult& r, const Area& area) {
        // Above the caption bar of the theme, where only the photos are.
        const Area in{area.x + 8, area.y + 8, area.w - 16, area.h * 2 / 3};
        const auto near = [&](const showtest::Screenshot& shot, int photo) {
            return showtest::FractionNear(shot, in.x, in.y, in.w, in.h, PhotoColor(photo),
                                          kTolerance) > 0.98;
        };
        Moments m;
        for (const auto& shot : r.shots) {
            if (!shot) continue;  // a screenshot the busy browser did not take
            if (near(*shot, 0)) {
                m.before = &*shot;
                m.during.clear();
            } else if (m.before != nullptr && !near(*shot, 1)) {
                m.during.push_back(&*shot);
            }
        }
        if (!r.shots.empty() && r.shots.back()) {
            m.after = &*r.shots.back();
            m.endsOnTheNewPhoto = near(*m.after, 1);
        }
        if (m.before && m.after) {
            for (const auto* shot : m.during) {
                m.halfway |= showtest::FractionDifferent(*shot, *m.before, in.x, in.y, in.w, in.h,
                                                         kTolerance) > 0.05 &&
                             showtest::FractionDifferent(*shot, *m.after, in.x, in.y, in.w, in.h,
                                                         kTolerance) > 0.05;
            }
        }
        return m;
    };
    // Conclusive: the first photo alone, then a moment of the transition, then the second
    // photo alone at the end, where it is judged.
    const auto sawTheWay = [&](const ShowResult& r) {
        Area area;
        if (!PhotoAreaOf(r, area)) return false;
        const Moments m = momentsOf(r, area);
        return m.endsOnTheNewPhoto && m.halfway;
    };
    // Shows a starved browser played too slowly are played again, three plays at most.
    const auto results = PlayWithRetry(shows, folder, sawTheWay, 3, 3);
    ASSERT_EQ(results.size(), shows.size());
    for (std::size_t i = 0; i < shows.size(); ++i) {
        const ShowSpec& s = shows[i];
        const ShowResult& r = results[i];
        SCOPED_TRACE(s.name);
        ExpectPlayedCleanly(s, r);
        Area area;
        ASSERT_TRUE(PhotoAreaOf(r, area));
        const Moments m = momentsOf(r, area);
        ASSERT_NE(m.before, nullptr) << "the first photo never showed alone";
        ASSERT_NE(m.after, nullptr) << "no screenshot at the end";
        EXPECT_TRUE(m.endsOnTheNewPhoto) << "the new photo does not show alone at the end";
        EXPECT_TRUE(m.halfway) << "no moment between the photos differs from both";
        const std::vector<int> seq = PhotoSequence(r);
        ASSERT_GE(seq.size(), 2u);
        int k = 0, played = 0;
        ASSERT_EQ(
            std::sscanf(r.traces[static_cast<std::size_t>(r.FindTrace("pv:photo 1 "))].c_str(),
                        "pv:photo %d %d", &k, &played),
            2);
        if (s.photos[1].effect == 0) {
            EXPECT_GE(played, 1) << "random picks one of the others";
            EXPECT_LE(played, 51);
        } else {
            EXPECT_EQ(played, s.photos[1].effect);
        }
    }
}

// Where the theme put its buttons and thumbnails, from the movie's own report.
struct Controls {
    std::map<std::string, std::pair<int, int>> buttons;
    std::map<int, std::pair<int, int>> thumbs;
};

Controls ReadControls(const ShowResult& r) {
    Controls c;
    for (const auto& t : r.traces) {
        char name[32] = {};
        int a = 0, x = 0, y = 0;
        if (std::sscanf(t.c_str(), "pv:button %31s %d %d", name, &x, &y) == 3)
            c.buttons[name] = {x, y};
        if (std::sscanf(t.c_str(), "pv:thumb %d %d %d", &a, &x, &y) == 3) c.thumbs[a] = {x, y};
    }
    return c;
}

TEST(ThemePlayer, ButtonsLinksAndThumbnailsControlTheShow) {
    ShowFolder folder("controls");
    const std::vector<Photo> three = {Photo{0, 1, 1, 2}, Photo{1, 1, 1, 29}, Photo{2, 1, 1, 2}};
    // A first short run learns where the themes put their controls.
    ShowSpec probe;
    probe.name = "controls_probe";
    probe.theme = 0;
    probe.autoPlay = false;
    probe.photos = three;
    probe.playMs = 20000;
    probe.untilTrace = "pv:shown 0";
    ShowSpec strip = probe;
    strip.name = "controls_strip_probe";
    strip.theme = 20;  // "Thumbnail at bottom"
    strip.thumbnails = true;
    const auto probes = Play({probe, strip}, folder);
    ASSERT_EQ(probes.size(), 2u);
    const Controls c = ReadControls(probes[0]);
    const Controls t = ReadControls(probes[1]);
    ASSERT_TRUE(c.buttons.count("toggle") && c.buttons.count("next") && c.buttons.count("prev"));
    ASSERT_TRUE(t.thumbs.count(2));
    Area area;
    ASSERT_TRUE(PhotoAreaOf(probes[0], area));
    const auto at = [](showtest::Moment when, std::pair<int, int> p) {
        return ShowSpec::Click{std::move(when), p.first, p.second};
    };

    ShowSpec waits = probe;
    waits.name = "controls_play";
    waits.playMs = 15000;
    waits.untilTrace = "pv:shown 1";
    waits.clicks = {at({2000, "pv:shown 0"}, c.buttons.at("toggle"))};

    ShowSpec steps = probe;
    steps.name = "controls_next_prev";
    steps.playMs = 15000;
    steps.untilTrace.clear();
    steps.clicks = {at({1500, "pv:shown 0"}, c.buttons.at("next")),
                    at({1000, "pv:shown 1"}, c.buttons.at("next")),
                    at({1000, "pv:shown 2"}, c.buttons.at("prev"))};

    ShowSpec link = probe;
    link.name = "controls_link";
    link.autoPlay = true;
    link.enableUrl = true;
    link.continueAfterClick = false;
    link.urlTarget = 3;
    link.photos = {Photo{0, 6, 1, 2, "", "http://127.0.0.1:9/linked.html"}, Photo{1, 4, 1, 2}};
    link.playMs = 12000;
    link.untilTrace = "pv:pause";
    link.clicks = {{{1500, "pv:shown 0"}, area.x + area.w / 2, area.y + area.h / 2}};

    ShowSpec thumbs = strip;
    thumbs.name = "controls_thumbnail";
    thumbs.untilTrace.clear();
    thumbs.photos = {Photo{0, 9, 1, 2}, Photo{1, 9, 1, 2}, Photo{2, 9, 1, 2}};
    thumbs.playMs = 15000;
    thumbs.untilTrace = "pv:shown 2";
    thumbs.shots = {{500, "pv:shown 2"}};
    thumbs.clicks = {at({1500, "pv:shown 0"}, t.thumbs.at(2))};

    // Pause, play, pause: the music clip's stream moves only while the show plays.
    ShowSpec music = probe;
    music.name = "controls_music";
    music.autoPlay = true;
    music.musicSeconds = 4;
    music.photos = {Photo{0, 9, 1, 2}, Photo{1, 9, 1, 2}, Photo{2, 9, 1, 2}};
    music.playMs = 15000;
    music.untilTrace.clear();
    music.clicks = {at({3000, "pv:shown 0"}, c.buttons.at("toggle")),
                    at({3000, "pv:music stop"}, c.buttons.at("toggle")),
                    at({3000, "pv:play"}, c.buttons.at("toggle"))};

    const std::vector<ShowSpec> shows = {waits, steps, link, thumbs, music};
    const auto r = Play(shows, folder);
    ASSERT_EQ(r.size(), shows.size());
    for (std::size_t i = 0; i < shows.size(); ++i) ExpectPlayedCleanly(shows[i], r[i]);

    // Without autoplay nothing moves until Play is clicked.
    const int play = r[0].FindTrace("pv:play");
    const int next = r[0].FindTrace("pv:photo 1 ");
    ASSERT_GE(play, 0) << "Play was not clicked";
    EXPECT_GT(next, play) << "the show moved before Play, or not at all";

    // Next, Next, Previous.
    EXPECT_EQ(PhotoSequence(r[1]), (std::vector<int>{0, 1, 2, 1}));
    EXPECT_LT(r[1].FindTrace("pv:play"), 0);

    // A click on the photo asks the page to open its link in the chosen window, and the show
    // pauses because it should not go on after a click.
    const int linked = r[2].FindTrace("pv:link http://127.0.0.1:9/linked.html _top");
    EXPECT_GE(linked, 0);
    // The player reports that the movie asked to open a URL (the harness's page refuses).
    bool navigated = false;
    for (std::size_t i = 0; i < r[2].log.size(); ++i) {
        navigated |= r[2].log[i].find("navigator") != std::string::npos &&
                     r[2].log[i].find("open a URL") != std::string::npos;
    }
    EXPECT_TRUE(navigated) << "the player was not asked to open the link";
    EXPECT_GT(r[2].FindTrace("pv:pause"), linked);
    EXPECT_LT(r[2].FindTrace("pv:photo 1 "), 0);

    // A click on the third thumbnail shows the third photo.
    EXPECT_EQ(PhotoSequence(r[3]), (std::vector<int>{0, 2}));
    Area stripArea;
    ASSERT_TRUE(PhotoAreaOf(r[3], stripArea));
    const Area middle{stripArea.x + stripArea.w / 3, stripArea.y + stripArea.h / 3, stripArea.w / 3,
                      stripArea.h / 3};
    bool third = false;
    for (const auto& shot : r[3].shots) {
        ASSERT_TRUE(shot);
        third |= showtest::FractionNear(*shot, middle.x, middle.y, middle.w, middle.h,
                                        PhotoColor(2), kTolerance) > 0.9;
    }
    EXPECT_TRUE(third) << "the third photo did not show after its thumbnail was clicked";

    // The stream clip's frame when the show started, paused, played again and paused again.
    std::vector<std::pair<std::string, int>> stream;
    for (const auto& line : r[4].traces) {
        char what[8] = {};
        int frame = 0;
        if (std::sscanf(line.c_str(), "pv:music %7s %d", what, &frame) == 2)
            stream.emplace_back(what, frame);
    }
    std::string frames;
    for (const auto& [what, frame] : stream) frames += what + " " + std::to_string(frame) + "; ";
    SCOPED_TRACE("music: " + frames);
    ASSERT_GE(stream.size(), 4u);
    EXPECT_EQ(stream[0].first, "play");
    EXPECT_EQ(stream[1].first, "stop");
    EXPECT_EQ(stream[2].first, "play");
    EXPECT_EQ(stream[3].first, "stop");
    // The player holds a stream clip's frames back to the sound it could play, which on a busy
    // machine is little; but a stopped clip does not move at all.
    EXPECT_GT(stream[1].second, stream[0].second) << "the music did not play with the show";
    EXPECT_EQ(stream[2].second, stream[1].second) << "the music went on while the show paused";
    EXPECT_GT(stream[3].second, stream[2].second) << "the music did not resume with the show";
}

TEST(ThemePlayer, EveryDecorationDrawsOverThePhotoWithItsAlpha) {
    ShowFolder folder("decorations");
    std::vector<ShowSpec> shows;
    for (int row = 0; row < kDecorationCount; ++row) {
        ShowSpec s;
        s.name = "decoration_" + std::to_string(row);
        s.width = 320;
        s.height = 240;
        s.theme = 56;
        s.buttons = false;
        s.albumTitle = false;
        s.decoration = row;
        s.photos = {Photo{1, 9, 1, 2}};
        s.shots = {
            {300, "pv:shown 0"}, {800, "pv:shown 0"}, {1300, "pv:shown 0"}, {1800, "pv:shown 0"}};
        s.playMs = 5000;
        shows.push_back(s);
    }
    // What the screenshots show of one show: at how many moments the photo was on stage, how
    // far any of its pixels strayed from its colour, and whether the picture changed between
    // two such moments.
    struct Look {
        int moments = 0;
        int stray = 0;
        bool moved = false;
        bool staged = false;  // the photo's area is known
    };
    const auto lookAt = [](const ShowResult& r) {
        Look look;
        Area area;
        if (!PhotoAreaOf(r, area)) return look;
        look.staged = true;
        const Area in{area.x, area.y, area.w, area.h * 2 / 3};
        const Color photo = PhotoColor(1);
        const showtest::Screenshot* last = nullptr;
        for (const auto& shot : r.shots) {
            if (!shot) continue;  // a screenshot the busy browser did not take
            if (showtest::FractionNear(*shot, in.x, in.y, in.w, in.h, photo, kTolerance) < 0.5) {
                continue;  // not started yet
            }
            ++look.moments;
            for (int y = in.y; y < in.y + in.h; ++y) {
                for (int x = in.x; x < in.x + in.w; ++x) {
                    const Color p = shot->At(x, y);
                    look.stray = std::max({look.stray, std::abs(p.r - photo.r),
                                           std::abs(p.g - photo.g), std::abs(p.b - photo.b)});
                }
            }
            if (last != nullptr) {
                look.moved |=
                    showtest::FractionDifferent(*shot, *last, in.x, in.y, in.w, in.h, 8) > 0;
            }
            last = &*shot;
        }
        return look;
    };
    // A decoration that shows but did not move yet may be one the starved browser gave no
    // frames between the screenshots: it is played again, longer and with more screenshots,
    // until it moves or three plays have all shown it standing still.
    const auto conclusive = [&](const ShowResult& r) {
        const Look look = lookAt(r);
        return look.moments >= 2 && (look.moved || look.stray <= kTolerance);
    };
    const auto widen = [](ShowSpec& s) {
        s.shots.clear();
        for (int ms = 300; ms <= 5300; ms += 500) s.shots.push_back({ms, "pv:shown 0"});
        s.playMs = 8000;
    };
    // One at a time: whether the decoration moves is judged from screenshots half a second
    // apart.
    const auto results = PlayWithRetry(shows, folder, conclusive, 1, 3, widen);
    ASSERT_EQ(results.size(), shows.size());
    for (std::size_t i = 0; i < shows.size(); ++i) {
        const ShowSpec& s = shows[i];
        const ShowResult& r = results[i];
        SCOPED_TRACE(s.name);
        ExpectPlayedCleanly(s, r);
        const Look look = lookAt(r);
        ASSERT_TRUE(look.staged);
        const double alpha = g_DecorationInfo[i].dAlpha;
        const int stray = look.stray;
        const int moments = look.moments;
        const bool moved = look.moved;
        ASSERT_GE(moments, 2) << "the photo was not on stage";
        if (g_DecorationInfo[i].nDecorateId == 0) {
            EXPECT_LE(stray, kTolerance) << "no decoration, yet something covers the photo";
            continue;
        }
        EXPECT_GT(stray, kTolerance) << "the decoration does not show over the photo";
        // Blending with alpha a moves a channel by at most a * 255; where two of the
        // decoration's shapes overlap, each is blended in turn.
        const double twice = 1.0 - (1.0 - alpha) * (1.0 - alpha);
        EXPECT_LE(stray, static_cast<int>(twice * 255) + kTolerance)
            << "drawn stronger than its alpha";
        if (alpha >= 1.0) {
            EXPECT_GT(stray, 120) << "an opaque decoration looks faint";
        }
        EXPECT_TRUE(moved) << "the decoration does not move";
    }
}

}  // namespace

namespace {

// The transition page's preview movie plays the effect the host sets in preview_mask_id.
TEST(TransitionPreview, PlaysTheEffectTheHostChose) {
    const std::string swf = showtest::AppFolder() + "/transition/transition.swf";
    ASSERT_TRUE(fs::exists(swf)) << swf;
    const std::vector<int> effects = {1, 12, 28, 41};
    std::vector<player::Job> jobs;
    for (const int effect : effects) {
        player::Job job;
        job.swf = swf;
        job.flashVars["preview_mask_id"] = std::to_string(effect);
        job.timeMs = 10000;
        const std::string stem = ShotFolder() + "/preview_" + std::to_string(effect);
        // The movie holds the second picture for a second after the effect, then runs it
        // back: the picture alone, then three moments of the 1.5 s effect's second run. Timed
        // from the end of the first run, so that the first, slow screenshot of a page cannot
        // push the others out of the effect; that one is taken at the start.
        job.screenshots = {{0, stem + "_start.png"},
                           {300, stem + "_after.png", "pv:preview-done"},
                           {1300, stem + "_0.png", "pv:preview-done"},
                           {1600, stem + "_1.png", "pv:preview-done"},
                           {1900, stem + "_2.png", "pv:preview-done"}};
        jobs.push_back(std::move(job));
    }
    // While the effect runs again, part of the stage shows the other picture: some moment
    // differs from the picture after the effect.
    const auto caughtBetween = [](const player::Job& job) {
        const auto after = showtest::ReadScreenshot(job.screenshots[1].path);
        if (!after) return false;
        for (std::size_t k = 2; k < job.screenshots.size(); ++k) {
            const auto shot = showtest::ReadScreenshot(job.screenshots[k].path);
            if (shot &&
                showtest::FractionDifferent(*shot, *after, 0, 0, 320, 240, kTolerance) > 0.05) {
                return true;
            }
        }
        return false;
    };
    const auto play = [](const std::vector<player::Job>& some, int parallel) {
        for (const auto& job : some)
            for (const auto& shot : job.screenshots) fs::remove(shot.path);
        std::vector<player::Result> played;
        std::string error;
        EXPECT_TRUE(player::PlayAll(some, played, &error, parallel)) << error;
        return played;
    };
    std::vector<player::Result> results = play(jobs, 2);
    ASSERT_EQ(results.size(), jobs.size());
    // A starved browser can take each picture late enough to miss the whole effect: such a
    // movie is played again on its own, three plays at most, before it is judged.
    for (int round = 1; round < 3; ++round) {
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (!results[i].ok() || caughtBetween(jobs[i])) continue;
            std::cout << "effect " << effects[i]
                      << ": no picture caught the effect; playing it again" << std::endl;
            auto again = play({jobs[i]}, 1);
            if (again.size() == 1) results[i] = std::move(again.front());
        }
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const player::Result& r = results[i];
        const std::string id = std::to_string(effects[i]);
        SCOPED_TRACE("effect " + id);
        ASSERT_TRUE(r.ok()) << r.Describe();
        EXPECT_TRUE(r.errors.empty()) << r.Describe();
        ASSERT_FALSE(r.traces.empty());
        EXPECT_EQ(r.traces.front(), "pv:preview " + id) << "the movie played another effect";
        const auto after = showtest::ReadScreenshot(jobs[i].screenshots[1].path);
        ASSERT_TRUE(after) << "no screenshot after the effect";
        ASSERT_EQ(after->width, 320);
        ASSERT_EQ(after->height, 240);
        EXPECT_TRUE(caughtBetween(jobs[i])) << "no moment of the effect differs from its end";
    }
}

}  // namespace
