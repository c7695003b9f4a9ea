#pragma once

#include <stdexcept>
#include <string>

namespace swf::actionscript {

// Where a token starts: index of the source file, 1-based line and column (in characters).
struct SourcePosition {
    int file = 0;
    int line = 1;
    int column = 1;
};

// Internal to the compiler: thrown by the lexer, parser and code generator and turned into
// an error result at the public entry point.
struct CompileFailure {
    SourcePosition pos;
    std::string message;
};

}  // namespace swf::actionscript
