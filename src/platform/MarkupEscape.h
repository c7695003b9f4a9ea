#pragma once

// One escaping routine for every place that writes text into XML or HTML. Callers differ only
// in what an apostrophe becomes and in whether the text must be valid XML 1.0 characters.

#include <string>
#include <string_view>

namespace platform {

struct MarkupEscapeRules {
    // What an apostrophe becomes; "'" leaves it as it is (fine inside double-quoted values).
    std::string_view apostrophe = "'";
    // Tab, line feed and carriage return become character references (so they survive
    // attribute-value normalisation), other control characters are dropped and bytes that are
    // not valid UTF-8 become U+FFFD. Off: every byte but the markup characters passes as is.
    bool xmlCharacters = false;
};

// `text` with '&', '<', '>' and '"' as entity references and the apostrophe and other
// characters as `rules` say.
std::string EscapeMarkup(std::string_view text, const MarkupEscapeRules& rules = {});

}  // namespace platform
