// The ActionScript compiler: exact action sequences for the statements the publisher writes,
// string escapes, the constant pool, and error results for bad programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/actionscript/ActionReader.h"
#include "swf/actionscript/Compiler.h"

namespace swf::actionscript {
namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// compile the run goes on with what the result holds, so callers that index the list depend on
// their program being valid and not empty.
std::vector<Action> Actions(std::string_view source) {
    const CompileResult result = Compile(source);
    EXPECT_TRUE(result.ok()) << (result.error ? result.error->ToString() : "");
    std::vector<Action> actions;
    std::string error;
    EXPECT_TRUE(ReadActions(result.actions, actions, &error)) << error;
    return actions;
}

std::string Listing(std::string_view source) {
    return Disassemble(Actions(source));
}

// The strings of the program's constant pool.
std::vector<std::string> Pool(std::string_view source) {
    // A pool can only be found as the first action; a program without one gives an empty list.
    const auto actions = Actions(source);
    if (actions.empty() || actions[0].code != ActionCode::ConstantPool) return {};
    return actions[0].strings;
}

TEST(Compiler, StopIsOneAction) {
    const CompileResult result = Compile("stop();");
    ASSERT_TRUE(result.ok());
    // The output is the bare action: no pool is written when there are no strings to put in it,
    // and no End action is added.
    EXPECT_EQ(result.actions, std::vector<std::uint8_t>{0x07});
}

TEST(Compiler, GlobalAssignmentPushesGetsAndSetsTheMember) {
    // Object, member name and value must lie on the stack in this order for SetMember. The first
    // push stands alone because GetVariable has to replace the name "_global" by the object before
    // the rest is pushed.
    EXPECT_EQ(Listing("_global.x = \"a\";"),
              "ConstantPool '_global' 'x' 'a'\n"
              "Push c:0\n"
              "GetVariable\n"
              "Push c:1 c:2\n"
              "SetMember\n");
    const CompileResult result = Compile("_global.x = \"a\";");
    // The pool's body is 0x0E bytes long: 2 for the count, 8 for "_global", 2 for "x" and 2 for
    // "a", each string with its zero byte. A pushed pool index takes two bytes, the type 0x08 and
    // the index.
    const std::vector<std::uint8_t> expected{
        0x88, 0x0E, 0x00, 0x03, 0x00, '_',  'g',  'l',  'o',  'b',  'a',
        'l',  0,    'x',  0,    'a',  0,    0x96, 0x02, 0x00, 0x08, 0x00,  // Push c:0
        0x1C,                                                              // GetVariable
        0x96, 0x04, 0x00, 0x08, 0x01, 0x08, 0x02,                          // Push c:1 c:2
        0x4F,                                                              // SetMember
    };
    EXPECT_EQ(result.actions, expected);
}

TEST(Compiler, NumbersArePushedAsIntegersOrDoubles) {
    // 25 fits a 32-bit integer. 4294967296 is 2 to the power of 32 and does not, so it becomes a
    // double, marked with "d" in the listing. The minus sign of -1.5 is folded into the constant
    // instead of being compiled as an operation.
    EXPECT_EQ(Listing("_global.a=25; _global.b=-1.5; _global.c=4294967296;"),
              "ConstantPool '_global' 'a' 'b' 'c'\n"
              "Push c:0\nGetVariable\nPush c:1 25\nSetMember\n"
              "Push c:0\nGetVariable\nPush c:2 -1.5d\nSetMember\n"
              "Push c:0\nGetVariable\nPush c:3 4294967296d\nSetMember\n");
}

TEST(Compiler, ThePublishersStatementsCompile) {
    const char* options =
        "stop();\r\n_global.showboolean=0;\r\n_global.havemusic=1;\r\n\t\t\t\t\t\t\t\t"
        "_global.autoplay=0;\r\n\t\t\t\t\t\t\t\t_global.autorepeat=1;\r\n";
    const CompileResult result = Compile(options);
    ASSERT_TRUE(result.ok()) << result.error->ToString();
    EXPECT_EQ(result.actions[result.actions.size() - 1], 0x4F);  // ends with SetMember

    // Two layers of escapes apply: four backslashes here are two in the script and one in the
    // compiled string.
    const auto pool = Pool("_global.file_0 = \"images\\\\0.jpg\";\r\n");
    EXPECT_EQ(pool, (std::vector<std::string>{"_global", "file_0", "images\\0.jpg"}));
    const auto title = Pool("_global.album_title=\"Say \\\"cheese\\\"\";\r\n");
    EXPECT_EQ(title.back(), "Say \"cheese\"");
}

TEST(Compiler, StringEscapesDecodeToUtf8) {
    struct Case {
        const char* literal;
        std::string value;
    };
    const std::vector<Case> cases{
        {R"("a\"b")", "a\"b"},
        {R"('it\'s')", "it's"},
        {R"("back\\slash")", "back\\slash"},
        {R"("\n\r\t\b\f\v")", "\n\r\t\b\f\v"},
        {R"("\x41\x7a")", "Az"},
        {R"("\u00e9\u20AC")", "\xC3\xA9\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("\q")", "q"},
        {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},
        {"\"two\nlines\r\nkept\"", "two\nlines\r\nkept"},
        {"\"joined \\\nhere\"", "joined here"},
    };
    for (const auto& c : cases) {
        const std::string source = std::string("_global.s = ") + c.literal + ";";
        const auto pool = Pool(source);
        // The pool holds "_global", "s" and the value, in this order. Equal strings share one
        // entry, so a new case must not decode to either of those two names.
        ASSERT_EQ(pool.size(), 3u) << c.literal;
        EXPECT_EQ(pool[2], c.value) << c.literal;
    }
}

