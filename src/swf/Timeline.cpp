/*
 * Collects display items, action code, labels and an optional MP3 stream into frames, then writes
 * those frames as control tags. Additions go into one open frame, and closing it freezes the
 * pending item changes as placements and clears the items' change flags. Counting and writing are
 * const: they compute the open frame's placements afresh instead of closing it, so a timeline can
 * be written and then extended. Items stay owned here, because placements in finished frames hold
 * raw pointers to them.
 */
#include "swf/Timeline.h"

#include <cassert>
#include <set>

#include "swf/Mp3Stream.h"
#include "swf/Tags.h"

namespace swf {

Timeline::~Timeline() = default;

DisplayItem& Timeline::Add(std::shared_ptr<const Character> block) {
    assert(block);
    // The size before insertion becomes the item's index, which ResolveDepths later uses as a
    // subscript.
    items_.push_back(
        std::unique_ptr<DisplayItem>(new DisplayItem(std::move(block), items_.size())));
    return *items_.back();
}

void Timeline::AddActions(Bytes actions) {
    current_.actions.push_back(std::move(actions));
}

void Timeline::AddFrameLabel(std::string label) {
    current_.label = std::move(label);
}

void Timeline::NextFrame() {
    CloseFrame(current_);
    frames_.push_back(std::move(current_));
    // A moved-from optional still counts as set, so without this reset the old label would carry
    // into the next frame.
    current_ = Frame{};
}

std::vector<Timeline::Placement> Timeline::PendingPlacements() const {
    // Items are only placed or updated when their frame is finished, so every change made
    // during the frame lands in one PlaceObject2.
    std::vector<Placement> placements;
    for (const auto& owned : items_) {
        const DisplayItem& item = *owned;
        if (item.placed_ && !item.matrixChanged_ && !item.colorChanged_ && !item.nameChanged_) {
            continue;
        }
        Placement p;
        p.item = &item;
        p.first = !item.placed_;
        // A first placement carries its matrix even if it was never changed; later ones send only
        // what changed.
        if (p.first || item.matrixChanged_) p.matrix = item.matrix_;
        if (item.colorChanged_) p.colorTransform = item.colorTransform_;
        if (item.nameChanged_) p.name = item.name_;
        placements.push_back(std::move(p));
    }
    return placements;
}

void Timeline::CloseFrame(Frame& frame) {
    frame.placements = PendingPlacements();
    for (auto& item : items_) {
        item->placed_ = true;
        item->matrixChanged_ = item->colorChanged_ = item->nameChanged_ = false;
    }
}

int Timeline::FrameCount() const {
    std::size_t count = frames_.size();
    // Placements of the open frame are not stored in current_ until it closes, so they are checked
    // separately. A new timeline counts 1; after one NextFrame with nothing added since, still 1.
    if (!current_.Empty() || !PendingPlacements().empty() || count == 0) ++count;
    return static_cast<int>(count);
}

void Timeline::SetStream(std::shared_ptr<const Mp3Stream> stream, double framesPerSecond) {
    stream_ = std::move(stream);
    streamFramesPerSecond_ = framesPerSecond;
    streamStartFrame_ = frames_.size();
}

// Explicit depths are reserved first, then the other items take the lowest free depth in order of
// adding. Items with depths none, 2, none get 1, 2, 3.
std::vector<std::uint16_t> Timeline::ResolveDepths() const {
    std::set<std::uint16_t> taken;
    for (const auto& item : items_) {
        if (item->explicitDepth_) taken.insert(*item->explicitDepth_);
    }
    std::vector<std::uint16_t> depths(items_.size());
    std::uint32_t next = 1;
    for (const auto& item : items_) {
        if (item->explicitDepth_) {
            depths[item->order_] = *item->explicitDepth_;
            continue;
        }
        while (taken.count(static_cast<std::uint16_t>(next)) != 0) ++next;
        assert(next <= 0xFFFF);
        depths[item->order_] = static_cast<std::uint16_t>(next++);
    }
    return depths;
}

void Timeline::WriteFrames(DefinitionContext& ctx, BitWriter& control, double ownRate) const {
    // Work on a copy of the open frame so that writing does not change the timeline.
    std::vector<const Frame*> frames;
    for (const Frame& f : frames_) frames.push_back(&f);
    Frame last = current_;
    last.placements = PendingPlacements();
    if (!last.Empty() || frames.empty()) frames.push_back(&last);

    std::vector<std::uint16_t> depths = ResolveDepths();
    std::vector<SoundStreamBlock> blocks;
    double streamRate = streamFramesPerSecond_ > 0 ? streamFramesPerSecond_ : ownRate;
    assert(!stream_ || streamRate > 0);
    if (stream_) blocks = stream_->Blocks(streamRate);

    for (std::size_t index = 0; index < frames.size(); ++index) {
        const Frame& frame = *frames[index];
        // Definitions first: they go to the top level, ahead of this frame's tags.
        std::vector<std::uint16_t> ids;
        for (const Placement& p : frame.placements) {
            // Ids run parallel to the placements; 0 only fills the slot of an update, which writes
            // no character id.
            ids.push_back(p.first ? ctx.Define(*p.item->character_) : 0);
        }
        if (frame.label) WriteFrameLabel(control, FrameLabel{*frame.label});
        if (stream_ && index == streamStartFrame_) {
            WriteSoundStreamHead2(control, stream_->Head(streamRate));
        }
        if (stream_ && index >= streamStartFrame_) {
            // Blocks count from the stream's start frame: with start 2, frame 5 takes block 3.
            // Frames past the last block get no sound.
            std::size_t block = index - streamStartFrame_;
            if (block < blocks.size() && !blocks[block].mp3Frames.empty()) {
                WriteSoundStreamBlock(control, blocks[block]);
            }
        }
        for (std::size_t i = 0; i < frame.placements.size(); ++i) {
            const Placement& p = frame.placements[i];
            PlaceObject2 tag;
            tag.depth = depths[p.item->order_];
            tag.move = !p.first;
            if (p.first) tag.characterId = ids[i];
            tag.matrix = p.matrix;
            tag.colorTransform = p.colorTransform;
            tag.name = p.name;
            WritePlaceObject2(control, tag);
        }
        for (const Bytes& actions : frame.actions) WriteDoAction(control, DoAction{actions});
        WriteShowFrame(control);
    }
}

}  // namespace swf
