/*
 * Exercises the code that lets a published Flash show play in a browser from plain script files.
 * File bytes are wrapped as base64, deflated where that pays, into scripts that call PictavoFiles;
 * the tests unpack them with their own decoder and compare them with the source. Later tests work
 * in real temporary folders: a small made-up player is written, prepared or copied into a show,
 * and the results are read back. HasWebPlayer is checked after successes and failures, because a
 * half-written folder must not pass as a complete player.
 */
#include "publish/WebPlayerData.h"

#include "../TempFolder.h"
#include "platform/AtomicFile.h"
#include "publish/ClassicHtmlPage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using namespace publish;

namespace {

std::string Read(const std::string& path) {
    std::string text;
    platform::ReadWholeFile(path, text);
    return text;
}

void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(platform::WriteFileAtomically(path, text));
}

// Decodes with its own digit table rather than the code under test, so an error in Base64 cannot
// cancel itself out. Bits gather in value, and a byte leaves as soon as eight are waiting: "Zg"
// gives 25 and 32, so value is 1632 with 12 bits, and 1632 >> 4 is 102, the letter f.
std::string FromBase64(const std::string& text) {
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        const std::string digits =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const auto at = digits.find(c);
        if (at == std::string::npos) break;  // '=' padding
        // Bits already written out stay in value and drift off the top; unsigned shifts make that
        // harmless, and the 0xFF mask hides them.
        value = (value << 6) | static_cast<unsigned>(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

// The bytes a data script hands to the player, unpacked as the loader unpacks them.
std::string BytesOfDataScript(const std::string& script) {
    const std::string head = "PictavoFiles.put(\"";
    // rfind with position 0 can match only at the start, so this is a prefix test. It has to be an
    // EXPECT, because ASSERT macros return without a value and this function returns a string.
    EXPECT_EQ(script.rfind(head, 0), 0u);
    const auto end = script.find('"', head.size());
    const std::string bytes = FromBase64(script.substr(head.size(), end - head.size()));
    // Base64 has no quotation mark, so the quoted word cannot turn up inside the data; finding it
    // means the script marks its bytes as packed.
    if (script.find("\"deflate\"") == std::string::npos) return bytes;
    std::string out(1 << 20, '\0');
    // uncompress reads the buffer's capacity from size and puts the real length back there. The
    // buffer is 1 MiB, so a packed test file must not unpack to more, or the call reports an error
    // instead of Z_OK.
    uLongf size = out.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()),
              Z_OK);
    out.resize(size);
    return out;
}

// A player folder as the npm package lays it out.
std::string MakePlayer(const TempFolder& dir) {
    // The source map and the README are there to be left out of a show, and the .wasm file is
    // there to be turned into a data script.
    const std::string player = dir / "player";
    Write(player + "/ruffle.js", "// player\n");
    Write(player + "/core.ruffle.1.js", "// part\n");
    Write(player + "/core.ruffle.1.js.map", "{}");
    Write(player + "/LICENSE_MIT", "MIT");
    Write(player + "/README.md", "read me");
    Write(player + "/abc.wasm", std::string(8192, '\x01') + "wasm");
    return player;
}

}  // namespace

