/*
 * Checks the HTML page that embeds a Flash movie, and the AUTORUN.INF that goes with it, byte for
 * byte. The page tests start from the same Values(), change the field under test, build the page
 * as a string and then compare it whole or count fragments in it with Count. The writing tests put
 * files in a TempFolder and read them back, so what is compared is what reached the disk. Failures
 * are checked through the return value and, where a message matters, the text left in the error
 * string.
 */
#include "publish/ClassicHtmlPage.h"

#include "../TempFolder.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>

using publish::BuildClassicHtmlPage;
using publish::HtmlPageValues;

namespace {

HtmlPageValues Values() {
    HtmlPageValues v;
    v.title = "My Album";
    v.swfFileName = "myalbum.swf";
    v.movieWidth = 640;
    v.movieHeight = 480;
    v.pageColor = 0xC2CECE;
    return v;
}

// Restarts one character after the last hit, so overlapping matches count separately: "aa" is
// found twice in "aaa". The search texts used here cannot overlap themselves, so the result is the
// plain number of occurrences.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(ClassicHtmlPage, PageBytesForADefaultProject) {
    const std::string page = BuildClassicHtmlPage(Values());
    // The title, the movie name and the size each go in twice: the title in the head and in the
    // table, the other two in the object element and in the embed fallback. The whole page is
    // compared, so a changed space, tab or line end in the template fails here.
    const std::string expected =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\r\n"
        "<head>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\r\n"
        "<title>My Album</title>\r\n"
        "</head>\r\n"
        "<body bgcolor=\"#C2CECE\">\r\n"
        "<p>&nbsp;<p>\r\n"
        "<style type=\"text/css\">\r\n"
        "<!--\r\n"
        ".style1 {\r\n"
        "\tcolor: #006633;\r\n"
        "\tfont-weight: bold;\r\n"
        "}\r\n"
        "-->\r\n"
        "</style>\r\n"
        "<!-- saved from url=(0013)about:internet -->\r\n"
        "<table align=\"center\" border=\"0\" cellpadding=0 cellspacing=0>\r\n"
        "   <tr>\r\n"
        "      <td align=\"center\">My Album</td>\r\n"
        "   </tr>\r\n"
        "   <tr><td align=\"center\"><br /></td></tr>\r\n"
        "   <tr>\r\n"
        "     <td align=\"center\">\r\n"
        "\t<object classid=\"clsid:d27cdb6e-ae6d-11cf-96b8-444553540000\" "
        "codebase=\"http://download.macromedia.com/pub/shockwave/cabs/flash/"
        "swflash.cab#version=6,0,0,0\" width=\"640\" height=\"480\" id=\"tech\" "
        "align=\"middle\">\r\n"
        "\t\t<param name=\"allowScriptAccess\" value=\"sameDomain\" />\r\n"
        "\t\t<param name=\"movie\" value=\"myalbum.swf\" />\r\n"
        "\t\t<param name=\"quality\" value=\"high\" />\r\n"
        "\t\t<embed src=\"myalbum.swf\" quality=\"high\" width=\"640\" height=\"480\" "
        "name=\"tech\" align=\"middle\" allowScriptAccess=\"sameDomain\" "
        "type=\"application/x-shockwave-flash\" "
        "pluginspage=\"http://www.macromedia.com/go/getflashplayer\" />\r\n"
        "\t</object>\r\n"
        "     </td>\r\n"
        "   </tr>\r\n"
        "   \r\n"
        "</table>\r\n"
        "</body>\r\n"
        "</html>\r\n";
    EXPECT_EQ(page, expected);
}

TEST(ClassicHtmlPage, EveryLineEndsWithCarriageReturnAndLineFeed) {
    HtmlPageValues v = Values();
    // Holds a bare LF as well as a CR LF pair. The bare one must gain a CR and the pair must not
    // be doubled into CR CR LF, which the second check in the loop would catch.
    v.title = "line\none\r\ntwo";
    const std::string page = BuildClassicHtmlPage(v);
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (page[i] == '\n') {
            // The index test comes first so that an LF at position 0 counts as bare instead of
            // reading before the start of the string.
            EXPECT_TRUE(i > 0 && page[i - 1] == '\r') << "bare LF at " << i;
        }
        if (page[i] == '\r') {
            EXPECT_TRUE(i + 1 < page.size() && page[i + 1] == '\n');
        }
    }
}

