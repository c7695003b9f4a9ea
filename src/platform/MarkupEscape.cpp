/*
 * Copies text byte by byte into a new string, replacing markup characters on the way. With
 * xmlCharacters set, bytes from 0x80 up are taken a whole UTF-8 sequence at a time and checked;
 * otherwise they pass through the same switch as ASCII.
 */
#include "platform/MarkupEscape.h"

#include "platform/Utf8.h"

namespace platform {

namespace {

// Length of the valid UTF-8 sequence at text[i] that XML may carry, or 0 (U+FFFE and U+FFFF
// are not XML characters either).
std::size_t XmlSequenceLength(std::string_view text, std::size_t i) {
    const std::size_t len = Utf8SequenceLength(text, i);
    // Both code points encode as EF BF followed by BE or BF, so only three-byte sequences need the
    // test.
    if (len == 3 && text.compare(i, 2, "\xEF\xBF") == 0 &&
        (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
        return 0;
    }
    return len;
}

}  // namespace

std::string EscapeMarkup(std::string_view text, const MarkupEscapeRules& rules) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 && rules.xmlCharacters) {
            const std::size_t len = XmlSequenceLength(text, i);
            if (len == 0) {
                out += "\xEF\xBF\xBD";
                // Moves on by one byte only, so a valid character right after a bad byte is kept.
                // A rejected U+FFFE therefore yields three replacement characters, one for each of
                // its bytes.
                ++i;
            } else {
                out.append(text.substr(i, len));
                i += len;
            }
            continue;
        }
        ++i;
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += rules.apostrophe;
                break;
            case '\t':
            case '\n':
            case '\r':
                if (rules.xmlCharacters) {
                    out += "&#";
                    // The unsigned char is promoted to int, so a tab is written as "&#9;".
                    out += std::to_string(c);
                    out += ';';
                } else {
                    out += static_cast<char>(c);
                }
                break;
            default:
                // Other control characters have no XML 1.0 form.
                if (c >= 0x20 || !rules.xmlCharacters) out += static_cast<char>(c);
                break;
        }
    }
    return out;
}

}  // namespace platform
