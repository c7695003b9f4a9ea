/*
 * Prepares the files that let a disc open its show in a browser: a start page, an AUTORUN.INF that
 * names it, and the web player. For a classic movie the start page plays the movie itself from a
 * data script; for the other kind of show it forwards to the show's own page. A step that fails
 * adds a line to `problems` and the remaining steps still run, so callers must look there as well
 * as at the paths.
 */
#include "publish/DiscStartFiles.h"

#include "document/AlbumProject.h"
#include "platform/AtomicFile.h"
#include "publish/ClassicHtmlPage.h"
#include "publish/WebPlayerData.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace publish {

namespace {

std::string FolderWithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The start page and AUTORUN.INF, the same on both kinds of disc.
void WriteStartPageAndAutorun(DiscStartFiles& files, const CAlbumProject& project,
                              const std::string& tempFolder, const std::string& page) {
    // An empty `tempFolder` means the project's own temporary folder.
    const std::string temp =
        FolderWithSlash(tempFolder.empty() ? project.GetTempFolder() : tempFolder);
    std::string why;
    const std::string startPath = temp + kDiscStartPageName;
    if (platform::WriteFileAtomically(startPath, page, &why)) {
        files.startPage = startPath;
    } else {
        files.problems.push_back("The start page cannot be written: " + why);
    }
    // WriteAutorunInf sets the path even when it fails, so it goes into a local first and reaches
    // `files` on success alone.
    std::string autorun;
    if (WriteAutorunInf(temp, kDiscStartPageName, &autorun, &why)) {
        files.autorun = autorun;
    } else {
        files.problems.push_back(why);
    }
}

}  // namespace

std::string BuildMovieStartPage(std::string_view title, std::string_view movie, int width,
                                int height) {
    const std::string safeTitle = EscapeHtml(title);
    // Width and height fall back separately: 800 by 0 gives a page of 800 by 480.
    const std::string w = std::to_string(width > 0 ? width : 640);
    const std::string h = std::to_string(height > 0 ? height : 480);
    const std::string address = AddressOfPath(movie);
    std::string page;
    page += "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n";
    page += "<title>" + safeTitle + "</title>\r\n";
    page +=
        "<style>body{margin:0;background:#000;display:flex;align-items:center;"
        "justify-content:center;min-height:100vh}#show{width:" +
        w + "px;height:" + h + "px}</style>\r\n";
    // The movie travels as a data script beside it, so the page plays from the disc's files.
    page += WebPlayerScripts({address + ".js"}, 0);
    page += "</head>\r\n<body>\r\n<div id=\"show\"></div>\r\n<script>\r\n";
    // Keeps the object a player script may have put there already and creates an empty one
    // otherwise.
    page += "window.RufflePlayer = window.RufflePlayer || {};\r\n";
    // The player is created after the load event, when the scripts of the head have run and the
    // "show" element exists.
    page += "window.addEventListener('load', function () {\r\n";
    page += "  var player = window.RufflePlayer.newest().createPlayer();\r\n";
    page += "  player.style.width = '" + w + "px';\r\n  player.style.height = '" + h + "px';\r\n";
    page += "  document.getElementById('show').appendChild(player);\r\n";
    // Uses the object returned by ruffle() where the player has that method, and otherwise calls
    // load on the element itself.
    page += "  var api = typeof player.ruffle === 'function' ? player.ruffle() : player;\r\n";
    // The address stands inside a script here, so it is written as a JavaScript literal; HTML
    // entities are not decoded in script elements. The movie gets no access to the page's scripts.
    page += "  api.load({url: " + JsStringLiteral(address) + ", allowScriptAccess: false});\r\n";
    page += "});\r\n</script>\r\n</body>\r\n</html>\r\n";
    return page;
}

std::string BuildShowStartPage(std::string_view title, std::string_view page) {
    const std::string safeTitle = EscapeHtml(title);
    const std::string address = AddressOfPath(page);
    // The address is needed in two forms: HTML-escaped for the refresh and the link, and as a
    // JavaScript literal for the script. The link remains for a reader whose browser follows
    // neither of the automatic ways.
    const std::string target = EscapeHtml(address);
    std::string html;
    html += "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n";
    html += "<title>" + safeTitle + "</title>\r\n";
    // The script keeps the address's query (such as "?trace") for the show's page; the
    // refresh is for browsers without scripts.
    html += "<script>location.replace(" + JsStringLiteral(address) +
            " + location.search);</script>\r\n";
    html += "<meta http-equiv=\"refresh\" content=\"0; url=" + target + "\">\r\n";
    html += "</head>\r\n<body>\r\n<p><a href=\"" + target + "\">" + safeTitle + "</a></p>\r\n";
    html += "</body>\r\n</html>\r\n";
    return html;
}

DiscStartFiles PrepareClassicDiscStart(const CAlbumProject& project,
                                       const std::string& playerSource,
                                       const std::string& tempFolder) {
    DiscStartFiles files;
    const std::string movie = project.GetSwfFileName();
    const std::string output = FolderWithSlash(project.GetOutputFolder());
    std::string why;
    std::error_code ec;
    // A missing movie is the disc tree's to report; it has no data script then.
    if (fs::is_regular_file(output + movie, ec)) {
        if (WriteFileDataScript(output + movie, &why)) {
            // The start page asks for the movie's address with .js added, so this name and the one
            // in BuildMovieStartPage have to change together.
            files.movieScript = output + movie + ".js";
        } else {
            files.problems.push_back("The movie cannot travel with the disc's player: " + why);
        }
    }
    // A size that stays at zero is replaced by 640 by 480 in BuildMovieStartPage.
    int width = 0, height = 0;
    project.GetMovieSize(width, height);
    WriteStartPageAndAutorun(files, project, tempFolder,
                             BuildMovieStartPage(project.GetTitle(), movie, width, height));
    // A player already in the output folder is kept, and `playerSource` is not used then.
    // `playerFolder` is set in both cases, and stays unset when the copy fails.
    if (HasWebPlayer(output) || WriteWebPlayer(playerSource, output, &why)) {
        files.playerFolder = output + kWebPlayerFolderName;
    } else {
        files.problems.push_back(why);
    }
    return files;
}

// Here the player belongs in the album folder, beside the show's page. `movieScript` and
// `playerFolder` are left unset, and a problem with the player goes straight into `problems`.
DiscStartFiles PrepareShowDiscStart(const CAlbumProject& project, const std::string& playerSource,
                                    const std::string& tempFolder) {
    DiscStartFiles files;
    WriteStartPageAndAutorun(files, project, tempFolder,
                             BuildShowStartPage(project.GetTitle(), project.GetHtmlFileName()));
    const std::string album = project.GetAlbumFolder();
    if (!HasWebPlayer(album)) AddWebPlayerToShowFolder(playerSource, album, files.problems);
    return files;
}

}  // namespace publish
