#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "swf/BitWriter.h"
#include "swf/Character.h"
#include "swf/CharacterIds.h"
#include "swf/Tags.h"

namespace swf {

// A whole SWF movie (FWS or CWS) brought into another movie as a clip: its definitions are
// written at the top level with fresh ids, every reference to them renumbered (placements,
// sprites, buttons, bitmap fills, fonts, exports...), and its own timeline becomes a
// sprite. The movie's background, file attributes and similar whole-movie tags are left out.
class PrebuiltClip : public Character {
public:
    // Parses and checks `swf`; null with `error` when it is unreadable, holds a tag that
    // cannot be carried over, or refers to a character it does not define first.
    static std::shared_ptr<PrebuiltClip> FromSwf(std::span<const std::uint8_t> swf,
                                                 std::string* error = nullptr);

    // Frames of the clip's timeline.
    int frameCount() const { return frameCount_; }

protected:
    std::uint16_t WriteDefinition(DefinitionContext& ctx) const override;

private:
    struct StoredTag {
        TagCode code;
        Bytes body;
        IdOffsets ids;
    };
    PrebuiltClip() = default;

    std::vector<StoredTag> definitions_;
    std::vector<StoredTag> references_;  // exports and init actions, after the definitions
    std::vector<StoredTag> timeline_;    // control tags, ShowFrame included
    int frameCount_ = 0;
};

}  // namespace swf
