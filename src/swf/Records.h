#pragma once

#include <cstdint>

#include "swf/BitReader.h"
#include "swf/BitWriter.h"
#include "swf/Units.h"

namespace swf {

// RECT: a bounding box in twips.
struct Rect {
    Twips xMin, xMax, yMin, yMax;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// MATRIX: scale and rotate terms in 16.16, translation in twips.
struct Matrix {
    Fixed16 scaleX = Fixed16::One();
    Fixed16 scaleY = Fixed16::One();
    Fixed16 rotateSkew0;
    Fixed16 rotateSkew1;
    Twips translateX;
    Twips translateY;

    static Matrix Translation(Twips x, Twips y) {
        Matrix m;
        m.translateX = x;
        m.translateY = y;
        return m;
    }
    friend bool operator==(const Matrix&, const Matrix&) = default;
};

// CXFORMWITHALPHA: per channel, result = colour * mult (8.8) + add.
struct ColorTransform {
    Fixed8 multRed = Fixed8::One();
    Fixed8 multGreen = Fixed8::One();
    Fixed8 multBlue = Fixed8::One();
    Fixed8 multAlpha = Fixed8::One();
    std::int32_t addRed = 0;
    std::int32_t addGreen = 0;
    std::int32_t addBlue = 0;
    std::int32_t addAlpha = 0;

    bool HasMultTerms() const;
    bool HasAddTerms() const;
    friend bool operator==(const ColorTransform&, const ColorTransform&) = default;
};

void WriteRect(BitWriter& out, const Rect& rect);
Rect ReadRect(BitReader& in);

void WriteMatrix(BitWriter& out, const Matrix& matrix);
Matrix ReadMatrix(BitReader& in);

void WriteColorTransformWithAlpha(BitWriter& out, const ColorTransform& cx);
ColorTransform ReadColorTransformWithAlpha(BitReader& in);
// CXFORM without alpha terms (DefineButtonCxform); alpha stays neutral.
ColorTransform ReadColorTransform(BitReader& in);

}  // namespace swf
