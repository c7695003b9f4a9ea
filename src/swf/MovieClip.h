#pragma once

#include <memory>

#include "swf/Character.h"
#include "swf/Timeline.h"

namespace swf {

// A movie clip (DefineSprite) with frames of its own. Add it to a movie or another clip
// with Timeline::Add; a clip is defined once however often it is placed.
class MovieClip : public Character, public Timeline {
public:
    static std::shared_ptr<MovieClip> Create() {
        return std::shared_ptr<MovieClip>(new MovieClip());
    }

    // Streams `stream` from the current frame on; a clip has no rate of its own, so the
    // rate it will be played at is given here.
    void SetSoundStream(std::shared_ptr<const Mp3Stream> stream, double framesPerSecond) {
        SetStream(std::move(stream), framesPerSecond);
    }

protected:
    MovieClip() = default;
    std::uint16_t WriteDefinition(DefinitionContext& ctx) const override;
};

}  // namespace swf
