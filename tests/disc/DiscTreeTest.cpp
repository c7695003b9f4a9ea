/*
 * Checks how the tree of a future disc is built, by single AddFile and folder calls and by the two
 * whole-disc builders, CreateDiscTreeFromSwf and CreateDiscTreeFromFolder. Each test prepares real
 * files in a temporary folder, builds a tree from them and compares the children's names in order.
 * A node holds a disc name and the path of its source file, so contents are checked by reading
 * that source while the temporary folder still exists. Missing input does not end a build with an
 * exception: it is collected as text in Problems(), whose order the tests rely on.
 */
#include "DiscTestSupport.h"
#include "disc/DiscRules.h"
#include "disc/DiscTree.h"

#include <gtest/gtest.h>

using namespace disc;
using disctest::WriteText;

namespace {

// Lists only the direct children, in tree order, so the comparisons check order as well as
// presence. The slash after a folder keeps a file and a folder of the same name apart.
std::vector<std::string> Names(const DiscNode& node) {
    std::vector<std::string> names;
    for (const auto& child : node.children)
        names.push_back(child->name + (child->folder ? "/" : ""));
    return names;
}

}  // namespace

TEST(DiscTree, FolderContentsFilesFirstThenSubfolders) {
    testsupport::ScopedTempFolder temp("disc-tree");
    WriteText(temp / "show/index.html", "i");
    WriteText(temp / "show/b.js", "b");
    WriteText(temp / "show/res/r1.png", "r");
    WriteText(temp / "show/images/1.jpg", "1");
    WriteText(temp / "show/images/thumbs/1.jpg", "t");
    DiscTree tree;
    // A null parent means the root. With the last argument true, what is inside the folder lands
    // there, not the folder itself.
    ASSERT_TRUE(tree.AddFolderToDiscTree(temp / "show/", nullptr, true));
    EXPECT_EQ(Names(*tree.Root()),
              (std::vector<std::string>{"b.js", "index.html", "images/", "res/"}));
    const DiscNode* images = tree.Root()->Find("images");
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(Names(*images), (std::vector<std::string>{"1.jpg", "thumbs/"}));
    // Counts files at every depth and no folders: two at the top, one in res, one in images and
    // one in thumbs.
    EXPECT_EQ(tree.FileCount(), 5u);
    EXPECT_TRUE(tree.Problems().empty());

    DiscTree nested;
    // With false the folder becomes a node of its own, named after the last part of its path.
    ASSERT_TRUE(nested.AddFolderToDiscTree(temp / "show/res", nullptr, false));
    EXPECT_EQ(Names(*nested.Root()), (std::vector<std::string>{"res/"}));
}

TEST(DiscTree, ClashingNamesAreMadeUnique) {
    testsupport::ScopedTempFolder temp("disc-tree");
    WriteText(temp / "a/AUTORUN.INF", "1");
    WriteText(temp / "b/AUTORUN.INF", "2");
    DiscTree tree;
    ASSERT_TRUE(tree.AddFile(nullptr, "AUTORUN.INF", temp / "a/AUTORUN.INF"));
    ASSERT_TRUE(tree.AddFile(nullptr, "AUTORUN.INF", temp / "b/AUTORUN.INF"));
    // The same source as the line before: it is the name on the disc that has to be unique, not
    // the file behind it.
    ASSERT_TRUE(tree.AddFile(nullptr, "AUTORUN.INF", temp / "b/AUTORUN.INF"));
    // Files and folders of one parent share their names, so this folder has to give way to the
    // file too.
    DiscNode* folder = tree.AddFolder(nullptr, "AUTORUN.INF");
    const auto names = Names(*tree.Root());
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "AUTORUN.INF");
    // A set drops duplicates, so four entries left of four names means that no two are equal.
    const std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), 4u);
    for (std::size_t i = 1; i < names.size(); ++i) {
        // Finding the prefix at position 0 is a "starts with" test. The loop begins at 1 because
        // the first entry keeps its name.
        EXPECT_EQ(names[i].rfind("AUTORUN_", 0), 0u) << names[i];
    }
    // Names() writes a slash after a folder, which would make a clashing folder look unique in the
    // set above, so the bare name is compared here.
    EXPECT_NE(folder->name, "AUTORUN.INF");
    // Four entries were added and the first kept its name, which leaves three renames.
    EXPECT_EQ(tree.RenameCount(), 3);
}

