/*
 * Builds a syntax tree from the token list by recursive descent, roughly one method per grammar
 * level. Statements are chosen by their first token. Expressions descend from comma lists through
 * assignment, conditional, binary and unary operators to primary terms, and start again from the
 * top inside brackets. The methods share a cursor into the tokens and a depth counter that bounds
 * the recursion; they look ahead with Peek and consume with Next. The first error throws and ends
 * the parse, with no attempt to recover.
 */
#include "swf/actionscript/Parser.h"

#include <set>
#include <string_view>

namespace swf::actionscript {
namespace {

// Nesting beyond this is refused so that parsing and code generation cannot exhaust the stack.
constexpr int kMaxDepth = 400;

// Words that cannot name a variable, function or parameter. They stay legal as member names and
// object keys, which are read without this check. Since undefined is listed, it parses as a
// constant and cannot be declared.
const std::set<std::string_view> kKeywords{
    "break",  "case",     "continue",  "default",   "delete",     "do",     "else",
    "for",    "function", "if",        "in",        "instanceof", "new",    "return",
    "switch", "this",     "typeof",    "var",       "void",       "while",  "true",
    "false",  "null",     "undefined", "with",      "try",        "catch",  "finally",
    "throw",  "class",    "extends",   "interface", "implements", "import", "super",
};

// A subset of kKeywords. It is tested before the general check where a statement or a primary
// expression starts, so that these words get the more specific message.
const std::set<std::string_view> kUnsupported{
    "with",    "try",       "catch",      "finally", "throw", "class",
    "extends", "interface", "implements", "import",  "super",
};

// Higher numbers bind tighter, and 0 means the token is no binary operator, which ends a chain of
// operands. In a | b == c the == (6) beats the | (3), giving a | (b == c).
int BinaryPrecedence(std::string_view op) {
    if (op == "||") return 1;
    if (op == "&&") return 2;
    if (op == "|") return 3;
    if (op == "^") return 4;
    if (op == "&") return 5;
    if (op == "==" || op == "!=" || op == "===" || op == "!==") return 6;
    if (op == "<" || op == ">" || op == "<=" || op == ">=" || op == "instanceof") return 7;
    if (op == "<<" || op == ">>" || op == ">>>") return 8;
    if (op == "+" || op == "-") return 9;
    if (op == "*" || op == "/" || op == "%") return 10;
    return 0;
}

bool IsAssignOp(std::string_view op) {
    return op == "=" || op == "+=" || op == "-=" || op == "*=" || op == "/=" || op == "%=" ||
           op == "<<=" || op == ">>=" || op == ">>>=" || op == "&=" || op == "|=" || op == "^=";
}

class Parser {
public:
    // Keeps a reference, so the token list must outlive the parser and stay unchanged. It must not
    // be empty, because Peek falls back on its last element.
    explicit Parser(const std::vector<Token>& tokens) : tokens_(tokens) {}

    std::vector<StmtPtr> Program() {
        std::vector<StmtPtr> out;
        SkipFileEnds();
        while (!AtEnd()) {
            out.push_back(Statement());
            // End tokens between files are skipped here, between top-level statements, and nowhere
            // else. A block or expression still open at the end of its file is therefore an error
            // and cannot run on into the next file.
            SkipFileEnds();
        }
        return out;
    }

private:
    // Holds the depth counter up for as long as the enclosing call runs. Parentheses cost two
    // levels, one in Assignment and one in Unary, so a statement made of a name in n pairs reaches
    // 2n + 3: 198 pairs give 399 and pass, 199 give 401 and are refused.
    class DepthGuard {
    public:
        DepthGuard(Parser& p, int amount = 1) : p_(p), amount_(amount) {
            p_.depth_ += amount_;
            // When this throws, the destructor does not run and depth_ stays raised. That has no
            // effect, since the exception abandons the whole parse.
            if (p_.depth_ > kMaxDepth) p_.Fail(p_.Peek().pos, "nesting too deep");
        }
        ~DepthGuard() { p_.depth_ -= amount_; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        Parser& p_;
        int amount_;
    };

