#include "publish/HtmlTemplateEngine.h"

#include "../../support/ScopedTemp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using publish::CHtmlTemplateEngine;
using publish::EvaluatePageExpression;

namespace {

CHtmlTemplateEngine Engine(const std::string& title = "Summer") {
    CHtmlTemplateEngine engine(nullptr);
    engine.SetVariables();
    engine.SetVariable("AlbumTitle", title);
    engine.SetVariable("MovieWidth", "320");
    engine.SetVariable("MovieHeight", "240");
    engine.SetVariable("MainSWF", "show.swf");
    return engine;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

struct PageCase {
    const char* name;
    const char* title;
    const char* input;
    const char* output;
};

class PageTemplateTable : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageTemplateTable, RendersAsExpected) {
    const PageCase& c = GetParam();
    EXPECT_EQ(Engine(c.title).RenderText(c.input), c.output) << c.input;
}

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
                 R"(<p title="a&quot; onload=&quot;x">)"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PageTemplateEngineTest, ExpressionEvaluator) {
    EXPECT_EQ(EvaluatePageExpression("1.5*4"), 6.0);
    EXPECT_EQ(EvaluatePageExpression(" int 3.9 + float 0.5 "), 3.5);
    EXPECT_EQ(EvaluatePageExpression("INT(9/2)"), 4.0);
    EXPECT_EQ(EvaluatePageExpression("10-4-3"), 3.0);  // left to right
    EXPECT_EQ(EvaluatePageExpression("12/4/3"), 1.0);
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
    while (auto t = CHtmlTemplateEngine::ScanToken(text, pos)) {
        kinds.push_back(t->kind);
        texts.emplace_back(t->text);
        pos += t->text.size();
    }
    EXPECT_EQ(kinds, (std::vector<int>{2, 0, 2, 1, 4, 5, 1}));
    EXPECT_EQ(texts, (std::vector<std::string>{"  ", "<ca:if a=\"$X\">", "t(<)x", "<%=1;%>",
                                               "<% s %>", "<!-- c -->", "<b>"}));
    EXPECT_EQ(CHtmlTemplateEngine::GetConditionVariable("<ca:if test=\"$AlbumTitle\">"),
              "AlbumTitle");
    EXPECT_EQ(CHtmlTemplateEngine::GetConditionVariable("<ca:if>"), "");
    // A tag that runs to the end of the text ends there.
    auto open = CHtmlTemplateEngine::ScanToken("<a href=\"x", 0);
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
    EXPECT_EQ(Read(page), "Caf\xC3\xA9 \xC3\xBC <title>$AlbumTitle</title>");

    CHtmlTemplateEngine second(nullptr);
    EXPECT_FALSE(second.Render(folder / "missing.htt", folder / "other.html"));
    EXPECT_FALSE(std::filesystem::exists(folder / "other.html"));
}
