#pragma once

#include "swf/SwfFile.h"
#include "swf/Tags.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// A published movie read back with the SWF reader, frame by frame, for the checks.
struct FrameModel {
    std::vector<swf::PlaceObject2> places;
    std::vector<swf::Bytes> actions;  // DoAction bodies without the closing ActionEnd
    std::vector<std::string> labels;
    bool streamHead = false;
    int streamBlocks = 0;
};

struct TimelineModel {
    std::vector<FrameModel> frames;

    // The first placement with this instance name; frame index through `frame`.
    const swf::PlaceObject2* Find(const std::string& name, int* frame = nullptr) const {
        for (std::size_t f = 0; f < frames.size(); ++f)
            for (const swf::PlaceObject2& p : frames[f].places)
                if (p.name && *p.name == name) {
                    if (frame) *frame = static_cast<int>(f);
                    return &p;
                }
        return nullptr;
    }
};

struct MovieModel {
    swf::SwfFile file;
    TimelineModel root;
    std::map<std::uint16_t, swf::DefineSprite> sprites;
    std::map<std::uint16_t, TimelineModel> spriteTimelines;
    std::map<std::uint16_t, swf::DefineBitsJpeg2> jpegs;
    std::map<std::uint16_t, swf::DefineShape> shapes;
    std::optional<std::uint32_t> firstTagFileAttributes;  // flags of a leading FileAttributes
    std::optional<swf::SetBackgroundColor> background;
    std::optional<swf::SoundStreamHead2> rootStreamHead;

    // The label of the first frame of the sprite placed by `place`, "" when there is none.
    std::string SpriteLabel(const swf::PlaceObject2& place) const {
        if (!place.characterId) return "";
        auto it = spriteTimelines.find(*place.characterId);
        if (it == spriteTimelines.end() || it->second.frames.empty() ||
            it->second.frames[0].labels.empty())
            return "";
        return it->second.frames[0].labels[0];
    }

    // The JPEG shown by a clip that holds one bitmap (a photo or thumbnail clip); null when
    // the clip holds none.
    const swf::Bytes* ClipJpeg(const swf::PlaceObject2& place) const {
        if (!place.characterId) return nullptr;
        auto sprite = spriteTimelines.find(*place.characterId);
        if (sprite == spriteTimelines.end() || sprite->second.frames.empty()) return nullptr;
        for (const swf::PlaceObject2& inner : sprite->second.frames[0].places) {
            if (!inner.characterId) continue;
            auto shape = shapes.find(*inner.characterId);
            if (shape == shapes.end()) continue;
            for (const swf::FillStyle& fill : shape->second.fills) {
                auto jpeg = jpegs.find(fill.bitmapId);
                if (fill.IsBitmap() && jpeg != jpegs.end()) return &jpeg->second.imageData;
            }
        }
        return nullptr;
    }
};

TimelineModel ReadTimeline(const std::vector<swf::Tag>& tags, std::string* error);
std::optional<MovieModel> ReadMovie(const std::string& path, std::string* error);
