/*
 * Writes the clip as one sprite: its control tags go to a separate buffer that becomes the
 * sprite's body, while the definitions they need go to the context's output.
 */
#include "swf/MovieClip.h"

#include "swf/Tags.h"

namespace swf {

std::uint16_t MovieClip::WriteDefinition(DefinitionContext& ctx) const {
    BitWriter control;
    WriteFrames(ctx, control);  // child definitions go to the top level first
    if (FrameCount() > kMaxFrames) ctx.Fail("a movie clip has more than 65535 frames");
    DefineSprite sprite;
    sprite.id = ctx.NewId();
    sprite.frameCount = static_cast<std::uint16_t>(FrameCount());
    sprite.controlTags = control.Take();
    WriteDefineSprite(ctx.out(), sprite);
    return sprite.id;
}

}  // namespace swf
