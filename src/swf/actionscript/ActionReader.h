#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "swf/actionscript/Action.h"

namespace swf::actionscript {

// Decodes action records, mirroring ActionWriter. Reading stops after an ActionEnd or at the
// end of `bytes`. The body of a DefineFunction is read as the records that follow it. False,
// with `error` naming the offset and opcode, when a record is cut short or malformed.
bool ReadActions(std::span<const std::uint8_t> bytes, std::vector<Action>& actions,
                 std::string* error = nullptr);

// One line per action ("Push 'x' 1 c:0", "If +12"), for tests and diagnostics.
std::string Disassemble(std::span<const Action> actions);

}  // namespace swf::actionscript