    // ---- token helpers ----
    const Token& Peek(std::size_t ahead = 0) const {
        // Looking beyond the list yields the last token, an End, so callers can look ahead without
        // checking bounds.
        const std::size_t i = pos_ + ahead;
        return i < tokens_.size() ? tokens_[i] : tokens_.back();
    }
    // A file boundary inside the program reads as a line break (the End token of every
    // file but the last is skipped between statements).
    bool AtEnd() const { return Peek().kind == TokenKind::End && pos_ + 1 >= tokens_.size(); }
    void SkipFileEnds() {
        while (Peek().kind == TokenKind::End && pos_ + 1 < tokens_.size()) ++pos_;
    }
    // The reference points into the token list, not at the cursor, so callers may go on using it
    // after consuming further tokens. The cursor stops at the size of the list.
    const Token& Next() {
        const Token& t = Peek();
        if (pos_ < tokens_.size()) ++pos_;
        return t;
    }
    bool IsPunct(std::string_view p, std::size_t ahead = 0) const {
        return Peek(ahead).kind == TokenKind::Punctuator && Peek(ahead).text == p;
    }
    bool IsWord(std::string_view w, std::size_t ahead = 0) const {
        return Peek(ahead).kind == TokenKind::Identifier && Peek(ahead).text == w;
    }
    bool AcceptPunct(std::string_view p) {
        if (!IsPunct(p)) return false;
        Next();
        return true;
    }
    [[noreturn]] void Fail(const SourcePosition& pos, std::string message) const {
        throw CompileFailure{pos, std::move(message)};
    }
    static std::string Describe(const Token& t) {
        switch (t.kind) {
            case TokenKind::End:
                return "end of file";
            case TokenKind::Number:
                return "number";
            case TokenKind::String:
                return "string";
            default:
                return "'" + t.text + "'";
        }
    }
    [[noreturn]] void Unexpected(const std::string& wanted) const {
        const Token& t = Peek();
        Fail(t.pos, "expected " + wanted + " but found " + Describe(t));
    }
    void ExpectPunct(std::string_view p) {
        if (!AcceptPunct(p)) Unexpected("'" + std::string(p) + "'");
    }
    // The parameter is the wording for the error message, as in "expected a variable name but
    // found number".
    std::string Identifier(const std::string& what) {
        const Token& t = Peek();
        if (t.kind != TokenKind::Identifier) Unexpected(what);
        if (kKeywords.contains(t.text)) Fail(t.pos, "'" + t.text + "' is a reserved word");
        return Next().text;
    }
    // A statement ends with ';', or before '}', the end of a file or a line break.
    void EndOfStatement() {
        if (AcceptPunct(";")) return;
        // These tokens are only looked at and stay in place for the caller. A line break counts
        // only where the expression has already stopped: a next line that opens with ( or [ still
        // continues it.
        if (IsPunct("}") || Peek().kind == TokenKind::End || Peek().newlineBefore) return;
        Unexpected("';'");
    }

