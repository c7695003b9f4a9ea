/*
 * Turns a parsed program into AVM1 bytecode by walking the tree twice. The first walk only counts
 * strings; BuildPool makes a constant pool from the counts, and the second walk emits the code
 * with pool indices. Statement and Expression dispatch to one method per construct, and these rely
 * on a stack rule: a statement leaves the stack as it found it, an expression adds one value if it
 * is wanted and none otherwise. body_ names the function being generated, with its own buffer,
 * labels and jump targets. Errors leave as CompileFailure exceptions.
 */
#include "swf/actionscript/CodeGenerator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "swf/actionscript/ActionWriter.h"

namespace swf::actionscript {
namespace {

using Label = ActionWriter::Label;

// Scratch registers. They are only held across stack shuffles, never across code that can
// run a script (a call, a getter), because functions defined with DefineFunction share the
// four registers with their caller.
constexpr std::uint8_t kR0 = 0;
constexpr std::uint8_t kR1 = 1;
constexpr std::uint8_t kR2 = 2;

// Strings seen while generating, counted for the constant pool.
struct StringTable {
    // Strings in order of first use. BuildPool starts from this and not from the map, whose
    // iteration order is unspecified, so equal counts are ordered the same way on each run.
    std::vector<std::string> order;
    std::unordered_map<std::string, std::size_t> counts;

    // try_emplace starts a new string at 0 and leaves a known one alone, so the increment below is
    // right for both.
    void Add(const std::string& s) {
        auto [it, inserted] = counts.try_emplace(s, 0);
        if (inserted) order.push_back(s);
        ++it->second;
    }
};

struct JumpTarget {
    enum class Kind { Loop, ForIn, Switch };
    Kind kind;
    // Lies past the construct's own clean-up code, so a break must leave the stack as it was
    // before the construct; see DropEnumeration for for...in.
    Label breakLabel;
    Label continueLabel;  // unused for a switch
};

// Per function body (and the program itself): its own byte buffer and labels.
struct Body {
    ActionWriter w;
    bool inFunction = false;
    // Open loops and switches, innermost last. A nested function gets a fresh list, so a break
    // inside it can't reach a loop around it.
    std::vector<JumpTarget> targets;
    // Runs parallel to the writer's labels: entry i is the source position for label id i. That
    // holds only while labels are made through Generator::NewLabel.
    std::vector<SourcePosition> labelPos;
};

// Emits one program per pass. Both passes take the same path through the tree, so the strings
// counted in the first are the ones looked up in the second.
class Generator {
public:
    // `pool` is null in the counting pass, which fills `strings` instead.
    Generator(const std::unordered_map<std::string, std::uint16_t>* pool, StringTable* strings)
        : pool_(pool), strings_(strings) {}

    std::vector<std::uint8_t> Program(const std::vector<StmtPtr>& program) {
        Body body;
        body_ = &body;
        Statements(program);
        // Branches are resolved before the bytes are taken, as they still hold zero offsets until
        // then.
        Finish(body, SourcePosition{});
        return body.w.TakeBytes();
    }

private:
    // ---- helpers ----
    ActionWriter& W() { return body_->w; }
    void Op(ActionCode code) { W().Write(code); }

    // Being noreturn, this needs no return after it in functions that must give a value, such as
    // MethodFlag.
    [[noreturn]] static void Fail(const SourcePosition& pos, std::string message) {
        throw CompileFailure{pos, std::move(message)};
    }

    Label NewLabel(const SourcePosition& pos) {
        body_->labelPos.push_back(pos);
        return W().NewLabel();
    }

    // A failed branch is reported at the statement or expression that made the label. pos is used
    // only if the id has no recorded position.
    void Finish(Body& body, const SourcePosition& pos) {
        const auto bad = body.w.ResolveLabels();
        if (bad && counting()) return;  // sizes are not final in the counting pass
        if (bad) {
            Fail(*bad < body.labelPos.size() ? body.labelPos[*bad] : pos,
                 "code too large: a branch spans more than 32 KB");
        }
    }

    bool counting() const { return pool_ == nullptr; }

    // The counting pass records the string and then pushes it literally, because no index exists
    // yet. The second pass pushes the pool index, or the literal if BuildPool left the string out.
    void PushString(const std::string& s, const SourcePosition& pos) {
        if (counting()) {
            strings_->Add(s);
        } else if (auto it = pool_->find(s); it != pool_->end()) {
            W().Push(PushValue::Constant(it->second));
            return;
        }
        // The 2 covers the type byte and the terminator that EncodedSize adds. The limit is thus
        // 65533 characters, and a longer string is already refused in the counting pass.
        if (s.size() + 2 > ActionWriter::kMaxBody) Fail(pos, "string too long");
        W().Push(PushValue::String(s));
    }

    // Whole numbers in the 32-bit range become Integers, which take 5 bytes in place of 9.
    // Negative zero must stay a Double since an integer would lose its sign. So 3 is an Integer;
    // 0.5, 4294967296 and NaN are Doubles.
    void PushNumber(double d) {
        if (std::isfinite(d) && d == std::trunc(d) && d >= -2147483648.0 && d <= 2147483647.0 &&
            !(d == 0 && std::signbit(d))) {
            W().Push(PushValue::Integer(static_cast<std::int32_t>(d)));
        } else {
            W().Push(PushValue::Double(d));
        }
    }

    void PushRegisters(std::initializer_list<std::uint8_t> regs) {
        for (auto r : regs) W().Push(PushValue::Register(r));
    }

