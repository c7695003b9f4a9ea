/*
 * Pins what CXMLReader answers for files that load, files that do not, and values that are hard to
 * convert. Each test writes its XML into the fixture's folder and loads it from there. The getters
 * return 0 or -1 and hand the result over through an argument. A return of 0 does not prove that a
 * value was found, so the tests check the code and the argument together.
 */
#include "platform/XMLReader.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class XMLReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("xmlr-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // This overload throws when the folder cannot be removed, so a cleanup problem is not passed
    // over in silence.
    void TearDown() override { fs::remove_all(dir_); }
    // The temporary stream is closed at the end of its statement, so the content is complete on
    // disk before a test loads the returned path.
    std::string Write(const std::string& name, const std::string& content) {
        fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    fs::path dir_;
};

// `big` is too large for an int but fits a 32-bit unsigned. The second item's name holds its line
// ends as references, which keeps the parser from turning them into spaces, and its text is padded
// to show trimming.
const char* const kDoc =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<root count=\"7\" big=\"4000000000\" neg=\"-2\" junk=\"abc\" empty=\"\">\n"
    "    <item id=\"0\" name=\"first\"/>\n"
    "    <item id=\"1\" name=\"a&#13;&#10;b&#10;c&#13;d\">   padded text  </item>\n"
    "</root>\n";

