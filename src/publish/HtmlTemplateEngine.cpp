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

bool MatchWord(std::string_view text, std::size_t pos, std::string_view word) {
    if (text.size() - pos < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[pos + i])) != word[i]) return false;
    }
    return true;
}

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

std::optional<double> EvaluatePostfix(const std::vector<ExprToken>& postfix) {
    std::vector<double> stack;
    for (const ExprToken& t : postfix) {
        if (t.op == Op::Number) {
            stack.push_back(t.value);
        } else if (IsCast(t.op)) {
            if (stack.empty()) return std::nullopt;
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
    if (stack.size() != 1 || !std::isfinite(stack.back())) return std::nullopt;
    return stack.back();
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

std::optional<double> EvaluatePageExpression(std::string_view expression) {
    const auto tokens = TokenizeExpression(expression);
    if (!tokens || tokens->empty()) return std::nullopt;
    const auto postfix = InfixToPostfix(*tokens);
    if (!postfix) return std::nullopt;
    return EvaluatePostfix(*postfix);
}

CHtmlTemplateEngine::CHtmlTemplateEngine(CThemeTemplateManager* manager) : manager_(manager) {}

void CHtmlTemplateEngine::SetVariable(const std::string& name, const std::string& value) {
    if (name.empty()) return;
    if (variables_.insert_or_assign(name, value).second) {
        names_.push_back(name);
        std::stable_sort(
            names_.begin(), names_.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    }
}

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

bool CHtmlTemplateEngine::Render(const std::string& templatePath, const std::string& pagePath) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(templatePath, ec)) return false;
    SetVariables();
    std::string text;
    if (!platform::ReadWholeFile(templatePath, text)) return true;
    const std::string page = RenderText(text);
    platform::WriteFileAtomically(pagePath, platform::AnsiToUtf8(page));
    return true;
}

std::string CHtmlTemplateEngine::RenderText(std::string_view text) {
    conditions_.assign(1, true);
    lastIf_ = true;
    output_.clear();
    std::size_t pos = 0;
    while (auto token = ScanToken(text, pos)) {
        HandleToken(*token);
        pos += token->text.size();
    }
    return std::move(output_);
}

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
    for (std::size_t i = quote + 2; i < tag.size(); ++i) {
        if (!std::isalpha(static_cast<unsigned char>(tag[i]))) break;
        name += tag[i];
    }
    return name;
}

void CHtmlTemplateEngine::HandleToken(const Token& token) {
    if (token.kind != kCondition) {
        if (conditions_.back()) EmitToken(token);
        return;
    }
    const std::string_view tag = token.text;
    if (tag.find("<ca:if") != std::string_view::npos) {
        const auto it = variables_.find(GetConditionVariable(tag));
        const bool set = it != variables_.end() && !it->second.empty();
        conditions_.push_back(set && conditions_.back());
    } else if (tag == "<ca:else>") {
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

std::string CHtmlTemplateEngine::Substitute(std::string text, bool withDollar, bool escape) const {
    for (const std::string& name : names_) {
        const std::string& value = variables_.at(name);
        const std::string shown = escape ? platform::EscapeMarkup(value) : value;
        ReplaceAll(text, withDollar ? "$" + name : name, shown);
    }
    return text;
}

void CHtmlTemplateEngine::EmitToken(const Token& token) {
    if (token.kind == kScript) {
        output_ += ' ';
        return;
    }
    // Values are text of the page: escaped, so a title cannot add markup or an expression.
    std::string text(token.text);
    if (text.find('$') != std::string::npos) text = Substitute(std::move(text), true, true);
    if (token.kind == kTag) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t open = text.find("<%=", from);
            if (open == std::string::npos) break;
            const std::size_t close = text.find(";%>", open + 3);
            if (close == std::string::npos) break;
            const std::string found = text.substr(open, close + 3 - open);
            std::string expression = Substitute(found.substr(3, found.size() - 6), false, false);
            ReplaceAll(expression, "(int)", "int");
            ReplaceAll(expression, "(float)", "float");
            const std::optional<double> value = EvaluatePageExpression(expression);
            // An expression that cannot be read, or whose value is no integer of a page,
            // gives 0.
            long long n = 0;
            if (value && std::fabs(*value) < 2147483648.0) n = static_cast<long long>(*value);
            const std::string result = std::to_string(n);
            ReplaceAll(text, found, result);
            from = open + result.size();
        }
    }
    output_ += text;
}

}  // namespace publish