    // [o, k] -> [o, k, o, k]
    void Duplicate2() {
        // StoreRegister copies the top value without removing it, hence the Pop. After k is taken
        // off, o stays in place with a copy in kR0, and pushing k, o, k completes the two pairs.
        W().StoreRegister(kR1);
        Op(ActionCode::Pop);
        W().StoreRegister(kR0);
        PushRegisters({kR1, kR0, kR1});
    }

    // [o, k, v] -> [v, o, k, v]
    void KeepUnder2() {
        // The three values are taken off from the top down into registers 0, 2 and 1, then pushed
        // as v, o, k, v. SetMember later uses up the last three, which leaves v as the result of
        // the expression.
        W().StoreRegister(kR0);
        Op(ActionCode::Pop);
        W().StoreRegister(kR2);
        Op(ActionCode::Pop);
        W().StoreRegister(kR1);
        Op(ActionCode::Pop);
        PushRegisters({kR0, kR1, kR2, kR0});
    }

    // ---- statements ----
    // Function declarations are defined first, so a function can be called above its text.
    void Statements(const std::vector<StmtPtr>& list) {
        // Two passes over the list: declarations first, then the rest in source order with the
        // declarations left out, so that none is defined twice.
        for (const auto& s : list) {
            if (s->kind == StmtKind::Function) DefineFunction(*s->function, true);
        }
        for (const auto& s : list) {
            if (s->kind != StmtKind::Function) Statement(*s);
        }
    }

    void Statement(const Stmt& s) {
        switch (s.kind) {
            case StmtKind::Expression:
                Expression(*s.expr, false);
                break;
            case StmtKind::Var:
                Var(s);
                break;
            case StmtKind::Function:
                DefineFunction(*s.function, true);
                break;
            case StmtKind::If:
                If(s);
                break;
            case StmtKind::While:
                While(s);
                break;
            case StmtKind::DoWhile:
                DoWhile(s);
                break;
            case StmtKind::For:
                For(s);
                break;
            case StmtKind::ForIn:
                ForIn(s);
                break;
            case StmtKind::Break:
                Break(s);
                break;
            case StmtKind::Continue:
                Continue(s);
                break;
            case StmtKind::Return:
                Return(s);
                break;
            case StmtKind::Switch:
                Switch(s);
                break;
            case StmtKind::Block:
                // Goes through Statement and not Statements, so a function declared in a block is
                // defined at the place where it stands.
                for (const auto& child : s.list) Statement(*child);
                break;
            case StmtKind::Empty:
                break;
        }
    }

    void Var(const Stmt& s) {
        for (const auto& d : s.vars) {
            // The name has to lie under the value for DefineLocal. Without an initializer,
            // DefineLocal2 takes the name alone.
            PushString(d.name, d.pos);
            if (d.init) {
                Expression(*d.init, true);
                Op(ActionCode::DefineLocal);
            } else {
                Op(ActionCode::DefineLocal2);
            }
        }
    }

    // The If action branches on true, so the condition is inverted first. A condition that already
    // starts with "!" is emitted without it instead: for !x the code tests x and branches when x
    // is true, which saves two Not actions.
    void JumpIfFalse(const Expr& cond, Label target) {
        if (cond.kind == ExprKind::Unary && cond.text == "!") {
            Expression(*cond.a, true);
        } else {
            Expression(cond, true);
            Op(ActionCode::Not);
        }
        W().If(target);
    }

    void If(const Stmt& s) {
        const Label elseLabel = NewLabel(s.pos);
        JumpIfFalse(*s.expr, elseLabel);
        Statement(*s.body);
        if (s.elseBody) {
            const Label end = NewLabel(s.pos);
            // Keeps the first branch from running on into the else part.
            W().Jump(end);
            W().Bind(elseLabel);
            Statement(*s.elseBody);
            W().Bind(end);
        } else {
            W().Bind(elseLabel);
        }
    }

    // The target is on the list only while the body is generated, so break and continue in the
    // body find this loop, while a later statement finds the enclosing one.
    void Loop(JumpTarget::Kind kind, Label breakLabel, Label continueLabel, const Stmt& body) {
        body_->targets.push_back({kind, breakLabel, continueLabel});
        Statement(body);
        body_->targets.pop_back();
    }

    void While(const Stmt& s) {
        const Label top = NewLabel(s.pos);
        const Label end = NewLabel(s.pos);
        W().Bind(top);
        JumpIfFalse(*s.expr, end);
        // continue goes back to the test at top, as a while loop has nothing to do between turns.
        Loop(JumpTarget::Kind::Loop, end, top, *s.body);
        W().Jump(top);
        W().Bind(end);
    }

    void DoWhile(const Stmt& s) {
        const Label top = NewLabel(s.pos);
        // A separate label for continue: the condition must still be tested, and its code comes
        // after the body. A jump to top would skip the test.
        const Label next = NewLabel(s.pos);
        const Label end = NewLabel(s.pos);
        W().Bind(top);
        Loop(JumpTarget::Kind::Loop, end, next, *s.body);
        W().Bind(next);
        Expression(*s.expr, true);
        W().If(top);
        W().Bind(end);
    }

    void For(const Stmt& s) {
        // Emitted ahead of the top label, so it runs once.
        if (s.init) Statement(*s.init);
        const Label top = NewLabel(s.pos);
        const Label next = NewLabel(s.pos);
        const Label end = NewLabel(s.pos);
        W().Bind(top);
        if (s.expr) JumpIfFalse(*s.expr, end);
        Loop(JumpTarget::Kind::Loop, end, next, *s.body);
        // continue lands here, in front of the update. Landing at top would leave out the update,
        // and a counting loop might never end.
        W().Bind(next);
        if (s.update) Expression(*s.update, false);
        W().Jump(top);
        W().Bind(end);
    }