TEST(Compiler, TimelineFunctionsBecomeTheirOwnActions) {
    // Scripts count frames from 1 and GotoFrame counts from 0, so gotoAndStop(3) becomes GotoFrame
    // 2. Going to a frame does not start the movie by itself, hence the extra Play after the
    // label.
    EXPECT_EQ(Listing("play(); stop(); nextFrame(); prevFrame(); gotoAndStop(3); "
                      "gotoAndPlay(\"loop\"); trace(getTimer());"),
              "Play\nStop\nNextFrame\nPreviousFrame\nGotoFrame 2\nGoToLabel 'loop'\nPlay\n"
              "GetTime\nTrace\n");
    // A frame that is only known at run time needs GotoFrame2, which takes it from the stack; its
    // flag 1 means play.
    EXPECT_EQ(Listing("gotoAndPlay(n + 1);"),
              "ConstantPool 'n'\nPush c:0\nGetVariable\nPush 1\nAdd2\nGotoFrame2 1\n");
}

TEST(Compiler, GetUrlUsesTheShortFormOnlyForLiterals) {
    // With two literals both strings lie inside the GetURL record itself, so no pool is needed.
    EXPECT_EQ(Listing("getURL(\"http://example.com/\", \"_blank\");"),
              "GetURL 'http://example.com/' '_blank'\n");
    EXPECT_EQ(Listing("getURL(u, \"_self\");"),
              "ConstantPool 'u' '_self'\nPush c:0\nGetVariable\nPush c:1\nGetURL2 0\n");
    // The flag value 2 stands for POST, so the word itself does not reach the pool. The variable t
    // is fetched last because it is on top of the stack.
    EXPECT_EQ(Listing("getURL(\"a.php\", t, \"POST\");"),
              "ConstantPool 'a.php' 't'\nPush c:0 c:1\nGetVariable\nGetURL2 2\n");
    // The flag value 64 is the load-target bit: the file is loaded into the named clip.
    EXPECT_EQ(Listing("loadMovie(\"b.swf\", \"holder\");"),
              "ConstantPool 'b.swf' 'holder'\nPush c:0 c:1\nGetURL2 64\n");
}

