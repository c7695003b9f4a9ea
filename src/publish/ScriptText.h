#pragma once

#include <string>
#include <string_view>

// Text that goes into the ActionScript of a classic movie. Every value from the project is
// placed inside a double-quoted string literal; the escaping here guarantees that no value can
// end that literal or add a statement of its own.
namespace publish {

// UTF-8 text passes unchanged; bytes that are not valid UTF-8 (text written by an older,
// code-page based version) are read as Windows-1252 and converted.
std::string AnsiToUtf8(std::string_view text);

// Escapes a value for the inside of a double-quoted ActionScript string: backslash, both
// quotes, line breaks, tabs and other control characters.
std::string EscapeScriptString(std::string_view utf8);

// "name_n = \"value\";\r\n" with the value escaped; "name_n = value;\r\n" for numbers.
std::string StringStatement(std::string_view variable, int n, std::string_view utf8Value);
std::string NumberStatement(std::string_view variable, int n, int value);

// Per-photo values as they go into their statements (before escaping).
std::string TitleValue(std::string_view title);
std::string DescriptionValue(std::string_view description);  // "\r\n" becomes "\n"
std::string LinkValue(std::string_view link);
// images\<n>.jpg: inside the string literal the backslash is written doubled.
std::string FileValue(int n);

}  // namespace publish