    // Enumerate2 leaves null and then the names on the stack; each turn takes one name.
    void ForIn(const Stmt& s) {
        // Declares the variable without a value before the enumeration; the turns then set it by
        // name through SetVariable.
        if (s.flag) {
            PushString(s.name, s.pos);
            Op(ActionCode::DefineLocal2);
        }
        Expression(*s.expr, true);
        Op(ActionCode::Enumerate2);
        const Label top = NewLabel(s.pos);
        const Label done = NewLabel(s.pos);
        const Label end = NewLabel(s.pos);
        W().Bind(top);
        // Tests a copy, because the If and the comparison use up what they look at and the name
        // itself is still needed. The null at the bottom ends the loop.
        Op(ActionCode::PushDuplicate);
        W().Push(PushValue::Null());
        Op(ActionCode::Equals2);
        W().If(done);
        // The stack holds the taken name on top of the rest. SetVariable wants the variable's name
        // under the value, hence the swap.
        PushString(s.name, s.pos);
        Op(ActionCode::StackSwap);
        Op(ActionCode::SetVariable);
        // The names not yet taken lie on the stack under the body, so the loop works only because
        // statements leave the stack as they found it.
        Loop(JumpTarget::Kind::ForIn, end, top, *s.body);
        W().Jump(top);
        // Reached only when the names have run out: the copy was compared, and the null itself is
        // still there to drop. A break jumps past this Pop, as DropEnumeration has already used up
        // the null.
        W().Bind(done);
        Op(ActionCode::Pop);
        W().Bind(end);
    }

    // Drops the names a for...in has not taken yet, up to and including its null.
    void DropEnumeration(const SourcePosition& pos) {
        const Label again = NewLabel(pos);
        // Equals2 takes off one entry per turn together with the pushed null, and the loop repeats
        // while the entry was not null. With null, "a", "b" on the stack it runs three times and
        // leaves none of them.
        W().Bind(again);
        W().Push(PushValue::Null());
        Op(ActionCode::Equals2);
        Op(ActionCode::Not);
        W().If(again);
    }

    void Break(const Stmt& s) {
        // Looks at the innermost target only, be it loop or switch. Only a for...in keeps values
        // on the stack during its body, so only there is clean-up needed.
        if (body_->targets.empty()) Fail(s.pos, "break outside a loop or switch");
        const JumpTarget& t = body_->targets.back();
        if (t.kind == JumpTarget::Kind::ForIn) DropEnumeration(s.pos);
        W().Jump(t.breakLabel);
    }

    // Passes over switches to the nearest loop. No clean-up is needed: a switch has dropped its
    // value before its case bodies run, and a for...in goes on with the names that remain.
    void Continue(const Stmt& s) {
        for (auto it = body_->targets.rbegin(); it != body_->targets.rend(); ++it) {
            if (it->kind != JumpTarget::Kind::Switch) {
                W().Jump(it->continueLabel);
                return;
            }
        }
        Fail(s.pos, "continue outside a loop");
    }

    void Return(const Stmt& s) {
        if (!body_->inFunction) Fail(s.pos, "return outside a function");
        // A return leaves all enclosing for...in loops at once, and each has its own null and
        // names on the stack.
        const auto enumerations =
            std::count_if(body_->targets.begin(), body_->targets.end(),
                          [](const JumpTarget& t) { return t.kind == JumpTarget::Kind::ForIn; });
        if (s.expr) {
            Expression(*s.expr, true);
        } else {
            W().Push(PushValue::Undefined());
        }
        // The result lies on top of the unfinished enumerations, so it waits in a register while
        // they are dropped. DropEnumeration uses no registers and runs no script code, so the
        // value survives.
        if (enumerations > 0) {
            W().StoreRegister(kR0);
            Op(ActionCode::Pop);
            for (long i = 0; i < enumerations; ++i) DropEnumeration(s.pos);
            PushRegisters({kR0});
        }
        Op(ActionCode::Return);
    }

    // The value stays on the stack while the cases are compared; a match goes through a
    // small stub that drops it, so the case bodies run on a clean stack.
    void Switch(const Stmt& s) {
        // Emits the comparisons first, then the stubs, then the bodies. For case 1, default, case
        // 2 there are three body labels but only two stubs.
        Expression(*s.expr, true);
        std::vector<Label> bodies;
        std::vector<Label> stubs;
        std::optional<Label> defaultBody;
        for (const auto& c : s.cases) {
            bodies.push_back(NewLabel(c.pos));
            if (!c.test) {
                // A default has no test, so it needs no stub. It is reached after the comparisons
                // have failed, wherever it stands among the cases.
                defaultBody = bodies.back();
                continue;
            }
            stubs.push_back(NewLabel(c.pos));
            // StrictEquals uses up both operands, so a copy of the value is compared and the
            // original stays for the next case.
            Op(ActionCode::PushDuplicate);
            Expression(*c.test, true);
            Op(ActionCode::StrictEquals);
            W().If(stubs.back());
        }
        const Label end = NewLabel(s.pos);
        // No case matched, so the value is dropped here, just as a stub does after a match.
        Op(ActionCode::Pop);
        W().Jump(defaultBody ? *defaultBody : end);
        std::size_t stub = 0;
        for (std::size_t i = 0; i < s.cases.size(); ++i) {
            // stub advances only for cases with a test, since stubs is shorter than cases when
            // there is a default. With case 1, default, case 2, the last case has i = 2 but stub
            // 1.
            if (!s.cases[i].test) continue;
            W().Bind(stubs[stub++]);
            Op(ActionCode::Pop);
            W().Jump(bodies[i]);
        }
        // Added after the tests, so it covers only the case bodies. The second end merely fills
        // continueLabel, which Continue does not read for a switch.
        body_->targets.push_back({JumpTarget::Kind::Switch, end, end});
        // The bodies are laid out in source order with no jump between them, so a case without a
        // break falls through into the next.
        for (std::size_t i = 0; i < s.cases.size(); ++i) {
            W().Bind(bodies[i]);
            for (const auto& child : s.cases[i].body) Statement(*child);
        }
        body_->targets.pop_back();
        W().Bind(end);
    }