    // ---- statements ----
    StmtPtr Statement() {
        // Nested blocks, loop bodies and function bodies all recurse through here, so this one
        // guard covers them.
        DepthGuard guard(*this);
        const Token& t = Peek();
        // Reached when a body is missing, as in if (x) at the end of a file.
        if (t.kind == TokenKind::End) Unexpected("a statement");
        if (t.kind == TokenKind::Punctuator) {
            // A brace at the start of a statement opens a block, so an object literal there has to
            // be put in parentheses.
            if (t.text == "{") return Block();
            if (t.text == ";") {
                Next();
                return std::make_unique<Stmt>(StmtKind::Empty, t.pos);
            }
        }
        if (t.kind == TokenKind::Identifier) {
            if (kUnsupported.contains(t.text)) {
                Fail(t.pos, "'" + t.text + "' is not supported in Flash Player 6 ActionScript");
            }
            if (t.text == "var") {
                auto s = VarStatement();
                EndOfStatement();
                return s;
            }
            // Without a name after it, the word falls through to the expression path and becomes a
            // function literal. A declaration ends at its brace and needs no semicolon or line
            // break after it.
            if (t.text == "function" && Peek(1).kind == TokenKind::Identifier) {
                auto s = std::make_unique<Stmt>(StmtKind::Function, t.pos);
                Next();
                s->function = Function(true);
                return s;
            }
            if (t.text == "if") return IfStatement();
            if (t.text == "while") return WhileStatement();
            if (t.text == "do") return DoStatement();
            if (t.text == "for") return ForStatement();
            if (t.text == "switch") return SwitchStatement();
            if (t.text == "break" || t.text == "continue") {
                auto s = std::make_unique<Stmt>(
                    t.text == "break" ? StmtKind::Break : StmtKind::Continue, t.pos);
                Next();
                // A name on the same line would be a label. On the next line it starts a new
                // statement.
                if (Peek().kind == TokenKind::Identifier && !Peek().newlineBefore) {
                    Fail(Peek().pos, "labels are not supported");
                }
                EndOfStatement();
                return s;
            }
            if (t.text == "return") {
                auto s = std::make_unique<Stmt>(StmtKind::Return, t.pos);
                Next();
                // A line break right after return ends the statement, so a value on the next line
                // becomes a separate statement and is not returned.
                if (!IsPunct(";") && !IsPunct("}") && Peek().kind != TokenKind::End &&
                    !Peek().newlineBefore) {
                    s->expr = Expression();
                }
                EndOfStatement();
                return s;
            }
            if (t.text == "else" || t.text == "case" || t.text == "default") {
                Fail(t.pos, "unexpected '" + t.text + "'");
            }
        }
        auto s = std::make_unique<Stmt>(StmtKind::Expression, t.pos);
        s->expr = Expression();
        EndOfStatement();
        return s;
    }

    StmtPtr Block() {
        auto s = std::make_unique<Stmt>(StmtKind::Block, Peek().pos);
        ExpectPunct("{");
        while (!IsPunct("}")) {
            // Tested here so that the error names the missing brace; Statement would ask for "a
            // statement" instead.
            if (Peek().kind == TokenKind::End) Unexpected("'}'");
            s->list.push_back(Statement());
        }
        Next();
        return s;
    }

    // Leaves the terminator to the caller: a plain declaration may end at a line break, while a
    // for header insists on ';'.
    StmtPtr VarStatement() {
        auto s = std::make_unique<Stmt>(StmtKind::Var, Next().pos);
        do {
            VarDecl d;
            d.pos = Peek().pos;
            d.name = Identifier("a variable name");
            // Assignment, not Expression, because the comma in var a = 1, b = 2 separates
            // declarations.
            if (AcceptPunct("=")) d.init = Assignment();
            s->vars.push_back(std::move(d));
        } while (AcceptPunct(","));
        return s;
    }

    ExprPtr Condition() {
        ExpectPunct("(");
        auto e = Expression();
        ExpectPunct(")");
        return e;
    }

    StmtPtr IfStatement() {
        auto s = std::make_unique<Stmt>(StmtKind::If, Next().pos);
        s->expr = Condition();
        s->body = Statement();
        // Nested ifs are parsed by the Statement call above, which takes the first else it meets.
        // So in if (a) if (b) x; else y; the else belongs to if (b).
        if (IsWord("else")) {
            Next();
            s->elseBody = Statement();
        }
        return s;
    }

    StmtPtr WhileStatement() {
        auto s = std::make_unique<Stmt>(StmtKind::While, Next().pos);
        s->expr = Condition();
        s->body = Statement();
        return s;
    }

    StmtPtr DoStatement() {
        auto s = std::make_unique<Stmt>(StmtKind::DoWhile, Next().pos);
        s->body = Statement();
        if (!IsWord("while")) Unexpected("'while'");
        Next();
        s->expr = Condition();
        // The semicolon is optional even without a line break, so another statement may follow the
        // condition on the same line.
        AcceptPunct(";");
        return s;
    }

