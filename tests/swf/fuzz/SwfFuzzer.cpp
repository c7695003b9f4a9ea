// One libFuzzer target per SWF entry point; FUZZ_ENTRY picks which (see CMakeLists.txt).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "swf/CharacterIds.h"
#include "swf/Movie.h"
#include "swf/PrebuiltClip.h"
#include "swf/SwfFile.h"
#include "swf/Tags.h"

namespace {

// Reads every tag the writer knows, at the top level and inside sprites.
[[maybe_unused]] void ReadEveryTag(const std::vector<swf::Tag>& tags, int depth) {
    using swf::TagCode;
    for (const swf::Tag& t : tags) {
        swf::IdOffsets ids;
        std::string error;
        // The offsets are checked when the lookup succeeds. An id takes two bytes, so in a body of
        // 6 bytes offset 4 is the last that passes, and 5 would trap.
        if (swf::FindCharacterIds(t.code, t.body, ids, &error)) {
            for (std::size_t at : ids.refers)
                if (at + 2 > t.body.size()) __builtin_trap();
            if (ids.defines && *ids.defines + 2 > t.body.size()) __builtin_trap();
        }
        // The results are dropped on purpose. A reader may refuse a damaged body, and the fuzzer
        // is after crashes while it parses.
        switch (t.code) {
            case TagCode::kSetBackgroundColor:
                swf::ReadSetBackgroundColor(t.body);
                break;
            case TagCode::kDoAction:
                swf::ReadDoAction(t.body);
                break;
            case TagCode::kFrameLabel:
                swf::ReadFrameLabel(t.body);
                break;
            case TagCode::kPlaceObject2:
                swf::ReadPlaceObject2(t.body);
                break;
            case TagCode::kDefineBitsJpeg2:
                swf::ReadDefineBitsJpeg2(t.body);
                break;
            case TagCode::kDefineShape:
                // The second argument is the version of the shape tag, which decides how the body
                // is laid out, so it has to follow the tag code.
                swf::ReadDefineShape(t.body, 1);
                break;
            case TagCode::kDefineShape2:
                swf::ReadDefineShape(t.body, 2);
                break;
            case TagCode::kDefineShape3:
                swf::ReadDefineShape(t.body, 3);
                break;
            case TagCode::kSoundStreamHead2:
                swf::ReadSoundStreamHead2(t.body);
                break;
            case TagCode::kSoundStreamBlock:
                swf::ReadSoundStreamBlock(t.body);
                break;
            case TagCode::kDefineSprite:
                // The depth limit bounds the recursion on sprites nested in sprites. The top level
                // is depth 0, so tags are still read at depth 8, but sprites found there are not
                // opened.
                if (auto sprite = swf::ReadDefineSprite(t.body); sprite && depth < 8) {
                    std::vector<swf::Tag> inner;
                    if (swf::ReadTags(sprite->controlTags, inner, &error))
                        ReadEveryTag(inner, depth + 1);
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace

// Both accepted and refused input return 0. A broken promise is reported by __builtin_trap, which
// libFuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string error;
#if FUZZ_ENTRY == 1
    const auto file = swf::ReadSwfFile(bytes, &error);
    if (!file) {
        // A refusal has to come with a message, so an empty error counts as a failure.
        if (error.empty()) __builtin_trap();
        return 0;
    }
    ReadEveryTag(file->tags, 0);
#elif FUZZ_ENTRY == 2
    const auto clip = swf::PrebuiltClip::FromSwf(bytes, &error);
    if (!clip) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    // An accepted clip must make a movie that reads back.
    swf::Movie movie;
    // The same clip goes into two frames, so the writer has to cope with a clip that is used
    // again.
    movie.Add(clip);
    movie.NextFrame();
    movie.Add(clip);
    movie.NextFrame();
    swf::Bytes out;
    // The writer may still turn the movie down, but then it too has to say why.
    if (!movie.ToBytes(out, swf::kNoCompression, &error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const auto back = swf::ReadSwfFile(out, &error);
    // What the writer produced must be accepted by the reader. A refusal here is a mismatch
    // between the two, whatever the input was.
    if (!back) __builtin_trap();
    ReadEveryTag(back->tags, 0);
#else
#error "FUZZ_ENTRY must name an entry point"
#endif
    return 0;
}