    // Generates the function into a buffer of its own, because its size has to be known before its
    // header can be written. body_ points at the local Body meanwhile and must be put back before
    // the function is written to the outer code.
    void DefineFunction(const FunctionNode& f, bool declaration) {
        Body inner;
        inner.inFunction = true;
        Body* outer = body_;
        body_ = &inner;
        Statements(f.body);
        Finish(inner, f.pos);
        body_ = outer;
        if (inner.w.size() > ActionWriter::kMaxBody) {
            if (!counting()) Fail(f.pos, "function too large (more than 64 KB of actions)");
            // In the counting pass strings are pushed in full, so a function may look too large
            // and still fit once the pool is used. Its strings are already counted, and an empty
            // body meets the size check in ActionWriter::DefineFunction.
            inner.w = ActionWriter{};
        }
        // A named function is stored under its name and leaves nothing on the stack. With an empty
        // name the action pushes the function, which is what a function expression needs.
        W().DefineFunction(declaration ? f.name : std::string(), f.params, inner.w.bytes());
    }

    // ---- expressions ----
    // Emits `e`; with `want` false nothing is left on the stack.
    void Expression(const Expr& e, bool want) {
        // These kinds can avoid producing an unwanted value or deal with it themselves. The others
        // go through Value, which leaves one value, and a Pop removes it if nobody wants it.
        switch (e.kind) {
            case ExprKind::Assign:
                Assign(e, want);
                return;
            case ExprKind::Update:
                Update(e, want);
                return;
            case ExprKind::Call:
                Call(e, want);
                return;
            case ExprKind::Sequence:
                for (std::size_t i = 0; i < e.list.size(); ++i) {
                    // Only the last item can supply the result of the sequence; the ones before it
                    // run for their effects.
                    Expression(*e.list[i], want && i + 1 == e.list.size());
                }
                return;
            default:
                break;
        }
        Value(e);
        if (!want) Op(ActionCode::Pop);
    }

    // Leaves exactly one value. The four kinds at the end go back to Expression, which handles
    // them itself, so the two methods do not call each other without end.
    void Value(const Expr& e) {
        switch (e.kind) {
            case ExprKind::Number:
                PushNumber(e.number);
                break;
            case ExprKind::String:
                PushString(e.text, e.pos);
                break;
            case ExprKind::Boolean:
                W().Push(PushValue::Boolean(e.flag));
                break;
            case ExprKind::Null:
                W().Push(PushValue::Null());
                break;
            case ExprKind::Undefined:
                W().Push(PushValue::Undefined());
                break;
            case ExprKind::Identifier:
                PushString(e.text, e.pos);
                Op(ActionCode::GetVariable);
                break;
            case ExprKind::Member:
            case ExprKind::Index:
                MemberReference(e);
                Op(ActionCode::GetMember);
                break;
            case ExprKind::New:
                New(e);
                break;
            case ExprKind::Unary:
                Unary(e);
                break;
            case ExprKind::Binary:
                Binary(e);
                break;
            case ExprKind::Logical:
                Logical(e);
                break;
            case ExprKind::Conditional: {
                // The part for false comes first because If jumps on true. Only one part runs, so
                // one value is left either way.
                const Label whenTrue = NewLabel(e.pos);
                const Label end = NewLabel(e.pos);
                Expression(*e.a, true);
                W().If(whenTrue);
                Expression(*e.c, true);
                W().Jump(end);
                W().Bind(whenTrue);
                Expression(*e.b, true);
                W().Bind(end);
                break;
            }
            case ExprKind::Function:
                DefineFunction(*e.function, false);
                break;
            case ExprKind::Array:
                // InitArray takes the count and then the elements from the top, first element
                // first, so they are pushed last to first. [7, 8] pushes 8, 7, 2. The elements are
                // therefore evaluated from right to left.
                for (auto it = e.list.rbegin(); it != e.list.rend(); ++it) Expression(**it, true);
                PushNumber(static_cast<double>(e.list.size()));
                Op(ActionCode::InitArray);
                break;
            case ExprKind::Object:
                // Unlike an array, the pairs go on in source order, with the name under its value.
                // keys and list run parallel.
                for (std::size_t i = 0; i < e.list.size(); ++i) {
                    PushString(e.keys[i], e.list[i]->pos);
                    Expression(*e.list[i], true);
                }
                PushNumber(static_cast<double>(e.list.size()));
                Op(ActionCode::InitObject);
                break;
            case ExprKind::Assign:
            case ExprKind::Update:
            case ExprKind::Call:
            case ExprKind::Sequence:
                Expression(e, true);
                break;
        }
    }

    // Pushes the object and the member name (or key) of a Member or Index expression.
    void MemberReference(const Expr& e) {
        // Evaluates the object once. Callers that need the pair twice copy it with Duplicate2,
        // since a second evaluation could repeat side effects.
        Expression(*e.a, true);
        if (e.kind == ExprKind::Member) {
            PushString(e.text, e.pos);
        } else {
            Expression(*e.b, true);
        }
    }

    void Arguments(const std::vector<ExprPtr>& args) {
        // Last to first, so that the first argument ends up nearest the top, right under the
        // count. f(1, 2) pushes 2, 1, 2 and then the name.
        for (auto it = args.rbegin(); it != args.rend(); ++it) Expression(**it, true);
        PushNumber(static_cast<double>(args.size()));
    }

