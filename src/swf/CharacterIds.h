#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "swf/TagCode.h"

namespace swf {

// What a tag of an imported movie becomes when the movie turns into a clip of another one.
enum class TagRole {
    kDefinition,         // defines a character; moves to the top level with a new id
    kControl,            // belongs to the timeline; goes into the clip's sprite
    kTopLevelReference,  // refers to characters and stays at the top level (exports, init actions)
    kDropped,            // meaningful only for a whole movie (background, file attributes...)
    kRefused,            // cannot be carried over (imports from other files, AS3, unknown)
};
TagRole RoleOf(TagCode code);

// Where a tag's body holds character ids: the one it defines and the ones it refers to.
// Every id is a 16-bit little-endian field, so renumbering rewrites them in place.
struct IdOffsets {
    std::optional<std::size_t> defines;
    std::vector<std::size_t> refers;
};

// Finds the id fields of one tag (DefineSprite: of its control tags too). False with
// `error` when the body is malformed or holds something that cannot be renumbered.
bool FindCharacterIds(TagCode code, std::span<const std::uint8_t> body, IdOffsets& ids,
                      std::string* error = nullptr);

}  // namespace swf
