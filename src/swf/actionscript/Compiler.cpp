/*
 * Joins the tokens of the given source files into one list, parses that list as a single program
 * and generates its action records. Tokens carry the index of their file, so a failure in a later
 * stage can still be traced back to a file name. Failures come back in the result, with no action
 * records, instead of as exceptions.
 */
#include "swf/actionscript/Compiler.h"

#include <exception>

#include "swf/actionscript/CodeGenerator.h"
#include "swf/actionscript/Lexer.h"
#include "swf/actionscript/Parser.h"

namespace swf::actionscript {

std::string CompileError::ToString() const {
    std::string out;
    if (!file.empty()) out = file + ":";
    return out + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

CompileResult Compile(std::string_view source, std::string_view fileName) {
    const SourceFile file{std::string(fileName), std::string(source)};
    return Compile(std::span<const SourceFile>(&file, 1));
}

CompileResult Compile(std::span<const SourceFile> files) {
    CompileResult result;
    try {
        std::vector<Token> tokens;
        for (std::size_t i = 0; i < files.size(); ++i) {
            std::vector<Token> part = Tokenize(files[i].text, static_cast<int>(i));
            tokens.insert(tokens.end(), std::make_move_iterator(part.begin()),
                          std::make_move_iterator(part.end()));
        }
        // Tokenize closes every file with an End token, so the list is empty only when no files
        // were given. The parser falls back on the last token and needs at least one.
        if (tokens.empty()) tokens.emplace_back();
        result.actions = GenerateActions(ParseProgram(tokens));
    } catch (const CompileFailure& failure) {
        CompileError error;
        if (failure.pos.file >= 0 && static_cast<std::size_t>(failure.pos.file) < files.size()) {
            error.file = files[static_cast<std::size_t>(failure.pos.file)].name;
        }
        error.line = failure.pos.line;
        error.column = failure.pos.column;
        error.message = failure.message;
        result.error = std::move(error);
        result.actions.clear();
    } catch (const std::exception& e) {
        // Failures without a source position, such as running out of memory, are reported at 0:0.
        result.error = CompileError{{}, 0, 0, std::string("cannot compile: ") + e.what()};
        result.actions.clear();
    }
    return result;
}

}  // namespace swf::actionscript
