/*
 * Turns a JPEG file into a character that can be placed. FromJpeg walks the marker segments to
 * check the format and find the size, then keeps an unchanged copy of the bytes. WriteDefinition
 * later writes that copy as a bitmap tag, followed by a rectangle shape that is filled with it.
 * Pixels are not decoded; the checks look only at markers and the frame header.
 */
#include "swf/JpegBitmap.h"

#include "swf/BitReader.h"
#include "swf/Tags.h"

namespace swf {
namespace {

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

std::string Hex(unsigned v) {
    static const char* digits = "0123456789ABCDEF";
    std::string s = "0x";
    s.push_back(digits[(v >> 4) & 15]);
    s.push_back(digits[v & 15]);
    return s;
}

// Walks the marker segments up to the first scan: the frame must be baseline (SOF0) with
// one or three components.
bool ReadBaselineSize(std::span<const std::uint8_t> jpeg, int& width, int& height,
                      std::string* error) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
        return Fail(error, "not a JPEG file (no start-of-image marker)");
    }
    bool haveFrame = false;
    std::size_t pos = 2;
    while (true) {
        if (pos + 4 > jpeg.size()) return Fail(error, "JPEG data ends before its first scan");
        if (jpeg[pos] != 0xFF)
            return Fail(error, "JPEG marker expected at offset " + std::to_string(pos));
        std::uint8_t marker = jpeg[pos + 1];
        // Several 0xFF bytes may precede a marker code, so step by one and look again with the
        // next 0xFF as the prefix.
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        // TEM and RST0 to RST7 have no length field; the bytes after them must not be taken for
        // one.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9) return Fail(error, "JPEG data ends before its first scan");
        std::size_t length = (std::size_t{jpeg[pos + 2]} << 8) | jpeg[pos + 3];
        // The length counts its own two bytes but not the marker: 17 means 15 bytes of content and
        // a step of 19 to the next marker. A value below 2 would make the subtraction below wrap
        // around.
        if (length < 2 || pos + 2 + length > jpeg.size()) {
            return Fail(error, "JPEG segment " + Hex(marker) + " runs past the end of the data");
        }
        auto segment = jpeg.subspan(pos + 4, length - 2);
        // C4, C8 and CC lie within the range of frame markers but do not start a frame.
        bool isFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame) {
            if (marker != 0xC0) {
                return Fail(error, marker == 0xC2
                                       ? "progressive JPEG pictures cannot be shown; "
                                         "a baseline JPEG is needed"
                                       : "JPEG frame type " + Hex(marker) + " is not baseline");
            }
            if (segment.size() < 6) return Fail(error, "JPEG frame header is too short");
            if (segment[0] != 8) return Fail(error, "JPEG samples must have 8 bits");
            // Height comes before width, both big-endian: 01 E0 02 80 is 480 high and 640 wide.
            height = (segment[1] << 8) | segment[2];
            width = (segment[3] << 8) | segment[4];
            int components = segment[5];
            if (components != 1 && components != 3) {
                return Fail(error, "JPEG pictures with " + std::to_string(components) +
                                       " colour components cannot be shown");
            }
            if (width == 0 || height == 0) return Fail(error, "JPEG picture has no size");
            haveFrame = true;
        }
        if (marker == 0xDA) {
            if (!haveFrame) return Fail(error, "JPEG scan comes before the frame header");
            break;
        }
        pos += 2 + length;
    }
    // The entropy-coded data must be closed by an end-of-image marker.
    std::size_t end = jpeg.size();
    while (end > 2 && jpeg[end - 1] == 0) --end;  // some writers pad
    if (end < 2 || jpeg[end - 2] != 0xFF || jpeg[end - 1] != 0xD9) {
        return Fail(error, "JPEG data is cut off (no end-of-image marker)");
    }
    return true;
}

}  // namespace

std::shared_ptr<JpegBitmap> JpegBitmap::FromJpeg(std::span<const std::uint8_t> jpeg,
                                                 std::string* error) {
    // The constructor is private, so make_shared cannot be used. The size goes straight into the
    // object, which is discarded if the check fails.
    auto bitmap = std::shared_ptr<JpegBitmap>(new JpegBitmap());
    if (!ReadBaselineSize(jpeg, bitmap->width_, bitmap->height_, error)) return nullptr;
    bitmap->data_.assign(jpeg.begin(), jpeg.end());
    return bitmap;
}

std::uint16_t JpegBitmap::WriteDefinition(DefinitionContext& ctx) const {
    DefineBitsJpeg2 bits;
    bits.id = ctx.NewId();
    bits.imageData = data_;
    WriteDefineBitsJpeg2(ctx.out(), bits);

    // A rectangle of the picture's size filled with it, one bitmap pixel to one pixel.
    Twips w = Twips::FromPixels(width_);
    Twips h = Twips::FromPixels(height_);
    DefineShape shape;
    shape.id = ctx.NewId();
    shape.bounds = Rect{Twips{}, w, Twips{}, h};
    FillStyle fill;
    fill.type = FillStyle::kClippedBitmap;
    fill.bitmapId = bits.id;
    // Bitmap fills map picture pixels to twips, hence a scale of 20.0 in 16.16 fixed point.
    fill.matrix.scaleX = fill.matrix.scaleY = Fixed16::FromRaw(Twips::kPerPixel << 16);
    shape.fills.push_back(fill);
    ShapeRecord start;
    start.moveX = Twips{};
    start.moveY = Twips{};
    // Fill styles count from 1. fillStyle1 is the side to the right of the drawing direction, and
    // the edges below run clockwise with y pointing down, so the inside gets the picture.
    start.fillStyle1 = 1;
    shape.records.push_back(start);
    auto edge = [&](Twips dx, Twips dy) {
        ShapeRecord r;
        r.kind = ShapeRecord::Kind::kStraightEdge;
        r.deltaX = dx;
        r.deltaY = dy;
        shape.records.push_back(r);
    };
    // The four steps must add up to zero to close the outline: 100 by 50 pixels gives (2000, 0),
    // (0, 1000), (-2000, 0), (0, -1000).
    edge(w, Twips{});
    edge(Twips{}, h);
    edge(Twips{-w.value}, Twips{});
    edge(Twips{}, Twips{-h.value});
    WriteDefineShape(ctx.out(), shape);
    // The shape is what gets placed, so its id is returned and not the bitmap's.
    return shape.id;
}

}  // namespace swf
