#include "disc/DiscTree.h"

#include "disc/DiscRules.h"
#include "document/AlbumProject.h"
#include "platform/AtomicFile.h"
#include "publish/ClassicHtmlPage.h"
#include "publish/WebPlayerData.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace disc {

DiscNode* DiscNode::Find(std::string_view childName) const {
    for (const auto& child : children) {
        if (child->name == childName) return child.get();
    }
    return nullptr;
}

DiscTree::DiscTree() : root_(std::make_unique<DiscNode>()) {
    root_->folder = true;
}

std::string DiscTree::UniqueName(const DiscNode& parent, std::string name) {
    auto [stem, extension] = SplitDiscName(name);
    // Longer names would be cut by the image writer and could then clash or lose their
    // extension: they are shortened here, keeping the extension.
    std::string candidate = FitName(stem, extension);
    if (!parent.Find(candidate)) return candidate;
    ++renames_;
    while (stem.size() + extension.size() < 2) stem += '0';
    const std::string tail = JolietTimeTail(static_cast<std::int64_t>(std::time(nullptr)));
    candidate = FitName(stem, tail + extension);
    // The time only changes once a second: a second clash within it gets a number too.
    for (int n = 2; parent.Find(candidate); ++n) {
        candidate = FitName(stem, tail + "_" + std::to_string(n) + extension);
    }
    return candidate;
}

DiscNode* DiscTree::AddFolder(DiscNode* parent, std::string name) {
    if (!parent) parent = root_.get();
    auto node = std::make_unique<DiscNode>();
    node->name = UniqueName(*parent, std::move(name));
    node->folder = true;
    parent->children.push_back(std::move(node));
    return parent->children.back().get();
}

bool DiscTree::AddFile(DiscNode* parent, std::string name, const std::string& source) {
    if (!parent) parent = root_.get();
    std::error_code ec;
    const auto status = fs::status(source, ec);
    if (ec || !fs::is_regular_file(status)) {
        problems_.push_back("The file " + source + " cannot be put on the disc: " +
                            (ec ? ec.message() : std::string("it is not a file")));
        return false;
    }
    const auto size = fs::file_size(source, ec);
    if (ec) {
        problems_.push_back("The file " + source + " cannot be put on the disc: " + ec.message());
        return false;
    }
    auto node = std::make_unique<DiscNode>();
    node->name = UniqueName(*parent, std::move(name));
    node->source = source;
    parent->children.push_back(std::move(node));
    contentBytes_ += size;
    ++fileCount_;
    return true;
}

bool DiscTree::AddFolderToDiscTree(const std::string& folder, DiscNode* parent, bool topLevel) {
    if (!parent) parent = root_.get();
    fs::path path(folder);
    if (!path.has_filename()) path = path.parent_path();  // a trailing separator
    if (!topLevel) parent = AddFolder(parent, path.filename().string());

    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) {
        problems_.push_back("The folder " + path.string() + " cannot be read: " + ec.message());
        return false;
    }
    // Directory order is the file system's; sorting keeps discs of the same show the same.
    std::vector<fs::path> files, folders;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            folders.push_back(it->path());
        } else {
            files.push_back(it->path());
        }
    }
    if (ec) {
        problems_.push_back("The folder " + path.string() + " cannot be read: " + ec.message());
        return false;
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    bool ok = true;
    for (const auto& file : files)
        ok = AddFile(parent, file.filename().string(), file.string()) && ok;
    for (const auto& sub : folders) ok = AddFolderToDiscTree(sub.string(), parent, false) && ok;
    return ok;
}

std::string BuildMovieStartPage(std::string_view title, std::string_view movie, int width,
                                int height) {
    const std::string safeTitle = publish::EscapeHtml(title);
    const std::string w = std::to_string(width > 0 ? width : 640);
    const std::string h = std::to_string(height > 0 ? height : 480);
    const std::string address = publish::AddressOfPath(movie);
    std::string page;
    page += "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n";
    page += "<title>" + safeTitle + "</title>\r\n";
    page +=
        "<style>body{margin:0;background:#000;display:flex;align-items:center;"
        "justify-content:center;min-height:100vh}#show{width:" +
        w + "px;height:" + h + "px}</style>\r\n";
    // The movie travels as a data script beside it, so the page plays from the disc's files.
    page += publish::WebPlayerScripts({address + ".js"}, 0);
    page += "</head>\r\n<body>\r\n<div id=\"show\"></div>\r\n<script>\r\n";
    page += "window.RufflePlayer = window.RufflePlayer || {};\r\n";
    page += "window.addEventListener('load', function () {\r\n";
    page += "  var player = window.RufflePlayer.newest().createPlayer();\r\n";
    page += "  player.style.width = '" + w + "px';\r\n  player.style.height = '" + h + "px';\r\n";
    page += "  document.getElementById('show').appendChild(player);\r\n";
    page += "  var api = typeof player.ruffle === 'function' ? player.ruffle() : player;\r\n";
    page += "  api.load({url: " + publish::JsStringLiteral(address) +
            ", allowScriptAccess: false});\r\n";
    page += "});\r\n</script>\r\n</body>\r\n</html>\r\n";
    return page;
}

