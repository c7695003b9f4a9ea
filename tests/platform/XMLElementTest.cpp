/*
 * Pins the XML writer's exact output and the rules of its buffer. Elements write into a buffer
 * that each thread has for itself: XMLBeginDocument puts the declaration in, a CXMLElement takes
 * attributes and text until its start tag is written, and Close or the end of its scope finishes
 * it. The fixture empties the buffer and makes a new folder before each of its tests. One test
 * flushes to a file and loads it with CXMLReader to check the round trip.
 */
#include "platform/XMLElement.h"
#include "platform/XMLReader.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

class XMLElementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep runs at the same time apart. A folder left by an
        // earlier process with the same id is removed first.
        dir_ = fs::temp_directory_path() /
               ("xmlw-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The buffer outlives a single test, so each one starts by emptying it. A refusal here
        // means that an element is still open on this thread.
        ASSERT_TRUE(XMLResetBuffer());
    }
    void TearDown() override {
        std::error_code ec;
        // Removing the entries needs owner rights on the folder. The error_code overloads keep a
        // cleanup problem from throwing.
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    // Reads in binary mode so that line ends stay as written; a file that cannot be opened gives
    // an empty string.
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir_;
};

TEST_F(XMLElementTest, SmallDocumentIsWrittenByteForByte) {
    XMLBeginDocument();
    {
        // The first argument is the depth, at four spaces a level. With true as the last one, the
        // element closes itself or ends right after its text; with false, the end tag gets its own
        // indentation.
        CXMLElement root(0, "root", false);
        root.AddAttribute("name", "a&b<c>\"d'e");
        root.AddIntAttribute("n", -3);
        // Above the int maximum of 2147483647, so a signed conversion on the way would show.
        root.AddUIntAttribute("u", 4000000000u);
        root.WriteStartTag();
        {
            CXMLElement leaf(1, "leaf", true);
            leaf.AddAttribute("k", "v");
            leaf.WriteStartTag();
        }
        {
            CXMLElement text(1, "text", true);
            text.AddText("x < y");
            text.WriteStartTag();
        }
        {
            CXMLElement mixed(1, "mixed", false);
            mixed.AddAttribute("id", "0");
            // Text in an element made with false: no line break follows it, but the end tag is
            // still indented, so four spaces end up inside the content.
            mixed.AddText("/photos/a.jpg");
            mixed.WriteStartTag();
            mixed.Close();
        }
        {
            CXMLElement parent(1, "parent", false);
            parent.WriteStartTag();
            // Shares the parent's scope and is declared later, so it is destroyed first and its
            // tag lands before the parent's end tag.
            CXMLElement child(2, "child", true);
            child.WriteStartTag();
        }
    }
    EXPECT_EQ(XMLGetBuffer(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
              "<root name=\"a&amp;b&lt;c&gt;&quot;d&apos;e\" n=\"-3\" u=\"4000000000\">\n"
              "    <leaf k=\"v\"/>\n"
              "    <text>x &lt; y</text>\n"
              "    <mixed id=\"0\">/photos/a.jpg    </mixed>\n"
              "    <parent>\n"
              "        <child/>\n"
              "    </parent>\n"
              "</root>\n");
}

TEST_F(XMLElementTest, EscapesControlCharactersAndBadUtf8) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Tabs and line ends become character references, and other control characters are dropped.
    // Each byte that belongs to no valid sequence becomes one U+FFFD (EF BF BD), so the two bytes
    // C0 AF give two of them and the surrogate's three bytes give three.
    const Case cases[] = {
        {"line1\nline2", "line1&#10;line2"},
        {"a\r\nb", "a&#13;&#10;b"},
        {"tab\there", "tab&#9;here"},
        {std::string("bell\x07\x01\x1f!"), "bell!"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"bad\xFFtail", "bad\xEF\xBF\xBDtail"},
        {"trunc\xC3", "trunc\xEF\xBF\xBD"},
        {"overlong\xC0\xAF", "overlong\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate\xED\xA0\x80", "surrogate\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XMLEscape(c.in), c.out) << c.in;
    }
}

TEST_F(XMLElementTest, MultiLineAttributeSurvivesSaveAndLoad) {
    // An XML parser turns a raw tab or line break in an attribute into a space. These survive the
    // round trip because they are written as references.
    const std::string description = "First line\r\nsecond \"line\"\n\tindented & <done>\r";
    const std::string text = "  x\ny  ";
    XMLBeginDocument();
    {
        CXMLElement root(0, "doc", false);
        root.AddAttribute("Description", description);
        root.AddText(text);
        root.WriteStartTag();
    }
    const fs::path file = dir_ / "d.xml";
    std::string error;
    ASSERT_TRUE(XMLFlushToFile(file.string(), &error)) << error;
    EXPECT_TRUE(XMLGetBuffer().empty());

    CXMLReader reader;
    ASSERT_TRUE(reader.Load(file.string())) << reader.LastError();
    std::string value;
    EXPECT_EQ(reader.GetAttribute("//doc", "Description", value), 0);
    EXPECT_EQ(value, description);
    std::string got;
    EXPECT_EQ(reader.GetNodeText("//doc", got), 0);
    // The reader trims the outer spaces of node text but keeps the line break inside.
    EXPECT_EQ(got, "x\ny");
}

TEST_F(XMLElementTest, ResetRefusedWhileAnElementIsAlive) {
    XMLBeginDocument();
    CXMLElement open(0, "still", true);
    EXPECT_FALSE(XMLResetBuffer());
    // The tag's opening is in the buffer even before WriteStartTag, and the refused reset has left
    // it there.
    EXPECT_NE(XMLGetBuffer().find("<still"), std::string::npos);
    // Close is enough to allow a reset, although the object itself lives until the end of the
    // test.
    open.Close();
    EXPECT_TRUE(XMLResetBuffer());
    EXPECT_TRUE(XMLGetBuffer().empty());
}

TEST_F(XMLElementTest, FailedFlushKeepsTheOldFile) {
    const fs::path file = dir_ / "keep.xml";
    { std::ofstream(file) << "old"; }
    XMLBeginDocument();
    { CXMLElement e(0, "new", true); }
    std::string error;
    // The target is an existing folder: the rename cannot replace it.
    EXPECT_FALSE(XMLFlushToFile(dir_.string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Slurp(file), "old");
    // keep.xml is still the only entry, so the failed flush left nothing else in this folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(XMLElementTest, EachThreadBuildsItsOwnDocument) {
    XMLBeginDocument();
    CXMLElement mine(0, "window", true);
    std::string other;
    std::thread worker([&] {
        // The element open on the main thread would make this reset fail if the threads shared
        // their state.
        XMLResetBuffer();
        XMLBeginDocument();
        { CXMLElement e(0, "worker", true); }
        other = XMLTakeBuffer();
    });
    // The join comes before `other` is read, and before the main thread goes on with its own
    // half-written document.
    worker.join();
    mine.Close();
    EXPECT_EQ(other, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<worker/>\n");
    EXPECT_EQ(XMLGetBuffer(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<window/>\n");
}

TEST(XMLNameTest, AcceptsXmlNamesOnly) {
    EXPECT_TRUE(XMLIsValidName("slide_show"));
    // Digits, hyphens and dots are allowed after the first character; "1abc" below fails because
    // it starts with one.
    EXPECT_TRUE(XMLIsValidName("a-1.b"));
    EXPECT_FALSE(XMLIsValidName(""));
    EXPECT_FALSE(XMLIsValidName("1abc"));
    EXPECT_FALSE(XMLIsValidName("a b"));
    EXPECT_FALSE(XMLIsValidName("a\"b"));
    EXPECT_FALSE(XMLIsValidName("a>b"));
}

}  // namespace