TEST(Compiler, FrequentStringsComeFirstInThePool) {
    // The name "a" is used four times, "b" twice and "c" once. Low indices are worth giving to
    // frequent strings because an index below 256 takes one byte less in a push.
    const auto pool = Pool("a = 1; b = a; c = a + b + a;");
    ASSERT_EQ(pool.size(), 3u);
    EXPECT_EQ(pool[0], "a");
}

TEST(Compiler, PoolBeyond256EntriesUsesTwoByteIndices) {
    std::string source;
    // Each of the 300 names is used once. One byte reaches index 255, so the last entry, 299,
    // needs the two-byte form.
    for (int i = 0; i < 300; ++i) source += "v" + std::to_string(i) + " = 1;\n";
    const auto actions = Actions(source);
    ASSERT_EQ(actions[0].code, ActionCode::ConstantPool);
    EXPECT_EQ(actions[0].strings.size(), 300u);
    EXPECT_EQ(actions.back().code, ActionCode::SetVariable);
    // The last statement is one push of name and value followed by SetVariable, so the push is the
    // second action from the end and the name is its first value.
    const Action& lastPush = actions[actions.size() - 2];
    ASSERT_EQ(lastPush.code, ActionCode::Push);
    EXPECT_EQ(lastPush.values[0].type, PushType::Constant16);
}

TEST(Compiler, StringsThatDoNotFitThePoolArePushedInline) {
    // The length of a record has 16 bits, so a pool cannot exceed 65535 bytes and has room for
    // only one of the two strings. The added "y" keeps them different; equal strings would share
    // one entry and both uses would fit.
    const std::string big(40000, 'x');
    const std::string source = "a = \"" + big + "\"; b = \"" + big + "y\";";
    const auto actions = Actions(source);
    ASSERT_EQ(actions[0].code, ActionCode::ConstantPool);
    int inline_strings = 0;
    for (const auto& a : actions) {
        // Actions other than Push have no values and add nothing. The comparison counts as 1 for a
        // string pushed inline and as 0 for a pool index.
        for (const auto& v : a.values) inline_strings += v.type == PushType::String;
    }
    EXPECT_EQ(inline_strings, 1);
}

TEST(Compiler, FunctionsAreDefinedBeforeTheStatementsAroundThem) {
    // The function is written after its call in the source but defined right behind the pool, so
    // the call finds it when it runs.
    const auto actions = Actions("trace(f()); function f() { return 1; }");
    ASSERT_GE(actions.size(), 2u);
    EXPECT_EQ(actions[1].code, ActionCode::DefineFunction);
    EXPECT_EQ(actions[1].name, "f");
}

TEST(Compiler, SeveralFilesFormOneProgram) {
    // The call stands in the first file and the function in the second. The definition still comes
    // first, so the order of the files does not decide which functions can be called.
    const std::vector<SourceFile> files{{"a.as", "trace(twice(2));"},
                                        {"b.as", "function twice(n) { return n * 2; }"}};
    const CompileResult result = Compile(files);
    ASSERT_TRUE(result.ok()) << result.error->ToString();
    std::vector<Action> actions;
    ASSERT_TRUE(ReadActions(result.actions, actions));
    EXPECT_EQ(actions[1].code, ActionCode::DefineFunction);
}

TEST(Compiler, AStatementMayNotContinueIntoTheNextFile) {
    // Joined as plain text these would form the valid statement "x = 1;". The error must be
    // charged to the file that ends too early.
    const std::vector<SourceFile> files{{"a.as", "x = "}, {"b.as", "1;"}};
    const CompileResult result = Compile(files);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->file, "a.as");
}

// Line and column count from 1. The column is that of the token the compiler complains about,
// which need not be where the statement starts.
struct BadProgram {
    const char* source;
    int line;
    int column;
    const char* message;  // a part of the message
};