    void New(const Expr& e) {
        Arguments(e.list);
        const Expr& callee = *e.a;
        // "this" is excluded because NewObject looks up a constructor by name; it takes the last
        // branch, which works on a value.
        if (callee.kind == ExprKind::Identifier && callee.text != "this") {
            PushString(callee.text, callee.pos);
            Op(ActionCode::NewObject);
        } else if (callee.kind == ExprKind::Member || callee.kind == ExprKind::Index) {
            MemberReference(callee);
            Op(ActionCode::NewMethod);
        } else {
            // With undefined as the method name, NewMethod calls the object itself as the
            // constructor. That serves callees that are neither names nor members.
            Expression(callee, true);
            W().Push(PushValue::Undefined());
            Op(ActionCode::NewMethod);
        }
    }

    void Unary(const Expr& e) {
        const std::string& op = e.text;
        // A negative literal becomes one constant: -5 is a single push without a Multiply. -0
        // comes out as a Double, see PushNumber.
        if (op == "-" && e.a->kind == ExprKind::Number) {
            PushNumber(-e.a->number);
            return;
        }
        if (op == "delete") {
            // Delete2 needs only a name, Delete an object and a name. A target that is not an
            // identifier goes to MemberReference, so it has to be a Member or Index.
            const Expr& target = *e.a;
            if (target.kind == ExprKind::Identifier) {
                PushString(target.text, target.pos);
                Op(ActionCode::Delete2);
            } else {
                MemberReference(target);
                Op(ActionCode::Delete);
            }
            return;
        }
        Expression(*e.a, true);
        if (op == "!") {
            Op(ActionCode::Not);
        } else if (op == "~") {
            // An exclusive or with -1 flips all 32 bits: ~5 is 5 ^ -1 = -6.
            PushNumber(-1);
            Op(ActionCode::BitXor);
        } else if (op == "-") {
            // Multiplying turns 0 into negative zero, which subtracting from 0 would not.
            PushNumber(-1);
            Op(ActionCode::Multiply);
        } else if (op == "+") {
            Op(ActionCode::ToNumber);
        } else if (op == "typeof") {
            Op(ActionCode::TypeOf);
        } else if (op == "void") {
            // The operand still runs for its effects; only its value is replaced.
            Op(ActionCode::Pop);
            W().Push(PushValue::Undefined());
        }
    }

    // The actions of a binary operator; `negate` when the result is then inverted.
    static ActionCode BinaryCode(std::string_view op, bool& negate) {
        negate = false;
        // Operators without an action of their own use the opposite one and a Not: a <= b becomes
        // !(a > b), and a >= b becomes !(a < b). The table is built once, on the first call.
        static const std::map<std::string_view, std::pair<ActionCode, bool>> kCodes{
            {"+", {ActionCode::Add2, false}},
            {"-", {ActionCode::Subtract, false}},
            {"*", {ActionCode::Multiply, false}},
            {"/", {ActionCode::Divide, false}},
            {"%", {ActionCode::Modulo, false}},
            {"==", {ActionCode::Equals2, false}},
            {"!=", {ActionCode::Equals2, true}},
            {"===", {ActionCode::StrictEquals, false}},
            {"!==", {ActionCode::StrictEquals, true}},
            {"<", {ActionCode::Less2, false}},
            {">", {ActionCode::Greater, false}},
            {"<=", {ActionCode::Greater, true}},
            {">=", {ActionCode::Less2, true}},
            {"&", {ActionCode::BitAnd, false}},
            {"|", {ActionCode::BitOr, false}},
            {"^", {ActionCode::BitXor, false}},
            {"<<", {ActionCode::BitLShift, false}},
            {">>", {ActionCode::BitRShift, false}},
            {">>>", {ActionCode::BitURShift, false}},
            {"instanceof", {ActionCode::InstanceOf, false}},
        };
        // op has to be in the table, as at() throws std::out_of_range otherwise. Assign must
        // therefore strip the "=" from a compound operator first.
        const auto& entry = kCodes.at(op);
        negate = entry.second;
        return entry.first;
    }

    void BinaryOp(std::string_view op) {
        bool negate = false;
        Op(BinaryCode(op, negate));
        if (negate) Op(ActionCode::Not);
    }

    void Binary(const Expr& e) {
        Expression(*e.a, true);
        Expression(*e.b, true);
        BinaryOp(e.text);
    }

    // a && b: a when a is false, else b; a || b: a when a is true, else b.
    void Logical(const Expr& e) {
        const Label end = NewLabel(e.pos);
        Expression(*e.a, true);
        // The copy is used up by the If, and the original stays as the result when the jump is
        // taken. With 0 && f(), Not gives true, the jump skips f, and 0 remains.
        Op(ActionCode::PushDuplicate);
        if (e.text == "&&") Op(ActionCode::Not);
        W().If(end);
        Op(ActionCode::Pop);
        Expression(*e.b, true);
        W().Bind(end);
    }