TEST(DiscTree, MissingFilesAreProblemsWithTheirPath) {
    testsupport::ScopedTempFolder temp("disc-tree");
    DiscTree tree;
    EXPECT_FALSE(tree.AddFile(nullptr, "gone.jpg", temp / "gone.jpg"));
    EXPECT_FALSE(tree.AddFolderToDiscTree(temp / "nofolder", nullptr, true));
    // One problem for each failed call, in the order of the calls.
    ASSERT_EQ(tree.Problems().size(), 2u);
    EXPECT_NE(tree.Problems()[0].find(temp / "gone.jpg"), std::string::npos);
    EXPECT_NE(tree.Problems()[1].find("nofolder"), std::string::npos);
    EXPECT_TRUE(tree.Root()->children.empty());
}

TEST(DiscTree, ClassicLayoutWithNumberedPhotos) {
    testsupport::ScopedTempFolder temp("disc-tree");
    const std::string app = disctest::MakeAppFolder(temp.Path());
    auto project = disctest::MakeClassicProject(temp.Path(), 3, true);
    project->SetTitle("Summer <2026>");
    project->SetSwfFileName("myalbum.swf");
    auto tree = CreateDiscTreeFromSwf(*project, disctest::ClassicSources(*project, app));
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(tree->Problems().empty()) << tree->Problems().front();
    // Unlike the contents of a copied folder, these root entries are not sorted by name; the
    // expected order is the one in which the builder puts them there.
    EXPECT_EQ(Names(*tree->Root()),
              (std::vector<std::string>{"myalbum.swf", "myalbum.swf.js", "Pictavo.html",
                                        "Pictavo.ico", "AUTORUN.INF", "ruffle/", "photos/"}));
    // The player's WebAssembly travels as a data script; the loader answers the player from it.
    EXPECT_EQ(Names(*tree->Root()->Find("ruffle")),
              (std::vector<std::string>{"core.wasm.js", "file-loader.js", "ruffle.js"}));
    // The first two photos share the name IMG_0001.JPG. The four-digit position in the photo list
    // in front of it keeps them apart and in album order.
    EXPECT_EQ(
        Names(*tree->Root()->Find("photos")),
        (std::vector<std::string>{"0001_IMG_0001.JPG", "0002_IMG_0001.JPG", "0003_IMG_0002.JPG"}));
    // Compared as a whole, including the CRLF line ends and the quotes that stand around the page
    // name but not around the icon.
    EXPECT_EQ(disctest::ReadText(tree->Root()->Find("AUTORUN.INF")->source),
              "[autorun]\r\nopen = \"Pictavo.html\"\r\nicon = Pictavo.ico\r\n");
    const std::string page = disctest::ReadText(tree->Root()->Find("Pictavo.html")->source);
    // The three tags are searched for as one string, which fixes their order. The movie's script
    // starts with a call on PictavoFiles, so that object must exist by the time the script runs,
    // and the movie's data must be there before the player.
    EXPECT_NE(page.find("<script src=\"ruffle/file-loader.js\"></script>\n"
                        "<script src=\"myalbum.swf.js\"></script>\n"
                        "<script src=\"ruffle/ruffle.js\"></script>\n"),
              std::string::npos);
    EXPECT_NE(page.find("load({url: \"myalbum.swf\""), std::string::npos);
    EXPECT_EQ(disctest::ReadText(tree->Root()->Find("myalbum.swf.js")->source)
                  .rfind("PictavoFiles.put(\"", 0),
              0u);
    // The title is plain text in the project, so its angle brackets must be escaped to appear in
    // the page and not be read as a tag.
    EXPECT_NE(page.find("<title>Summer &lt;2026&gt;</title>"), std::string::npos);
    // Nothing outside the temporary folder was written.
    EXPECT_EQ(tree->Root()->Find("AUTORUN.INF")->source, temp / "temp/AUTORUN.INF");

    // The same project is built again with only this setting changed; the photos folder must then
    // be absent, not just empty.
    project->GetDiscSettings()->bSaveOriginalPhotos = 0;
    auto without = CreateDiscTreeFromSwf(*project, disctest::ClassicSources(*project, app));
    EXPECT_EQ(without->Root()->Find("photos"), nullptr);
}