    StmtPtr ForStatement() {
        const SourcePosition pos = Next().pos;
        ExpectPunct("(");
        // for ([var] name in object)
        const bool declared = IsWord("var");
        // Two tokens decide the form before anything is consumed. In for (var k in o) the name is
        // at offset 1 and "in" at 2; in for (k in o) they are at 0 and 1.
        const std::size_t nameAt = declared ? 1 : 0;
        if (Peek(nameAt).kind == TokenKind::Identifier && IsWord("in", nameAt + 1)) {
            auto s = std::make_unique<Stmt>(StmtKind::ForIn, pos);
            if (declared) Next();
            s->flag = declared;
            s->name = Identifier("a variable name");
            Next();  // in
            s->expr = Expression();
            ExpectPunct(")");
            s->body = Statement();
            return s;
        }
        auto s = std::make_unique<Stmt>(StmtKind::For, pos);
        // An omitted part of the header leaves its field unset, so for (;;) sets neither init,
        // expr nor update.
        if (!IsPunct(";")) {
            if (declared) {
                s->init = VarStatement();
            } else {
                s->init = std::make_unique<Stmt>(StmtKind::Expression, Peek().pos);
                s->init->expr = Expression();
            }
        }
        // "in" is no binary operator here, so an expression stops in front of it. for (a.b in o)
        // therefore gets this far and receives a clearer message than a missing ';'.
        if (IsWord("in")) Fail(Peek().pos, "for...in needs a variable name before 'in'");
        ExpectPunct(";");
        if (!IsPunct(";")) s->expr = Expression();
        ExpectPunct(";");
        if (!IsPunct(")")) s->update = Expression();
        ExpectPunct(")");
        s->body = Statement();
        return s;
    }

    // Cases are kept in source order, with default at its own place among them, marked by having
    // no test.
    StmtPtr SwitchStatement() {
        auto s = std::make_unique<Stmt>(StmtKind::Switch, Next().pos);
        s->expr = Condition();
        ExpectPunct("{");
        bool sawDefault = false;
        while (!AcceptPunct("}")) {
            SwitchCase c;
            c.pos = Peek().pos;
            if (IsWord("case")) {
                Next();
                c.test = Expression();
            } else if (IsWord("default")) {
                if (sawDefault) Fail(c.pos, "more than one default in a switch");
                sawDefault = true;
                Next();
            } else {
                Unexpected("'case', 'default' or '}'");
            }
            ExpectPunct(":");
            // A body runs to the next label or the closing brace. In case 1: case 2: f(); the
            // first case gets an empty body and the second holds the call, so the list order must
            // be kept for fall-through to work.
            while (!IsWord("case") && !IsWord("default") && !IsPunct("}")) {
                if (Peek().kind == TokenKind::End) Unexpected("'}'");
                c.body.push_back(Statement());
            }
            s->cases.push_back(std::move(c));
        }
        return s;
    }

    // After the word "function": [name] (params) { body }.
    std::unique_ptr<FunctionNode> Function(bool named) {
        auto f = std::make_unique<FunctionNode>();
        f->pos = Peek().pos;
        if (named || Peek().kind == TokenKind::Identifier) f->name = Identifier("a function name");
        ExpectPunct("(");
        if (!IsPunct(")")) {
            do {
                const SourcePosition at = Peek().pos;
                std::string param = Identifier("a parameter name");
                // Checked before the name is added, so the error points at the second occurrence.
                for (const auto& p : f->params) {
                    if (p == param) Fail(at, "duplicate parameter '" + param + "'");
                }
                f->params.push_back(std::move(param));
            } while (AcceptPunct(","));
        }
        ExpectPunct(")");
        ExpectPunct("{");
        while (!AcceptPunct("}")) {
            if (Peek().kind == TokenKind::End) Unexpected("'}'");
            f->body.push_back(Statement());
        }
        return f;
    }

    // ---- expressions ----
    ExprPtr Expression() {
        auto first = Assignment();
        // A single expression is returned as it is; a Sequence node appears only when there is a
        // comma.
        if (!IsPunct(",")) return first;
        auto seq = std::make_unique<Expr>(ExprKind::Sequence, first->pos);
        seq->list.push_back(std::move(first));
        while (AcceptPunct(",")) seq->list.push_back(Assignment());
        return seq;
    }

    // this is stored as an Identifier node, so it has to be ruled out by its text. Calls and
    // literals are no targets either, so f() = 1 is refused.
    static bool IsTarget(const Expr& e) {
        return (e.kind == ExprKind::Identifier && e.text != "this") || e.kind == ExprKind::Member ||
               e.kind == ExprKind::Index;
    }

