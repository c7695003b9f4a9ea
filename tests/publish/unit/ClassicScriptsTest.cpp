/*
 * Pins the exact ActionScript text generated for a movie: the first-frame script, the album
 * globals and the per-photo statements. Options and globals are plain structs whose untouched
 * fields keep their defaults, so the expected strings fix those defaults too. Photos are list
 * nodes made by Photo() and passed as raw pointers, while the unique_ptr in the test keeps
 * ownership until the call is over.
 */
#include "publish/ClassicScripts.h"

#include <gtest/gtest.h>

#include <memory>

using publish::PhotoStatements;

namespace {

std::unique_ptr<_PHOTO_LIST_NODE> Photo(const char* title, const char* description, const char* url,
                                        int effect, int trans, int show) {
    auto p = std::make_unique<_PHOTO_LIST_NODE>();
    // Clears the node before the texts are set; done afterwards it would wipe them. Fields that
    // are not assigned below stay zero.
    std::memset(p.get(), 0, sizeof *p);
    image::SetNodeText(p->szTitle, title);
    image::SetNodeText(p->szDescription, description);
    image::SetNodeText(p->szUrl, url);
    p->nTransitionEffect = effect;
    p->nTransitionDuration = trans;
    p->nShowDuration = show;
    return p;
}

}  // namespace

TEST(ClassicScripts, FirstFrameScriptText) {
    publish::MovieOptions o;
    o.haveMusic = true;
    o.autoRepeat = false;
    EXPECT_EQ(publish::FirstFrameScript(o),
              "stop();\r\n_global.showboolean=0;\r\n_global.havemusic=1;\r\n\t\t\t\t\t\t\t\t"
              "_global.autoplay=1;\r\n\t\t\t\t\t\t\t\t_global.autorepeat=0;\r\n\t\t\t\t\t\t\t\t"
              "_global.showbutton=1;\r\n\t\t\t\t\t\t\t\t_global.enableurl=1;\r\n\t\t\t\t\t\t\t\t"
              "_global.continueplay=1;\r\n");
}

// Width, height and thumbnail size are not set, so their values come from the defaults of
// MovieGlobals. The line break in the title is kept as the two escapes \r\n, unlike in a photo
// description, where it shrinks to \n.
TEST(ClassicScripts, GlobalsTextEscapesTheAlbumTitle) {
    publish::MovieGlobals g;
    g.totalImages = 3;
    g.frameRate = 25;
    g.showTitle = 1;
    g.albumTitle = "Say \"cheese\" \\o/\r\n";
    g.urlTarget = 2;
    EXPECT_EQ(
        publish::GlobalsScript(g),
        "_global.total_images=3;\r\n_global.flash_width=640;\r\n_global.flash_height=480;\r\n"
        "_global.thumnail_width=120;\r\n_global.thumnail_height=90;\r\n"
        "_global.frame_rate=25;\r\n_global.show_title=1;\r\n"
        "_global.album_title=\"Say \\\"cheese\\\" \\\\o/\\r\\n\";\r\n_global.url_target=2;\r\n");
}

// Statements are grouped by kind, not by photo. An empty text gives no statement, while numbers
// are written even when zero. The null entry is skipped without using up a number, so b, third in
// the vector, is photo 1.
TEST(ClassicScripts, PhotoStatementsInGroupOrderWithPositionsKept) {
    auto a = Photo("", "two\r\nlines", "", 4, 2, 3);
    auto b = Photo("Quote \"q\"", "", "http://x/?a=\"1\"", 0, 1, 5);
    std::vector<_PHOTO_LIST_NODE*> photos = {a.get(), nullptr, b.get()};
    const std::vector<std::string> expected = {
        "_global.title_1 = \"Quote \\\"q\\\"\";\r\n",
        "_global.desc_0 = \"two\\nlines\";\r\n",
        "_global.url_1 = \"http://x/?a=\\\"1\\\"\";\r\n",
        "_global.trans_id_0 = 4;\r\n",
        "_global.trans_id_1 = 0;\r\n",
        "_global.trans_0 = 2;\r\n",
        "_global.trans_1 = 1;\r\n",
        "_global.show_0 = 3;\r\n",
        "_global.show_1 = 5;\r\n",
        "_global.file_0 = \"images\\\\0.jpg\";\r\n",
        "_global.file_1 = \"images\\\\1.jpg\";\r\n",
    };
    EXPECT_EQ(PhotoStatements(photos), expected);
}

TEST(ClassicScripts, CancelStopsTheStatements) {
    auto a = Photo("a", "", "", 0, 1, 1);
    // The event starts out set, so the call returns nothing and reports the cancellation.
    platform::ManualResetEvent cancel(true);
    bool cancelled = false;
    EXPECT_TRUE(PhotoStatements({a.get()}, &cancel, &cancelled).empty());
    EXPECT_TRUE(cancelled);
    cancel.Reset();
    // Five statements: the title, the three numbers and the file, since description and link are
    // empty. The flag is still true from the first call, so the check below also shows that a
    // completed run sets it back to false.
    EXPECT_EQ(PhotoStatements({a.get()}, &cancel, &cancelled).size(), 5u);
    EXPECT_FALSE(cancelled);
}
