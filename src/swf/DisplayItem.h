#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "swf/Character.h"
#include "swf/Records.h"

namespace swf {

// A character placed on a movie's or clip's timeline. Changes made before the frame is
// finished go into the placing PlaceObject2; later changes become a move in a later frame.
// The item belongs to its timeline and lives as long as it.
class DisplayItem {
public:
    DisplayItem(const DisplayItem&) = delete;
    DisplayItem& operator=(const DisplayItem&) = delete;

    // Absolute position in pixels.
    void MoveTo(double x, double y);
    // Relative to the current position, in pixels.
    void Move(double dx, double dy);
    // Sets the depth (1..65535). Only before the item's first frame is finished: a
    // placed item keeps its depth. Items without a depth get one that no explicit depth
    // of the same timeline uses.
    void SetDepth(int depth);
    // Instance name, for ActionScript.
    void SetName(std::string name);
    // Multiplies the item's colour channels, alpha included (1.0 leaves a channel as is).
    void MultiplyColor(double red, double green, double blue, double alpha = 1.0);

private:
    friend class Timeline;
    DisplayItem(std::shared_ptr<const Character> character, std::size_t order)
        : character_(std::move(character)), order_(order) {}

    std::shared_ptr<const Character> character_;
    std::size_t order_;
    std::optional<std::uint16_t> explicitDepth_;
    Matrix matrix_;
    ColorTransform colorTransform_;
    std::optional<std::string> name_;
    bool placed_ = false;
    bool matrixChanged_ = false;
    bool colorChanged_ = false;
    bool nameChanged_ = false;
};

}  // namespace swf
