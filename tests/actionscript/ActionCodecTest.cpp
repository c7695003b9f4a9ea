// Every action the writer emits, encoded and decoded through the table in both directions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "swf/actionscript/ActionReader.h"
#include "swf/actionscript/ActionWriter.h"

namespace swf::actionscript {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One action in both of its forms. The writer must turn the action into the bytes and the reader
// must turn the bytes back into an equal action, so a row has to fill exactly the fields that its
// record stores.
struct Row {
    const char* name;
    int version;  // first player version that runs the action (not its newest push types)
    Action action;
    Bytes bytes;
};

Action Simple(ActionCode code) {
    return Action{code};
}

Action WithStrings(ActionCode code, std::vector<std::string> strings) {
    Action a{code};
    a.strings = std::move(strings);
    return a;
}

Action WithPush(std::vector<PushValue> values) {
    Action a{ActionCode::Push};
    a.values = std::move(values);
    return a;
}

// Codes below 0x80 are a single byte. Codes from 0x80 up are followed by a body length of two
// bytes, low byte first, and then the body; the length leaves out the three bytes of code and
// length. A new row needs its length worked out by hand: "u" and "_top" with their zero bytes take
// 2 + 5 = 7.
std::vector<Row> Table() {
    std::vector<Row> rows{
        {"Stop", 3, Simple(ActionCode::Stop), {0x07}},
        {"Play", 3, Simple(ActionCode::Play), {0x06}},
        {"NextFrame", 3, Simple(ActionCode::NextFrame), {0x04}},
        {"PreviousFrame", 3, Simple(ActionCode::PreviousFrame), {0x05}},
        {"Trace", 4, Simple(ActionCode::Trace), {0x26}},
        {"GetTime", 4, Simple(ActionCode::GetTime), {0x34}},
        {"Add2", 5, Simple(ActionCode::Add2), {0x47}},
        {"InstanceOf", 6, Simple(ActionCode::InstanceOf), {0x54}},
        {"Enumerate2", 6, Simple(ActionCode::Enumerate2), {0x55}},
        {"StrictEquals", 6, Simple(ActionCode::StrictEquals), {0x66}},
        {"Greater", 6, Simple(ActionCode::Greater), {0x67}},
        {"GotoFrame",
         3,
         [] {
             Action a{ActionCode::GotoFrame};
             // The two bytes differ, so a writer or reader that swaps them is caught: 0x0102 is
             // stored as 02 01.
             a.count = 0x0102;
             return a;
         }(),
         {0x81, 0x02, 0x00, 0x02, 0x01}},
        {"GetURL",
         3,
         WithStrings(ActionCode::GetURL, {"u", "_top"}),
         {0x83, 0x07, 0x00, 'u', 0, '_', 't', 'o', 'p', 0}},
        {"StoreRegister",
         5,
         [] {
             Action a{ActionCode::StoreRegister};
             // The register number travels in the flags field and takes one byte.
             a.flags = 3;
             return a;
         }(),
         {0x87, 0x01, 0x00, 0x03}},
        {"ConstantPool",
         5,
         WithStrings(ActionCode::ConstantPool, {"ab", ""}),
         {0x88, 0x06, 0x00, 0x02, 0x00, 'a', 'b', 0, 0}},
        {"WaitForFrame",
         3,
         [] {
             Action a{ActionCode::WaitForFrame};
             // The frame takes two bytes and the number of actions to skip takes one, which makes
             // the body 3 bytes long.
             a.count = 5;
             a.flags = 2;
             return a;
         }(),
         {0x8A, 0x03, 0x00, 0x05, 0x00, 0x02}},
        {"SetTarget",
         3,
         WithStrings(ActionCode::SetTarget, {"/m"}),
         {0x8B, 0x03, 0x00, '/', 'm', 0}},
        {"GoToLabel",
         3,
         WithStrings(ActionCode::GoToLabel, {"end"}),
         {0x8C, 0x04, 0x00, 'e', 'n', 'd', 0}},
        {"WaitForFrame2",
         4,
         [] {
             Action a{ActionCode::WaitForFrame2};
             a.flags = 1;
             return a;
         }(),
         {0x8D, 0x01, 0x00, 0x01}},
        {"Jump",
         4,
         [] {
             Action a{ActionCode::Jump};
             // Offsets are signed: -3 is 0xFFFD in 16 bits, stored as FD FF.
             a.offset = -3;
             return a;
         }(),
         {0x99, 0x02, 0x00, 0xFD, 0xFF}},
        {"If",
         4,
         [] {
             Action a{ActionCode::If};
             a.offset = 0x1234;
             return a;
         }(),
         {0x9D, 0x02, 0x00, 0x34, 0x12}},
        {"GetURL2",
         4,
         [] {
             Action a{ActionCode::GetURL2};
             // Both flags share one byte: 0x40 for the target and 0x02 for POST give 0x42.
             a.flags = kGetUrl2LoadTarget | kGetUrl2MethodPost;
             return a;
         }(),
         {0x9A, 0x01, 0x00, 0x42}},
        {"DefineFunction",
         5,
         [] {
             Action a{ActionCode::DefineFunction};
             a.name = "f";
             a.strings = {"x", "y"};
             // The size of the function's code, which is stored in the record but not counted in
             // its length. The body is 2 bytes of name, 2 of parameter count, 4 of parameters and
             // 2 of code size, together 0x0A.
             a.count = 7;
             return a;
         }(),
         {0x9B, 0x0A, 0x00, 'f', 0, 0x02, 0x00, 'x', 0, 'y', 0, 0x07, 0x00}},
        {"GotoFrame2 play",
         4,
         [] {
             Action a{ActionCode::GotoFrame2};
             a.flags = kGotoFrame2Play;
             return a;
         }(),
         {0x9F, 0x01, 0x00, 0x01}},
        {"GotoFrame2 scene bias",
         4,
         [] {
             Action a{ActionCode::GotoFrame2};
             // The bias field is present only with this flag, so the body grows from 1 byte in the
             // row above to 3 here.
             a.flags = kGotoFrame2SceneBias;
             a.count = 4;
             return a;
         }(),
         {0x9F, 0x03, 0x00, 0x02, 0x04, 0x00}},
        {"Push string",
         4,
         WithPush({PushValue::String("hi")}),
         {0x96, 0x04, 0x00, 0x00, 'h', 'i', 0}},
        {"Push float",
         4,
         WithPush({PushValue::Float(1.5f)}),
         {0x96, 0x05, 0x00, 0x01, 0x00, 0x00, 0xC0, 0x3F}},
        {"Push null undefined",
         4,
         WithPush({PushValue::Null(), PushValue::Undefined()}),
         {0x96, 0x02, 0x00, 0x02, 0x03}},
        {"Push register boolean",
         4,
         WithPush({PushValue::Register(2), PushValue::Boolean(true)}),
         {0x96, 0x04, 0x00, 0x04, 0x02, 0x05, 0x01}},
        // 1.5 is 0x3FF8000000000000: the high word comes first, each word little-endian.
        {"Push double",
         4,
         WithPush({PushValue::Double(1.5)}),
         {0x96, 0x09, 0x00, 0x06, 0x00, 0x00, 0xF8, 0x3F, 0x00, 0x00, 0x00, 0x00}},
        {"Push integer",
         4,
         WithPush({PushValue::Integer(-2)}),
         {0x96, 0x05, 0x00, 0x07, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"Push constants",
         4,
         WithPush({PushValue::Constant(7), PushValue::Constant(300)}),
         {0x96, 0x05, 0x00, 0x08, 0x07, 0x09, 0x2C, 0x01}},
    };
    return rows;
}

// Each row gets a writer of its own, because a writer merges neighbouring pushes into one record
// and the rows would run together.
TEST(ActionCodec, WritesEveryTableRowToItsBytes) {
    for (const auto& row : Table()) {
        ActionWriter w;
        w.WriteAction(row.action);
        EXPECT_EQ(w.bytes(), row.bytes) << row.name;
    }
}

TEST(ActionCodec, ReadsEveryTableRowBackToTheAction) {
    for (const auto& row : Table()) {
        std::vector<Action> actions;
        std::string error;
        // The size is asserted before the first element is read; a failed assertion ends the test
        // instead of indexing an empty list.
        ASSERT_TRUE(ReadActions(row.bytes, actions, &error)) << row.name << ": " << error;
        ASSERT_EQ(actions.size(), 1u) << row.name;
        EXPECT_EQ(actions[0], row.action) << row.name;
        // Checks the version by code alone, so all Push rows must carry the same version whatever
        // types they push.
        EXPECT_EQ(ActionMinimumVersion(row.action.code), row.version) << row.name;
    }
}

// Writes the same program twice, once through the convenience functions and once through
// WriteAction, and compares the whole byte runs. The order of the calls therefore matters as much
// as their content.
TEST(ActionCodec, NamedFunctionsMatchTheGenericEncoding) {
    ActionWriter named;
    named.GotoFrame(0x0102);
    named.GetUrl("u", "_top");
    named.GetUrl2(kGetUrl2LoadTarget | kGetUrl2MethodPost);
    // Play without a scene bias, which is the row "GotoFrame2 play".
    named.GotoFrame2(true, std::nullopt);
    const std::vector<std::string> params{"x", "y"};
    // A body of one byte, the Stop action. The generic side needs a count of 1 for it and has to
    // write the Stop itself after the function's record.
    const Bytes body{0x07};
    named.DefineFunction("f", params, body);

    ActionWriter generic;
    // The names follow the order of the calls above. A name that matches no row would write
    // nothing and show up as a difference in the bytes.
    for (const char* name : {"GotoFrame", "GetURL", "GetURL2", "GotoFrame2 play"}) {
        for (const auto& row : Table()) {
            if (std::string(row.name) == name) generic.WriteAction(row.action);
        }
    }
    Action function{ActionCode::DefineFunction};
    function.name = "f";
    function.strings = params;
    function.count = 1;
    generic.WriteAction(function);
    generic.Write(ActionCode::Stop);
    EXPECT_EQ(named.bytes(), generic.bytes());
}

// A label must start a new record, since a jump can only land between records. The jump goes back
// over "Push false" (3 + 2 bytes) and over itself (3 + 2 bytes), because offsets count from the
// end of the jump: -10.
TEST(ActionCodec, ConsecutivePushesShareOneRecordUntilALabel) {
    ActionWriter w;
    w.Push(PushValue::Integer(1));
    w.Push(PushValue::Null());
    const auto label = w.NewLabel();
    w.Bind(label);
    w.Push(PushValue::Boolean(false));
    w.Jump(label);
    // An empty result means that all labels were resolved. The offsets are filled in by this call,
    // so the bytes are read only afterwards.
    ASSERT_FALSE(w.ResolveLabels().has_value());
    std::vector<Action> actions;
    ASSERT_TRUE(ReadActions(w.bytes(), actions));
    EXPECT_EQ(Disassemble(actions), "Push 1 null\nPush false\nJump -10\n");
}

// Each Pop is one byte, so the jump would have to cross 40000 bytes, while a signed 16-bit offset
// reaches 32767. The result names the label that could not be reached.
TEST(ActionCodec, BranchBeyondSixteenBitsIsReported) {
    ActionWriter w;
    const auto label = w.NewLabel();
    w.Jump(label);
    for (int i = 0; i < 40000; ++i) w.Write(ActionCode::Pop);
    w.Bind(label);
    const auto bad = w.ResolveLabels();
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(*bad, label.id);
}

TEST(ActionCodec, TruncatedRecordsAreErrorsNotReadsPastTheEnd) {
    // Each entry is a single damaged record, so the error must name offset 0, where the record
    // starts. The last two fail inside the body: the pool announces two strings but ends within
    // the first, and the function has only one byte of its two-byte parameter count.
    const std::vector<Bytes> broken{
        {0x96},                          // no length
        {0x96, 0x05, 0x00, 0x07, 0x01},  // body shorter than its length
        {0x96, 0x02, 0x00, 0x00, 'a'},   // unterminated string
        {0x96, 0x01, 0x00, 0x0C},        // unknown push type
        {0x88, 0x03, 0x00, 0x02, 0x00, 'a'},
        {0x9B, 0x03, 0x00, 'f', 0, 0x01},
    };
    for (const auto& bytes : broken) {
        std::vector<Action> actions;
        std::string error;
        EXPECT_FALSE(ReadActions(bytes, actions, &error));
        EXPECT_NE(error.find("offset 0"), std::string::npos) << error;
    }
}

// The zero byte is the End action. It is kept in the list, which gives two actions, and the Play
// byte behind it is not read.
TEST(ActionCodec, ReadingStopsAtActionEnd) {
    const Bytes bytes{0x07, 0x00, 0x06};
    std::vector<Action> actions;
    ASSERT_TRUE(ReadActions(bytes, actions));
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1].code, ActionCode::End);
}

}  // namespace
}  // namespace swf::actionscript
