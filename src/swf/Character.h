#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "swf/BitWriter.h"

namespace swf {

class Character;

// Hands out character ids while a movie is written and emits each character's definition
// tags once, before the first tag that uses it.
class DefinitionContext {
public:
    explicit DefinitionContext(BitWriter& out) : out_(out) {}

    // The id to place for `character`, writing its definition (and what it needs) first.
    std::uint16_t Define(const Character& character);
    // A fresh id for a tag that a character writes besides its own (a bitmap's shape).
    std::uint16_t NewId();

    BitWriter& out() { return out_; }
    // Records why the output is unusable (the first reason is kept).
    void Fail(std::string why);
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    BitWriter& out_;
    std::map<const Character*, std::uint16_t> ids_;
    std::uint32_t nextId_ = 1;
    std::string error_;
};

// Something that can be added to a movie or a clip and shown: it defines itself with
// top-level tags and names the id that a PlaceObject2 refers to.
class Character {
public:
    virtual ~Character() = default;

protected:
    friend class DefinitionContext;
    // Writes the definition tags into ctx.out() and returns the id to place.
    virtual std::uint16_t WriteDefinition(DefinitionContext& ctx) const = 0;
};

}  // namespace swf
