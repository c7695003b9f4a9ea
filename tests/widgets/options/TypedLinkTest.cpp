/*
 * Runs typed text through app::CheckTypedLink and compares the resulting address and Ok() with a
 * table, in which an empty address stands for a refusal. Every refusal must also carry a text, and
 * two of those texts are looked at more closely at the end.
 */
#include "widgets/options/TypedLink.h"

#include <gtest/gtest.h>

namespace {

TEST(TypedLinkTest, WebAndMailAddressesOpenAndAHostWithoutSchemeOpensAsHttp) {
    struct Case {
        const char* typed;
        const char* address;  // empty: refused
    };
    const Case cases[] = {
        {"https://example.org/photos", "https://example.org/photos"},
        {"  http://example.org  ", "http://example.org"},
        {"mailto:me@example.org", "mailto:me@example.org"},
        {"www.example.com", "http://www.example.com"},
        {"example.org/photos?id=1#top", "http://example.org/photos?id=1#top"},
        {"www.example.com:8080/x", "http://www.example.com:8080/x"},
        {"", ""},
        {"   ", ""},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"/etc", ""},
        {"localhost", ""},
        {"www.example.com/a b", ""},  // a blank must be percent-encoded
        {".example.com", ""},
    };
    for (const Case& c : cases) {
        const app::TypedLinkCheck check = app::CheckTypedLink(c.typed);
        EXPECT_EQ(check.address, c.address) << "'" << c.typed << "'";
        EXPECT_EQ(check.Ok(), *c.address != '\0') << c.typed;
        // A refusal always says why.
        if (!check.Ok()) {
            EXPECT_FALSE(check.refusal.empty()) << c.typed;
        }
    }
    EXPECT_EQ(app::CheckTypedLink("").refusal, "Please enter a valid URL.");
    // The refusal must quote what was typed.
    EXPECT_NE(app::CheckTypedLink("ftp://x.org").refusal.find("ftp://x.org"), std::string::npos);
}

}  // namespace