TEST(DiscTree, PhotosStopAtTheFirstMissingOne) {
    testsupport::ScopedTempFolder temp("disc-tree");
    const std::string app = disctest::MakeAppFolder(temp.Path());
    auto project = disctest::MakeClassicProject(temp.Path(), 4, true);
    // Takes away the second of four photos. The third and fourth still exist, yet the expected
    // tree holds the first one only, and there is one problem, not three.
    std::filesystem::remove(project->GetPhotoList()[1]->szPath);
    auto tree = CreateDiscTreeFromSwf(*project, disctest::ClassicSources(*project, app));
    ASSERT_EQ(tree->Problems().size(), 1u);
    EXPECT_NE(tree->Problems()[0].find(project->GetPhotoList()[1]->szPath), std::string::npos);
    EXPECT_EQ(Names(*tree->Root()->Find("photos")),
              (std::vector<std::string>{"0001_IMG_0001.JPG"}));
}

TEST(DiscTree, MissingMovieOrPlayerIsAProblem) {
    testsupport::ScopedTempFolder temp("disc-tree");
    auto project = disctest::MakeClassicProject(temp.Path(), 1, false);
    std::filesystem::remove(temp / "out/myalbum.swf");
    // The application folder named here was never made, so there is no web player to take from it.
    auto tree = CreateDiscTreeFromSwf(*project, disctest::ClassicSources(*project, temp / "noapp"));
    ASSERT_EQ(tree->Problems().size(), 2u) << tree->Problems().front();
    // The movie's problem comes before the player's.
    EXPECT_NE(tree->Problems()[0].find("myalbum.swf"), std::string::npos);
    EXPECT_NE(tree->Problems()[1].find("web player"), std::string::npos);
    // The data script is made from the movie, so without the movie there must be none.
    EXPECT_EQ(tree->Root()->Find("myalbum.swf.js"), nullptr);
}