TEST(Compiler, BadProgramsGiveErrorsWithLineAndColumn) {
    // Some positions are easy to misjudge. An unterminated string or comment is reported at its
    // opening, a bad escape at its backslash, and a bad assignment at the "=". In the second
    // program the line break ends the first statement, while the two traces on the next line need
    // a semicolon. A loop around a function does not make "continue" valid inside that function.
    const std::vector<BadProgram> cases{
        {"x = ;", 1, 5, "expected an expression"},
        {"trace(1)\ntrace(2) trace(3);", 2, 10, "expected ';'"},
        {"if (a {\n}", 1, 7, "expected ')'"},
        {"s = \"open;\nt = 1;", 1, 5, "unterminated string"},
        {"s = 'open\\", 1, 5, "unterminated string"},
        {"/* never closed", 1, 1, "unterminated comment"},
        {"a = 1;\n  b = #;", 2, 7, "unexpected character"},
        {"break;", 1, 1, "break outside a loop or switch"},
        {"while (1) { function f() { continue; } }", 1, 28, "continue outside a loop"},
        {"return 5;", 1, 1, "return outside a function"},
        {"5 = x;", 1, 3, "cannot assign"},
        {"f() = 1;", 1, 5, "cannot assign"},
        {"++x++;", 1, 1, "needs a variable"},
        {"var if = 3;", 1, 5, "reserved word"},
        {"function f(a, a) {}", 1, 15, "duplicate parameter"},
        {"try { x(); } catch (e) {}", 1, 1, "not supported"},
        {"switch (x) { default: a(); default: b(); }", 1, 28, "more than one default"},
        {"trace(1, 2);", 1, 6, "trace expects 1 argument"},
        {"gotoAndPlay(\"scene\", 1);", 1, 12, "scenes are not supported"},
        {"getURL(\"a\", \"b\", \"PUT\");", 1, 18, "GET"},
        {"s = \"\\x4\";", 1, 6, "malformed escape"},
        {"s = \"a\\0b\";", 1, 7, "NUL"},
        {"n = 0x;", 1, 5, "malformed hexadecimal"},
        {"n = 1e+;", 1, 5, "malformed number"},
        {"for (a.b in c) {}", 1, 10, "needs a variable name"},
        {"label: while (1) { break label; }", 1, 6, "expected ';'"},
        {"a = [1, 2;", 1, 10, "expected ']'"},
        {"o = {a 1};", 1, 8, "expected ':'"},
        {"function () {", 1, 14, "expected '}'"},
    };
    for (const auto& c : cases) {
        const CompileResult result = Compile(c.source, "bad.as");
        // Must be an assertion, because the error is dereferenced below and a program that
        // compiles has none.
        ASSERT_FALSE(result.ok()) << c.source;
        // A failed compile hands out no partial code.
        EXPECT_TRUE(result.actions.empty());
        const CompileError& e = *result.error;
        EXPECT_EQ(e.file, "bad.as") << c.source;
        EXPECT_EQ(e.line, c.line) << c.source << " -> " << e.ToString();
        EXPECT_EQ(e.column, c.column) << c.source << " -> " << e.ToString();
        EXPECT_NE(e.message.find(c.message), std::string::npos)
            << c.source << " -> " << e.ToString();
    }
}

TEST(Compiler, ErrorTextNamesFileLineAndColumn) {
    const CompileResult result = Compile("\n\n  x = ;", "clip.as");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->ToString(), "clip.as:3:7: expected an expression but found ';'");
    const CompileResult unnamed = Compile("x = ;");
    EXPECT_EQ(unnamed.error->ToString(), "1:5: expected an expression but found ';'");
}

TEST(Compiler, ColumnsCountCharactersNotBytes) {
    // Each accented letter takes two bytes but counts as one column: the string covers columns 5
    // to 8, the semicolon is at 9 and the "#" at 11. Counted in bytes it would be 13.
    const CompileResult result = Compile("s = \"\xC3\xA9\xC3\xA9\"; #");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->column, 11);
}