    // The left side is parsed as an ordinary expression first and checked once an assignment
    // operator turns up, which saves looking ahead for one.
    ExprPtr Assignment() {
        DepthGuard guard(*this);
        auto left = Conditional();
        if (Peek().kind == TokenKind::Punctuator && IsAssignOp(Peek().text)) {
            const Token& op = Next();
            if (!IsTarget(*left)) Fail(op.pos, "cannot assign to this expression");
            auto e = std::make_unique<Expr>(ExprKind::Assign, op.pos);
            e->text = op.text;
            e->a = std::move(left);
            // Recursing on the right makes assignment group from the right: a = b = 3 becomes a =
            // (b = 3).
            e->b = Assignment();
            return e;
        }
        return left;
    }

    ExprPtr Conditional() {
        auto cond = Binary(1);
        if (!IsPunct("?")) return cond;
        auto e = std::make_unique<Expr>(ExprKind::Conditional, Next().pos);
        e->a = std::move(cond);
        // Both branches are full assignments, so a ? b : c ? d : e groups as a ? b : (c ? d : e),
        // and a comma needs parentheses.
        e->b = Assignment();
        ExpectPunct(":");
        e->c = Assignment();
        return e;
    }

    int PeekBinary() const {
        const Token& t = Peek();
        if (t.kind == TokenKind::Punctuator) return BinaryPrecedence(t.text);
        // instanceof arrives as an identifier token, so it is matched here and given the rank of <
        // and >.
        if (t.kind == TokenKind::Identifier && t.text == "instanceof") return 7;
        return 0;
    }

    // Precedence climbing: reads an operand, then folds in operators that bind at least as tightly
    // as minPrecedence. The right side is parsed one level higher, so equal operators group from
    // the left. For a - b - c, Binary(10) returns just b, the node a - b becomes the new left
    // side, and c joins it on the next round. For 1 + 2 * 3, Binary(10) takes 2 * 3 whole.
    ExprPtr Binary(int minPrecedence) {
        auto left = Unary();
        int chain = 0;
        for (int prec = PeekBinary(); prec >= minPrecedence && prec > 0; prec = PeekBinary()) {
            const Token& op = Next();
            depth_ += 1;  // a left-leaning chain nests as deeply as a parenthesised one
            ++chain;
            if (depth_ > kMaxDepth) Fail(op.pos, "nesting too deep");
            // (a failure abandons the parser, so the depth is not restored on that path)
            ExprPtr right = Binary(prec + 1);
            // && and || get their own node kind because, by the language's rules, the right side
            // is evaluated only when the left does not settle the result.
            const bool logical = op.text == "&&" || op.text == "||";
            auto e = std::make_unique<Expr>(logical ? ExprKind::Logical : ExprKind::Binary, op.pos);
            e->text = op.text;
            e->a = std::move(left);
            e->b = std::move(right);
            left = std::move(e);
        }
        // Gives back the levels this chain added, so that sibling expressions start from the same
        // depth.
        depth_ -= chain;
        return left;
    }

    // Prefix operators recurse into this method, so they stack and bind tighter than binary ones:
    // !a == b is (!a) == b. A minus before a number stays a Unary node and is not folded into the
    // literal.
    ExprPtr Unary() {
        DepthGuard guard(*this);
        const Token& t = Peek();
        const bool punct = t.kind == TokenKind::Punctuator;
        if ((punct && (t.text == "!" || t.text == "~" || t.text == "-" || t.text == "+")) ||
            (t.kind == TokenKind::Identifier &&
             (t.text == "typeof" || t.text == "void" || t.text == "delete"))) {
            Next();
            auto e = std::make_unique<Expr>(ExprKind::Unary, t.pos);
            e->text = t.text;
            e->a = Unary();
            // Tested on the parsed operand, so delete a.b and delete a[0] pass while delete f()
            // fails.
            if (t.text == "delete" && e->a->kind != ExprKind::Identifier &&
                e->a->kind != ExprKind::Member && e->a->kind != ExprKind::Index) {
                Fail(t.pos, "delete needs a variable or a member");
            }
            return e;
        }
        if (punct && (t.text == "++" || t.text == "--")) {
            Next();
            auto e = std::make_unique<Expr>(ExprKind::Update, t.pos);
            e->text = t.text;
            // Marks the prefix form; Postfix builds the same kind of node without setting the
            // flag.
            e->flag = true;
            e->a = Unary();
            if (!IsTarget(*e->a)) Fail(t.pos, "'" + t.text + "' needs a variable or a member");
            return e;
        }
        return Postfix();
    }

