/*
 * Setters that record a character's placement in the item itself and raise a changed flag for each
 * group of values except the depth. Nothing is written out here; Timeline, as a friend, can read
 * the values and flags.
 */
#include "swf/DisplayItem.h"

#include <algorithm>
#include <cassert>

namespace swf {

void DisplayItem::MoveTo(double x, double y) {
    matrix_.translateX = Twips::FromPixels(x);
    matrix_.translateY = Twips::FromPixels(y);
    matrixChanged_ = true;
}

void DisplayItem::Move(double dx, double dy) {
    matrix_.translateX = matrix_.translateX + Twips::FromPixels(dx);
    matrix_.translateY = matrix_.translateY + Twips::FromPixels(dy);
    matrixChanged_ = true;
}

void DisplayItem::SetDepth(int depth) {
    assert(depth >= 1 && depth <= 0xFFFF);
    assert(!placed_ && "the depth of a placed item cannot change");
    explicitDepth_ = static_cast<std::uint16_t>(depth);
}

void DisplayItem::SetName(std::string name) {
    name_ = std::move(name);
    nameChanged_ = true;
}

namespace {
// The colour transform's bit fields hold at most 15 bits, so factors stay within +-64.
Fixed8 Factor(double v) {
    // In 8.8 fixed point 63.99 is about 16381, within the signed 15-bit limit of 16383, while 64.0
    // would be 16384.
    return Fixed8::FromDouble(std::clamp(v, -63.99, 63.99));
}
}  // namespace

// Replaces the factors set before instead of compounding them: two calls with 0.5 leave 0.5, not
// 0.25.
void DisplayItem::MultiplyColor(double red, double green, double blue, double alpha) {
    colorTransform_.multRed = Factor(red);
    colorTransform_.multGreen = Factor(green);
    colorTransform_.multBlue = Factor(blue);
    colorTransform_.multAlpha = Factor(alpha);
    colorChanged_ = true;
}

}  // namespace swf
