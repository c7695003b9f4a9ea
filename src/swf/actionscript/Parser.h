#pragma once

#include <vector>

#include "swf/actionscript/Ast.h"
#include "swf/actionscript/Lexer.h"

namespace swf::actionscript {

// Parses the tokens of one program (several files joined, each ending in its own End token
// except the last) into statements. Throws CompileFailure on a syntax error.
std::vector<StmtPtr> ParseProgram(const std::vector<Token>& tokens);

}  // namespace swf::actionscript