    ExprPtr Postfix() {
        auto e = LeftHandSide();
        // An operator on a new line belongs to what follows: a, then ++b on the next line, reads
        // as two statements.
        if ((IsPunct("++") || IsPunct("--")) && !Peek().newlineBefore) {
            const Token& op = Next();
            if (!IsTarget(*e)) Fail(op.pos, "'" + op.text + "' needs a variable or a member");
            auto u = std::make_unique<Expr>(ExprKind::Update, op.pos);
            u->text = op.text;
            u->a = std::move(e);
            return u;
        }
        return e;
    }

    // Arguments are parsed with Assignment so that commas separate them. A trailing comma is an
    // error, because another argument must follow it.
    std::vector<ExprPtr> Arguments() {
        std::vector<ExprPtr> args;
        ExpectPunct("(");
        if (!AcceptPunct(")")) {
            do {
                args.push_back(Assignment());
            } while (AcceptPunct(","));
            ExpectPunct(")");
        }
        return args;
    }

    std::string MemberName() {
        const Token& t = Peek();
        if (t.kind != TokenKind::Identifier) Unexpected("a member name");
        return Next().text;  // reserved words are fine after a dot
    }

    // Member accesses (and calls when allowed) after a primary expression.
    ExprPtr Suffixes(ExprPtr e, bool allowCalls) {
        // The loop wraps the tree once per suffix, so a.b[0](x) becomes a call of an index of a
        // member. Such a chain makes the tree deep without recursion in the parser, so its length
        // is added to depth_ as well and taken off again at the end.
        int chain = 0;
        while (true) {
            const Token& t = Peek();
            ExprPtr next;
            if (IsPunct(".")) {
                Next();
                next = std::make_unique<Expr>(ExprKind::Member, t.pos);
                next->text = MemberName();
                next->a = std::move(e);
            } else if (IsPunct("[")) {
                Next();
                next = std::make_unique<Expr>(ExprKind::Index, t.pos);
                next->a = std::move(e);
                // Square brackets hold a full expression, commas included, and calls are allowed
                // inside them even within the callee of new.
                next->b = Expression();
                ExpectPunct("]");
            } else if (allowCalls && IsPunct("(")) {
                next = std::make_unique<Expr>(ExprKind::Call, t.pos);
                next->a = std::move(e);
                next->list = Arguments();
            } else {
                depth_ -= chain;
                return e;
            }
            e = std::move(next);
            ++chain;
            if (++depth_ > kMaxDepth) Fail(t.pos, "nesting too deep");
        }
    }

    ExprPtr LeftHandSide() {
        // The object just created can carry suffixes of its own, so new A(1).b() calls b on the
        // new object.
        if (IsWord("new")) return Suffixes(NewExpression(), true);
        return Suffixes(Primary(), true);
    }

    ExprPtr NewExpression() {
        DepthGuard guard(*this);
        const SourcePosition pos = Next().pos;
        // Calls are held back in the callee so that the first parentheses become the constructor's
        // arguments: in new a.b(1) the callee is a.b. With new new X(1)(2), the inner new takes
        // (1) and the outer one (2).
        ExprPtr callee = IsWord("new") ? NewExpression() : Suffixes(Primary(), false);
        auto e = std::make_unique<Expr>(ExprKind::New, pos);
        e->a = std::move(callee);
        // The parentheses may be left out; new A has an empty argument list.
        if (IsPunct("(")) e->list = Arguments();
        return e;
    }

