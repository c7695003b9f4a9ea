/*
 * Turns project values into ActionScript assignments, one line for each variable and photo number.
 * The value functions convert a photo's text to UTF-8 first; StringStatement then escapes it and
 * puts it between double quotes, so escaping happens once, at the end.
 */
#include "publish/ScriptText.h"

#include "platform/Utf8.h"

#include <cstdint>
#include <cstdio>

namespace publish {
namespace {}  // namespace

std::string AnsiToUtf8(std::string_view text) {
    // The qualifier is needed: unqualified, the name would find this very function and recurse
    // without end.
    return platform::AnsiToUtf8(text);
}

std::string EscapeScriptString(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 8);
    for (char ch : utf8) {
        // As a signed char, the bytes of a multi-byte UTF-8 character would be negative and pass
        // the control character test below.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    // Two digits at all times: byte 0x1B is written as \x1B and byte 0x01 as \x01.
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

std::string StringStatement(std::string_view variable, int n, std::string_view utf8Value) {
    std::string s;
    s.reserve(variable.size() + utf8Value.size() + 24);
    s.append(variable);
    s += '_';
    s += std::to_string(n);
    s += " = \"";
    s += EscapeScriptString(utf8Value);
    s += "\";\r\n";
    return s;
}

std::string NumberStatement(std::string_view variable, int n, int value) {
    std::string s(variable);
    s += '_';
    s += std::to_string(n);
    s += " = ";
    s += std::to_string(value);
    s += ";\r\n";
    return s;
}

std::string TitleValue(std::string_view title) {
    return AnsiToUtf8(title);
}

std::string DescriptionValue(std::string_view description) {
    std::string joined;
    joined.reserve(description.size());
    for (std::size_t i = 0; i < description.size(); ++i) {
        // Drops a carriage return just before a line feed; a lone one, also at the very end, is
        // kept and escaped later.
        if (description[i] == '\r' && i + 1 < description.size() && description[i + 1] == '\n')
            continue;
        joined += description[i];
    }
    return AnsiToUtf8(joined);
}

std::string LinkValue(std::string_view link) {
    return AnsiToUtf8(link);
}

std::string FileValue(int n) {
    return "images\\" + std::to_string(n) + ".jpg";
}

}  // namespace publish
