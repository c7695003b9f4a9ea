/*
 * Checks how page templates become HTML pages, from single tokens up to files on disk. The text is
 * split into tokens; conditions decide which parts stay, expressions are calculated, and variables
 * are replaced with values escaped for the place where they stand. The table drives this whole
 * path through RenderText, while later tests call the evaluator, the scanner and the escaping
 * directly. The file tests go through Render, which must return false with a reason and leave no
 * new page behind when a template is missing or unreadable.
 */
#include "publish/HtmlTemplateEngine.h"

#include "../../support/ScopedTemp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using publish::CHtmlTemplateEngine;
using publish::EvaluatePageExpression;

namespace {

// Builds a fresh engine with known values. CreatorSite and Creator, which some rows expect, are
// not set here and come from the engine itself. An empty title makes a condition on AlbumTitle
// false.
CHtmlTemplateEngine Engine(const std::string& title = "Summer") {
    CHtmlTemplateEngine engine(nullptr);
    engine.SetVariables();
    engine.SetVariable("AlbumTitle", title);
    engine.SetVariable("MovieWidth", "320");
    engine.SetVariable("MovieHeight", "240");
    engine.SetVariable("MainSWF", "show.swf");
    return engine;
}

// Reads in binary mode so that pages are compared byte for byte.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// The title becomes the value of AlbumTitle, the input is rendered as a template, and the output
// must match completely. The name ends up in the name of the test.
struct PageCase {
    const char* name;
    const char* title;
    const char* input;
    const char* output;
};

class PageTemplateTable : public ::testing::TestWithParam<PageCase> {};

// Each row gets its own engine, so the condition state left by an unbalanced template cannot reach
// another row. In NestedTrue the title is set, so "a" stays; $Nothing is unknown, so "b" is
// dropped and its else gives "c"; then the outer block goes on with "d", which makes "acd".
TEST_P(PageTemplateTable, RendersAsExpected) {
    const PageCase& c = GetParam();
    // The same value is written differently by position. At the start of a URL attribute it is a
    // whole address: "?" and "=" stay, "&" becomes "&amp;" and a blank "%20". After
    // "page.html?title=" it is one component, so "/" and "&" become "%2F" and "%26" too. A
    // javascript: address is replaced with "#", while one with a leading blank becomes a relative
    // address starting with "%20".
    EXPECT_EQ(Engine(c.title).RenderText(c.input), c.output) << c.input;
}

// Division keeps fractions: 7/2*2 is 3.5*2 = 7, while (int)(7/2)*2 cuts 3.5 to 3 and gives 6. In
// 2+3*4-(1+1)/2 the product and the quotient come first, so 2+12-1 = 13. The title in
// ScriptLineBreaksAndSeparators is written as two literals because the "c" would otherwise be read
// as another digit of the hex escape before it. Row names must be unique and made of characters
// that are valid in a test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageTemplateTable,
    ::testing::Values(
        PageCase{"IfWithTitle", "Summer", R"(<ca:if x="$AlbumTitle">A</ca:if><ca:else>B</ca:else>)",
                 "A"},
        PageCase{"ElseWithoutTitle", "", R"(<ca:if x="$AlbumTitle">A</ca:if><ca:else>B</ca:else>)",
                 "B"},
        PageCase{"UnknownVariableIsFalseAndStaysInText", "T",
                 R"(<ca:if test="$Nothing">X</ca:if><ca:else>$Nothing</ca:else>)", "$Nothing"},
        // An inner block inside a false one stays false, and so does its else.
        PageCase{
            "NestedFalse", "",
            R"(<ca:if t="$AlbumTitle">a<ca:if t="$MainSWF">b</ca:if><ca:else>c</ca:else>d</ca:if><ca:else>e</ca:else>)",
            "e"},
        PageCase{
            "NestedTrue", "T",
            R"(<ca:if t="$AlbumTitle">a<ca:if t="$Nothing">b</ca:if><ca:else>c</ca:else>d</ca:if>)",
            "acd"},
        PageCase{"UnbalancedClosersAreIgnored", "T", R"(</ca:if></ca:else>x<ca:other>y)", "xy"},
        PageCase{"ExpressionInAttribute", "T", R"(<embed width="<%=$MovieWidth*2;%>">)",
                 R"(<embed width="640">)"},
        PageCase{"BareNameInExpression", "T", R"(<b w="<%=MovieWidth+20;%>">)", R"(<b w="340">)"},
        PageCase{"IntCast", "T", R"(<i v="<%=(int)(7/2)*2;%>">)", R"(<i v="6">)"},
        PageCase{"NoCast", "T", R"(<i v="<%=7/2*2;%>">)", R"(<i v="7">)"},
        PageCase{"PrecedenceAndParentheses", "T", R"(<i v="<%=2+3*4-(1+1)/2;%>">)",
                 R"(<i v="13">)"},
        PageCase{"ScriptIsOneBlank", "T", "a<% Response.Write(1) %>b", "a b"},
        PageCase{"ExpressionInText", "T", "h=<%=MovieHeight;%>.", "h=240."},
        PageCase{"LongerNameFirst", "T", "$CreatorSite|$Creator",
                 "https://pictavo.example.com/|Pictavo"},
        PageCase{"CommentGetsVariables", "T", "<!-- $MainSWF > -->", "<!-- show.swf > -->"},
        PageCase{"QuotedGreaterThanStaysInTag", "T", R"(<a title="a>b $MainSWF">x</a>)",
                 R"(<a title="a>b show.swf">x</a>)"},
        PageCase{"ParenthesesKeepLessThanInText", "T", "x (a<b) y", "x (a<b) y"},
        // Unreadable expressions give 0; one without its end stays as written.
        PageCase{"BadCharacter", "T", R"(<i v="<%=2+x;%>">)", R"(<i v="0">)"},
        PageCase{"MissingOperand", "T", R"(<i v="<%=2+;%>">)", R"(<i v="0">)"},
        PageCase{"Unbalanced", "T", R"(<i v="<%=(2+3;%>">)", R"(<i v="0">)"},
        PageCase{"Empty", "T", R"(<i v="<%=;%>">)", R"(<i v="0">)"},
        PageCase{"DivisionByZero", "T", R"(<i v="<%=1/0;%>">)", R"(<i v="0">)"},
        PageCase{"Unterminated", "T", R"(<i v="<%=1+1">)", R"(<i v="<%=1+1">)"},
        // A title is text of the page, never markup or an expression.
        PageCase{"TitleIsEscaped", "<script>alert(1)</script>&<%=1+1;%>", "<h1>$AlbumTitle</h1>",
                 "<h1>&lt;script&gt;alert(1)&lt;/script&gt;&amp;&lt;%=1+1;%&gt;</h1>"},
        PageCase{"TitleInAttributeCannotCloseIt", "a\" onload=\"x", R"(<p title="$AlbumTitle">)",
                 R"(<p title="a&quot; onload=&quot;x">)"},
        // Each value is escaped for where it stands.
        PageCase{"ScriptStringKeepsTheAmpersand", "Tom & Jerry",
                 R"x(<script>var t = "$AlbumTitle";</script>)x",
                 R"x(<script>var t = "Tom \u0026 Jerry";</script>)x"},
        PageCase{
            "ScriptStringCannotCloseTheBlock", "</script><b>'x'",
            R"x(<script type="text/javascript">var t = '$AlbumTitle';</script>)x",
            R"x(<script type="text/javascript">var t = '\u003C\u002Fscript\u003E\u003Cb\u003E\u0027x\u0027';</script>)x"},
        PageCase{"ScriptStringAfterAnEscapedQuote", "\"+alert(1)+\"",
                 R"x(<script>s = "a\"$AlbumTitle";</script>)x",
                 R"x(<script>s = "a\"\u0022+alert(1)+\u0022";</script>)x"},
        PageCase{"ScriptLineBreaksAndSeparators",
                 "a\nb\xE2\x80\xA8"
                 "c\\`${x}`",
                 R"x(<SCRIPT>t = `$AlbumTitle`;</SCRIPT>)x",
                 R"x(<SCRIPT>t = `a\u000Ab\u2028c\\\u0060\u0024{x}\u0060`;</SCRIPT>)x"},
        PageCase{"ScriptCodeValueBecomesAString", "1; alert(1)",
                 R"x(<script>var t = $AlbumTitle;</script>)x",
                 R"x(<script>var t = "1; alert(1)";</script>)x"},
        PageCase{"ScriptCodeNumberStaysANumber", "T", R"x(<script>var w = $MovieWidth;</script>)x",
                 R"x(<script>var w = 320;</script>)x"},
        PageCase{"AfterTheScriptBlockTextIsHtmlAgain", "Tom & Jerry",
                 R"x(<script>x = "$AlbumTitle"</script><p>$AlbumTitle</p>)x",
                 R"x(<script>x = "Tom \u0026 Jerry"</script><p>Tom &amp; Jerry</p>)x"},
        PageCase{"UrlAttributeKeepsAnAddress", "T",
                 R"x(<a href="$CreatorSite"><img src=$MainSWF>)x",
                 R"x(<a href="https://pictavo.example.com/"><img src=show.swf>)x"},
        PageCase{"UrlAttributeEncodesBlanksAndQuotes", "my show\".swf?a=1&b=<2>",
                 R"x(<embed src="$AlbumTitle">)x",
                 R"x(<embed src="my%20show%22.swf?a=1&amp;b=%3C2%3E">)x"},
        PageCase{"UrlAttributeBlankBeforeASchemeMakesItRelative", " JavaScript:alert(1)",
                 R"x(<a HREF='$AlbumTitle'><a href="$AlbumTitle">)x",
                 R"x(<a HREF='%20JavaScript:alert(1)'><a href="%20JavaScript:alert(1)">)x"},
        PageCase{"UrlAttributeRefusesAScriptScheme", "javascript:alert(1)",
                 R"x(<a href="$AlbumTitle">)x", R"x(<a href="#">)x"},
        PageCase{"UrlPartIsOneComponent", "Tom & Jerry/../x?y#z",
                 R"x(<a href="page.html?title=$AlbumTitle">)x",
                 R"x(<a href="page.html?title=Tom%20%26%20Jerry%2F..%2Fx%3Fy%23z">)x"},
        PageCase{"SingleQuotedAttribute", "it's \"ok\"", R"x(<p title='$AlbumTitle'>)x",
                 R"x(<p title='it&#39;s &quot;ok&quot;'>)x"},
        PageCase{"UnquotedAttribute", "a b onload=x>", R"x(<p title=$AlbumTitle>)x",
                 R"x(<p title=a&#32;b&#32;onload&#61;x&#62;>)x"},
        PageCase{"AValueIsNeverSubstitutedAgain", "$Creator", "<h1>$AlbumTitle</h1>",
                 "<h1>$Creator</h1>"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PageTemplateEngineTest, ExpressionEvaluator) {
    // An empty result never equals a number, so each of these lines also checks that the
    // expression was accepted.
    EXPECT_EQ(EvaluatePageExpression("1.5*4"), 6.0);
    // The cast binds to the number next to it: 3.9 becomes 3, and adding 0.5 gives 3.5. Cast as a
    // whole, the sum 4.4 would give 4.
    EXPECT_EQ(EvaluatePageExpression(" int 3.9 + float 0.5 "), 3.5);
    EXPECT_EQ(EvaluatePageExpression("INT(9/2)"), 4.0);
    EXPECT_EQ(EvaluatePageExpression("10-4-3"), 3.0);  // left to right
    // From left to right this is 3/3 = 1; grouped from the right it would be 9.
    EXPECT_EQ(EvaluatePageExpression("12/4/3"), 1.0);
    // The evaluator reports unreadable input as no value, which differs from a result of 0.
    // Refused are a second decimal point, a closing parenthesis left over, a cast without an
    // operand, two numbers without an operator, and an unknown name.
    EXPECT_FALSE(EvaluatePageExpression("1..2").has_value());
    EXPECT_FALSE(EvaluatePageExpression("2)").has_value());
    EXPECT_FALSE(EvaluatePageExpression("int").has_value());
    EXPECT_FALSE(EvaluatePageExpression("1 2").has_value());
    EXPECT_FALSE(EvaluatePageExpression("system(1)").has_value());
}

TEST(PageTemplateEngineTest, TokensFollowTheScanRules) {
    const std::string text = "  <ca:if a=\"$X\">t(<)x<%=1;%><% s %><!-- c --><b>";
    std::vector<int> kinds;
    std::vector<std::string> texts;
    std::size_t pos = 0;
    // The scanner gets the position from the caller, which moves on by the length of the token.
    // This works only because tokens cover the text without gaps; an empty token would keep the
    // loop running forever.
    while (auto t = CHtmlTemplateEngine::ScanToken(text, pos)) {
        kinds.push_back(t->kind);
        texts.emplace_back(t->text);
        pos += t->text.size();
    }
    // Kind 2 is text, including the "<" inside parentheses, and 0 is a condition tag. An
    // expression and an ordinary tag share kind 1, while a script block is 4 and a comment 5.
    EXPECT_EQ(kinds, (std::vector<int>{2, 0, 2, 1, 4, 5, 1}));
    EXPECT_EQ(texts, (std::vector<std::string>{"  ", "<ca:if a=\"$X\">", "t(<)x", "<%=1;%>",
                                               "<% s %>", "<!-- c -->", "<b>"}));
    // The name comes back without its dollar sign. The attribute may have any of several names:
    // the templates in this test file use x, t, a and test.
    EXPECT_EQ(CHtmlTemplateEngine::GetConditionVariable("<ca:if test=\"$AlbumTitle\">"),
              "AlbumTitle");
    EXPECT_EQ(CHtmlTemplateEngine::GetConditionVariable("<ca:if>"), "");
    // A tag that runs to the end of the text ends there.
    auto open = CHtmlTemplateEngine::ScanToken("<a href=\"x", 0);
    // Reading through an empty optional is undefined, so the test must stop here if no token came
    // back.
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->text, "<a href=\"x");
}

TEST(PageTemplateEngineTest, RenderWritesUtf8PagesAndRefusesMissingTemplates) {
    testsupport::ScopedTempFolder folder("pictavo-page");
    const std::string htt = folder / "page.htt";
    const std::string page = folder / "page.html";
    // "Café" with é in the old single-byte code page, and ü already in UTF-8.
    std::ofstream(htt, std::ios::binary) << "Caf\xE9 \xC3\xBC <title>$AlbumTitle</title>";
    CHtmlTemplateEngine engine(nullptr);
    EXPECT_TRUE(engine.Render(htt, page));
    // The single byte E9 becomes the pair C3 A9, while the pair C3 BC passes unchanged, so one
    // page may mix both encodings. The title variable stays as written because this engine was
    // given no variables.
    EXPECT_EQ(Read(page), "Caf\xC3\xA9 \xC3\xBC <title>$AlbumTitle</title>");

    CHtmlTemplateEngine second(nullptr);
    std::string why;
    EXPECT_FALSE(second.Render(folder / "missing.htt", folder / "other.html", &why));
    // A missing template must not leave an empty page behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "other.html"));
    // The slash binds tighter than the plus, so the path is put together before it is added to the
    // text.
    EXPECT_EQ(why, "the page template is missing: " + folder / "missing.htt");
}

// Fault: a page that could not be written, or whose template could not be read, counted as
// rendered.
TEST(PageTemplateEngineTest, APageNotWrittenIsAFailureWithItsReason) {
    testsupport::ScopedTempFolder folder("pictavo-page");
    const std::string htt = folder / "page.htt";
    std::ofstream(htt, std::ios::binary) << "<p>$Creator</p>";
    // A folder where the page goes: not even root writes the page there.
    std::filesystem::create_directories(folder / "page.html/inside");
    CHtmlTemplateEngine engine(nullptr);
    std::string why;
    EXPECT_FALSE(engine.Render(htt, folder / "page.html", &why));
    EXPECT_NE(why.find(folder / "page.html"), std::string::npos) << why;
    // The failed attempt must not have cleared away what stood in its place.
    EXPECT_TRUE(std::filesystem::is_directory(folder / "page.html/inside"));

    // A template larger than anything read (sparse: it takes no room).
    std::filesystem::resize_file(htt, 3ull << 30);
    // Cleared so that the reason from the first failure cannot satisfy the check below.
    why.clear();
    EXPECT_FALSE(engine.Render(htt, folder / "other.html", &why));
    EXPECT_NE(why.find("cannot read " + htt), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(folder / "other.html"));
}

// Whatever the value, it cannot leave its context: no character that would end the string,
// attribute or block it stands in survives.
TEST(PageTemplateEngineTest, NoValueBreaksOutOfItsContext) {
    using publish::EscapePageValue;
    using publish::PageValueContext;
    // Each of the ten values is tried in all six contexts, also in those it was not written for,
    // which makes 60 combinations.
    const std::vector<std::string> hostile = {"</script><script>alert(1)</script>",
                                              "\" onmouseover=\"x",
                                              "' onload='x",
                                              "a b=c>d",
                                              "\\\"; alert(1); //",
                                              "line\nbreak\r\xE2\x80\xA9",
                                              "<!-- -->",
                                              "${x}`",
                                              "javascript:alert(1)",
                                              "%zz%41&amp;"};
    struct Rule {
        PageValueContext context;
        std::string forbidden;  // characters that must not appear as they are
    };
    // The ampersand is missing from the lists for text, unquoted attributes and URL starts because
    // the escapes there are themselves written with it, such as "&lt;" or "&#32;". ScriptCode
    // leaves out the double quote because a value that is not a number is wrapped in a pair of
    // them.
    const std::vector<Rule> rules = {
        {PageValueContext::Text, "<>\"'"},
        {PageValueContext::UnquotedAttribute, "<>\"' =`\t\n\r"},
        {PageValueContext::UrlStart, "<>\"' `\n\r"},
        {PageValueContext::UrlPart, "<>\"' `\n\r&/?#:=;"},
        {PageValueContext::ScriptString, "<>\"'`/&\n\r$"},
        {PageValueContext::ScriptCode, "<>'`/&\n\r$"},
    };
    for (const Rule& rule : rules) {
        for (const std::string& value : hostile) {
            const std::string out = EscapePageValue(value, rule.context);
            SCOPED_TRACE(value + " -> " + out);
            EXPECT_EQ(out.find_first_of(rule.forbidden), std::string::npos)
                << static_cast<int>(rule.context);
            if (rule.context == PageValueContext::ScriptString ||
                rule.context == PageValueContext::ScriptCode) {
                // The paragraph separator takes three bytes in UTF-8. It is searched for as a
                // whole, since a character list would also match its single bytes inside other
                // characters.
                EXPECT_EQ(out.find("\xE2\x80\xA9"), std::string::npos);
            }
        }
    }
    // A script value outside a string is one string: quoted at both ends, no quote inside.
    const std::string code = EscapePageValue("\"; alert(1); \"", PageValueContext::ScriptCode);
    // Ensures that the two quotes are separate characters and that size() - 2 below cannot wrap
    // around.
    ASSERT_GE(code.size(), 2u);
    EXPECT_EQ(code.front(), '"');
    EXPECT_EQ(code.back(), '"');
    EXPECT_EQ(code.substr(1, code.size() - 2).find('"'), std::string::npos) << code;
    // Escapes that are already there stay; a lone percent sign is encoded.
    EXPECT_EQ(EscapePageValue("a%20b%zz", PageValueContext::UrlStart), "a%20b%25zz");
    // A complete number goes into script code without quotes, so it stays a number there. "12."
    // has no digit after its point and therefore becomes a string.
    EXPECT_EQ(EscapePageValue("-12.5", PageValueContext::ScriptCode), "-12.5");
    EXPECT_EQ(EscapePageValue("12.", PageValueContext::ScriptCode), "\"12.\"");
}