TEST(ClassicHtmlPage, TitleAndFileNameAreEscapedForHtml) {
    HtmlPageValues v = Values();
    v.title = "Tom & Jerry <script>alert(\"x\")</script>";
    // Two encodings meet in this name. As part of a URL, # and % become %23 and %25, because #
    // would start a fragment and % an escape; as an attribute value, quotes, angle brackets, the
    // ampersand and the apostrophe become entities. Spaces stay as they are.
    v.swfFileName = "a\"b<c>&'d #1 100%.swf";
    const std::string page = BuildClassicHtmlPage(v);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(Count(page, "Tom &amp; Jerry &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"), 2u);
    // The surrounding quotes belong to the search text, so a match is a complete attribute value.
    // The two hits are the movie parameter and the embed source.
    EXPECT_EQ(Count(page, "\"a&quot;b&lt;c&gt;&amp;&#39;d %231 100%25.swf\""), 2u);
}

TEST(ClassicHtmlPage, InsertedTextIsNotSearchedForPlaceholders) {
    HtmlPageValues v = Values();
    // The title spells names that the template replaces. If inserted text were scanned again, the
    // first word would expand into a second table and the title would no longer read as given.
    v.title = "_TABLE_HTML _SWF_NAME _HTML_BK_COLOR";
    const std::string page = BuildClassicHtmlPage(v);
    EXPECT_EQ(Count(page, "<title>_TABLE_HTML _SWF_NAME _HTML_BK_COLOR</title>"), 1u);
    EXPECT_EQ(Count(page, "<table"), 1u);
}

TEST(ClassicHtmlPage, NonAsciiTitleStaysUtf8) {
    HtmlPageValues v = Values();
    // The bytes are three words' worth of two-byte and three-byte UTF-8 sequences. They must
    // arrive unchanged in both places where the title is shown, matching the charset the page
    // declares.
    v.title = "\xC3\x89t\xC3\xA9 \xE6\x97\x85";
    const std::string page = BuildClassicHtmlPage(v);
    EXPECT_EQ(Count(page, "\xC3\x89t\xC3\xA9 \xE6\x97\x85"), 2u);
    EXPECT_NE(page.find("charset=UTF-8"), std::string::npos);
}

TEST(ClassicHtmlPage, ColourIsSixUpperCaseHexDigits) {
    HtmlPageValues v = Values();
    // The zero top byte shows that the number is padded to six digits, and the letters that they
    // are written in upper case: 0x00ab0c gives #00AB0C.
    v.pageColor = 0x00ab0c;
    EXPECT_NE(BuildClassicHtmlPage(v).find("bgcolor=\"#00AB0C\""), std::string::npos);
}

TEST(ClassicHtmlPage, WriteReplacesThePageAndReportsAFailure) {
    TempFolder dir;
    const std::string path = dir / "myalbum.html";
    std::string error;
    ASSERT_TRUE(publish::WriteClassicHtmlPage(path, Values(), &error)) << error;
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, BuildClassicHtmlPage(Values()));

    // The folder "missing" does not exist and the writer does not create it, so the call fails and
    // the error names the path.
    EXPECT_FALSE(publish::WriteClassicHtmlPage(dir / "missing/x.html", Values(), &error));
    EXPECT_NE(error.find("missing/x.html"), std::string::npos);
}

TEST(AutorunInf, BytesAndPath) {
    TempFolder dir;
    std::string path, error;
    ASSERT_TRUE(publish::WriteAutorunInf(dir.Folder(), "Pictavo.html", &path, &error)) << error;
    // The file name is appended directly to the folder, so the folder passed in has to end with a
    // separator.
    EXPECT_EQ(path, dir.Folder() + "AUTORUN.INF");
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "[autorun]\r\nopen = \"Pictavo.html\"\r\nicon = Pictavo.ico\r\n");
}

TEST(AutorunInf, RefusesNamesThatWouldBreakTheLineAndReportsWriteFailures) {
    TempFolder dir;
    std::string error;
    // The name is written between quotes on one line. A quote inside it would end the value early,
    // and a line break would let the rest, shell=x.html, stand as an entry of its own. The path
    // result is optional, so null is passed here.
    EXPECT_FALSE(publish::WriteAutorunInf(dir.Folder(), "a\"b.html", nullptr, &error));
    EXPECT_FALSE(publish::WriteAutorunInf(dir.Folder(), "a\r\nshell=x.html", nullptr, &error));
    // Checked before the next call, so it shows that both refusals came before a file was created.
    EXPECT_FALSE(std::filesystem::exists(dir / "AUTORUN.INF"));
    // This name is acceptable; the call fails because the folder does not exist, and that is the
    // case whose message is checked.
    EXPECT_FALSE(publish::WriteAutorunInf(dir / "none/", "a.html", nullptr, &error));
    EXPECT_NE(error.find("Error while creating autorun.inf"), std::string::npos);
}