    // For o.n += 2 with n at 5 and the value wanted, the stack goes [o, n], [o, n, o, n], [o, n,
    // 5], [o, n, 5, 2], [o, n, 7], [7, o, n, 7] and, after SetMember, [7].
    void Assign(const Expr& e, bool want) {
        const Expr& target = *e.a;
        const bool compound = e.text != "=";
        // Cuts off the final "=" to get the binary operator, so ">>>=" gives ">>>".
        const std::string op = compound ? e.text.substr(0, e.text.size() - 1) : std::string();
        if (target.kind == ExprKind::Identifier) {
            if (!compound && !want) {
                PushString(target.text, target.pos);
                Expression(*e.b, true);
                Op(ActionCode::SetVariable);
                return;
            }
            // If the value is not wanted, the name goes on the stack first and waits there for
            // SetVariable. If it is wanted, StoreIdentifierKeepingValue pushes the name later, so
            // pushing it here too would leave an extra entry.
            if (!want) PushString(target.text, target.pos);
            if (compound) {
                PushString(target.text, target.pos);
                Op(ActionCode::GetVariable);
                Expression(*e.b, true);
                BinaryOp(op);
            } else {
                Expression(*e.b, true);
            }
            if (want)
                StoreIdentifierKeepingValue(target);
            else
                Op(ActionCode::SetVariable);
            return;
        }
        MemberReference(target);
        if (compound) {
            // Copies the pair so that GetMember can use up one and SetMember still finds the
            // other. The registers are free again before GetMember and the right-hand side run,
            // both of which may call script code.
            Duplicate2();
            Op(ActionCode::GetMember);
            Expression(*e.b, true);
            BinaryOp(op);
        } else {
            Expression(*e.b, true);
        }
        if (want) KeepUnder2();
        Op(ActionCode::SetMember);
    }

    // [v] -> [v], with the variable set to v.
    void StoreIdentifierKeepingValue(const Expr& target) {
        // From [v] to [v, v], then [v, v, name], then [v, name, v] after the swap. SetVariable
        // takes the upper two.
        Op(ActionCode::PushDuplicate);
        PushString(target.text, target.pos);
        Op(ActionCode::StackSwap);
        Op(ActionCode::SetVariable);
    }

    void Update(const Expr& e, bool want) {
        const Expr& target = *e.a;
        const ActionCode step = e.text == "++" ? ActionCode::Increment : ActionCode::Decrement;
        // flag marks the prefix form. The difference matters only when the value is wanted;
        // otherwise both forms emit the same code.
        const bool postfix = !e.flag;
        if (target.kind == ExprKind::Identifier) {
            if (!want) PushString(target.text, target.pos);
            PushString(target.text, target.pos);
            Op(ActionCode::GetVariable);
            if (!want) {
                Op(step);
                Op(ActionCode::SetVariable);
                return;
            }
            if (postfix) {
                // x++ yields the old value as a number, so a string is converted before it is
                // copied. With x at 5 the stack goes [5], [5, 5], [5, 6], [5, 6, x], [5, x, 6],
                // and 5 remains.
                Op(ActionCode::ToNumber);
                Op(ActionCode::PushDuplicate);
                Op(step);
                PushString(target.text, target.pos);
                Op(ActionCode::StackSwap);
                Op(ActionCode::SetVariable);
            } else {
                Op(step);
                StoreIdentifierKeepingValue(target);
            }
            return;
        }
        // The object is evaluated once, and its pair is copied for reading and writing.
        MemberReference(target);
        Duplicate2();
        Op(ActionCode::GetMember);
        if (!want) {
            Op(step);
        } else if (postfix) {
            // Here the old number is put under the pair before the step, so it becomes the result.
            // The prefix branch below steps first and so keeps the new number.
            Op(ActionCode::ToNumber);
            KeepUnder2();
            Op(step);
        } else {
            Op(step);
            KeepUnder2();
        }
        Op(ActionCode::SetMember);
    }

    // ---- calls ----
    void Call(const Expr& e, bool want) {
        const Expr& callee = *e.a;
        if (callee.kind == ExprKind::Identifier) {
            // Intrinsics are matched by name alone, ahead of the ordinary call, so a script
            // function of the same name is not reached by a plain call. The flag says whether a
            // value was pushed, and the two lines below make up the difference to what the caller
            // wants.
            if (auto pushed = Intrinsic(e)) {
                if (want && !*pushed) W().Push(PushValue::Undefined());
                if (!want && *pushed) Op(ActionCode::Pop);
                return;
            }
        }
        // The arguments go under the callee, so they are evaluated before the object or function
        // that is called.
        Arguments(e.list);
        if (callee.kind == ExprKind::Identifier && callee.text != "this") {
            PushString(callee.text, callee.pos);
            Op(ActionCode::CallFunction);
        } else if (callee.kind == ExprKind::Member || callee.kind == ExprKind::Index) {
            MemberReference(callee);
            Op(ActionCode::CallMethod);
        } else {
            Expression(callee, true);
            // An undefined method name makes CallMethod call the object itself, for callees such
            // as a function expression.
            W().Push(PushValue::Undefined());
            Op(ActionCode::CallMethod);
        }
        if (!want) Op(ActionCode::Pop);
    }

    // low and high shape the message: 1 and 1 give "1 argument", 1 and 2 give "1 or 2 arguments",
    // 1 and 3 give "1 to 3 arguments".
    void ExpectArguments(const Expr& call, std::size_t low, std::size_t high) {
        const std::size_t n = call.list.size();
        if (n >= low && n <= high) return;
        std::string expected = std::to_string(low);
        if (high != low)
            expected +=
                high == low + 1 ? " or " + std::to_string(high) : " to " + std::to_string(high);
        Fail(call.pos, call.a->text + " expects " + expected + " argument" +
                           (high == 1 && low == 1 ? "" : "s") + ", not " + std::to_string(n));
    }

    static const Expr* StringLiteral(const Expr& e) {
        return e.kind == ExprKind::String ? &e : nullptr;
    }

    // The method is part of the flags byte in the action and can't come from the stack, so it has
    // to be a string literal, in either case of letters. A missing argument gives 0.
    std::uint8_t MethodFlag(const Expr& call, std::size_t index) {
        if (call.list.size() <= index) return 0;
        const Expr& m = *call.list[index];
        if (m.kind == ExprKind::String) {
            std::string upper = m.text;
            // toupper is defined only for values of unsigned char and EOF, so a char that may be
            // negative is converted first.
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            if (upper == "GET") return kGetUrl2MethodGet;
            if (upper == "POST") return kGetUrl2MethodPost;
        }
        Fail(m.pos, "the method must be \"GET\" or \"POST\"");
    }