TEST(WebPlayerData, JsStringLiteralStaysOneLiteralInsideAScriptElement) {
    // Quotes, ampersands and angle brackets are escaped too, so the text cannot close the script
    // element or an attribute. 0x1F600 becomes a pair this way: minus 0x10000 leaves 0xF600, whose
    // top bits give 0xD83D and whose low ten bits give 0xDE00. The last text is split in two
    // because its hex escape would otherwise swallow the b.
    const struct {
        std::string text, literal;
    } cases[] = {
        {"album.swf", "\"album.swf\""},
        {"</script><b>", "\"\\u003c/script\\u003e\\u003cb\\u003e\""},
        {"Tom's \"best\" \\ & co", "\"Tom\\u0027s \\u0022best\\u0022 \\u005c \\u0026 co\""},
        {"line\nend\x7f", "\"line\\u000aend\\u007f\""},
        {"\xC3\xA9t\xC3\xA9", "\"\\u00e9t\\u00e9\""},
        {"\xE2\x80\xA8", "\"\\u2028\""},             // a line end to JavaScript
        {"\xF0\x9F\x98\x80", "\"\\ud83d\\ude00\""},  // outside the BMP: a pair
        {"a\xFF"
         "b",
         "\"a\\ufffdb\""},  // not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(JsStringLiteral(c.text), c.literal) << c.text;
}

TEST(WebPlayerData, AddressOfPathEncodesAllButPlainCharacters) {
    EXPECT_EQ(AddressOfPath("slides/p_0001.jpg"), "slides/p_0001.jpg");
    // The percent sign itself has to be encoded, or the text after it could be read as an escape;
    // the slash in the line above stays, since it separates folders.
    EXPECT_EQ(AddressOfPath("a b?c#d%e\"f<g>&'.swf"), "a%20b%3Fc%23d%25e%22f%3Cg%3E%26%27.swf");
    EXPECT_EQ(AddressOfPath("\xC3\xA9t\xC3\xA9.swf"), "%C3%A9t%C3%A9.swf");
}

TEST(WebPlayerData, Base64OfTheStandardVectors) {
    // The last case covers the digit for 63 and a zero byte: FF FE 00 splits into 63, 63, 56 and
    // 0. Its length is given, since a string built from the bare literal would stop at the zero.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(Base64(bytes), text) << text;
}

TEST(WebPlayerData, DataScriptsCarryTheBytesPackedOnlyWhenThatPays) {
    const std::string small = "<xml a=\"1\"/>";
    std::string noise;
    unsigned seed = 7;
    for (int i = 0; i < 5000; ++i) {
        // A fixed seed makes the same noise on each run. The byte is taken from bit 16 upwards
        // because the low bits of such a generator repeat after a short cycle and would compress.
        seed = seed * 1103515245u + 12345u;
        noise += static_cast<char>(seed >> 16);
    }
    const std::string repetitive(100000, 'x');
    EXPECT_EQ(FileDataScript(small).find("deflate"), std::string::npos);
    EXPECT_EQ(FileDataScript(noise).find("deflate"), std::string::npos);
    EXPECT_NE(FileDataScript(repetitive).find("\"deflate\""), std::string::npos);
    // Without packing, 100000 bytes would need 133336 base64 characters, so a size below 2000 can
    // come only from packing.
    EXPECT_LT(FileDataScript(repetitive).size(), 2000u);
    for (const std::string* bytes :
         std::initializer_list<const std::string*>{&small, &noise, &repetitive})
        EXPECT_EQ(BytesOfDataScript(FileDataScript(*bytes)), *bytes);
}

TEST(WebPlayerData, PlayerFolderHoldsScriptsDataAndLoaderOnce) {
    TempFolder dir;
    const std::string player = MakePlayer(dir);
    const std::string show = dir / "show";
    std::string error;
    ASSERT_TRUE(WriteWebPlayer(player, show, &error)) << error;
    const std::string folder = show + "/ruffle/";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LICENSE_MIT", "abc.wasm.js", "core.ruffle.1.js",
                                               "file-loader.js", "ruffle.js"}));
    EXPECT_EQ(BytesOfDataScript(Read(folder + "abc.wasm.js")), Read(player + "/abc.wasm"));
    const std::string loader = Read(folder + "file-loader.js");
    EXPECT_NE(loader.find("PictavoFiles.index([\"abc.wasm\"]);"), std::string::npos);
    EXPECT_NE(loader.find("window.fetch = function"), std::string::npos);
    EXPECT_TRUE(HasWebPlayer(show));

    // Written once: a second run leaves the folder as it is.
    const auto written = fs::last_write_time(folder + "abc.wasm.js");
    ASSERT_TRUE(WriteWebPlayer(player, show, &error)) << error;
    // An equal write time shows that the second call did not touch the file, not even to store the
    // same bytes again.
    EXPECT_EQ(fs::last_write_time(folder + "abc.wasm.js"), written);
    // A changed player is written again.
    Write(player + "/ruffle.js", "// a newer player\n");
    ASSERT_TRUE(WriteWebPlayer(player, show, &error)) << error;
    EXPECT_EQ(Read(folder + "ruffle.js"), "// a newer player\n");

    EXPECT_FALSE(WriteWebPlayer(dir / "nothing", dir / "other", &error));
    EXPECT_NE(error.find("web player is missing"), std::string::npos) << error;
    EXPECT_FALSE(HasWebPlayer(dir / "other"));
}