    ExprPtr Primary() {
        const Token& t = Peek();
        // The kind is settled before the text is compared, so the string "true" is not mistaken
        // for the constant true.
        switch (t.kind) {
            case TokenKind::Number: {
                auto e = std::make_unique<Expr>(ExprKind::Number, t.pos);
                e->number = Next().number;
                return e;
            }
            case TokenKind::String: {
                auto e = std::make_unique<Expr>(ExprKind::String, t.pos);
                e->text = Next().text;
                return e;
            }
            case TokenKind::End:
                // Unexpected does not return, so this case cannot run on into the next one.
                Unexpected("an expression");
            case TokenKind::Punctuator: {
                if (t.text == "(") {
                    Next();
                    auto e = Expression();
                    ExpectPunct(")");
                    // Parentheses leave no node of their own. The shape of the tree records the
                    // grouping, and (a) = 1 is accepted just like a = 1.
                    return e;
                }
                if (t.text == "[") return ArrayLiteral();
                if (t.text == "{") return ObjectLiteral();
                Unexpected("an expression");
            }
            case TokenKind::Identifier:
                break;
        }
        if (t.text == "true" || t.text == "false") {
            auto e = std::make_unique<Expr>(ExprKind::Boolean, t.pos);
            e->flag = Next().text == "true";
            return e;
        }
        if (t.text == "null" || t.text == "undefined") {
            const bool isNull = t.text == "null";
            return std::make_unique<Expr>(isNull ? ExprKind::Null : ExprKind::Undefined,
                                          Next().pos);
        }
        if (t.text == "function") {
            auto e = std::make_unique<Expr>(ExprKind::Function, Next().pos);
            e->function = Function(false);
            return e;
        }
        // this is a reserved word and would be refused by Identifier below, so its token is taken
        // directly.
        if (t.text == "this") {
            auto e = std::make_unique<Expr>(ExprKind::Identifier, t.pos);
            e->text = Next().text;
            return e;
        }
        if (kUnsupported.contains(t.text)) {
            Fail(t.pos, "'" + t.text + "' is not supported in Flash Player 6 ActionScript");
        }
        auto e = std::make_unique<Expr>(ExprKind::Identifier, t.pos);
        // Reserved words that cannot start an expression, such as case or in, are refused by this
        // call.
        e->text = Identifier("an expression");
        return e;
    }

    ExprPtr ArrayLiteral() {
        auto e = std::make_unique<Expr>(ExprKind::Array, Next().pos);
        // A trailing comma adds no element, because the closing bracket is tested first on each
        // round. [1,2,] has two elements, [1,,2] has three with undefined in the middle, and [,]
        // has one.
        while (!AcceptPunct("]")) {
            if (IsPunct(",")) {
                // an elision leaves a hole, read as undefined
                e->list.push_back(std::make_unique<Expr>(ExprKind::Undefined, Next().pos));
                continue;
            }
            e->list.push_back(Assignment());
            if (!AcceptPunct(",")) {
                ExpectPunct("]");
                break;
            }
        }
        return e;
    }

    // keys and list run in parallel: keys[i] names the value in list[i], so the two must grow
    // together. Repeated keys are all kept, in source order. One trailing comma is allowed.
    ExprPtr ObjectLiteral() {
        auto e = std::make_unique<Expr>(ExprKind::Object, Next().pos);
        while (!AcceptPunct("}")) {
            const Token& key = Peek();
            std::string name;
            if (key.kind == TokenKind::Identifier || key.kind == TokenKind::String) {
                // Read without the reserved-word check, so { default: 1 } is legal.
                name = Next().text;
            } else if (key.kind == TokenKind::Number) {
                name = NumberKey(Next().number);
            } else {
                Unexpected("a property name");
            }
            ExpectPunct(":");
            e->keys.push_back(std::move(name));
            e->list.push_back(Assignment());
            if (!AcceptPunct(",")) {
                ExpectPunct("}");
                break;
            }
        }
        return e;
    }

    static std::string NumberKey(double d) {
        if (d == static_cast<double>(static_cast<long long>(d)) && d >= -1e15 && d <= 1e15) {
            // Whole numbers are written without a decimal point, so the keys 1, 1.0 and 0x1 all
            // become "1".
            return std::to_string(static_cast<long long>(d));
        }
        return std::to_string(d);
    }

    const std::vector<Token>& tokens_;
    std::size_t pos_ = 0;
    // Counts open recursion plus the length of operator and suffix chains still being built;
    // whatever raises it must lower it again before returning normally.
    int depth_ = 0;
};

}  // namespace

// The parser lives for this call only, so the tokens need to stay alive just until it returns.
// Expects the list to end with an End token.
std::vector<StmtPtr> ParseProgram(const std::vector<Token>& tokens) {
    return Parser(tokens).Program();
}

}  // namespace swf::actionscript
