/*
 * Pins down the path helpers used by the template code. The text helpers are checked against
 * tables of input and expected output, while the folder helpers run on real files under a
 * TestTree. The deletion tests look at the disk as well as at the returned flag, since a refusal
 * must leave the files alone. One of them relies on folders held by GetAlbumProject(), which must
 * be set before the call that reads them.
 */
#include "document/template/TemplatePaths.h"

#include "document/AlbumProject.h"

#include "TestTree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The string is changed in place and its new length returned. A forbidden or control character
// becomes one replacement character, so only an added root changes the length: "relative/out" has
// 12 characters and comes back with 13.
TEST(TemplatePathsTest, SanitizePath) {
    struct Case {
        std::string in;
        bool addRoot;
        std::string out;
    };
    const Case cases[] = {
        {"/home/u/Pictures/out", false, "/home/u/Pictures/out"},
        {"a\\b\\c", false, "a/b/c"},
        {"what?*<>|\"x", false, "what------x"},
        {"C:\\Output", false, "C-/Output"},
        {std::string("tab\there\x01"), false, "tab-here-"},
        {"relative/out", true, "/relative/out"},
        {"/abs", true, "/abs"},
    };
    for (const Case& c : cases) {
        std::string p = c.in;
        EXPECT_EQ(SanitizePath(p, '-', c.addRoot), static_cast<int>(c.out.size()));
        EXPECT_EQ(p, c.out) << c.in;
    }
}

// Separators are replaced here, as a file name may hold none. A name that is just "." or ".."
// would mean a folder, so its dots are replaced too, whereas "...x" stays an ordinary name.
TEST(TemplatePathsTest, SanitizeFileName) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"My Show", "My Show"},
        {"a/b\\c:d", "a-b-c-d"},
        {"What?", "What-"},
        {"..", "--"},
        {".", "-"},
        {"...x", "...x"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string n = c.in;
        SanitizeFileName(n, '-');
        EXPECT_EQ(n, c.out) << c.in;
    }
}

// An empty string is the valid result for empty input, so refusal needs a value of its own,
// std::nullopt. A component of exactly two dots is a step up; "..." is kept as a name.
TEST(TemplatePathsTest, CleanRelativePath) {
    EXPECT_EQ(CleanRelativePath("template\\preset\\classic"), "template/preset/classic");
    EXPECT_EQ(CleanRelativePath("\\players\\"), "players");
    EXPECT_EQ(CleanRelativePath("/abs/./x//y"), "abs/x/y");
    EXPECT_EQ(CleanRelativePath(""), "");
    EXPECT_EQ(CleanRelativePath("a/../../etc"), std::nullopt);
    EXPECT_EQ(CleanRelativePath("..\\secret"), std::nullopt);
    EXPECT_EQ(CleanRelativePath("ok/..."), "ok/...");
}

TEST(TemplatePathsTest, CreateFolderTreeMakesParents) {
    TestTree tree("paths");
    const std::string deep = tree.Path("a/b/c");
    EXPECT_TRUE(CreateFolderTree(deep + "/"));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(CreateFolderTree(deep));  // already there
    tree.Write("file", "x");
    std::string error;
    // "file" is a regular file, so no folder can be made below it, and the failure has to leave a
    // message in error.
    EXPECT_FALSE(CreateFolderTree(tree.Path("file/sub"), &error));
    EXPECT_FALSE(error.empty());
}

TEST(TemplatePathsTest, DeleteFolderTreeStaysInsideItsFolders) {
    TestTree tree("paths");
    const std::string output = tree.Path("output");
    const std::string temp = tree.Path("temp");
    const std::string outside = tree.Path("outside");
    tree.Write("output/album/a.jpg", "a");
    tree.Write("output/album/res/b.jpg", "b");
    tree.Write("temp/preview/c.swf", "c");
    tree.Write("outside/keep.txt", "keep");
    const std::vector<std::string> allowed = {output, temp};

    struct Case {
        std::string path;
        bool ok;
    };
    // Refusal depends on how a path is written, not just on where it leads: output/./album names a
    // folder that could be deleted, yet its dot component is enough to reject it.
    const Case refused[] = {
        {outside, false},
        {output, false},  // the folder itself
        {output + "/album/..", false},
        {output + "/../outside", false},
        {output + "/./album", false},
        {"relative/album", false},
        {"", false},
    };
    for (const Case& c : refused) {
        std::string error;
        EXPECT_EQ(DeleteFolderTree(c.path, allowed, &error), c.ok) << c.path;
        EXPECT_FALSE(error.empty()) << c.path;
    }
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
    EXPECT_TRUE(fs::exists(output + "/album/a.jpg"));

    // A link inside the tree is removed, never followed.
    fs::create_directory_symlink(outside, output + "/album/link");
    std::string error;
    EXPECT_TRUE(DeleteFolderTree(output + "/album/", allowed, &error)) << error;
    EXPECT_FALSE(fs::exists(output + "/album"));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));

    // The folder itself being a link is refused.
    fs::create_directory_symlink(outside, temp + "/linked");
    EXPECT_FALSE(DeleteFolderTree(temp + "/linked", allowed, &error));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));

    // The file-system root is no allowed parent.
    EXPECT_FALSE(DeleteFolderTree(outside, {"/"}, &error));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));

    EXPECT_TRUE(DeleteFolderTree(temp + "/preview", allowed, &error)) << error;
    EXPECT_FALSE(fs::exists(temp + "/preview"));
    // A folder that does not exist counts as deleted, so a caller need not check for it first.
    EXPECT_TRUE(DeleteFolderTree(temp + "/never-made", allowed, &error));
}

// Called without a list, DeleteFolderTree takes its allowed folders from the project.
TEST(TemplatePathsTest, DeleteFolderTreeUsesTheProjectFolders) {
    TestTree tree("paths");
    GetAlbumProject().SetOutputFolder(tree.Path("out"));
    GetAlbumProject().SetTempFolder(tree.Path("tmp"));
    tree.Write("out/album/a.jpg", "a");
    tree.Write("elsewhere/album/b.jpg", "b");
    EXPECT_TRUE(DeleteFolderTree(tree.Path("out/album")));
    EXPECT_FALSE(fs::exists(tree.Path("out/album")));
    EXPECT_FALSE(DeleteFolderTree(tree.Path("elsewhere/album")));
    EXPECT_TRUE(fs::exists(tree.Path("elsewhere/album/b.jpg")));
}

TEST(TemplatePathsTest, NamesAndFolders) {
    EXPECT_EQ(FileNameOf("/a/b/c.xml"), "c.xml");
    EXPECT_EQ(FileNameOf("a\\b.xml"), "b.xml");
    EXPECT_EQ(FolderOf("/a/b/c.xml"), "/a/b");
    // The root folder keeps its slash, which tells it apart from the empty result for a name
    // without a folder.
    EXPECT_EQ(FolderOf("/c.xml"), "/");
    EXPECT_EQ(FolderOf("c.xml"), "");
    EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
    EXPECT_EQ(JoinPath("/a", ""), "/a");
    EXPECT_EQ(WithTrailingSlash("/a"), "/a/");
}

}  // namespace