// The build prepares the player once; a publish copies it without packing it again.
TEST(WebPlayerData, PreparedPlayerIsCopiedWithTheBytesAPublishWouldPack) {
    TempFolder dir;
    const std::string player = MakePlayer(dir);
    std::string error;
    // Order matters here: the reference folder is packed before the player is prepared, since
    // afterwards WriteWebPlayer would copy the prepared scripts and the comparison would prove
    // nothing.
    ASSERT_TRUE(WriteWebPlayer(player, dir / "packed", &error)) << error;
    ASSERT_TRUE(PrepareWebPlayer(player, &error)) << error;
    const std::string packed = dir / "packed" + "/ruffle/";
    for (const char* file : {"abc.wasm.js", "file-loader.js"})
        EXPECT_EQ(Read(player + "/" + file), Read(packed + file)) << file;

    ASSERT_TRUE(WriteWebPlayer(player, dir / "copied", &error)) << error;
    const std::string copied = dir / "copied" + "/ruffle/";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(copied)) {
        names.push_back(e.path().filename());
        EXPECT_EQ(Read(copied + names.back()), Read(packed + names.back())) << names.back();
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LICENSE_MIT", "abc.wasm.js", "core.ruffle.1.js",
                                               "file-loader.js", "ruffle.js"}));
    // Copied, not packed again: what the prepared folder holds is what travels.
    Write(player + "/abc.wasm.js", "PictavoFiles.put(\"AAAA\");\n");
    // The planted script is not what packing abc.wasm would give, so finding it in the new show
    // proves a plain copy.
    ASSERT_TRUE(WriteWebPlayer(player, dir / "again", &error)) << error;
    EXPECT_EQ(Read(dir / "again" + "/ruffle/abc.wasm.js"), "PictavoFiles.put(\"AAAA\");\n");
    EXPECT_TRUE(HasWebPlayer(dir / "again"));

    EXPECT_FALSE(PrepareWebPlayer(dir / "nothing", &error));
    EXPECT_NE(error.find("web player is missing"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "nothing"));
}