std::string BuildShowStartPage(std::string_view title, std::string_view page) {
    const std::string safeTitle = publish::EscapeHtml(title);
    const std::string address = publish::AddressOfPath(page);
    const std::string target = publish::EscapeHtml(address);
    std::string html;
    html += "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n";
    html += "<title>" + safeTitle + "</title>\r\n";
    // The script keeps the address's query (such as "?trace") for the show's page; the
    // refresh is for browsers without scripts.
    html += "<script>location.replace(" + publish::JsStringLiteral(address) +
            " + location.search);</script>\r\n";
    html += "<meta http-equiv=\"refresh\" content=\"0; url=" + target + "\">\r\n";
    html += "</head>\r\n<body>\r\n<p><a href=\"" + target + "\">" + safeTitle + "</a></p>\r\n";
    html += "</body>\r\n</html>\r\n";
    return html;
}

namespace {

std::string FolderWithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string PlayerSource(const DiscSources& sources) {
    return sources.playerFolder.empty() ? FolderWithSlash(sources.appFolder) + kPlayerFolderName
                                        : sources.playerFolder;
}

// Start page, icon and AUTORUN.INF: the same on both kinds of disc.
void AddStartFiles(DiscTree& tree, const CAlbumProject& project, const DiscSources& sources,
                   const std::string& startPage) {
    const std::string temp =
        FolderWithSlash(sources.tempFolder.empty() ? project.GetTempFolder() : sources.tempFolder);
    std::string why;
    const std::string startPath = temp + kStartPageName;
    if (!platform::WriteFileAtomically(startPath, startPage, &why)) {
        tree.AddProblem("The start page cannot be written: " + why);
    } else {
        tree.AddFile(nullptr, kStartPageName, startPath);
    }
    const std::string app = FolderWithSlash(sources.appFolder);
    std::error_code ec;
    // The icon is only for systems that read AUTORUN.INF; a program folder without one
    // still makes a disc that plays.
    if (fs::is_regular_file(app + kIconName, ec)) tree.AddFile(nullptr, kIconName, app + kIconName);
    std::string autorun;
    if (publish::WriteAutorunInf(temp, kStartPageName, &autorun, &why)) {
        tree.AddFile(nullptr, "AUTORUN.INF", autorun);
    } else {
        tree.AddProblem(why);
    }
}

void AddPhotos(DiscTree& tree, CAlbumProject& project) {
    if (!project.GetDiscSettings()->bSaveOriginalPhotos) return;
    DiscNode* photos = tree.AddFolder(nullptr, "photos");
    int position = 0;
    for (const auto& node : project.GetPhotoList()) {
        ++position;
        const std::string path = node->szPath;
        if (!tree.AddFile(photos, PhotoDiscName(position, path), path)) break;
    }
}

}  // namespace

// The disc carries the web player the show's folder carries, as the publish run wrote it; a
// folder published without one gets it now, so that every disc plays from its own files.
std::unique_ptr<DiscTree> CreateDiscTreeFromSwf(CAlbumProject& project,
                                                const DiscSources& sources) {
    auto tree = std::make_unique<DiscTree>();
    const std::string movie = project.GetSwfFileName();
    const std::string output = FolderWithSlash(project.GetOutputFolder());
    std::string why;
    if (tree->AddFile(nullptr, movie, output + movie)) {
        // Written again each time: the movie may have been published since.
        if (publish::WriteFileDataScript(output + movie, &why)) {
            tree->AddFile(nullptr, movie + ".js", output + movie + ".js");
        } else {
            tree->AddProblem("The movie cannot travel with the disc's player: " + why);
        }
    }
    int width = 0, height = 0;
    project.GetMovieSize(width, height);
    AddStartFiles(*tree, project, sources,
                  BuildMovieStartPage(project.GetTitle(), movie, width, height));
    if (publish::HasWebPlayer(output) ||
        publish::WriteWebPlayer(PlayerSource(sources), output, &why)) {
        DiscNode* folder = tree->AddFolder(nullptr, kPlayerFolderName);
        tree->AddFolderToDiscTree(output + kPlayerFolderName, folder, true);
    } else {
        tree->AddProblem(why);
    }
    AddPhotos(*tree, project);
    return tree;
}

std::unique_ptr<DiscTree> CreateDiscTreeFromFolder(CAlbumProject& project,
                                                   const DiscSources& sources) {
    auto tree = std::make_unique<DiscTree>();
    AddStartFiles(*tree, project, sources,
                  BuildShowStartPage(project.GetTitle(), project.GetHtmlFileName()));
    const std::string album = project.GetAlbumFolder();
    std::vector<std::string> problems;
    if (!publish::HasWebPlayer(album)) {
        publish::AddWebPlayerToShowFolder(PlayerSource(sources), album, problems);
    }
    for (std::string& problem : problems) tree->AddProblem(std::move(problem));
    tree->AddFolderToDiscTree(album, nullptr, true);
    AddPhotos(*tree, project);
    return tree;
}

}  // namespace disc
