#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "swf/actionscript/SourcePosition.h"

namespace swf::actionscript {

enum class TokenKind {
    Identifier,  // names and keywords
    Number,
    String,
    Punctuator,
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // identifier, punctuator, or the decoded string value (UTF-8)
    double number = 0.0;
    bool newlineBefore = false;
    SourcePosition pos;
};

// Splits one source file into tokens; the last one is End. Throws CompileFailure on a
// malformed token (unterminated string or comment, stray character).
std::vector<Token> Tokenize(std::string_view source, int file);

}  // namespace swf::actionscript
