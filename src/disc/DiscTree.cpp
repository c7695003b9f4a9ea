/*
 * Builds in memory the folders and files a disc will carry, as nodes that hold a disc name and a
 * source path; file contents are not read here. Each child gets its name from UniqueName, checked
 * against the siblings already present, so whichever entry is added first keeps its name. Entries
 * that cannot be added become problem lines and building goes on, so callers must look at
 * Problems() as well as the returned tree. The two Create functions at the end fix the order in
 * which the parts go in.
 */
#include "disc/DiscTree.h"

#include "disc/DiscRules.h"
#include "document/AlbumProject.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace disc {

// Compares bytes exactly, so names that differ only in case count as different. The node found
// still belongs to the tree.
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
    // These are copies, not references into the name, so the stem can be padded below.
    auto [stem, extension] = SplitDiscName(name);
    // Longer names would be cut by the image writer and could then clash or lose their
    // extension: they are shortened here, keeping the extension.
    std::string candidate = FitName(stem, extension);
    if (!parent.Find(candidate)) return candidate;
    // Counts clashes only; a name that was merely shortened has already been returned.
    ++renames_;
    while (stem.size() + extension.size() < 2) stem += '0';
    const std::string tail = JolietTimeTail(static_cast<std::int64_t>(std::time(nullptr)));
    candidate = FitName(stem, tail + extension);
    // The time only changes once a second: a second clash within it gets a number too.
    for (int n = 2; parent.Find(candidate); ++n) {
        // The stem is cut afresh for each number because the tail has grown. A 25-unit time tail,
        // "_2" and ".jpg" take 31 units and leave 33 for the stem. FitName never cuts the tail, so
        // each number gives a new candidate and the loop ends.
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
    // The pointer stays valid when more siblings are added: the vector may move its unique_ptrs,
    // but the nodes stay where they are.
    return parent->children.back().get();
}

// The source is checked before a name is chosen, so a refused file leaves no node, no rename count
// and no bytes behind.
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
    // The node is made before the directory is opened, so a subfolder that cannot be read still
    // appears on the disc, empty.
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
        // Whatever is not a directory goes to the files, where AddFile refuses anything but
        // regular files and records why. The separate error code keeps one odd entry from ending
        // the listing.
        if (it->is_directory(typeError)) {
            folders.push_back(it->path());
        } else {
            files.push_back(it->path());
        }
    }
    // A failed increment also ends the loop, so the error is tested again here. Entries gathered
    // so far are then dropped, not added in part.
    if (ec) {
        problems_.push_back("The folder " + path.string() + " cannot be read: " + ec.message());
        return false;
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    bool ok = true;
    // The call stands before "&& ok" so that a failure does not stop the remaining entries from
    // being tried.
    for (const auto& file : files)
        ok = AddFile(parent, file.filename().string(), file.string()) && ok;
    for (const auto& sub : folders) ok = AddFolderToDiscTree(sub.string(), parent, false) && ok;
    return ok;
}

namespace {

// An empty folder stays empty; adding a slash would turn it into the root of the file system.
std::string FolderWithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Start page, icon and AUTORUN.INF: the same on both kinds of disc.
void AddStartFiles(DiscTree& tree, const DiscSources& sources) {
    if (!sources.startPage.empty()) {
        tree.AddFile(nullptr, fs::path(sources.startPage).filename().string(), sources.startPage);
    }
    const std::string app = FolderWithSlash(sources.appFolder);
    std::error_code ec;
    // The icon is only for systems that read AUTORUN.INF; a program folder without one
    // still makes a disc that plays.
    if (fs::is_regular_file(app + kIconName, ec)) tree.AddFile(nullptr, kIconName, app + kIconName);
    if (!sources.autorun.empty()) tree.AddFile(nullptr, "AUTORUN.INF", sources.autorun);
}

void AddPhotos(DiscTree& tree, CAlbumProject& project) {
    if (!project.GetDiscSettings()->bSaveOriginalPhotos) return;
    // The returned node is used rather than the name, because a show folder may already have put
    // its own "photos" at the root and this one is then renamed.
    DiscNode* photos = tree.AddFolder(nullptr, "photos");
    int position = 0;
    for (const auto& node : project.GetPhotoList()) {
        ++position;
        const std::string path = node->szPath;
        // The first photo that fails ends the loop, with its problem already recorded by AddFile.
        if (!tree.AddFile(photos, PhotoDiscName(position, path), path)) break;
    }
}

}  // namespace

std::unique_ptr<DiscTree> CreateDiscTreeFromSwf(CAlbumProject& project,
                                                const DiscSources& sources) {
    auto tree = std::make_unique<DiscTree>();
    const std::string movie = project.GetSwfFileName();
    const std::string output = FolderWithSlash(project.GetOutputFolder());
    // The data script is of use only beside its movie, so it is skipped when the movie could not
    // be added.
    if (tree->AddFile(nullptr, movie, output + movie) && !sources.movieScript.empty()) {
        tree->AddFile(nullptr, movie + ".js", sources.movieScript);
    }
    for (const std::string& problem : sources.problems) tree->AddProblem(problem);
    AddStartFiles(*tree, sources);
    if (!sources.playerFolder.empty()) {
        DiscNode* folder = tree->AddFolder(nullptr, kPlayerFolderName);
        // With topLevel true the player's files go straight into this node, whatever the source
        // folder is called.
        tree->AddFolderToDiscTree(sources.playerFolder, folder, true);
    }
    AddPhotos(*tree, project);
    return tree;
}

std::unique_ptr<DiscTree> CreateDiscTreeFromFolder(CAlbumProject& project,
                                                   const DiscSources& sources) {
    auto tree = std::make_unique<DiscTree>();
    for (const std::string& problem : sources.problems) tree->AddProblem(problem);
    // These go in before the show folder so that AUTORUN.INF and the icon keep their exact names;
    // a file of the same name in the show folder is the one renamed.
    AddStartFiles(*tree, sources);
    tree->AddFolderToDiscTree(project.GetAlbumFolder(), nullptr, true);
    AddPhotos(*tree, project);
    return tree;
}

}  // namespace disc