// The player's files are copied by the kernel; large files come over whole and the same, no
// temporary is left behind, and a file that cannot be read stops the copy with its name.
TEST(WebPlayerData, PlayerCopyKeepsLargeFilesWholeAndLeavesNoTemporaries) {
    TempFolder dir;
    const std::string player = MakePlayer(dir);
    // 5 MiB and 123 bytes is 5243003, a size that leaves a short tail after block-sized pieces.
    // Noise fills it, so a lost, repeated or shifted block shows up in the comparison.
    std::string big(5 * 1024 * 1024 + 123, '\0');
    std::uint32_t seed = 7;
    for (char& c : big) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    Write(player + "/core.ruffle.2.js", big);
    Write(player + "/LICENSE_APACHE", "");  // an empty file is copied too
    std::string error;
    ASSERT_TRUE(WriteWebPlayer(player, dir / "show", &error)) << error;
    const std::string folder = dir / "show" + "/ruffle/";
    EXPECT_EQ(Read(folder + "core.ruffle.2.js"), big);
    EXPECT_TRUE(fs::is_regular_file(folder + "LICENSE_APACHE"));
    EXPECT_EQ(fs::file_size(folder + "LICENSE_APACHE"), 0u);
    for (const auto& e : fs::directory_iterator(folder)) {
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
        // The mode must be 0644, for the generated scripts and the loader as well as the copied
        // files, as the loop covers the whole folder.
        EXPECT_EQ(fs::status(e.path()).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read)
            << e.path();
    }

    // Something that is not a regular file where a script should be: refused, named, no
    // loader written (so the folder does not claim to hold a whole player).
    fs::remove(player + "/core.ruffle.2.js");
    fs::create_directories(dir / "show2/ruffle/core.ruffle.1.js");
    // The inner folder keeps the obstacle from being empty, so it can neither be replaced by a
    // rename nor removed as an empty directory.
    fs::create_directories(dir / "show2/ruffle/core.ruffle.1.js/inside");
    EXPECT_FALSE(WriteWebPlayer(player, dir / "show2", &error));
    EXPECT_NE(error.find("core.ruffle.1.js"), std::string::npos) << error;
    EXPECT_FALSE(HasWebPlayer(dir / "show2"));
    for (const auto& e : fs::directory_iterator(dir / "show2/ruffle"))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// Many files are encoded side by side; a file whose script cannot be written is reported by
// name while every other file still gets its script.
TEST(WebPlayerData, EveryShowFileGetsItsScriptAndFailuresAreNamedInOrder) {
    TempFolder dir;
    const std::string player = MakePlayer(dir);
    const std::string show = dir / "show";
    Write(show + "/index.html", "<html><head></head><body><embed src=\"p.swf\"></body></html>");
    std::vector<std::string> names;
    for (int i = 1; i <= 40; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "slides/p_%04d.jpg", i);
        names.push_back(name);
        // Lengths run from 137 to 1580 bytes and are all different, so mixed-up results are
        // noticed even where the letter repeats: pictures 1 and 27 both hold b, but with 137 and
        // 1099 bytes.
        Write(show + "/" + name, std::string(static_cast<std::size_t>(100 + i * 37), 'a' + i % 26));
    }
    // Folders where two scripts should go: those scripts cannot be written.
    fs::create_directories(show + "/slides/p_0007.jpg.js/x");
    fs::create_directories(show + "/slides/p_0031.jpg.js/x");
    std::vector<std::string> problems;
    EXPECT_FALSE(AddWebPlayerToShowFolder(player, show, problems));
    ASSERT_EQ(problems.size(), 2u);
    // The space after the name makes the picture itself the match, as the script's name would go
    // on with .js. The fixed positions 0 and 1 also pin the order, which must not depend on which
    // file is finished first.
    EXPECT_NE(problems[0].find("slides/p_0007.jpg "), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("slides/p_0031.jpg "), std::string::npos) << problems[1];
    for (const std::string& name : names) {
        if (name == "slides/p_0007.jpg" || name == "slides/p_0031.jpg") continue;
        EXPECT_EQ(BytesOfDataScript(Read(show + "/" + name + ".js")), Read(show + "/" + name))
            << name;
    }
    // The list names every file all the same, and the page still loads the player.
    const std::string list = Read(show + "/slides-data.js");
    for (const std::string& name : names) EXPECT_NE(list.find(name), std::string::npos) << name;
    EXPECT_NE(Read(show + "/index.html").find("ruffle/ruffle.js"), std::string::npos);
}

TEST(WebPlayerData, PagesThatShowAMovieLoadThePlayer) {
    const std::string page = "<html><head><title>t</title></head><body><object/></body></html>";
    // The loader goes in first because the list that follows calls PictavoFiles, and the player
    // comes last, when fetch has been replaced and the list is known.
    EXPECT_EQ(WithWebPlayer(page, {"slides-data.js"}, 0),
              "<html><head><title>t</title><script src=\"ruffle/file-loader.js\"></script>\n"
              "<script src=\"slides-data.js\"></script>\n"
              "<script src=\"ruffle/ruffle.js\"></script>\n"
              "</head><body><object/></body></html>");
    // The last argument is the page's folder depth: 2 puts two steps up in front of the addresses.
    const std::string loaded = WithWebPlayer(page, {}, 2);
    EXPECT_NE(loaded.find("src=\"../../ruffle/ruffle.js\""), std::string::npos);
    EXPECT_EQ(WithWebPlayer(loaded, {}, 2), loaded) << "added once";
    const std::string plain = "<html><head></head><body>no movie</body></html>";
    EXPECT_EQ(WithWebPlayer(plain, {}, 0), plain);
    // A stray quote or bracket in a given address stays inside the attribute.
    EXPECT_NE(WebPlayerScripts({"a\"><b>.js"}, 0).find("src=\"a%22%3E%3Cb%3E.js\""),
              std::string::npos);
}