    // "_level<n>" for a level number.
    void LevelTarget(const Expr& level) {
        // A whole literal is folded into one string, so 5 gives "_level5". Other expressions are
        // joined at run time by Add2.
        if (level.kind == ExprKind::Number && level.number >= 0 &&
            level.number == std::trunc(level.number) && level.number < 2147483648.0) {
            PushString("_level" + std::to_string(static_cast<long long>(level.number)), level.pos);
        } else {
            PushString("_level", level.pos);
            Expression(level, true);
            Op(ActionCode::Add2);
        }
    }

    // Global functions that are actions of their own. Returns whether a value was pushed, or
    // nothing when the name is not one of them.
    std::optional<bool> Intrinsic(const Expr& call) {
        const std::string& name = call.a->text;
        const auto& args = call.list;
        static const std::map<std::string_view, ActionCode> kTimeline{
            {"play", ActionCode::Play},
            {"stop", ActionCode::Stop},
            {"nextFrame", ActionCode::NextFrame},
            {"prevFrame", ActionCode::PreviousFrame},
            {"stopAllSounds", ActionCode::StopSounds},
            {"toggleHighQuality", ActionCode::ToggleQuality},
            {"stopDrag", ActionCode::EndDrag},
        };
        if (auto it = kTimeline.find(name); it != kTimeline.end()) {
            ExpectArguments(call, 0, 0);
            Op(it->second);
            return false;
        }
        // One argument in, one action, one value out.
        static const std::map<std::string_view, ActionCode> kConversions{
            {"int", ActionCode::ToInteger},    {"random", ActionCode::RandomNumber},
            {"String", ActionCode::ToString},  {"Number", ActionCode::ToNumber},
            {"eval", ActionCode::GetVariable}, {"targetPath", ActionCode::TargetPath},
        };
        if (auto it = kConversions.find(name); it != kConversions.end()) {
            // With any other number of arguments these two are compiled as ordinary calls.
            // Returning nothing is possible only before something is emitted, or the arguments
            // would be written twice.
            if ((name == "String" || name == "Number") && args.size() != 1) return std::nullopt;
            ExpectArguments(call, 1, 1);
            Expression(*args[0], true);
            Op(it->second);
            return true;
        }
        if (name == "trace") {
            ExpectArguments(call, 1, 1);
            Expression(*args[0], true);
            Op(ActionCode::Trace);
            return false;
        }
        if (name == "getTimer") {
            ExpectArguments(call, 0, 0);
            Op(ActionCode::GetTime);
            return true;
        }
        if (name == "gotoAndPlay" || name == "gotoAndStop") {
            // Checked ahead of the general count so that the two-argument form gets a message of
            // its own.
            if (args.size() == 2) Fail(call.pos, "scenes are not supported; give only a frame");
            ExpectArguments(call, 1, 1);
            const bool play = name == "gotoAndPlay";
            const Expr& frame = *args[0];
            // Script frames count from 1 and the action's from 0, so 1 becomes 0 and 65536 becomes
            // 65535, the largest value the field holds. Numbers outside that range or with a
            // fraction take the run-time path.
            if (frame.kind == ExprKind::Number && frame.number >= 1 && frame.number <= 65536 &&
                frame.number == std::trunc(frame.number)) {
                W().GotoFrame(static_cast<std::uint16_t>(frame.number - 1));
                // GotoFrame has no flag for playing, so a Play action follows. GotoFrame2 below
                // carries the choice in its flags.
                if (play) Op(ActionCode::Play);
            } else if (frame.kind == ExprKind::String) {
                W().GoToLabel(frame.text);
                if (play) Op(ActionCode::Play);
            } else {
                Expression(frame, true);
                W().GotoFrame2(play, std::nullopt);
            }
            return false;
        }
        if (name == "getURL") {
            ExpectArguments(call, 1, 3);
            const Expr* url = StringLiteral(*args[0]);
            const Expr* target = args.size() > 1 ? StringLiteral(*args[1]) : nullptr;
            // GetURL keeps both strings in its body, so they must be literals and, with their two
            // terminators, fit in kMaxBody. A method argument or a computed string needs GetURL2,
            // which takes them from the stack.
            if (url && (args.size() == 1 || (target && args.size() == 2)) &&
                url->text.size() + (target ? target->text.size() : 0) + 2 <=
                    ActionWriter::kMaxBody) {
                W().GetUrl(url->text, target ? target->text : "");
                return false;
            }
            const std::uint8_t method = MethodFlag(call, 2);
            Expression(*args[0], true);
            if (args.size() > 1) {
                Expression(*args[1], true);
            } else {
                // GetURL2 takes a target from the stack in any case, so a missing one is pushed as
                // an empty string.
                PushString("", call.pos);
            }
            W().GetUrl2(method);
            return false;
        }
        if (name == "loadMovie" || name == "loadVariables") {
            ExpectArguments(call, 2, 3);
            const std::uint8_t method = MethodFlag(call, 2);
            Expression(*args[0], true);
            Expression(*args[1], true);
            // The load-target flag makes the second operand a clip to load into. The Num variants
            // below leave it out and pass a level name instead.
            W().GetUrl2(
                static_cast<std::uint8_t>(method | kGetUrl2LoadTarget |
                                          (name == "loadVariables" ? kGetUrl2LoadVariables : 0)));
            return false;
        }
        if (name == "loadMovieNum" || name == "loadVariablesNum") {
            ExpectArguments(call, 2, 3);
            const std::uint8_t method = MethodFlag(call, 2);
            Expression(*args[0], true);
            LevelTarget(*args[1]);
            W().GetUrl2(static_cast<std::uint8_t>(
                method | (name == "loadVariablesNum" ? kGetUrl2LoadVariables : 0)));
            return false;
        }
        if (name == "unloadMovie" || name == "unloadMovieNum") {
            ExpectArguments(call, 1, 1);
            // Unloading is the same action as loading, with an empty address.
            PushString("", call.pos);
            if (name == "unloadMovie") {
                Expression(*args[0], true);
                W().GetUrl2(kGetUrl2LoadTarget);
            } else {
                LevelTarget(*args[0]);
                W().GetUrl2(0);
            }
            return false;
        }
        if (name == "duplicateMovieClip") {
            ExpectArguments(call, 3, 3);
            Expression(*args[0], true);
            Expression(*args[1], true);
            Expression(*args[2], true);
            // The offset is added at run time since the depth may be any expression: depth 5
            // becomes 16389.
            PushNumber(16384);  // depths of script-made clips start above the timeline's
            Op(ActionCode::Add2);
            Op(ActionCode::CloneSprite);
            return false;
        }
        if (name == "removeMovieClip") {
            ExpectArguments(call, 1, 1);
            Expression(*args[0], true);
            Op(ActionCode::RemoveSprite);
            return false;
        }
        if (name == "startDrag") {
            if (args.size() != 1 && args.size() != 2 && args.size() != 6) {
                Fail(call.pos,
                     "startDrag expects 1, 2 or 6 arguments, not " + std::to_string(args.size()));
            }
            // StartDrag takes its operands from the top as target, lock flag, constraint flag and
            // then, only if that flag is set, the four bounds. The push order is the reverse, and
            // the bounds must be left out when the flag is 0, or they would stay on the stack.
            if (args.size() == 6) {
                for (std::size_t i = 2; i < 6; ++i) Expression(*args[i], true);
                PushNumber(1);
            } else {
                PushNumber(0);
            }
            if (args.size() > 1) {
                Expression(*args[1], true);
            } else {
                W().Push(PushValue::Boolean(false));
            }
            Expression(*args[0], true);
            Op(ActionCode::StartDrag);
            return false;
        }
        if (name == "set") {
            ExpectArguments(call, 2, 2);
            Expression(*args[0], true);
            Expression(*args[1], true);
            Op(ActionCode::SetVariable);
            return false;
        }
        if (name == "fscommand") {
            ExpectArguments(call, 1, 2);
            const Expr* command = StringLiteral(*args[0]);
            const Expr* argument = args.size() > 1 ? StringLiteral(*args[1]) : nullptr;
            if (command && (args.size() == 1 || argument)) {
                // The command travels as an address with a fixed prefix and the argument as the
                // target: "quit" gives "FSCommand:quit" with an empty target. Non-literal parts
                // are joined at run time below.
                W().GetUrl("FSCommand:" + command->text, argument ? argument->text : "");
                return false;
            }
            PushString("FSCommand:", call.pos);
            Expression(*args[0], true);
            Op(ActionCode::Add2);
            if (args.size() > 1) {
                Expression(*args[1], true);
            } else {
                PushString("", call.pos);
            }
            W().GetUrl2(0);
            return false;
        }
        return std::nullopt;
    }

