#pragma once

// Turns one page template (.htt) into one HTML page of a template slide show: `$Name`
// variables are substituted, `<ca:if>`/`<ca:else>` blocks kept or dropped, `<%= ... ;%>`
// arithmetic evaluated. Nothing in a page template is ever run: script blocks become a blank.
// Each value is escaped for the place it lands in (HTML text or attribute, URL, JavaScript).

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CThemeTemplateManager;

namespace publish {

// Where a variable's value lands in a page.
enum class PageValueContext {
    Text,               // HTML text, comments and quoted attribute values
    UnquotedAttribute,  // an attribute value without quotes, or a tag or attribute name
    UrlStart,           // the start of a URL attribute (href, src, ...): the whole address
    UrlPart,            // a URL attribute after its start: one component of the address
    ScriptString,       // a quoted string inside a <script> block
    ScriptCode,         // elsewhere inside a <script> block
};

// `value` escaped so that it stays one value of its context: it can neither end the string,
// attribute, tag or script block it is in, nor start markup, script or another address.
std::string EscapePageValue(std::string_view value, PageValueContext context);

// The fixed texts a page may show.
inline constexpr const char* kPageCopyright = "Copyright (C) Qorvex. All rights reserved.";
inline constexpr const char* kPageCreator = "Pictavo";
inline constexpr const char* kPageCreatorSite = "https://pictavo.example.com/";
inline constexpr const char* kPageSponsorSite = "https://qorvex.example.com/";

class CHtmlTemplateEngine {
public:
    enum TokenKind { kCondition = 0, kTag = 1, kText = 2, kScript = 4, kComment = 5 };
    struct Token {
        TokenKind kind;
        std::string_view text;
    };

    // The manager's tree gives the template's values; null gives only the fixed variables.
    explicit CHtmlTemplateEngine(CThemeTemplateManager* manager);

    // Renders the page template into the page. False, with the reason in `why` (lower case, to
    // follow a sentence of the caller's), when the page was not written: the template does not
    // exist or cannot be read (nothing is written then), or the page cannot be written (an older
    // page stays as it was).
    bool Render(const std::string& templatePath, const std::string& pagePath,
                std::string* why = nullptr);

    // The page for a template text, with the variables as they are set now.
    std::string RenderText(std::string_view text);

    // Sets the variables of the table from the template manager.
    void SetVariables();
    void SetVariable(const std::string& name, const std::string& value);

    // The token that starts at `pos`; nullopt at the end of the text.
    static std::optional<Token> ScanToken(std::string_view text, std::size_t pos);
    // The letters of a condition tag's variable name (`<ca:if test="$Name">` gives "Name").
    static std::string GetConditionVariable(std::string_view tag);

private:
    void HandleToken(const Token& token);
    void EmitToken(const Token& token);
    // The variable whose "$Name" starts at text[pos] (the longest that matches), or null.
    const std::string* VariableAt(std::string_view text, std::size_t pos) const;
    // `text` with every "$Name" replaced by its value escaped for where it stands; a value is
    // never looked at again for names.
    std::string SubstituteInText(std::string_view text) const;
    std::string SubstituteInTag(std::string_view text) const;
    std::string SubstituteInScript(std::string_view text);
    // An expression with every bare "Name" replaced by its value, longer names first.
    std::string SubstituteInExpression(std::string text) const;

    CThemeTemplateManager* manager_;
    std::map<std::string, std::string> variables_;
    std::vector<std::string> names_;  // longest first
    std::string output_;
    std::vector<bool> conditions_;
    bool lastIf_ = true;
    // Inside a <script> block: the quote of the string literal the text is in (0: none), and
    // whether the last character was a backslash inside it.
    bool inScript_ = false;
    char scriptQuote_ = 0;
    bool scriptEscape_ = false;
};

// Arithmetic of page expressions: numbers, + - * / and parentheses, the casts int and float.
// nullopt for an expression that cannot be read (a stray character, a missing operand,
// unbalanced parentheses, an empty text) or whose result is not a finite number.
std::optional<double> EvaluatePageExpression(std::string_view expression);

}  // namespace publish
