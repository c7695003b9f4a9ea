#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "swf/actionscript/Ast.h"

namespace swf::actionscript {

// Turns a parsed program into the action records of one DoAction (without the closing
// ActionEnd). Strings go into one constant pool at the start. Throws CompileFailure.
std::vector<std::uint8_t> GenerateActions(const std::vector<StmtPtr>& program);

}  // namespace swf::actionscript