TEST_F(XMLReaderTest, OutcomeTable) {
    CXMLReader present;
    ASSERT_TRUE(present.Load(Write("ok.xml", kDoc))) << present.LastError();
    CXMLReader missing;
    // A reader whose load failed is kept, because the table below queries it like the others.
    EXPECT_FALSE(missing.Load((dir_ / "none.xml").string()));
    EXPECT_NE(missing.LastError().find("none.xml"), std::string::npos);
    CXMLReader malformed;
    EXPECT_FALSE(malformed.Load(Write("bad.xml", "<root><unclosed></root>")));
    EXPECT_NE(malformed.LastError().find("bad.xml"), std::string::npos);
    CXMLReader emptyFile;
    EXPECT_FALSE(emptyFile.Load(Write("empty.xml", "")));

    struct Case {
        const char* what;
        const CXMLReader* reader;
        const char* xpath;
        const char* attr;
        int attrRc;
        const char* value;
        int intRc;
        int number;  // starts at 42
        int textRc;
        const char* text;  // starts as "old"
    };
    // For attributes, a missing node or document gives 0 with an empty string, while a missing
    // attribute on an existing node or an invalid expression gives -1. Node text gives -1 in each
    // of these cases except the missing attribute, which plays no part in it. A value that is no
    // int still returns 0 and is told apart only by the number staying at 42.
    const Case cases[] = {
        {"present", &present, "//root", "count", 0, "7", 0, 7, 0, "padded text"},
        {"node missing", &present, "//nothing", "count", 0, "", 0, 42, -1, "old"},
        {"attribute missing", &present, "//root", "absent", -1, "", -1, 42, 0, "padded text"},
        {"file missing", &missing, "//root", "count", 0, "", 0, 42, -1, "old"},
        {"malformed", &malformed, "//root", "count", 0, "", 0, 42, -1, "old"},
        {"empty attribute", &present, "//root", "empty", 0, "", 0, 42, 0, "padded text"},
        {"non-numeric", &present, "//root", "junk", 0, "abc", 0, 42, 0, "padded text"},
        {"out of int range", &present, "//root", "big", 0, "4000000000", 0, 42, 0, "padded text"},
        {"invalid xpath", &present, "//[", "count", -1, "", -1, 42, -1, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The string argument is emptied when nothing is found, so "stale" must never survive; the
        // number and the text keep their old values instead.
        std::string value = "stale";
        EXPECT_EQ(c.reader->GetAttribute(c.xpath, c.attr, value), c.attrRc);
        EXPECT_EQ(value, c.value);
        int n = 42;
        EXPECT_EQ(c.reader->GetAttributeInt(c.xpath, c.attr, n), c.intRc);
        EXPECT_EQ(n, c.number);
        std::string text = "old";
        // The text of //root takes in its descendants: "padded text" stands in the second item,
        // and the white space around it is trimmed.
        EXPECT_EQ(c.reader->GetNodeText(c.xpath, text), c.textRc);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(XMLReaderTest, NumbersSignedAndUnsigned) {
    CXMLReader r;
    ASSERT_TRUE(r.Load(Write("n.xml", kDoc)));
    unsigned u = 5;
    EXPECT_EQ(r.GetAttributeUInt("//root", "big", u), 0);
    EXPECT_EQ(u, 4000000000u);
    // Set back so that an untouched argument can be told from the 4000000000 just read.
    u = 5;
    EXPECT_EQ(r.GetAttributeUInt("//root", "neg", u), 0);
    EXPECT_EQ(u, 5u);  // a negative number is not an unsigned one
    int n = 0;
    EXPECT_EQ(r.GetAttributeInt("//root", "neg", n), 0);
    EXPECT_EQ(n, -2);
}

TEST_F(XMLReaderTest, SelectsByIdAndKeepsLineEnds) {
    CXMLReader r;
    ASSERT_TRUE(r.Load(Write("l.xml", kDoc)));
    std::string value;
    EXPECT_EQ(r.GetAttribute("//root/item[@id=\"1\"]", "name", value), 0);
    // The references &#13; and &#10; come back as the same single characters, with CR LF neither
    // merged nor reduced to LF.
    EXPECT_EQ(value, "a\r\nb\nc\rd");
    EXPECT_EQ(r.GetAttribute("//root/item[@id=\"0\"]", "name", value), 0);
    EXPECT_EQ(value, "first");
    std::string text;
    // An existing element without text succeeds with an empty string, unlike a missing node, which
    // returns -1.
    EXPECT_EQ(r.GetNodeText("//root/item[@id=\"0\"]", text), 0);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(r.HasNode("//root/item[@id=\"1\"]"));
    EXPECT_FALSE(r.HasNode("//root/item[@id=\"2\"]"));
}

TEST_F(XMLReaderTest, FailedReloadDropsTheEarlierDocument) {
    CXMLReader r;
    ASSERT_TRUE(r.Load(Write("a.xml", kDoc)));
    EXPECT_TRUE(r.IsLoaded());
    EXPECT_FALSE(r.Load(Write("b.xml", "not xml at all")));
    EXPECT_FALSE(r.IsLoaded());
    std::string value;
    // The answer is that of a reader with no document, not the "7" from a.xml.
    EXPECT_EQ(r.GetAttribute("//root", "count", value), 0);
    EXPECT_EQ(value, "");
}

TEST_F(XMLReaderTest, ExternalEntitiesAreNotFetched) {
    std::string secret = Write("secret.txt", "SECRET");
    std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret +
                      "\">]>\n<r a=\"1\">&x;</r>\n";
    CXMLReader r;
    // Refusing the document and loading it without the entity's content are both accepted; the
    // file's text must not appear in the node.
    if (r.Load(Write("xxe.xml", doc))) {
        std::string text;
        r.GetNodeText("//r", text);
        EXPECT_EQ(text.find("SECRET"), std::string::npos);
    }
}

}  // namespace

// The fixture and its helpers can be used here because an unnamed namespace is visible in the rest
// of its source file.
TEST_F(XMLReaderTest, NumbersOfEveryMatchingNode) {
    CXMLReader r;
    EXPECT_TRUE(r.GetAttributeIntOfAll("//i", "id").empty());  // nothing loaded
    ASSERT_TRUE(r.Load(Write("all.xml", R"(<r><i id="3"/><x id="9"/><i id="-1"/><i/>
        <i id="abc"/><i id="99999999999"/><g><i id="3"/></g><i id=" 7"/></r>)")));
    // Values come in document order. The i without an id, "abc" and 99999999999, which overflows
    // an int, are skipped, while " 7" parses as 7.
    EXPECT_EQ(r.GetAttributeIntOfAll("/r/i", "id"), (std::vector<int>{3, -1, 7}));
    // The nested i adds a second 3 before the 7, so duplicates are kept.
    EXPECT_EQ(r.GetAttributeIntOfAll("//i", "id"), (std::vector<int>{3, -1, 3, 7}));
    EXPECT_TRUE(r.GetAttributeIntOfAll("/r/none", "id").empty());
    EXPECT_TRUE(r.GetAttributeIntOfAll("/r/i[", "id").empty());  // invalid expression
}
