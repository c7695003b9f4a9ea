/*
 * Imports a finished SWF movie as a clip of another one. FromSwf sorts its tags into definitions,
 * top-level references and timeline, storing with each the offsets of its character ids.
 * WriteDefinition replays the three groups in that order with fresh ids and wraps the timeline in
 * a sprite. The import check that each id is defined before use is what lets the writer look up
 * new ids without checking.
 */
#include "swf/PrebuiltClip.h"

#include <array>
#include <cassert>

#include "swf/SwfFile.h"

namespace swf {
namespace {

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// Ids are little-endian. `at + 1` must lie inside the body; there is no check here, so the offsets
// must come from FindCharacterIds for the same body.
std::uint16_t IdAt(const Bytes& body, std::size_t at) {
    return static_cast<std::uint16_t>(body[at] | (body[at + 1] << 8));
}

void PutId(Bytes& body, std::size_t at, std::uint16_t id) {
    body[at] = static_cast<std::uint8_t>(id & 0xFF);
    body[at + 1] = static_cast<std::uint8_t>(id >> 8);
}

// Picks the tags that WriteDefinition gives a long header even when their body would fit the short
// form.
bool IsBitmapTag(TagCode code) {
    return code == TagCode::kDefineBits || code == TagCode::kDefineBitsJpeg2 ||
           code == TagCode::kDefineBitsJpeg3 || code == TagCode::kDefineBitsJpeg4 ||
           code == TagCode::kDefineBitsLossless || code == TagCode::kDefineBitsLossless2;
}

}  // namespace

std::shared_ptr<PrebuiltClip> PrebuiltClip::FromSwf(std::span<const std::uint8_t> swf,
                                                    std::string* error) {
    std::string why;
    auto file = ReadSwfFile(swf, &why);
    if (!file) {
        Fail(error, "cannot read the clip: " + why);
        return nullptr;
    }
    auto clip = std::shared_ptr<PrebuiltClip>(new PrebuiltClip());
    // One flag for every possible 16-bit id, so lookups need no range check.
    std::vector<bool> defined(0x10000, false);
    bool contentAfterLastFrame = false;
    for (Tag& tag : file->tags) {
        TagRole role = RoleOf(tag.code);
        if (role == TagRole::kDropped) continue;
        StoredTag stored{tag.code, std::move(tag.body), {}};
        // Must run before the switch, which counts on tags of role kRefused having failed here.
        if (!FindCharacterIds(stored.code, stored.body, stored.ids, &why)) {
            Fail(error, "cannot import the clip: " + why);
            return nullptr;
        }
        // References are checked before the tag's own id is marked, so a character that refers to
        // itself is refused as well.
        for (std::size_t at : stored.ids.refers) {
            std::uint16_t id = IdAt(stored.body, at);
            if (!defined[id]) {
                Fail(error, "cannot import the clip: tag " + std::to_string(ToNumber(stored.code)) +
                                " refers to character " + std::to_string(id) +
                                ", which is not defined before it");
                return nullptr;
            }
        }
        if (stored.ids.defines) defined[IdAt(stored.body, *stored.ids.defines)] = true;
        switch (role) {
            case TagRole::kDefinition:
                clip->definitions_.push_back(std::move(stored));
                break;
            case TagRole::kTopLevelReference:
                clip->references_.push_back(std::move(stored));
                break;
            case TagRole::kControl:
                if (stored.code == TagCode::kShowFrame) {
                    ++clip->frameCount_;
                    contentAfterLastFrame = false;
                } else {
                    contentAfterLastFrame = true;
                }
                clip->timeline_.push_back(std::move(stored));
                break;
            case TagRole::kDropped:
            case TagRole::kRefused:
                assert(false && "refused tags fail in FindCharacterIds");
                break;
        }
    }
    // Control tags after the last ShowFrame need a frame to show in, and a clip needs at least one
    // frame. Place, ShowFrame, Place therefore becomes two frames.
    if (contentAfterLastFrame || clip->frameCount_ == 0) {
        clip->timeline_.push_back(StoredTag{TagCode::kShowFrame, {}, {}});
        ++clip->frameCount_;
    }
    if (clip->frameCount_ > 0xFFFF) {
        Fail(error, "cannot import the clip: too many frames");
        return nullptr;
    }
    return clip;
}

std::uint16_t PrebuiltClip::WriteDefinition(DefinitionContext& ctx) const {
    // Maps old ids to new ones. The table is local to the call, so each definition written gets
    // its own ids and the stored tags stay reusable.
    std::array<std::uint16_t, 0x10000> newIds{};
    auto renumber = [&](const StoredTag& tag) {
        // Works on a copy, as the stored body must keep the old ids for the next call.
        Bytes body = tag.body;
        if (tag.ids.defines) {
            std::uint16_t fresh = ctx.NewId();
            // The old id has to be read as the table index before PutId overwrites it.
            newIds[IdAt(body, *tag.ids.defines)] = fresh;
            PutId(body, *tag.ids.defines, fresh);
        }
        // Each field is looked up by its old id and replaced at once, so an offset must not be
        // listed twice.
        for (std::size_t at : tag.ids.refers) PutId(body, at, newIds[IdAt(body, at)]);
        return body;
    };
    // Definitions go first and in file order: they fill newIds, which the references and the
    // timeline then read.
    for (const StoredTag& tag : definitions_) {
        Bytes body = renumber(tag);
        WriteTag(ctx.out(), tag.code, body,
                 IsBitmapTag(tag.code) ? TagHeaderForm::kLong : TagHeaderForm::kShortWhenFits);
    }
    for (const StoredTag& tag : references_) WriteTag(ctx.out(), tag.code, renumber(tag));

    BitWriter control;
    // These tags go to their own buffer, since they belong in the sprite's body and not at the top
    // level.
    for (const StoredTag& tag : timeline_) WriteTag(control, tag.code, renumber(tag));
    DefineSprite sprite;
    sprite.id = ctx.NewId();
    sprite.frameCount = static_cast<std::uint16_t>(frameCount_);
    sprite.controlTags = control.Take();
    WriteDefineSprite(ctx.out(), sprite);
    return sprite.id;
}

}  // namespace swf
