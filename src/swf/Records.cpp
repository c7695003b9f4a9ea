/*
 * Converts rectangles, matrices and colour transforms to and from their bit-packed form. A writer
 * finds one width that holds a group of values, stores that width in a short field, then stores
 * the values with it; the reader takes the width first and reads the values in the same order. In
 * matrices and colour transforms a flag bit lets a group of neutral values be left out. Each
 * record ends with Align, so whatever comes next starts on a byte boundary.
 */
#include "swf/Records.h"

#include <cassert>

namespace swf {

bool ColorTransform::HasMultTerms() const {
    return multRed != Fixed8::One() || multGreen != Fixed8::One() || multBlue != Fixed8::One() ||
           multAlpha != Fixed8::One();
}

bool ColorTransform::HasAddTerms() const {
    return addRed != 0 || addGreen != 0 || addBlue != 0 || addAlpha != 0;
}

// All four sides share one width. At a width of 15 the record takes 5 + 4 * 15 = 65 bits, which
// Align pads to 9 bytes.
void WriteRect(BitWriter& out, const Rect& rect) {
    unsigned bits = BitWidth({rect.xMin.value, rect.xMax.value, rect.yMin.value, rect.yMax.value},
                             Signedness::kSigned);
    out.WriteUBits(bits, 5);
    out.WriteSBits(rect.xMin.value, bits);
    out.WriteSBits(rect.xMax.value, bits);
    out.WriteSBits(rect.yMin.value, bits);
    out.WriteSBits(rect.yMax.value, bits);
    out.Align();
}

Rect ReadRect(BitReader& in) {
    unsigned bits = in.ReadUBits(5);
    Rect r;
    r.xMin = Twips::FromTwips(in.ReadSBits(bits));
    r.xMax = Twips::FromTwips(in.ReadSBits(bits));
    r.yMin = Twips::FromTwips(in.ReadSBits(bits));
    r.yMax = Twips::FromTwips(in.ReadSBits(bits));
    in.Align();
    return r;
}

void WriteMatrix(BitWriter& out, const Matrix& m) {
    bool hasScale = m.scaleX != Fixed16::One() || m.scaleY != Fixed16::One();
    out.WriteUBits(hasScale ? 1 : 0, 1);
    if (hasScale) {
        unsigned bits = BitWidth({m.scaleX.raw, m.scaleY.raw}, Signedness::kSigned);
        out.WriteUBits(bits, 5);
        out.WriteFBits(m.scaleX, bits);
        out.WriteFBits(m.scaleY, bits);
    }
    bool hasRotate = m.rotateSkew0.raw != 0 || m.rotateSkew1.raw != 0;
    out.WriteUBits(hasRotate ? 1 : 0, 1);
    if (hasRotate) {
        unsigned bits = BitWidth({m.rotateSkew0.raw, m.rotateSkew1.raw}, Signedness::kSigned);
        out.WriteUBits(bits, 5);
        out.WriteFBits(m.rotateSkew0, bits);
        out.WriteFBits(m.rotateSkew1, bits);
    }
    // Translation has no flag bit: its width field is present even when both offsets are zero, and
    // ReadMatrix counts on that.
    unsigned bits = BitWidth({m.translateX.value, m.translateY.value}, Signedness::kSigned);
    out.WriteUBits(bits, 5);
    out.WriteSBits(m.translateX.value, bits);
    out.WriteSBits(m.translateY.value, bits);
    out.Align();
}

Matrix ReadMatrix(BitReader& in) {
    // Starts as the identity matrix, so a pair whose flag bit is 0 keeps scale 1.0 or skew 0, the
    // very values that made WriteMatrix leave it out.
    Matrix m;
    if (in.ReadUBits(1)) {
        unsigned bits = in.ReadUBits(5);
        m.scaleX = in.ReadFBits(bits);
        m.scaleY = in.ReadFBits(bits);
    }
    if (in.ReadUBits(1)) {
        unsigned bits = in.ReadUBits(5);
        m.rotateSkew0 = in.ReadFBits(bits);
        m.rotateSkew1 = in.ReadFBits(bits);
    }
    unsigned bits = in.ReadUBits(5);
    m.translateX = Twips::FromTwips(in.ReadSBits(bits));
    m.translateY = Twips::FromTwips(in.ReadSBits(bits));
    in.Align();
    return m;
}

void WriteColorTransformWithAlpha(BitWriter& out, const ColorTransform& cx) {
    bool hasAdd = cx.HasAddTerms();
    bool hasMult = cx.HasMultTerms();
    // Multipliers and addends share one width, so the larger need wins: a multiplier of 1.0 is raw
    // 256 and takes 10 signed bits, and an addend of 5 beside it is then written in 10 bits too.
    unsigned bits = 0;
    if (hasMult) {
        bits = BitWidth({cx.multRed.raw, cx.multGreen.raw, cx.multBlue.raw, cx.multAlpha.raw},
                        Signedness::kSigned);
    }
    if (hasAdd) {
        unsigned addBits =
            BitWidth({cx.addRed, cx.addGreen, cx.addBlue, cx.addAlpha}, Signedness::kSigned);
        if (addBits > bits) bits = addBits;
    }
    assert(bits <= 15 && "colour transform terms out of range");
    // The add flag comes before the multiply flag, yet the multiply terms come before the add
    // terms; the reader follows the same crossed order.
    out.WriteUBits(hasAdd ? 1 : 0, 1);
    out.WriteUBits(hasMult ? 1 : 0, 1);
    out.WriteUBits(bits, 4);
    if (hasMult) {
        out.WriteSBits(cx.multRed.raw, bits);
        out.WriteSBits(cx.multGreen.raw, bits);
        out.WriteSBits(cx.multBlue.raw, bits);
        out.WriteSBits(cx.multAlpha.raw, bits);
    }
    if (hasAdd) {
        out.WriteSBits(cx.addRed, bits);
        out.WriteSBits(cx.addGreen, bits);
        out.WriteSBits(cx.addBlue, bits);
        out.WriteSBits(cx.addAlpha, bits);
    }
    out.Align();
}

namespace {

// A colour transform with or without the alpha terms.
ColorTransform ReadColorTransformRecord(BitReader& in, bool withAlpha) {
    // Terms missing from the record keep their defaults, 1.0 for multipliers and 0 for addends.
    // Without alpha each group has three values, so reading a fourth would eat bits of whatever
    // follows.
    ColorTransform cx;
    bool hasAdd = in.ReadUBits(1) != 0;
    bool hasMult = in.ReadUBits(1) != 0;
    unsigned bits = in.ReadUBits(4);
    if (hasMult) {
        cx.multRed = Fixed8::FromRaw(in.ReadSBits(bits));
        cx.multGreen = Fixed8::FromRaw(in.ReadSBits(bits));
        cx.multBlue = Fixed8::FromRaw(in.ReadSBits(bits));
        if (withAlpha) cx.multAlpha = Fixed8::FromRaw(in.ReadSBits(bits));
    }
    if (hasAdd) {
        cx.addRed = in.ReadSBits(bits);
        cx.addGreen = in.ReadSBits(bits);
        cx.addBlue = in.ReadSBits(bits);
        if (withAlpha) cx.addAlpha = in.ReadSBits(bits);
    }
    in.Align();
    return cx;
}

}  // namespace

ColorTransform ReadColorTransformWithAlpha(BitReader& in) {
    return ReadColorTransformRecord(in, true);
}

ColorTransform ReadColorTransform(BitReader& in) {
    return ReadColorTransformRecord(in, false);
}

}  // namespace swf
