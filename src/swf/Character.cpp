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
    ids_[&character] = kDefining;
    std::uint16_t id = character.WriteDefinition(*this);
    ids_[&character] = id;
    return id;
}

std::uint16_t DefinitionContext::NewId() {
    if (nextId_ > 0xFFFF) {
        overflowed_ = true;
        return 0xFFFF;
    }
    return static_cast<std::uint16_t>(nextId_++);
}

}  // namespace swf
