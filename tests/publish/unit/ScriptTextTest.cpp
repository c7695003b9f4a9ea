/*
 * Checks how values become script statements of the form name_index = value; with a CR LF end.
 * Text first passes a value function that settles encoding and line ends, then StringStatement
 * escapes it and puts it in double quotes. The central rule is that the escaped text can neither
 * close its literal nor break the line.
 */
#include "publish/ScriptText.h"

#include <gtest/gtest.h>

using publish::EscapeScriptString;
using publish::StringStatement;

TEST(ScriptText, StatementsHaveTheBuiltInShape) {
    EXPECT_EQ(publish::NumberStatement("_global.show", 3, 5), "_global.show_3 = 5;\r\n");
    EXPECT_EQ(publish::NumberStatement("_global.trans_id", 0, -1), "_global.trans_id_0 = -1;\r\n");
    EXPECT_EQ(StringStatement("_global.title", 0, "Beach"), "_global.title_0 = \"Beach\";\r\n");
    // The file value holds one backslash, written doubled inside the literal.
    EXPECT_EQ(StringStatement("_global.file", 12, publish::FileValue(12)),
              "_global.file_12 = \"images\\\\12.jpg\";\r\n");
}

TEST(ScriptText, NothingCanEndTheStringLiteral) {
    // In the third case the input is a backslash, a quote and more script. Both characters are
    // escaped, giving three backslashes and the quote; escaping the quote alone would give an
    // escaped backslash followed by a quote that ends the literal. Apostrophes and UTF-8 bytes
    // pass unchanged.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\dir\\", "C:\\\\dir\\\\"},
        {"a\\\";stop();//", "a\\\\\\\";stop();//"},
        {"two\nlines\r", "two\\nlines\\r"},
        {"tab\there", "tab\\there"},
        {"bell\x07", "bell\\x07"},
        {"it's", "it's"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeScriptString(c.in), c.out) << c.in;
}

TEST(ScriptText, EscapedTextNeverHoldsAnUnescapedQuoteOrLineBreak) {
    // Every byte value, alone and after a backslash.
    for (int b = 1; b < 256; ++b) {
        for (std::string in :
             {std::string(1, static_cast<char>(b)), std::string("\\") + static_cast<char>(b)}) {
            std::string out = EscapeScriptString(in);
            // Reads the output as a script parser would: the character after a backslash is
            // skipped, so the checks below see only those that stand unescaped.
            bool escaped = false;
            for (char c : out) {
                if (escaped) {
                    escaped = false;
                    continue;
                }
                ASSERT_NE(c, '"') << b;
                ASSERT_NE(c, '\n') << b;
                ASSERT_NE(c, '\r') << b;
                escaped = c == '\\';
            }
            // A lone backslash at the end would escape the closing quote that StringStatement
            // adds.
            ASSERT_FALSE(escaped) << "dangling backslash for byte " << b;
        }
    }
}

TEST(ScriptText, LongValuesAreWrittenWhole) {
    std::string description;
    for (int i = 0; i < 1000; ++i) description += (i % 2) ? "\"" : "\xC3\xA9";
    std::string statement =
        StringStatement("_global.desc", 7, publish::DescriptionValue(description));
    // The 500 quotes double to 1000 bytes and the 500 two-byte letters stay at 1000, so 2000 bytes
    // stand between the quotes and nothing is cut off.
    EXPECT_EQ(statement.size(),
              std::string("_global.desc_7 = \"\";\r\n").size() + 500 * 2 + 500 * 2);
    EXPECT_EQ(statement.substr(statement.size() - 4), "\";\r\n");
}

TEST(ScriptText, DescriptionLineEndsBecomeOneLineFeed) {
    EXPECT_EQ(publish::DescriptionValue("one\r\ntwo\r\n"), "one\ntwo\n");
    EXPECT_EQ(StringStatement("_global.desc", 1, publish::DescriptionValue("one\r\ntwo")),
              "_global.desc_1 = \"one\\ntwo\";\r\n");
}

// Text that is valid UTF-8 is kept; otherwise it is converted byte by byte from the Windows code
// page, where 0x80 is the euro sign. An encoded surrogate is not valid UTF-8, so its three bytes
// are converted one at a time. LinkValue applies the same conversion.
TEST(ScriptText, TextFromOlderCodePageFilesBecomesUtf8) {
    EXPECT_EQ(publish::AnsiToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");            // already UTF-8
    EXPECT_EQ(publish::AnsiToUtf8("caf\xE9"), "caf\xC3\xA9");                // Latin-1 e acute
    EXPECT_EQ(publish::AnsiToUtf8("\x80"), "\xE2\x82\xAC");                  // euro sign
    EXPECT_EQ(publish::AnsiToUtf8("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");  // 4-byte sequence
    EXPECT_EQ(publish::AnsiToUtf8("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xE2\x82\xAC");  // surrogate
    EXPECT_EQ(publish::LinkValue("http://x/\xE9t\xE9"), "http://x/\xC3\xA9t\xC3\xA9");
}
