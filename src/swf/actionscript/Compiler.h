#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace swf::actionscript {

// ActionScript 1 for Flash Player 6: compiles program text into AVM1 action records.

struct SourceFile {
    std::string name;  // shown in error messages
    std::string text;  // UTF-8
};

struct CompileError {
    std::string file;  // empty when the text had no name
    int line = 0;
    int column = 0;
    std::string message;

    // "file:line:column: message", or "line:column: message" without a file name.
    std::string ToString() const;
};

struct CompileResult {
    // The action records of one DoAction, starting with the constant pool; the closing
    // ActionEnd is not included.
    std::vector<std::uint8_t> actions;
    std::optional<CompileError> error;

    bool ok() const { return !error.has_value(); }
};

CompileResult Compile(std::string_view source, std::string_view fileName = {});

// Compiles several files, in order, as one program (a function declared in one file can be
// called from another).
CompileResult Compile(std::span<const SourceFile> files);

}  // namespace swf::actionscript