TEST(Compiler, DeepNestingIsAnErrorNotACrash) {
    // Covers the different ways to nest: parentheses, long sums, member chains, blocks, unary
    // operators and else-if chains. Sums and member chains open no brackets, yet their length
    // counts towards the limit as well.
    const std::vector<std::string> programs{
        "x = " + std::string(20000, '(') + "1" + std::string(20000, ')') + ";",
        [] {
            std::string s = "x = 1";
            for (int i = 0; i < 20000; ++i) s += " + 1";
            return s + ";";
        }(),
        "x = a" +
            [] {
                std::string s;
                for (int i = 0; i < 20000; ++i) s += ".b";
                return s;
            }() +
            ";",
        std::string(20000, '{') + std::string(20000, '}'),
        "x = " + std::string(20000, '!') + "y;",
        [] {
            std::string s;
            for (int i = 0; i < 5000; ++i) s += "if (a) x(); else ";
            return s + "y();";
        }(),
    };
    for (const auto& p : programs) {
        const CompileResult result = Compile(p);
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error->message.find("nesting too deep"), std::string::npos)
            << result.error->ToString();
    }
    // Moderate nesting is fine.
    EXPECT_TRUE(Compile("x = " + std::string(50, '(') + "1" + std::string(50, ')') + ";").ok());
}

TEST(Compiler, BranchesAndFunctionsBeyondTheirLimitsAreErrors) {
    std::string body;
    // Ten variable names are used in turn, which keeps the constant pool small, so that only the
    // length of the code can be the problem. From 11 bytes per statement on, 3000 statements
    // exceed the 32767 bytes a branch can cross.
    for (int i = 0; i < 3000; ++i) body += "  a" + std::to_string(i % 10) + " = b.c.d;\n";
    const CompileResult loop = Compile("while (x) {\n" + body + "}\n");
    ASSERT_FALSE(loop.ok());
    // The error points to the loop itself and not to a statement within it; likewise the function
    // below is reported at its own line.
    EXPECT_EQ(loop.error->line, 1);
    EXPECT_NE(loop.error->message.find("32 KB"), std::string::npos);

    std::string big;
    // The size of a function's code is a 16-bit field, at most 65535. With 7000 statements, 10
    // bytes each are enough to exceed it.
    for (int i = 0; i < 7000; ++i) big += "  a" + std::to_string(i % 10) + " = b.c.d;\n";
    const CompileResult function = Compile("x = 1;\nfunction f() {\n" + big + "}\n");
    ASSERT_FALSE(function.ok());
    EXPECT_EQ(function.error->line, 2);
    EXPECT_NE(function.error->message.find("function too large"), std::string::npos);
}

TEST(Compiler, EmptyProgramsCompileToNothing) {
    // Blank space, comments and lone semicolons produce no bytes at all, not even an empty
    // constant pool.
    for (const char* source : {"", "  \r\n// only a comment\n", "/* */ ;;"}) {
        const CompileResult result = Compile(source);
        ASSERT_TRUE(result.ok()) << source;
        EXPECT_TRUE(result.actions.empty()) << source;
    }
}

// In the first listing the size 14 is the function's body: 4 bytes for pushing undefined, 1 for
// Return, 8 for pushing the integer 1 and 1 for Pop. In the second, "b" comes before "a" in the
// pool although it appears later, because it is used twice, once to read and once to write.
TEST(Compiler, LineBreaksEndStatementsButNotAfterReturnValues) {
    // The last statement has neither a semicolon nor a line break; the end of the source closes it
    // as well.
    EXPECT_TRUE(Compile("a = 1\nb = 2\ntrace(a + b)").ok());
    // "return" followed by a line break returns undefined; the next line is a statement.
    EXPECT_EQ(Listing("function f() { return\n1 }"),
              "DefineFunction 'f' () 14\nPush undefined\nReturn\nPush 1\nPop\n");
    // A postfix operator must stand on the line of its operand.
    EXPECT_EQ(Listing("a\n++b"),
              "ConstantPool 'b' 'a'\nPush c:1\nGetVariable\nPop\nPush c:0 c:0\nGetVariable\n"
              "Increment\nSetVariable\n");
}

}  // namespace
}  // namespace swf::actionscript
