#pragma once

#include <string>

namespace app {

// What a "Check" button does with a link the user typed: the address to open, or why none.
struct TypedLinkCheck {
    std::string address;  // empty when refused
    std::string refusal;  // a sentence for the user
    bool Ok() const { return !address.empty(); }
};

// Web (http, https) and mail (mailto) addresses are opened as typed. A typed host without a
// scheme ("www.example.com/photos") is opened as an http address, as browsers do. Anything
// else (other schemes, paths, blanks) is refused with the reason.
TypedLinkCheck CheckTypedLink(const std::string& typed);

}  // namespace app
