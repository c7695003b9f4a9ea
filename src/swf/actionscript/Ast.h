#pragma once

#include <memory>
#include <string>
#include <vector>

#include "swf/actionscript/SourcePosition.h"

namespace swf::actionscript {

struct Expr;
struct Stmt;
using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;

struct FunctionNode {
    SourcePosition pos;
    std::string name;  // empty for a function expression
    std::vector<std::string> params;
    std::vector<StmtPtr> body;
};

enum class ExprKind {
    Number,   // number
    String,   // text
    Boolean,  // flag
    Null,
    Undefined,
    Identifier,   // text (also "this")
    Member,       // a.text
    Index,        // a[b]
    Call,         // a(list)
    New,          // new a(list)
    Unary,        // text a: ! ~ - + typeof void delete
    Binary,       // a text b
    Logical,      // a && b, a || b
    Conditional,  // a ? b : c
    Assign,       // a text b, text is "=" or a compound operator
    Update,       // ++/-- (text) on a; flag: prefix
    Function,     // function
    Array,        // [list]
    Object,       // {keys[i]: list[i]}
    Sequence,     // list joined by commas
};

struct Expr {
    ExprKind kind;
    SourcePosition pos;
    std::string text;
    double number = 0.0;
    bool flag = false;
    ExprPtr a, b, c;
    std::vector<ExprPtr> list;
    std::vector<std::string> keys;
    std::unique_ptr<FunctionNode> function;

    Expr(ExprKind k, SourcePosition p) : kind(k), pos(p) {}
};

enum class StmtKind {
    Expression,  // expr
    Var,         // vars
    Function,    // function
    If,          // if (expr) body else elseBody
    While,       // while (expr) body
    DoWhile,     // do body while (expr)
    For,         // for (init; expr; update) body; any part may be missing
    ForIn,       // for ([var] name in expr) body; flag: declared with var
    Break,
    Continue,
    Return,  // expr may be missing
    Switch,  // switch (expr) { cases }
    Block,   // list
    Empty,
};

struct VarDecl {
    SourcePosition pos;
    std::string name;
    ExprPtr init;
};

struct SwitchCase {
    SourcePosition pos;
    ExprPtr test;  // missing for default
    std::vector<StmtPtr> body;
};

struct Stmt {
    StmtKind kind;
    SourcePosition pos;
    ExprPtr expr;
    ExprPtr update;
    StmtPtr init;
    StmtPtr body;
    StmtPtr elseBody;
    std::vector<VarDecl> vars;
    std::unique_ptr<FunctionNode> function;
    std::vector<StmtPtr> list;
    std::vector<SwitchCase> cases;
    std::string name;
    bool flag = false;

    Stmt(StmtKind k, SourcePosition p) : kind(k), pos(p) {}
};

}  // namespace swf::actionscript
