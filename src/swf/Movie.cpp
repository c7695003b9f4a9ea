/*
 * Collects movie-wide settings and turns them, with the inherited timeline, into a SWF file.
 * ToBytes writes the tags first and builds the header afterwards, because failures are gathered in
 * the context while the frames are written. Save touches the target path only once the bytes are
 * complete.
 */
#include "swf/Movie.h"

#include <algorithm>
#include <cassert>

#include "platform/AtomicFile.h"
#include "swf/Tags.h"

namespace swf {

void Movie::SetDimension(double width, double height) {
    width_ = width;
    height_ = height;
}

void Movie::SetBackground(Rgb color) {
    background_ = color;
}

void Movie::SetRate(double framesPerSecond) {
    assert(framesPerSecond > 0 && framesPerSecond < 256);
    rate_ = framesPerSecond;
}

void Movie::SetSoundStream(std::shared_ptr<const Mp3Stream> stream) {
    // The rate stays open: 0 is passed here, and ToBytes gives the current rate_ to WriteFrames.
    SetStream(std::move(stream), 0);
}

bool Movie::ToBytes(Bytes& file, int compressionLevel, std::string* error) const {
    BitWriter tags;
    WriteSetBackgroundColor(tags, SetBackgroundColor{background_});
    DefinitionContext ctx(tags);
    WriteFrames(ctx, tags, rate_);
    // Checked before the count is narrowed to the header's 16 bits, where 65536 would become 0.
    if (FrameCount() > kMaxFrames) ctx.Fail("the movie has more than 65535 frames");
    if (ctx.failed()) {
        if (error) *error = ctx.error();
        return false;
    }
    SwfHeader header;
    header.version = kVersion;
    header.frameSize =
        Rect{Twips{}, Twips::FromPixels(width_), Twips{}, Twips::FromPixels(height_)};
    // Keeps the rate within unsigned 8.8 fixed point; 1/256 is its smallest step, so a tiny rate
    // does not become 0.
    header.frameRate = Fixed8::FromDouble(std::clamp(rate_, 1.0 / 256, 255.99));
    header.frameCount = static_cast<std::uint16_t>(FrameCount());
    return WriteSwfFile(header, tags.bytes(), compressionLevel, file, error);
}

bool Movie::Save(const std::string& path, int compressionLevel, std::string* error) const {
    Bytes file;
    if (!ToBytes(file, compressionLevel, error)) return false;
    return platform::WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), error);
}

}  // namespace swf
