#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CAlbumProject;

// The file tree of a disc before it becomes an ISO 9660 image with Joliet names.
namespace disc {

struct DiscNode {
    std::string name;    // the name on the disc (UTF-8)
    std::string source;  // the file's path on this machine; empty for a folder
    bool folder = false;
    std::vector<std::unique_ptr<DiscNode>> children;

    DiscNode* Find(std::string_view childName) const;
};

class DiscTree {
public:
    DiscTree();

    DiscNode* Root() { return root_.get(); }
    const DiscNode* Root() const { return root_.get(); }

    // Adds a folder under `parent` (null = the root). A name that is taken is replaced by a
    // unique one.
    DiscNode* AddFolder(DiscNode* parent, std::string name);
    // Adds a file; false, with a problem recorded, when `source` is not a readable file.
    bool AddFile(DiscNode* parent, std::string name, const std::string& source);
    // Adds the contents of `folder`: its files first, then its subfolders in the order found,
    // each as a folder of its own name. At the top level the contents go under `parent`
    // directly, otherwise under a new folder named after `folder`.
    bool AddFolderToDiscTree(const std::string& folder, DiscNode* parent, bool topLevel);

    // Why files could not be added, in order; empty when the tree is complete.
    const std::vector<std::string>& Problems() const { return problems_; }
    void AddProblem(std::string problem) { problems_.push_back(std::move(problem)); }
    std::uint64_t ContentBytes() const { return contentBytes_; }
    std::size_t FileCount() const { return fileCount_; }
    // How many names were changed because they were taken.
    int RenameCount() const { return renames_; }

private:
    std::string UniqueName(const DiscNode& parent, std::string name);

    std::unique_ptr<DiscNode> root_;
    std::vector<std::string> problems_;
    std::uint64_t contentBytes_ = 0;
    std::size_t fileCount_ = 0;
    int renames_ = 0;
};

inline constexpr const char* kPlayerFolderName = "ruffle";
inline constexpr const char* kIconName = "Pictavo.ico";

// What the disc carries besides the show. The start page, AUTORUN.INF and the web player are
// the publish side's files: the caller makes them and hands them over, the tree only puts
// them on the disc.
struct DiscSources {
    std::string appFolder;     // the program folder, with Pictavo.ico
    std::string startPage;     // the page that plays the show, at the root under its own name
    std::string autorun;       // AUTORUN.INF; empty: left out
    std::string movieScript;   // classic disc: the movie's data script, beside the movie
    std::string playerFolder;  // classic disc: the web player, put on the disc as "ruffle/"
    std::vector<std::string> problems;  // what the caller could not make: problems of the tree
};

// The classic disc: the movie and its data script, the start page, the icon, AUTORUN.INF, the
// player and, when the disc settings ask for it, the photos. Problems() says what is missing.
std::unique_ptr<DiscTree> CreateDiscTreeFromSwf(CAlbumProject& project, const DiscSources& sources);
// The template disc: start page, icon, AUTORUN.INF, the show folder's contents (with its
// player) at the root, then the photos when asked.
std::unique_ptr<DiscTree> CreateDiscTreeFromFolder(CAlbumProject& project,
                                                   const DiscSources& sources);

}  // namespace disc
