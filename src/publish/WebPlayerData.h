#pragma once

#include <string>
#include <string_view>
#include <vector>

// The web player that travels with every show. Browsers refuse fetch and XHR from file://
// pages but load scripts beside them, so the player's WebAssembly and the files a show reads
// travel as data scripts ("NAME.js" beside each file, handing over its bytes), and a small
// loader answers the player's requests for those files from them. A show then plays where it
// lands: opened from its folder or a disc, or served over http.
namespace publish {

// The player's folder beside the show's pages, and the loader in it.
inline constexpr const char* kWebPlayerFolderName = "ruffle";
inline constexpr const char* kWebPlayerLoaderName = "file-loader.js";
// The list of a template show's files that travel as data scripts, beside its pages.
inline constexpr const char* kShowIndexName = "slides-data.js";

// A JavaScript string literal (double quotes) that stays one literal inside an HTML script
// element and in any encoding: quotes, backslashes, '<', '>', '&', control and non-ASCII
// characters become \u escapes.
std::string JsStringLiteral(std::string_view text);
// A relative address of a path ('/' between folders): every byte but letters, digits and
// "-._~" is percent-encoded, so that no name can read as a query, a fragment or markup.
std::string AddressOfPath(std::string_view path);
std::string Base64(std::string_view bytes);

// The data script of a file's bytes; compressed when `tryPacking` and that makes it clearly
// smaller.
std::string FileDataScript(std::string_view bytes, bool tryPacking = true);
// Writes the data script of `file` as `file` + ".js" (pictures, music and archives, which do
// not shrink, are not packed); false with `error` when the file cannot be read or the script
// written.
bool WriteFileDataScript(const std::string& file, std::string* error = nullptr);
// The script WriteFileDataScript writes for `file` when it holds `bytes`.
std::string DataScriptForFile(const std::string& file, std::string_view bytes);

// The loader's text for the player's WebAssembly files `wasmNames` (in the player's folder).
std::string WebPlayerLoaderScript(const std::vector<std::string>& wasmNames);
// Prepares the player in `playerFolder` (ruffle.js and its parts) to travel: writes its
// WebAssembly as data scripts and the loader beside it. The build does this once, so that a
// publish only copies. False with `error` when the folder is not a player or a file cannot be
// written.
bool PrepareWebPlayer(const std::string& playerFolder, std::string* error = nullptr);
// Puts the player of `playerSource` into `folder`/ruffle/: its scripts and licences, its
// WebAssembly as data scripts, and the loader. A prepared source is copied as it is; a bare
// one has its WebAssembly packed on the way. A folder that already holds this player is left
// as it is. False with `error` when the source is not a player or a file cannot be written.
bool WriteWebPlayer(const std::string& playerSource, const std::string& folder,
                    std::string* error = nullptr);
// Whether `folder` holds a player written by WriteWebPlayer.
bool HasWebPlayer(const std::string& folder);

// The script elements a page needs to play with the web player: the loader, the data scripts
// `dataScripts` (relative addresses, already encoded), the player. `depth` is how many folders
// below the player's folder the page is.
std::string WebPlayerScripts(const std::vector<std::string>& dataScripts, int depth);
// `page` with those elements added at the end of its head (or the start of its body). The page
// unchanged when it shows no movie (no object or embed element) or already loads the player.
std::string WithWebPlayer(const std::string& page, const std::vector<std::string>& dataScripts,
                          int depth);

// The files of a template show folder that its movie may read, as paths relative to the
// folder with '/': everything but pages, style sheets, scripts, hidden files and the player's
// folder, in name order.
std::vector<std::string> ShowFilesOf(const std::string& folder);
// The text of slides-data.js: the list of `files` whose data scripts the loader reads when the
// player asks for them.
std::string ShowIndexScript(const std::vector<std::string>& files);

// Makes a template show folder play from its files: the player, a data script of every file
// the movie may read, slides-data.js, and the web player's scripts in the pages that show the
// movie. What could not be written goes to `problems`; false when the show cannot play.
bool AddWebPlayerToShowFolder(const std::string& playerSource, const std::string& folder,
                              std::vector<std::string>& problems);

}  // namespace publish
