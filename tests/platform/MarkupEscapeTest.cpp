#include "platform/MarkupEscape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The XML rules (control characters, UTF-8) are covered by the XML writer's tests; these are
// the plain rules the HTML page and the theme catalogue rely on.
TEST(MarkupEscapeTest, PlainRulesTouchOnlyMarkupCharacters) {
    struct Case {
        std::string in;
        std::string apostrophe;
        std::string out;
    };
    const Case cases[] = {
        {"a&b<c>d\"e", "'", "a&amp;b&lt;c&gt;d&quot;e"},
        {"it's", "'", "it's"},
        {"it's", "&#39;", "it&#39;s"},
        {"&amp;", "'", "&amp;amp;"},
        {std::string("line\r\n\ttab\x01\x7F"), "'", std::string("line\r\n\ttab\x01\x7F")},
        {"bad\xFF\xC3", "'", "bad\xFF\xC3"},
        {"", "'", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::EscapeMarkup(c.in, {.apostrophe = c.apostrophe}), c.out) << c.in;
    }
}

}  // namespace
