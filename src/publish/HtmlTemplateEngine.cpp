/*
 * Fills a page template with variable values and writes the result as a UTF-8 page. Render sets
 * the variables and reads the template; RenderText cuts the text into tokens with ScanToken,
 * HandleToken drops what a false condition hides and EmitToken substitutes what is left. How a
 * value is escaped depends on where it stands: in text, in a tag's attribute or in a script. The
 * script and condition state lives in members and runs from token to token, so tokens have to be
 * handled in order. Sums in a tag go through a small tokenizer, an infix-to-postfix step and a
 * stack evaluation.
 */
#include "publish/HtmlTemplateEngine.h"

#include "document/template/ThemeTemplateManager.h"
#include "platform/AtomicFile.h"
#include "platform/MarkupEscape.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace publish {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool StartsWith(std::string_view text, std::size_t pos, std::string_view prefix) {
    return text.substr(pos, prefix.size()) == prefix;
}

// ---- Expressions.

enum class Op { Number, Add, Sub, Mul, Div, Open, Close, Int, Float };

struct ExprToken {
    Op op;
    double value = 0.0;
};

int Precedence(Op op) {
    switch (op) {
        case Op::Add:
        case Op::Sub:
            return 1;
        case Op::Mul:
        case Op::Div:
            return 2;
        case Op::Int:
        case Op::Float:
            return 3;
        default:
            return 0;
    }
}

bool IsCast(Op op) {
    return op == Op::Int || op == Op::Float;
}

// `word` has to be lower case, as just the text is folded. `pos` must not exceed the text's size,
// or the unsigned subtraction wraps.
bool MatchWord(std::string_view text, std::size_t pos, std::string_view word) {
    if (text.size() - pos < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[pos + i])) != word[i]) return false;
    }
    return true;
}

