/*
 * Answers two questions about an action code: what it is called and which version it needs at
 * least. Both public functions go through one lookup over a constant table, so name and version
 * come from the same row and cannot disagree on which codes are known. A code without a row is not
 * an error; it yields an empty name or version 0. Nothing here changes at run time, so calls need
 * no set-up and no particular order.
 */
#include "swf/actionscript/ActionCode.h"

#include <array>

namespace swf::actionscript {
namespace {

// One table row. The name is a view of a string literal, so it owns no memory and stays valid for
// the whole run, also after ActionName has handed it to a caller.
struct ActionInfo {
    ActionCode code;
    std::string_view name;
    int version;
};

// The array size is deduced from the rows, so adding an action takes just one new line, but each
// row must spell out ActionInfo for the deduction to work. Row order carries no meaning for
// lookups and is not sorted by version: InstanceOf with 6 stands before BitAnd with 5. Keep one
// row per code, since a second one would never be reached.
constexpr std::array kActions{
    ActionInfo{ActionCode::End, "End", 1},
    ActionInfo{ActionCode::NextFrame, "NextFrame", 3},
    ActionInfo{ActionCode::PreviousFrame, "PreviousFrame", 3},
    ActionInfo{ActionCode::Play, "Play", 3},
    ActionInfo{ActionCode::Stop, "Stop", 3},
    ActionInfo{ActionCode::ToggleQuality, "ToggleQuality", 3},
    ActionInfo{ActionCode::StopSounds, "StopSounds", 3},
    ActionInfo{ActionCode::Add, "Add", 4},
    ActionInfo{ActionCode::Subtract, "Subtract", 4},
    ActionInfo{ActionCode::Multiply, "Multiply", 4},
    ActionInfo{ActionCode::Divide, "Divide", 4},
    ActionInfo{ActionCode::Equals, "Equals", 4},
    ActionInfo{ActionCode::Less, "Less", 4},
    ActionInfo{ActionCode::And, "And", 4},
    ActionInfo{ActionCode::Or, "Or", 4},
    ActionInfo{ActionCode::Not, "Not", 4},
    ActionInfo{ActionCode::StringEquals, "StringEquals", 4},
    ActionInfo{ActionCode::StringLength, "StringLength", 4},
    ActionInfo{ActionCode::StringExtract, "StringExtract", 4},
    ActionInfo{ActionCode::Pop, "Pop", 4},
    ActionInfo{ActionCode::ToInteger, "ToInteger", 4},
    ActionInfo{ActionCode::GetVariable, "GetVariable", 4},
    ActionInfo{ActionCode::SetVariable, "SetVariable", 4},
    ActionInfo{ActionCode::SetTarget2, "SetTarget2", 4},
    ActionInfo{ActionCode::StringAdd, "StringAdd", 4},
    ActionInfo{ActionCode::GetProperty, "GetProperty", 4},
    ActionInfo{ActionCode::SetProperty, "SetProperty", 4},
    ActionInfo{ActionCode::CloneSprite, "CloneSprite", 4},
    ActionInfo{ActionCode::RemoveSprite, "RemoveSprite", 4},
    ActionInfo{ActionCode::Trace, "Trace", 4},
    ActionInfo{ActionCode::StartDrag, "StartDrag", 4},
    ActionInfo{ActionCode::EndDrag, "EndDrag", 4},
    ActionInfo{ActionCode::StringLess, "StringLess", 4},
    ActionInfo{ActionCode::RandomNumber, "RandomNumber", 4},
    ActionInfo{ActionCode::MBStringLength, "MBStringLength", 4},
    ActionInfo{ActionCode::CharToAscii, "CharToAscii", 4},
    ActionInfo{ActionCode::AsciiToChar, "AsciiToChar", 4},
    ActionInfo{ActionCode::GetTime, "GetTime", 4},
    ActionInfo{ActionCode::MBStringExtract, "MBStringExtract", 4},
    ActionInfo{ActionCode::MBCharToAscii, "MBCharToAscii", 4},
    ActionInfo{ActionCode::MBAsciiToChar, "MBAsciiToChar", 4},
    ActionInfo{ActionCode::Delete, "Delete", 5},
    ActionInfo{ActionCode::Delete2, "Delete2", 5},
    ActionInfo{ActionCode::DefineLocal, "DefineLocal", 5},
    ActionInfo{ActionCode::CallFunction, "CallFunction", 5},
    ActionInfo{ActionCode::Return, "Return", 5},
    ActionInfo{ActionCode::Modulo, "Modulo", 5},
    ActionInfo{ActionCode::NewObject, "NewObject", 5},
    ActionInfo{ActionCode::DefineLocal2, "DefineLocal2", 5},
    ActionInfo{ActionCode::InitArray, "InitArray", 5},
    ActionInfo{ActionCode::InitObject, "InitObject", 5},
    ActionInfo{ActionCode::TypeOf, "TypeOf", 5},
    ActionInfo{ActionCode::TargetPath, "TargetPath", 5},
    ActionInfo{ActionCode::Enumerate, "Enumerate", 5},
    ActionInfo{ActionCode::Add2, "Add2", 5},
    ActionInfo{ActionCode::Less2, "Less2", 5},
    ActionInfo{ActionCode::Equals2, "Equals2", 5},
    ActionInfo{ActionCode::ToNumber, "ToNumber", 5},
    ActionInfo{ActionCode::ToString, "ToString", 5},
    ActionInfo{ActionCode::PushDuplicate, "PushDuplicate", 5},
    ActionInfo{ActionCode::StackSwap, "StackSwap", 5},
    ActionInfo{ActionCode::GetMember, "GetMember", 5},
    ActionInfo{ActionCode::SetMember, "SetMember", 5},
    ActionInfo{ActionCode::Increment, "Increment", 5},
    ActionInfo{ActionCode::Decrement, "Decrement", 5},
    ActionInfo{ActionCode::CallMethod, "CallMethod", 5},
    ActionInfo{ActionCode::NewMethod, "NewMethod", 5},
    ActionInfo{ActionCode::InstanceOf, "InstanceOf", 6},
    ActionInfo{ActionCode::Enumerate2, "Enumerate2", 6},
    ActionInfo{ActionCode::BitAnd, "BitAnd", 5},
    ActionInfo{ActionCode::BitOr, "BitOr", 5},
    ActionInfo{ActionCode::BitXor, "BitXor", 5},
    ActionInfo{ActionCode::BitLShift, "BitLShift", 5},
    ActionInfo{ActionCode::BitRShift, "BitRShift", 5},
    ActionInfo{ActionCode::BitURShift, "BitURShift", 5},
    ActionInfo{ActionCode::StrictEquals, "StrictEquals", 6},
    ActionInfo{ActionCode::Greater, "Greater", 6},
    ActionInfo{ActionCode::StringGreater, "StringGreater", 6},
    ActionInfo{ActionCode::GotoFrame, "GotoFrame", 3},
    ActionInfo{ActionCode::GetURL, "GetURL", 3},
    ActionInfo{ActionCode::StoreRegister, "StoreRegister", 5},
    ActionInfo{ActionCode::ConstantPool, "ConstantPool", 5},
    ActionInfo{ActionCode::WaitForFrame, "WaitForFrame", 3},
    ActionInfo{ActionCode::SetTarget, "SetTarget", 3},
    ActionInfo{ActionCode::GoToLabel, "GoToLabel", 3},
    ActionInfo{ActionCode::WaitForFrame2, "WaitForFrame2", 4},
    ActionInfo{ActionCode::Push, "Push", 4},
    ActionInfo{ActionCode::Jump, "Jump", 4},
    ActionInfo{ActionCode::GetURL2, "GetURL2", 4},
    ActionInfo{ActionCode::DefineFunction, "DefineFunction", 5},
    ActionInfo{ActionCode::If, "If", 4},
    ActionInfo{ActionCode::Call, "Call", 4},
    ActionInfo{ActionCode::GotoFrame2, "GotoFrame2", 4},
};

// Scans from the front and returns the first match. The pointer refers to the static table, so
// callers must not free it and may keep it. The result is null when no row has the code, which can
// happen because an enum value may be cast from a number that has no row; both callers below test
// for that.
const ActionInfo* Find(ActionCode code) {
    for (const auto& info : kActions) {
        if (info.code == code) return &info;
    }
    return nullptr;
}

}  // namespace

// Gives the name exactly as the table spells it, so ActionCode::Add2 yields "Add2". An unlisted
// code yields an empty view, which a caller can detect with empty().
std::string_view ActionName(ActionCode code) {
    const ActionInfo* info = Find(code);
    return info ? info->name : std::string_view{};
}

// Push yields 4 and StrictEquals 6. The result 0 is free to mean "not listed" because the lowest
// version in the table is 1, held by End. Taking the maximum over several actions therefore
// ignores unlisted codes, while a plain "at least this version" comparison would accept them
// unless 0 is tested first.
int ActionMinimumVersion(ActionCode code) {
    const ActionInfo* info = Find(code);
    return info ? info->version : 0;
}

}  // namespace swf::actionscript
