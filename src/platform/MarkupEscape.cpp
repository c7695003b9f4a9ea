#include "platform/MarkupEscape.h"

#include <cstdint>

namespace platform {

namespace {

// Length of the valid UTF-8 sequence at text[i] that XML may carry, or 0 when the bytes there
// are not one (overlong forms, surrogates, code points above U+10FFFF, U+FFFE and U+FFFF).
std::size_t ValidSequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    std::size_t len;
    std::uint32_t cp;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07u;
    } else {
        return 0;
    }
    if (i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    if (cp > 0x10FFFF || cp == 0xFFFE || cp == 0xFFFF) return 0;
    return len;
}

}  // namespace

std::string EscapeMarkup(std::string_view text, const MarkupEscapeRules& rules) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 && rules.xmlCharacters) {
            const std::size_t len = ValidSequenceLength(text, i);
            if (len == 0) {
                out += "\xEF\xBF\xBD";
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
