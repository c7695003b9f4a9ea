/*
 * Turns a saved movie into the model that the checks query. ReadMovie splits the file into tags
 * and collects the definitions by character id; ReadTimeline groups a tag list into frames, for
 * the root and for the control tags of sprites alike. An unreadable file, sprite or inner tag list
 * gives no movie, while a bad placement or action only leaves its text in error and reading goes
 * on.
 */
#include "MovieModel.h"

#include "platform/AtomicFile.h"

// Tags gather in one open frame until a ShowFrame closes it, so tags after the last ShowFrame end
// up in no frame.
TimelineModel ReadTimeline(const std::vector<swf::Tag>& tags, std::string* error) {
    TimelineModel t;
    FrameModel current;
    for (const swf::Tag& tag : tags) {
        switch (tag.code) {
            case swf::TagCode::kShowFrame:
                t.frames.push_back(std::move(current));
                // Moving leaves streamHead and streamBlocks as they were, so without this reset
                // they would carry over into the next frame.
                current = FrameModel{};
                break;
            case swf::TagCode::kPlaceObject2:
                if (auto p = swf::ReadPlaceObject2(tag.body))
                    current.places.push_back(*p);
                else if (error)
                    *error = "bad PlaceObject2";
                break;
            case swf::TagCode::kDoAction:
                if (auto a = swf::ReadDoAction(tag.body))
                    current.actions.push_back(a->actions);
                else if (error)
                    *error = "bad DoAction";
                break;
            case swf::TagCode::kFrameLabel:
                if (auto l = swf::ReadFrameLabel(tag.body)) current.labels.push_back(l->name);
                break;
            case swf::TagCode::kSoundStreamHead2:
                current.streamHead = true;
                break;
            case swf::TagCode::kSoundStreamBlock:
                current.streamBlocks++;
                break;
            default:
                break;
        }
    }
    return t;
}

std::optional<MovieModel> ReadMovie(const std::string& path, std::string* error) {
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes, error)) return std::nullopt;
    auto file = swf::ReadSwfFile(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error);
    if (!file) return std::nullopt;
    MovieModel m;
    m.file = *file;
    if (!file->tags.empty() && file->tags[0].code == swf::TagCode::kFileAttributes &&
        file->tags[0].body.size() == 4) {
        const auto& b = file->tags[0].body;
        // The flags are little-endian: bytes 08 00 00 00 give 8. The top byte is widened first so
        // that its shift cannot reach the sign bit of an int.
        m.firstTagFileAttributes = static_cast<std::uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16)) |
                                   (static_cast<std::uint32_t>(b[3]) << 24);
    }
    for (const swf::Tag& tag : file->tags) {
        if (tag.code == swf::TagCode::kDefineSprite) {
            auto s = swf::ReadDefineSprite(tag.body);
            if (!s) {
                if (error) *error = "bad DefineSprite";
                return std::nullopt;
            }
            std::vector<swf::Tag> inner;
            if (!swf::ReadTags(s->controlTags, inner, error)) return std::nullopt;
            m.spriteTimelines[s->id] = ReadTimeline(inner, error);
            m.sprites[s->id] = std::move(*s);
        } else if (tag.code == swf::TagCode::kDefineBitsJpeg2) {
            // An unreadable JPEG is skipped without an error; ClipJpeg then finds no picture for
            // its id.
            if (auto j = swf::ReadDefineBitsJpeg2(tag.body)) m.jpegs[j->id] = std::move(*j);
        } else if (tag.code == swf::TagCode::kSetBackgroundColor) {
            m.background = swf::ReadSetBackgroundColor(tag.body);
        } else if (tag.code == swf::TagCode::kSoundStreamHead2 && !m.rootStreamHead) {
            // Only the first root stream head is kept. Heads inside sprites show up as streamHead
            // in their frames.
            m.rootStreamHead = swf::ReadSoundStreamHead2(tag.body);
        } else if (tag.code == swf::TagCode::kDefineShape ||
                   tag.code == swf::TagCode::kDefineShape2 ||
                   tag.code == swf::TagCode::kDefineShape3) {
            // The reader needs the version because the shape tags differ in layout; version 3
            // colours, for example, carry alpha.
            const int version = tag.code == swf::TagCode::kDefineShape    ? 1
                                : tag.code == swf::TagCode::kDefineShape2 ? 2
                                                                          : 3;
            if (auto shape = swf::ReadDefineShape(tag.body, version)) m.shapes[shape->id] = *shape;
        }
    }
    m.root = ReadTimeline(file->tags, error);
    return m;
}