TEST(WebPlayerData, ShowFolderGetsDataScriptsAListAndPlayingPages) {
    TempFolder dir;
    const std::string player = MakePlayer(dir);
    const std::string show = dir / "show";
    Write(show + "/index.html", "<html><head></head><body><embed src=\"p.swf\"></body></html>");
    Write(show + "/about.html", "<html><head></head><body>about</body></html>");
    Write(show + "/p.swf", "FWS");
    const std::string xml = "<album>" + std::string(4000, ' ') + "</album>";
    const std::string jpeg(4000, 'j');  // compressible, but pictures are not packed
    Write(show + "/slides.xml", xml);
    Write(show + "/slides/p_0001.jpg", jpeg);
    Write(show + "/res/styles.css", "body{}");
    Write(show + "/res/\xC3\xA9t\xC3\xA9 \"1\".mp3", "music");
    Write(show + "/.hidden", "x");
    std::vector<std::string> problems;
    ASSERT_TRUE(AddWebPlayerToShowFolder(player, show, problems)) << problems.front();
    EXPECT_TRUE(problems.empty());
    // The list is sorted by plain character value, which puts slides.xml before slides/p_0001.jpg
    // because the dot comes before the slash. Names are escaped as JavaScript, whereas the files
    // on disk keep their real names.
    EXPECT_EQ(Read(show + "/slides-data.js"),
              "PictavoFiles.index([\n\"p.swf\",\n\"res/\\u00e9t\\u00e9 \\u0022"
              "1\\u0022.mp3\",\n"
              "\"slides.xml\",\n\"slides/p_0001.jpg\"\n]);\n");
    EXPECT_EQ(BytesOfDataScript(Read(show + "/slides/p_0001.jpg.js")), jpeg);
    EXPECT_EQ(Read(show + "/slides/p_0001.jpg.js").find("deflate"), std::string::npos);
    EXPECT_EQ(BytesOfDataScript(Read(show + "/slides.xml.js")), xml);
    EXPECT_NE(Read(show + "/slides.xml.js").find("\"deflate\""), std::string::npos);
    EXPECT_EQ(BytesOfDataScript(Read(show + "/res/\xC3\xA9t\xC3\xA9 \"1\".mp3.js")), "music");
    // The style sheet, the page and the hidden file get no script, as they do not belong to the
    // movie's data.
    EXPECT_FALSE(fs::exists(show + "/res/styles.css.js"));
    EXPECT_FALSE(fs::exists(show + "/index.html.js"));
    EXPECT_FALSE(fs::exists(show + "/.hidden.js"));
    EXPECT_NE(Read(show + "/index.html").find("<script src=\"slides-data.js\"></script>"),
              std::string::npos);
    EXPECT_EQ(Read(show + "/about.html"), "<html><head></head><body>about</body></html>");
    // The list leaves out what is not the movie's, the data scripts and the player too.
    EXPECT_EQ(ShowFilesOf(show),
              (std::vector<std::string>{"p.swf", "res/\xC3\xA9t\xC3\xA9 \"1\".mp3", "slides.xml",
                                        "slides/p_0001.jpg"}));

    std::vector<std::string> missing;
    EXPECT_FALSE(AddWebPlayerToShowFolder(dir / "noplayer", dir / "other", missing));
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_NE(missing[0].find("Flash player"), std::string::npos);
}

TEST(WebPlayerData, ClassicPageKeepsItsMarkupAndLoadsThePlayerBesideIt) {
    HtmlPageValues v;
    v.title = "T";
    v.swfFileName = "Tom's \"best\" </script> \xC3\xA9t\xC3\xA9?.swf";
    const std::string without = BuildClassicHtmlPage(v);
    v.webPlayer = true;
    const std::string with = BuildClassicHtmlPage(v);
    // This page names the movie's own data script instead of a list. The angle brackets in its
    // address are encoded, so the slash between them can stay as it is without closing an element.
    const std::string scripts =
        "<script src=\"ruffle/file-loader.js\"></script>\r\n"
        "<script src=\"Tom%27s%20%22best%22%20%3C/script%3E%20%C3%A9t%C3%A9%3F.swf.js\">"
        "</script>\r\n"
        "<script src=\"ruffle/ruffle.js\"></script>\r\n";
    // The page is the page without the player plus the three script elements in its head.
    const auto at = with.find(scripts);
    ASSERT_NE(at, std::string::npos) << with;
    EXPECT_EQ(with.substr(at + scripts.size(), 7), "</head>");
    EXPECT_EQ(std::string(with).erase(at, scripts.size()), without);
    // The file name has a space after its closing tag, while the real end tags are followed by
    // CRLF, so a hit here could come only from an unescaped name.
    EXPECT_EQ(with.find("</script> "), std::string::npos) << "the name cannot end a script";
}
