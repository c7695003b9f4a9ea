#include "swf/DisplayItem.h"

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

void DisplayItem::MultiplyColor(double red, double green, double blue, double alpha) {
    colorTransform_.multRed = Fixed8::FromDouble(red);
    colorTransform_.multGreen = Fixed8::FromDouble(green);
    colorTransform_.multBlue = Fixed8::FromDouble(blue);
    colorTransform_.multAlpha = Fixed8::FromDouble(alpha);
    colorChanged_ = true;
}

}  // namespace swf
