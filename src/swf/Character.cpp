/*
 * Gives each character one id per context and has its definition written on first use. Characters
 * may call Define for others while writing themselves, so what they need lands in the output
 * first.
 */
#include "swf/Character.h"

#include <cassert>

namespace swf {

namespace {
constexpr std::uint16_t kDefining = 0;  // marks a character whose definition is under way
}

std::uint16_t DefinitionContext::Define(const Character& character) {
    auto it = ids_.find(&character);
    if (it != ids_.end()) {
        assert(it->second != kDefining && "a clip contains itself");
        return it->second;
    }
    // Set before the call so that a nested Define of the same character meets the mark.
    ids_[&character] = kDefining;
    std::uint16_t id = character.WriteDefinition(*this);
    ids_[&character] = id;
    return id;
}

std::uint16_t DefinitionContext::NewId() {
    if (nextId_ > 0xFFFF) {
        Fail("the movie needs more than 65535 character ids");
        return 0xFFFF;
    }
    return static_cast<std::uint16_t>(nextId_++);
}

void DefinitionContext::Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
}

}  // namespace swf
