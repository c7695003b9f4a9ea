#pragma once

#include <string>
#include <string_view>
#include <vector>

class CAlbumProject;

// What a disc carries besides the show itself: the page at its root that plays the show,
// AUTORUN.INF and the web player. They are HTML, scripts and player files of the publish
// side, made ready here; the disc tree only puts them on the disc.
namespace publish {

inline constexpr const char* kDiscStartPageName = "Pictavo.html";

struct DiscStartFiles {
    std::string startPage;     // the start page, in the temporary folder; empty when not written
    std::string autorun;       // AUTORUN.INF in the temporary folder; empty when not written
    std::string movieScript;   // classic disc: the movie's data script, beside the movie
    std::string playerFolder;  // classic disc: the web player's folder beside the movie
    std::vector<std::string> problems;  // what could not be made ready, in order
};

// A start page that plays `movie` (a file beside it, with its data script) with the web
// player in "ruffle/" beside it.
std::string BuildMovieStartPage(std::string_view title, std::string_view movie, int width,
                                int height);
// A start page that opens the template show's own page `page`.
std::string BuildShowStartPage(std::string_view title, std::string_view page);

// The classic disc: the movie's data script (written again: the movie may have been
// published since), the start page, AUTORUN.INF, and the web player of `playerSource` in the
// output folder unless it is there already. `tempFolder` empty: the project's.
DiscStartFiles PrepareClassicDiscStart(const CAlbumProject& project,
                                       const std::string& playerSource,
                                       const std::string& tempFolder = {});
// The template disc: the start page, AUTORUN.INF, and the show folder made to play from its
// files (the player added) when it was published without the player.
DiscStartFiles PrepareShowDiscStart(const CAlbumProject& project, const std::string& playerSource,
                                    const std::string& tempFolder = {});

}  // namespace publish
