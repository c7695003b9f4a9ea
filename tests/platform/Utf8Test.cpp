/*
 * Checks UTF-8 measuring and writing against fixed byte strings. Malformed input must measure 0,
 * and code points appended to a string must match the expected bytes and then pass the same length
 * check.
 */
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Test, SequenceLengthAcceptsOnlyWellFormedSequences) {
    struct Case {
        std::string text;
        // Bytes in the sequence at offset 0; 0 means that no well-formed sequence starts there.
        std::size_t length;
    };
    const Case cases[] = {
        {"a", 1},
        {"\xC3\xA9", 2},
        {"\xE2\x82\xAC", 3},
        {"\xEF\xBF\xBF", 3},  // a noncharacter is still UTF-8
        {"\xF0\x9F\x98\x80", 4},
        {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF
        {"\x80", 0},              // stray continuation byte
        {"\xC3", 0},              // cut off
        {"\xC3(", 0},             // no continuation byte
        {"\xC0\xAF", 0},          // overlong '/'
        {"\xE0\x80\xAF", 0},      // overlong '/'
        {"\xED\xA0\x80", 0},      // surrogate
        {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
        {"\xFF", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::Utf8SequenceLength(c.text, 0), c.length) << c.text;
    }
}

TEST(Utf8Test, AppendUtf8WritesEachLengthOfSequence) {
    const std::pair<char32_t, std::string> cases[] = {
        {U'A', "A"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& [cp, utf8] : cases) {
        // Starting from a non-empty string shows that the bytes go after the existing text and do
        // not replace it.
        std::string out = "x";
        platform::AppendUtf8(out, cp);
        EXPECT_EQ(out, "x" + utf8) << static_cast<unsigned long>(cp);
        EXPECT_EQ(platform::Utf8SequenceLength(utf8, 0), utf8.size());
    }
}

}  // namespace