    // Null marks the counting pass. The map belongs to GenerateActions and has to outlive the
    // generator.
    const std::unordered_map<std::string, std::uint16_t>* pool_;
    // Used only while counting, so it may be null in the second pass.
    StringTable* strings_;
    // Points at a local of Program or DefineFunction while that body is being generated.
    Body* body_ = nullptr;
};

// The most used strings first, so they get the short one-byte indices, for as long as the
// pool action's 16-bit length allows.
std::vector<std::string> BuildPool(const StringTable& table) {
    std::vector<std::string> order = table.order;
    // The sort is stable, so strings with equal counts stay in order of first use.
    std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
        return table.counts.at(a) > table.counts.at(b);
    });
    std::vector<std::string> pool;
    // The count field takes the first 2 bytes, and a string takes its length plus a terminator,
    // the same sum as in ActionWriter::ConstantPool.
    std::size_t size = 2;
    for (auto& s : order) {
        // Goes on after a string that does not fit, because a shorter one further down may still
        // do so. Strings left out are pushed literally by PushString.
        if (size + s.size() + 1 > ActionWriter::kMaxBody || pool.size() == 0xFFFF) continue;
        size += s.size() + 1;
        pool.push_back(std::move(s));
    }
    return pool;
}

}  // namespace

std::vector<std::uint8_t> GenerateActions(const std::vector<StmtPtr>& program) {
    StringTable table;
    // Run only to fill the table; the bytes it returns are thrown away.
    Generator(nullptr, &table).Program(program);
    std::vector<std::string> pool = BuildPool(table);
    std::unordered_map<std::string, std::uint16_t> index;
    for (std::size_t i = 0; i < pool.size(); ++i)
        index.emplace(pool[i], static_cast<std::uint16_t>(i));
    // A new generator with the finished index. Its code is shorter than in the first pass, so the
    // size and branch limits are enforced here.
    std::vector<std::uint8_t> code = Generator(&index, nullptr).Program(program);
    // A program without strings needs no pool record.
    if (pool.empty()) return code;
    ActionWriter out;
    out.ConstantPool(pool);
    std::vector<std::uint8_t> bytes = out.TakeBytes();
    // The pool must run before the code that refers to it. Putting it in front moves the code, but
    // branch offsets are relative and stay valid.
    bytes.insert(bytes.end(), code.begin(), code.end());
    return bytes;
}

}  // namespace swf::actionscript
