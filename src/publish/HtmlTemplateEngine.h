#pragma once

// Turns one page template (.htt) into one HTML page of a template slide show: `$Name`
// variables are substituted, `<ca:if>`/`<ca:else>` blocks kept or dropped, `<%= ... ;%>`
// arithmetic evaluated. Nothing in a page template is ever run: script blocks become a blank.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CThemeTemplateManager;

namespace publish {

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

    // Renders the page template into the page. False, writing nothing, when the template does
    // not exist; true otherwise (a template or page that cannot be read or written gives no
    // page).
    bool Render(const std::string& templatePath, const std::string& pagePath);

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
    // `text` with every "$Name" (or, inside an expression, every bare "Name") replaced by its
    // value; longer names first so that a name never eats the start of a longer one.
    std::string Substitute(std::string text, bool withDollar, bool escape) const;

    CThemeTemplateManager* manager_;
    std::map<std::string, std::string> variables_;
    std::vector<std::string> names_;  // longest first
    std::string output_;
    std::vector<bool> conditions_;
    bool lastIf_ = true;
};

// Arithmetic of page expressions: numbers, + - * / and parentheses, the casts int and float.
// nullopt for an expression that cannot be read (a stray character, a missing operand,
// unbalanced parentheses, an empty text) or whose result is not a finite number.
std::optional<double> EvaluatePageExpression(std::string_view expression);

}  // namespace publish