TEST(DiscTree, TemplateLayoutPutsTheShowAtTheRoot) {
    testsupport::ScopedTempFolder temp("disc-tree");
    const std::string app = disctest::MakeAppFolder(temp.Path());
    auto project = disctest::MakeClassicProject(temp.Path(), 2, true);
    project->SetHtmlFileName("show.html");
    const std::string album = project->GetAlbumFolder();
    WriteText(album + "/show.html",
              "<html><head><title>t</title></head><body><embed src=\"show.swf\"></body></html>");
    WriteText(album + "/show.swf", "FWS" + std::string(97, '\x05'));
    WriteText(album + "/res/style.css", "body{}");
    // Upper-case tags, no head and no closing HTML tag: the player's scripts must find their place
    // in such a page too. It names the movie one level up, as it lies in res.
    WriteText(album + "/res/about.htm",
              "<HTML><BODY><OBJECT data=\"../show.swf\"></OBJECT></BODY>");
    // Shows no movie, so it must come through unchanged.
    WriteText(album + "/res/plain.html", "<html><body>text</body></html>");
    WriteText(album + "/images/1.jpg", "1");
    auto tree = CreateDiscTreeFromFolder(*project, disctest::ShowSources(*project, app));
    ASSERT_TRUE(tree->Problems().empty()) << tree->Problems().front();
    // The start files come first, then the show folder with its files before its subfolders, each
    // group sorted by name, and the photos last.
    EXPECT_EQ(Names(*tree->Root()),
              (std::vector<std::string>{"Pictavo.html", "Pictavo.ico", "AUTORUN.INF", "show.html",
                                        "show.swf", "show.swf.js", "slides-data.js", "images/",
                                        "res/", "ruffle/", "photos/"}));
    const std::string page = disctest::ReadText(tree->Root()->Find("Pictavo.html")->source);
    EXPECT_NE(page.find("url=show.html"), std::string::npos);
    // Handing on location.search keeps the query string of the start page when it moves to the
    // show.
    EXPECT_NE(page.find("location.replace(\"show.html\" + location.search)"), std::string::npos);

    // A show folder published without the web player gets it before it goes on the disc: the
    // pages that show the movie load it, from the disc's root.
    const DiscNode* show = tree->Root()->Find("show.html");
    // The node points at the album's own page, not at a copy, so the script tags checked next were
    // written into the show folder itself.
    EXPECT_TRUE(std::filesystem::equivalent(show->source, album + "/show.html"));
    // With a head in the page, the scripts go in just before its end tag.
    EXPECT_EQ(disctest::ReadText(show->source),
              "<html><head><title>t</title><script src=\"ruffle/file-loader.js\"></script>\n"
              "<script src=\"slides-data.js\"></script>\n"
              "<script src=\"ruffle/ruffle.js\"></script>\n</head>"
              "<body><embed src=\"show.swf\"></body></html>");
    const DiscNode* res = tree->Root()->Find("res");
    // Without a head they go right after the body's start tag, ahead of the movie's object. The
    // paths start with "../" because the page is one folder below the root.
    EXPECT_EQ(disctest::ReadText(res->Find("about.htm")->source),
              "<HTML><BODY><script src=\"../ruffle/file-loader.js\"></script>\n"
              "<script src=\"../slides-data.js\"></script>\n"
              "<script src=\"../ruffle/ruffle.js\"></script>\n"
              "<OBJECT data=\"../show.swf\"></OBJECT></BODY>");
    EXPECT_EQ(disctest::ReadText(res->Find("plain.html")->source),
              "<html><body>text</body></html>");
    EXPECT_NE(tree->Root()->Find("images")->Find("1.jpg.js"), nullptr);
    EXPECT_EQ(res->Find("style.css.js"), nullptr);
    // The index lists the picture and the movie, with paths from the show's root, and leaves out
    // the pages and the style sheet.
    EXPECT_EQ(disctest::ReadText(album + "/slides-data.js"),
              "PictavoFiles.index([\n\"images/1.jpg\",\n\"show.swf\"\n]);\n");

    // A second disc of the same folder finds the player there and changes nothing.
    const auto before = std::filesystem::last_write_time(album + "/show.html");
    auto again = CreateDiscTreeFromFolder(*project, disctest::ShowSources(*project, app));
    ASSERT_TRUE(again->Problems().empty()) << again->Problems().front();
    EXPECT_EQ(std::filesystem::last_write_time(album + "/show.html"), before);
}