// Splits a sum into tokens, or gives nullopt at the first character that fits none. Blanks are
// dropped. A sign is not part of a number: "-5" becomes Sub and 5.
std::optional<std::vector<ExprToken>> TokenizeExpression(std::string_view text) {
    std::vector<ExprToken> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (IsBlank(c)) {
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            std::size_t end = i;
            int dots = 0;
            while (end < text.size() &&
                   (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) {
                dots += text[end] == '.';
                ++end;
            }
            const std::string number(text.substr(i, end - i));
            if (dots > 1 || number == ".") return std::nullopt;
            tokens.push_back({Op::Number, std::strtod(number.c_str(), nullptr)});
            i = end;
        } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '(' || c == ')') {
            const Op op = c == '+'   ? Op::Add
                          : c == '-' ? Op::Sub
                          : c == '*' ? Op::Mul
                          : c == '/' ? Op::Div
                          : c == '(' ? Op::Open
                                     : Op::Close;
            tokens.push_back({op});
            ++i;
        } else if (MatchWord(text, i, "int")) {
            // No word boundary is asked for: "int3" is the cast and the number 3, the form
            // EmitToken makes of "(int)3".
            tokens.push_back({Op::Int});
            i += 3;
        } else if (MatchWord(text, i, "float")) {
            tokens.push_back({Op::Float});
            i += 5;
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

// Numbers go straight out; operators wait in `ops` until one of equal or lower rank, a closing
// parenthesis or the end releases them. "2+3*4" gives 2 3 4 * +. An unmatched parenthesis gives
// nullopt.
std::optional<std::vector<ExprToken>> InfixToPostfix(const std::vector<ExprToken>& infix) {
    std::vector<ExprToken> out, ops;
    for (const ExprToken& t : infix) {
        switch (t.op) {
            case Op::Number:
                out.push_back(t);
                break;
            case Op::Int:
            case Op::Float:
            case Op::Open:
                // A cast binds to the value that follows: it waits like an open parenthesis.
                ops.push_back(t);
                break;
            case Op::Close: {
                while (!ops.empty() && ops.back().op != Op::Open) {
                    out.push_back(ops.back());
                    ops.pop_back();
                }
                if (ops.empty()) return std::nullopt;
                ops.pop_back();
                break;
            }
            default:
                // The >= makes operators of one rank group from the left: "8-3-2" becomes 8 3 - 2
                // - and gives 3; with > it would give 7.
                while (!ops.empty() && ops.back().op != Op::Open &&
                       Precedence(ops.back().op) >= Precedence(t.op)) {
                    out.push_back(ops.back());
                    ops.pop_back();
                }
                ops.push_back(t);
        }
    }
    while (!ops.empty()) {
        if (ops.back().op == Op::Open) return std::nullopt;
        out.push_back(ops.back());
        ops.pop_back();
    }
    return out;
}

// Operators take their operands off the stack, the right one first. Leftover numbers, as from "1
// 2", or a missing operand, as from "-5", give nullopt.
std::optional<double> EvaluatePostfix(const std::vector<ExprToken>& postfix) {
    std::vector<double> stack;
    for (const ExprToken& t : postfix) {
        if (t.op == Op::Number) {
            stack.push_back(t.value);
        } else if (IsCast(t.op)) {
            if (stack.empty()) return std::nullopt;
            // Toward zero: -2.7 gives -2. Float changes nothing, as values are doubles throughout,
            // so 7/2 is 3.5 without a cast.
            if (t.op == Op::Int) stack.back() = std::trunc(stack.back());
        } else {
            if (stack.size() < 2) return std::nullopt;
            const double right = stack.back();
            stack.pop_back();
            double& left = stack.back();
            switch (t.op) {
                case Op::Add:
                    left += right;
                    break;
                case Op::Sub:
                    left -= right;
                    break;
                case Op::Mul:
                    left *= right;
                    break;
                default:
                    left /= right;
            }
        }
    }
    // A division by zero ends here too: it gives an infinity or NaN, not an error.
    if (stack.size() != 1 || !std::isfinite(stack.back())) return std::nullopt;
    return stack.back();
}

// ---- Escaping by context.

bool IsAsciiAlnum(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

void AppendPercent(std::string& out, unsigned char c) {
    static const char* digits = "0123456789ABCDEF";
    out += '%';
    out += digits[c >> 4];
    out += digits[c & 15];
}

void AppendUnicodeEscape(std::string& out, unsigned code) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", code & 0xFFFFu);
    out += buffer;
}

// Percent-encodes everything but the unreserved characters and, for a whole address, the
// characters that give an address its parts ("%" only where it already starts an escape).
std::string PercentEncode(std::string_view value, bool wholeAddress) {
    static constexpr std::string_view kUnreserved = "-_.~";
    static constexpr std::string_view kStructure = "!*'();:@&=+$,/?#";
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        // Bytes are judged one by one, so a character of several bytes becomes several escapes. As
        // a whole address "a%20b%" gives "a%20b%25"; as a part its first "%" is encoded too,
        // giving "a%2520b%25".
        const bool keep =
            IsAsciiAlnum(c) || kUnreserved.find(static_cast<char>(c)) != std::string_view::npos ||
            (wholeAddress && kStructure.find(static_cast<char>(c)) != std::string_view::npos) ||
            (wholeAddress && c == '%' && i + 2 < value.size() && IsHex(value[i + 1]) &&
             IsHex(value[i + 2]));
        if (keep) {
            out += static_cast<char>(c);
        } else {
            AppendPercent(out, c);
        }
    }
    return out;
}

// The scheme of an address ("javascript" of "javascript:x"), lower case; empty for a
// relative address.
std::string SchemeOf(std::string_view address) {
    std::string scheme;
    for (const char c : address) {
        if (c == ':') return scheme;
        const auto u = static_cast<unsigned char>(c);
        // A scheme starts with a letter, and a blank, "/" or "%" ends the search. "img/a:b" stops
        // at the slash and counts as relative.
        if (!(IsAsciiAlnum(u) || ((c == '+' || c == '-' || c == '.') && !scheme.empty()))) break;
        if (scheme.empty() && !std::isalpha(u)) break;
        scheme += static_cast<char>(std::tolower(u));
    }
    return {};
}

std::string EscapeAttribute(std::string_view value) {
    return platform::EscapeMarkup(value, {.apostrophe = "&#39;"});
}

bool IsPlainNumber(std::string_view value) {
    // The minus is skipped just when something follows it. "-5" and "0.5" pass; "", "-", ".5" and
    // "5." do not.
    std::size_t i = value.size() > 1 && value[0] == '-' ? 1 : 0;
    bool digits = false, dot = false;
    for (; i < value.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(value[i]))) {
            digits = true;
        } else if (value[i] == '.' && !dot && digits) {
            dot = true;
        } else {
            return false;
        }
    }
    return digits && value.back() != '.';
}

