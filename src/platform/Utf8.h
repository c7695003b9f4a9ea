#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Appends code point `cp` (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// Length of the valid UTF-8 sequence at text[i] (1 for ASCII), or 0 where the bytes there are
// not one: a stray or cut-off sequence, an overlong form, a surrogate or a code point above
// U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// Text that may be UTF-8 or Windows-1252 (as old files and camera strings are) as UTF-8: valid
// sequences stay, every other byte is read as Windows-1252, U+FFFD for its unassigned bytes.
std::string AnsiToUtf8(std::string_view text);

// The longest prefix of `text` of at most `maxBytes` bytes that does not end inside a UTF-8
// sequence. Bytes that are not UTF-8 are treated as single characters.
inline std::size_t Utf8PrefixLength(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    std::size_t n = maxBytes;
    // Step back over continuation bytes (10xxxxxx), at most the three a sequence can have,
    // so that the cut falls before the lead byte of the split character.
    std::size_t back = 0;
    while (n > 0 && back < 3 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
        --n;
        ++back;
    }
    if ((static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) return maxBytes;  // not UTF-8
    return n;
}

// The byte length of the character at text[i] when it is a C1 control (U+0080-U+009F) or a
// bidirectional formatting control (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069),
// which can make a name display as another (U+202E turns "a-b\u202Eexe.swf" into what looks
// like "a-bfws.exe"); 0 for any other character.
std::size_t HiddenControlLength(std::string_view text, std::size_t i);

inline std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes) {
    return text.substr(0, Utf8PrefixLength(text, maxBytes));
}

}  // namespace platform