TEST(DiscTree, LongNamesAreShortenedToJolietLengthKeepingTheExtension) {
    testsupport::ScopedTempFolder temp("disc-tree");
    // 70 letters and the 5 characters of ".jpeg" make 75 units, 11 over the limit of 64.
    const std::string ascii = std::string(70, 'n') + ".jpeg";
    std::string umlauts;
    for (int i = 0; i < 40; ++i) umlauts += "\xC3\xA4";  // a-umlaut, one UTF-16 unit each
    umlauts += "\xF0\x9F\x98\x80.png";                   // one emoji: two units
    WriteText(temp / ascii, "a");
    WriteText(temp / "u.png", "u");
    DiscTree tree;
    ASSERT_TRUE(tree.AddFile(nullptr, ascii, temp / ascii));
    // Shortening gives this the same name as the first, so it must be made unique and still fit in
    // 64 units with its extension.
    ASSERT_TRUE(tree.AddFile(nullptr, ascii, temp / ascii));
    ASSERT_TRUE(tree.AddFile(nullptr, umlauts, temp / "u.png"));
    ASSERT_TRUE(tree.AddFile(nullptr, "a", temp / "u.png"));
    const auto names = Names(*tree.Root());
    // The extension is kept whole and the stem gets the rest: 64 - 5 = 59 letters.
    EXPECT_EQ(names[0], std::string(59, 'n') + ".jpeg");
    EXPECT_NE(names[1], names[0]);
    EXPECT_LE(disc::Utf16Length(names[1]), 64u);
    EXPECT_EQ(names[1].substr(names[1].size() - 5), ".jpeg");
    EXPECT_EQ(names[2], umlauts);  // 40 + 2 + 4 units fit
    // In UTF-8 the same name takes 88 bytes (80 + 4 + 4), so a limit counted in bytes would have
    // cut it.
    EXPECT_EQ(disc::Utf16Length(umlauts), 46u);
    EXPECT_EQ(names[3], "a");
    // Of 4 units ".x" takes 2, which leaves room for two of the three letters. The cut falls
    // between letters, not inside the two bytes of one.
    EXPECT_EQ(disc::FitName("\xC3\xA4\xC3\xA4\xC3\xA4", ".x", 4), "\xC3\xA4\xC3\xA4.x");
}

// The disc's start page, AUTORUN.INF and web player come from the caller (the publish side):
// the tree puts what it is handed on the disc, writes nothing itself, and reports the
// caller's problems as its own.
TEST(DiscTree, StartFilesComeFromTheCaller) {
    testsupport::ScopedTempFolder temp("disc-tree");
    auto project = disctest::MakeClassicProject(temp.Path(), 0, false);
    WriteText(temp / "made/Start.html", "<html>start</html>");
    WriteText(temp / "made/player/ruffle.js", "// player");
    WriteText(temp / "made/myalbum.swf.js", "// movie");
    DiscSources sources;
    sources.appFolder = temp / "noapp";
    sources.startPage = temp / "made/Start.html";
    sources.movieScript = temp / "made/myalbum.swf.js";
    sources.playerFolder = temp / "made/player";
    sources.problems = {"The start files were made in a hurry"};
    auto tree = CreateDiscTreeFromSwf(*project, sources);
    // Neither an icon nor AUTORUN.INF was handed over, so neither appears.
    EXPECT_EQ(Names(*tree->Root()),
              (std::vector<std::string>{"myalbum.swf", "myalbum.swf.js", "Start.html", "ruffle/"}));
    // The node refers to the caller's file where it lies; no copy is made.
    EXPECT_EQ(tree->Root()->Find("Start.html")->source, temp / "made/Start.html");
    // The caller's folder is called "player", but on the disc it gets the name ruffle.
    EXPECT_EQ(Names(*tree->Root()->Find("ruffle")), std::vector<std::string>{"ruffle.js"});
    // Comparing the whole list also shows that the absent application folder, icon and AUTORUN.INF
    // add no problems of their own.
    EXPECT_EQ(tree->Problems(), std::vector<std::string>{"The start files were made in a hurry"});
    EXPECT_TRUE(std::filesystem::is_empty(temp / "temp"));
    EXPECT_FALSE(std::filesystem::exists(temp / "out/ruffle"));

    // Without a start page or AUTORUN.INF handed over, the template disc has the show only.
    WriteText(project->GetAlbumFolder() + "/show.html", "<html></html>");
    auto show = CreateDiscTreeFromFolder(*project, {temp / "noapp", "", "", "", "", {}});
    EXPECT_EQ(Names(*show->Root()), std::vector<std::string>{"show.html"});
    EXPECT_TRUE(show->Problems().empty());
}
