#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "swf/actionscript/ActionCode.h"

namespace swf::actionscript {

// Value kinds of an ActionPush entry, numbered as in the file.
enum class PushType : std::uint8_t {
    String = 0,
    Float = 1,
    Null = 2,
    Undefined = 3,
    Register = 4,
    Boolean = 5,
    Double = 6,
    Integer = 7,
    Constant8 = 8,
    Constant16 = 9,
};

// One entry of an ActionPush. `text` holds a String; `number` a Float or Double; `index`
// a Register, Boolean (0/1), Integer (as its 32-bit pattern) or constant-pool index.
struct PushValue {
    PushType type = PushType::Undefined;
    std::string text;
    double number = 0.0;
    std::uint32_t index = 0;

    static PushValue String(std::string s) { return {PushType::String, std::move(s), 0.0, 0}; }
    static PushValue Double(double d) { return {PushType::Double, {}, d, 0}; }
    static PushValue Float(float f) { return {PushType::Float, {}, f, 0}; }
    static PushValue Integer(std::int32_t i) {
        return {PushType::Integer, {}, 0.0, static_cast<std::uint32_t>(i)};
    }
    static PushValue Boolean(bool b) { return {PushType::Boolean, {}, 0.0, b ? 1u : 0u}; }
    static PushValue Null() { return {PushType::Null, {}, 0.0, 0}; }
    static PushValue Undefined() { return {PushType::Undefined, {}, 0.0, 0}; }
    static PushValue Register(std::uint8_t r) { return {PushType::Register, {}, 0.0, r}; }
    static PushValue Constant(std::uint16_t i) {
        return {i < 256 ? PushType::Constant8 : PushType::Constant16, {}, 0.0, i};
    }

    bool operator==(const PushValue&) const = default;
};

// GetURL2 flag bits.
inline constexpr std::uint8_t kGetUrl2MethodGet = 0x01;
inline constexpr std::uint8_t kGetUrl2MethodPost = 0x02;
inline constexpr std::uint8_t kGetUrl2LoadTarget = 0x40;
inline constexpr std::uint8_t kGetUrl2LoadVariables = 0x80;
// GotoFrame2 flag bits.
inline constexpr std::uint8_t kGotoFrame2Play = 0x01;
inline constexpr std::uint8_t kGotoFrame2SceneBias = 0x02;

// One decoded action record. Which fields are used depends on `code`:
//   Push: values; ConstantPool: strings; GetURL: strings {url, target};
//   GoToLabel, SetTarget: strings {name}; DefineFunction: name, strings (parameters), count
//   (body size in bytes); GotoFrame: count (frame index); WaitForFrame: count (frame),
//   flags (skip count); WaitForFrame2: flags (skip count); StoreRegister: flags (register);
//   GetURL2, GotoFrame2: flags (GotoFrame2: count is the scene bias when its flag is set);
//   Jump, If: offset (bytes from the end of the action).
struct Action {
    ActionCode code = ActionCode::End;
    std::vector<PushValue> values;
    std::vector<std::string> strings;
    std::string name;
    std::uint16_t count = 0;
    std::uint8_t flags = 0;
    std::int16_t offset = 0;

    bool operator==(const Action&) const = default;
};

}  // namespace swf::actionscript