std::string EscapeScriptString(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        // U+2028 and U+2029 end a line (and so a string) in older script engines.
        if (c == 0xE2 && i + 2 < value.size() && value[i + 1] == '\x80' &&
            (value[i + 2] == '\xA8' || value[i + 2] == '\xA9')) {
            AppendUnicodeEscape(out, value[i + 2] == '\xA8' ? 0x2028 : 0x2029);
            i += 2;
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&' || c == '/' ||
                   c == '"' || c == '\'' || c == '`' || c == '$') {
            // "</script>" and "<!--" cannot form, nor can a quote end the string or "${"
            // open an expression in a template string.
            AppendUnicodeEscape(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The names arrive from SubstituteInTag in lower case, so the table has to stay lower case too. A
// new address attribute belongs in it, or its value is escaped without a look at the scheme.
bool IsUrlAttribute(std::string_view name) {
    static constexpr std::string_view kNames[] = {
        "href", "src",      "action",   "formaction", "data",     "poster",    "background",
        "cite", "codebase", "longdesc", "usemap",     "manifest", "xlink:href"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// A tag that opens a script block ("<script>", "<script type=...>").
bool OpensScript(std::string_view tag) {
    if (!StartsWithNoCase(tag, "<script") || tag.size() < 8) return false;
    const char next = tag[7];
    return IsBlank(next) || next == '>' || next == '/';
}

// Replaces every occurrence of `from` in `text` by `to`.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    for (std::size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

}  // namespace

// Makes a variable's value fit the place it is put in; the caller picks the context. The value "a
// b" becomes "a&#32;b" without quotes, "a%20b" in an address and a quoted string in script code.
std::string EscapePageValue(std::string_view value, PageValueContext context) {
    switch (context) {
        case PageValueContext::Text:
            return platform::EscapeMarkup(value, {.apostrophe = "&#39;"});
        case PageValueContext::UnquotedAttribute: {
            // Without quotes any blank, quote, "=", "<" or ">" would end the value: only
            // letters, digits and a few marks stay as they are.
            std::string out;
            for (const char ch : value) {
                const auto c = static_cast<unsigned char>(ch);
                if (IsAsciiAlnum(c) || c >= 0x80 || c == '-' || c == '_' || c == '.') {
                    out += ch;
                } else {
                    out += "&#" + std::to_string(c) + ";";
                }
            }
            return out;
        }
        case PageValueContext::UrlStart: {
            // Encoding comes before the scheme test. " javascript:x" turns into "%20javascript:x",
            // in which SchemeOf finds no scheme, and it is written as a relative address.
            const std::string address = PercentEncode(value, true);
            // An address that would run something when followed goes nowhere instead.
            const std::string scheme = SchemeOf(address);
            if (!scheme.empty() && scheme != "http" && scheme != "https" && scheme != "mailto" &&
                scheme != "ftp") {
                return "#";
            }
            return EscapeAttribute(address);
        }
        case PageValueContext::UrlPart:
            // Structure characters are encoded too, so a value put into an address cannot add a
            // folder or a query: "a/b?c" becomes "a%2Fb%3Fc".
            return PercentEncode(value, false);
        case PageValueContext::ScriptString:
            return EscapeScriptString(value);
        case PageValueContext::ScriptCode:
            // A number stays a number; anything else becomes a string, never code.
            if (IsPlainNumber(value)) return std::string(value);
            return "\"" + EscapeScriptString(value) + "\"";
    }
    return {};
}

// Gives nullopt for an empty, malformed or non-finite sum, which EmitToken turns into 0. "(2+3)*4"
// runs through 2 3 + 4 * to 20.
std::optional<double> EvaluatePageExpression(std::string_view expression) {
    const auto tokens = TokenizeExpression(expression);
    if (!tokens || tokens->empty()) return std::nullopt;
    const auto postfix = InfixToPostfix(*tokens);
    if (!postfix) return std::nullopt;
    return EvaluatePostfix(*postfix);
}

CHtmlTemplateEngine::CHtmlTemplateEngine(CThemeTemplateManager* manager) : manager_(manager) {}

// `names_` holds the keys of `variables_` once, longest first, so that VariableAt finds
// "CreatorSite" before "Creator". A known name just gets its new value. An empty name is refused
// because it would match after every "$".
void CHtmlTemplateEngine::SetVariable(const std::string& name, const std::string& value) {
    if (name.empty()) return;
    if (variables_.insert_or_assign(name, value).second) {
        names_.push_back(name);
        std::stable_sort(
            names_.begin(), names_.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    }
}

// Render calls this before it reads the template, so a value the caller set earlier under one of
// these names is overwritten. Without a manager the album's variables are not set here.
void CHtmlTemplateEngine::SetVariables() {
    SetVariable("Copyright", kPageCopyright);
    SetVariable("Encoding", "UTF-8");
    SetVariable("ResourcePath", "res");
    SetVariable("StylePath", "res/styles.css");
    SetVariable("CreatorSite", kPageCreatorSite);
    SetVariable("SponsorSite", kPageSponsorSite);
    SetVariable("Creator", kPageCreator);
    if (!manager_) return;
    CThemeTemplateItem_Root* root = manager_->GetRoot();
    SetVariable("AlbumTitle", root->GetAlbumTitle());
    SetVariable("MovieWidth", std::to_string(root->GetMovieWidth()));
    SetVariable("MovieHeight", std::to_string(root->GetMovieHeight()));
    const std::string swf = root->GetOutputSwfName();
    SetVariable("MainSWF", swf.empty() ? root->GetSwfFile() : swf);
}

bool CHtmlTemplateEngine::Render(const std::string& templatePath, const std::string& pagePath,
                                 std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(templatePath, ec)) {
        return fail("the page template is missing: " + templatePath);
    }
    SetVariables();
    std::string text, error;
    if (!platform::ReadWholeFile(templatePath, text, &error)) {
        return fail(error);
    }
    const std::string page = RenderText(text);
    if (!platform::WriteFileAtomically(pagePath, platform::AnsiToUtf8(page), &error)) {
        return fail(error);
    }
    return true;
}

// Starts with fresh state, so one engine can render several pages. A token has at least one
// character and begins at `pos`, so adding its size brings the loop to the next one.
std::string CHtmlTemplateEngine::RenderText(std::string_view text) {
    // The bottom entry stands for the page outside conditions. HandleToken does not pop it, so
    // back() is valid even with closing tags too many.
    conditions_.assign(1, true);
    lastIf_ = true;
    inScript_ = false;
    scriptQuote_ = 0;
    scriptEscape_ = false;
    output_.clear();
    std::size_t pos = 0;
    while (auto token = ScanToken(text, pos)) {
        HandleToken(*token);
        pos += token->text.size();
    }
    return std::move(output_);
}

// Gives the token at `pos`: a run of blanks, text up to the next "<", or a tag, comment or script
// block. The view points into `text`, which has to outlive it. The end of the text or a zero byte
// ends the page.
std::optional<CHtmlTemplateEngine::Token> CHtmlTemplateEngine::ScanToken(std::string_view text,
                                                                         std::size_t pos) {
    if (pos >= text.size() || text[pos] == '\0') return std::nullopt;
    const std::size_t start = pos;
    auto token = [&](TokenKind kind, std::size_t end) {
        return Token{kind, text.substr(start, std::min(end, text.size()) - start)};
    };
    if (IsBlank(text[pos])) {
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        return token(kText, pos);
    }
    if (text[pos] != '<') {
        while (pos < text.size() && text[pos] != '<') {
            if (text[pos] == '(') {
                // Jumps over a parenthesis, so a "<" inside one does not end the token.
                const std::size_t close = text.find(')', pos + 1);
                pos = close == std::string_view::npos ? text.size() : close;
            }
            ++pos;
        }
        return token(kText, pos);
    }
    TokenKind kind = kTag;
    if (StartsWith(text, pos + 1, "ca:") || StartsWith(text, pos + 1, "/ca")) {
        kind = kCondition;
    } else if (StartsWith(text, pos + 1, "%=")) {
        // Tested before the plain "%", or sums would be taken for script blocks and come out as a
        // blank.
        kind = kTag;
    } else if (StartsWith(text, pos + 1, "%")) {
        kind = kScript;
    } else if (StartsWith(text, pos, "<!--")) {
        const std::size_t end = text.find("-->", pos + 4);
        return token(kComment, end == std::string_view::npos ? text.size() : end + 3);
    }
    ++pos;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '"') {
            // A ">" between double quotes does not close the tag, which lets a sum stand in an
            // attribute value. An unclosed quote takes the rest of the text.
            const std::size_t quote = text.find('"', pos + 1);
            if (quote == std::string_view::npos) return token(kind, text.size());
            pos = quote + 1;
            continue;
        }
        if (c == '>' && (kind != kScript || text[pos - 1] == '%')) return token(kind, pos + 1);
        ++pos;
    }
    return token(kind, pos);
}

std::string CHtmlTemplateEngine::GetConditionVariable(std::string_view tag) {
    const std::size_t quote = tag.find('"');
    if (quote == std::string_view::npos) return {};
    std::string name;
    // Skips the quote and the character behind it, the "$" of "$AlbumTitle", and reads letters up
    // to the first other character. A name that comes out empty is not among the variables, so
    // HandleToken treats it as unset.
    for (std::size_t i = quote + 2; i < tag.size(); ++i) {
        if (!std::isalpha(static_cast<unsigned char>(tag[i]))) break;
        name += tag[i];
    }
    return name;
}

// Keeps a stack of conditions in which an entry is true when its own condition and those around it
// hold. Tokens go out while the top is true; condition tags themselves write nothing.
void CHtmlTemplateEngine::HandleToken(const Token& token) {
    if (token.kind != kCondition) {
        if (conditions_.back()) EmitToken(token);
        return;
    }
    const std::string_view tag = token.text;
    if (tag.find("<ca:if") != std::string_view::npos) {
        const auto it = variables_.find(GetConditionVariable(tag));
        const bool set = it != variables_.end() && !it->second.empty();
        // Pushed also inside a hidden part, so the closing tag has its entry to pop. A variable
        // that is unknown or empty counts as false.
        conditions_.push_back(set && conditions_.back());
    } else if (tag == "<ca:else>") {
        // Depends on the if block closed last, whose closing tag wrote `lastIf_`. In a hidden part
        // the entry is false, whatever `lastIf_` says.
        conditions_.push_back(!lastIf_ && conditions_.back());
    } else if (tag == "</ca:if>") {
        if (conditions_.size() > 1) {
            lastIf_ = conditions_.back();
            conditions_.pop_back();
        }
    } else if (tag == "</ca:else>") {
        if (conditions_.size() > 1) conditions_.pop_back();
    }
}

// Points into `names_`, whose entries may move when SetVariable adds a name. No end of word is
// asked for: "$MovieWidthpx" is MovieWidth followed by "px".
const std::string* CHtmlTemplateEngine::VariableAt(std::string_view text, std::size_t pos) const {
    if (pos >= text.size() || text[pos] != '$') return nullptr;
    const std::string_view rest = text.substr(pos + 1);
    for (const std::string& name : names_) {
        if (rest.substr(0, name.size()) == name) return &name;
    }
    return nullptr;
}

std::string CHtmlTemplateEngine::SubstituteInText(std::string_view text) const {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (const std::string* name = VariableAt(text, i)) {
            out += EscapePageValue(variables_.at(*name), PageValueContext::Text);
            i += name->size() + 1;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Walks the tag as a small state machine to know where a variable stands. In an href, "$A/$B" puts
// A in as UrlStart and B as UrlPart, because `valueStarted` is set by then. In other quoted values
// a variable is escaped as text.
std::string CHtmlTemplateEngine::SubstituteInTag(std::string_view text) const {
    // Where in the tag the scan is: its name, between attributes, an attribute's name, after
    // it (waiting for "="), before its value, inside a quoted or an unquoted value.
    enum class At { TagName, Between, Name, AfterName, BeforeValue, Quoted, Unquoted };
    At at = At::TagName;
    char quote = 0;
    std::string attribute;
    bool valueStarted = false;
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (const std::string* name = VariableAt(text, i)) {
            PageValueContext context = PageValueContext::UnquotedAttribute;
            if (at == At::BeforeValue || at == At::Quoted || at == At::Unquoted) {
                if (IsUrlAttribute(attribute)) {
                    context = valueStarted ? PageValueContext::UrlPart : PageValueContext::UrlStart;
                } else if (at == At::Quoted) {
                    context = PageValueContext::Text;
                }
                if (at == At::BeforeValue) at = At::Unquoted;
            }
            out += EscapePageValue(variables_.at(*name), context);
            valueStarted = true;
            i += name->size() + 1;
            continue;
        }
        const bool blank = IsBlank(c);
        switch (at) {
            case At::TagName:
                if (blank) at = At::Between;
                break;
            case At::Between:
            case At::AfterName:
                if (at == At::AfterName && c == '=') {
                    at = At::BeforeValue;
                    valueStarted = false;
                } else if (!blank && c != '/' && c != '>') {
                    at = At::Name;
                    attribute.assign(
                        1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
                }
                break;
            case At::Name:
                if (c == '=') {
                    at = At::BeforeValue;
                    valueStarted = false;
                } else if (blank) {
                    at = At::AfterName;
                } else if (c == '/' || c == '>') {
                    at = At::Between;
                } else {
                    attribute += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                break;
            case At::BeforeValue:
                if (c == '"' || c == '\'') {
                    at = At::Quoted;
                    quote = c;
                } else if (!blank) {
                    at = At::Unquoted;
                    valueStarted = true;
                }
                break;
            case At::Quoted:
                if (c == quote) {
                    at = At::Between;
                } else {
                    valueStarted = true;
                }
                break;
            case At::Unquoted:
                if (blank || c == '>') at = At::Between;
                break;
        }
        out += c;
        ++i;
    }
    return out;
}

// The quote and escape state is kept in members, because a "<" in a string starts a new token in
// the middle of it. Inside quotes a value is escaped as part of the string; outside, it becomes a
// number or a string with quotes of its own.
std::string CHtmlTemplateEngine::SubstituteInScript(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (const std::string* name = VariableAt(text, i)) {
            out += EscapePageValue(variables_.at(*name), scriptQuote_ != 0
                                                             ? PageValueContext::ScriptString
                                                             : PageValueContext::ScriptCode);
            scriptEscape_ = false;
            i += name->size() + 1;
            continue;
        }
        const char c = text[i];
        if (scriptQuote_ != 0) {
            // The character after a backslash is passed over, so an escaped quote does not close
            // the string.
            if (scriptEscape_) {
                scriptEscape_ = false;
            } else if (c == '\\') {
                scriptEscape_ = true;
            } else if (c == scriptQuote_) {
                scriptQuote_ = 0;
            }
        } else if (c == '"' || c == '\'' || c == '`') {
            scriptQuote_ = c;
        }
        out += c;
        ++i;
    }
    return out;
}

// Replaces names that stand without a "$", longest first. The values go in raw, since the
// expression tokenizer reads them and not the browser.
std::string CHtmlTemplateEngine::SubstituteInExpression(std::string text) const {
    for (const std::string& name : names_) ReplaceAll(text, name, variables_.at(name));
    return text;
}

// Writes a token that no condition hides. Inside a script, what looks like a tag, as the "<" of
// "i<n", is substituted as script text until the closing script tag comes.
void CHtmlTemplateEngine::EmitToken(const Token& token) {
    if (token.kind == kScript) {
        output_ += ' ';
        return;
    }
    std::string text;
    if (inScript_ && StartsWithNoCase(token.text, "</script")) {
        inScript_ = false;
        text = SubstituteInTag(token.text);
    } else if (inScript_) {
        text = SubstituteInScript(token.text);
    } else if (token.kind == kTag) {
        text = SubstituteInTag(token.text);
        if (OpensScript(token.text)) {
            inScript_ = true;
            scriptQuote_ = 0;
            scriptEscape_ = false;
        }
    } else {
        text = SubstituteInText(token.text);
    }
    if (token.kind == kTag) {
        // Works out the sums that the "$" substitution left in the token. With MovieWidth 640,
        // "(int)(MovieWidth*0.5)" becomes "int(640*0.5)" and then 320.
        std::size_t from = 0;
        for (;;) {
            const std::size_t open = text.find("<%=", from);
            if (open == std::string::npos) break;
            const std::size_t close = text.find(";%>", open + 3);
            if (close == std::string::npos) break;
            const std::string found = text.substr(open, close + 3 - open);
            std::string expression = SubstituteInExpression(found.substr(3, found.size() - 6));
            // Without its parentheses the cast waits for the value behind it. In "(int)3" the
            // closing parenthesis would release it before the 3, and the evaluation would fail.
            ReplaceAll(expression, "(int)", "int");
            ReplaceAll(expression, "(float)", "float");
            const std::optional<double> value = EvaluatePageExpression(expression);
            // An expression that cannot be read, or whose value is no integer of a page,
            // gives 0.
            long long n = 0;
            // The range test keeps the conversion defined; it cuts toward zero, so 12.7 gives 12.
            if (value && std::fabs(*value) < 2147483648.0) n = static_cast<long long>(*value);
            const std::string result = std::to_string(n);
            // Equal sums elsewhere in the token are replaced at the same time; the search goes on
            // behind the result.
            ReplaceAll(text, found, result);
            from = open + result.size();
        }
    }
    output_ += text;
}

}  // namespace publish
