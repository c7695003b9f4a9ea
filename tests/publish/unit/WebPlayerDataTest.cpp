#include "publish/WebPlayerData.h"

#include "../TempFolder.h"
#include "platform/AtomicFile.h"
#include "publish/ClassicHtmlPage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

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

std::string FromBase64(const std::string& text) {
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        const std::string digits =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const auto at = digits.find(c);
        if (at == std::string::npos) break;  // '=' padding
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
    EXPECT_EQ(script.rfind(head, 0), 0u);
    const auto end = script.find('"', head.size());
    const std::string bytes = FromBase64(script.substr(head.size(), end - head.size()));
    if (script.find("\"deflate\"") == std::string::npos) return bytes;
    std::string out(1 << 20, '\0');
    uLongf size = out.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()),
              Z_OK);
    out.resize(size);
    return out;
}

// A player folder as the npm package lays it out.
std::string MakePlayer(const TempFolder& dir) {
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
    EXPECT_EQ(AddressOfPath("a b?c#d%e\"f<g>&'.swf"), "a%20b%3Fc%23d%25e%22f%3Cg%3E%26%27.swf");
    EXPECT_EQ(AddressOfPath("\xC3\xA9t\xC3\xA9.swf"), "%C3%A9t%C3%A9.swf");
}

TEST(WebPlayerData, Base64OfTheStandardVectors) {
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
        seed = seed * 1103515245u + 12345u;
        noise += static_cast<char>(seed >> 16);
    }
    const std::string repetitive(100000, 'x');
    EXPECT_EQ(FileDataScript(small).find("deflate"), std::string::npos);
    EXPECT_EQ(FileDataScript(noise).find("deflate"), std::string::npos);
    EXPECT_NE(FileDataScript(repetitive).find("\"deflate\""), std::string::npos);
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
    ASSERT_TRUE(WriteWebPlayer(player, dir / "again", &error)) << error;
    EXPECT_EQ(Read(dir / "again" + "/ruffle/abc.wasm.js"), "PictavoFiles.put(\"AAAA\");\n");
    EXPECT_TRUE(HasWebPlayer(dir / "again"));

    EXPECT_FALSE(PrepareWebPlayer(dir / "nothing", &error));
    EXPECT_NE(error.find("web player is missing"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "nothing"));
}

TEST(WebPlayerData, PagesThatShowAMovieLoadThePlayer) {
    const std::string page = "<html><head><title>t</title></head><body><object/></body></html>";
    EXPECT_EQ(WithWebPlayer(page, {"slides-data.js"}, 0),
              "<html><head><title>t</title><script src=\"ruffle/file-loader.js\"></script>\n"
              "<script src=\"slides-data.js\"></script>\n"
              "<script src=\"ruffle/ruffle.js\"></script>\n"
              "</head><body><object/></body></html>");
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
    EXPECT_EQ(Read(show + "/slides-data.js"),
              "PictavoFiles.index([\n\"p.swf\",\n\"res/\\u00e9t\\u00e9 \\u0022"
              "1\\u0022.mp3\",\n"
              "\"slides.xml\",\n\"slides/p_0001.jpg\"\n]);\n");
    EXPECT_EQ(BytesOfDataScript(Read(show + "/slides/p_0001.jpg.js")), jpeg);
    EXPECT_EQ(Read(show + "/slides/p_0001.jpg.js").find("deflate"), std::string::npos);
    EXPECT_EQ(BytesOfDataScript(Read(show + "/slides.xml.js")), xml);
    EXPECT_NE(Read(show + "/slides.xml.js").find("\"deflate\""), std::string::npos);
    EXPECT_EQ(BytesOfDataScript(Read(show + "/res/\xC3\xA9t\xC3\xA9 \"1\".mp3.js")), "music");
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
    EXPECT_EQ(with.find("</script> "), std::string::npos) << "the name cannot end a script";
}
