/*
 * Draws a small picture for each transition effect and lists the effects in transition.xml.
 * WriteTransitionCatalogue walks the ids from 0 to 51, has DrawIcon show each effect halfway
 * between two sample pictures, and writes the list after the last icon. DrawIcon works pixel by
 * pixel: ids 1 to 28 ask MaskCovers whether the new picture shows, 29 blends the two, and 30 to 51
 * work out which pixel of the new picture lands there.
 */
#include "TransitionIcons.h"

#include "Raster.h"
#include "document/TransitionCatalogue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace resgen {

namespace {

double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Whether the new picture shows at (x, y) of a w x h area for mask effect id at progress p.
// Mirrors pvTransMask of resources/clips/lib/transitions.as; the random orders of the
// mosaic and dropping wipes come from a fixed sequence here.
bool MaskCovers(int id, double x, double y, double w, double h, double p) {
    // Callers pass x < w and y < h, so u and v stay below 1; the band and tile numbers below rely
    // on that, as v * 8 must truncate to 7 at most.
    const double u = x / w, v = y / h;
    switch (id) {
        case 1:
            return u + v <= 2 * p;
        case 21:
            return (1 - u) + (1 - v) <= 2 * p;
        case 22:
            return (1 - u) + v <= 2 * p;
        case 23:
            return u + (1 - v) <= 2 * p;
        case 2:
            return u < p;
        case 3:
            return v < p;
        case 4:
            return u >= 1 - p;
        case 5:
            return v >= 1 - p;
        case 6:
            return u < p / 2 || u >= 1 - p / 2;
        case 7:
            return v < p / 2 || v >= 1 - p / 2;
        case 8:
            return std::abs(u - 0.5) < p / 2;
        case 9:
            return std::abs(v - 0.5) < p / 2;
        case 10:
            return std::fmod(u * 10, 1.0) < p;
        case 11:
            return std::fmod(v * 8, 1.0) < p;
        case 12: {
            const int cell = static_cast<int>(v * 8) * 10 + static_cast<int>(u * 10);
            // 37 shares no factor with 80, so each of the 80 tiles gets its own rank. At p = 0.5
            // the 40 lowest ranks show: tile 0 (rank 11) does, tile 1 (rank 48) does not.
            return (cell * 37 + 11) % 80 < static_cast<int>(p * 80);
        }
        case 13:
            return std::abs(u - 0.5) < p / 2 && std::abs(v - 0.5) < p / 2;
        case 14: {
            const int band = static_cast<int>(v * 8);
            // Band n starts at p = n / 14 and needs half the run, so at p = 0.5 band 0 is complete
            // and band 7 has yet to begin.
            return u >= 1 - Clamp01(p * 2 - band / 7.0);
        }
        case 15: {
            const int band = static_cast<int>(u * 8);
            return v < Clamp01(p * 2 - band / 7.0);
        }
        case 16: {
            const int band = static_cast<int>(u * 8);
            return v >= 1 - Clamp01(p * 2 - band / 7.0);
        }
        case 17:
        case 18:
        case 19:
        case 20: {
            const int c = id - 17;
            const bool right = c == 1 || c == 3, bottom = c == 2 || c == 3;
            const int i = static_cast<int>(u * 8), j = static_cast<int>(v * 6);
            // d counts tiles from the starting corner, at most 7 + 5 = 12, so the far corner fills
            // last. At p = 0.5 a tile six steps away has q = 0.5 and shows a quarter of itself.
            const double d = (right ? 7 - i : i) + (bottom ? 5 - j : j);
            const double q = Clamp01(p * 2 - d / 12.0);
            double fu = std::fmod(u * 8, 1.0), fv = std::fmod(v * 6, 1.0);
            if (right) fu = 1 - fu;
            if (bottom) fv = 1 - fv;
            return fu < q && fv < q;
        }
        case 24:
            return u + v <= p || (1 - u) + v <= p || u + (1 - v) <= p || (1 - u) + (1 - v) <= p;
        case 25:
            return std::abs(u - 0.5) + std::abs(v - 0.5) <= p;
        case 26: {
            const double cw = w / 5, ch = h / 4;
            const double cx = (std::floor(x / cw) + 0.5) * cw, cy = (std::floor(y / ch) + 0.5) * ch;
            // At p = 1 the circle has to reach the tile's corners, hence half the diagonal plus a
            // pixel of slack.
            return std::hypot(x - cx, y - cy) <= (std::hypot(cw, ch) / 2 + 1) * p;
        }
        case 27: {
            const int col = static_cast<int>(u * 16);
            const double r = ((col * 7 + 3) % 16) / 15.0;
            // r delays a column by up to 0.375 of the run, and the last one still lands at p = 1.
            // Squaring q makes the fall speed up.
            const double q = Clamp01(p * 1.6 - r * 0.6);
            return v < q * q;
        }
        case 28: {
            const double s = std::max(w, h) * 2.6 * p * 0.45;
            // At p = 0 the heart has no size, and the divisions below need s above zero.
            if (s <= 0) return false;
            const double hx = (x - w / 2) / s,
                         hy = -(y - h / 2 - std::max(w, h) * 2.6 * p * 0.08) / s;
            const double a = hx * hx + hy * hy - 1.0;
            return a * a * a - hx * hx * hy * hy * hy <= 0.0;
        }
        default:
            return true;
    }
}

Raster DrawIcon(int id, int w, int h, double p) {
    const Raster a = SampleLandscape(w, h);
    const Raster b = SampleSunset(w, h);
    // Starting from the old picture means the branches below set a pixel only where the new one
    // contributes.
    Raster out = a;
    if (id == 0) {
        // Random: the two halves with a die between them (a round white badge with a mark
        // would read as a warning).
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x + y > (w + h) / 2) out.Set(x, y, b.At(x, y));
        const double side = h * 0.5, x0 = (w - side) / 2, y0 = (h - side) / 2;
        const double r = side * 0.18;
        // Painted back to front: the shadow, a rounded body made of two crossing rectangles and
        // four corner discs, then the pips.
        out.FillRect(x0 + 1, y0 + 2, side, side, 0x203040, 0.35);  // shadow
        out.FillRect(x0, y0 + r, side, side - 2 * r, 0xFFFFFF);
        out.FillRect(x0 + r, y0, side - 2 * r, side, 0xFFFFFF);
        for (const double cx : {x0 + r, x0 + side - r})
            for (const double cy : {y0 + r, y0 + side - r}) out.FillCircle(cx, cy, r, 0xFFFFFF);
        const double pip = side * 0.1, near = side * 0.27, far = side * 0.73;
        for (const double px : {near, far})
            for (const double py : {near, far}) out.FillCircle(x0 + px, y0 + py, pip, 0x2A3A52);
        out.FillCircle(x0 + side / 2, y0 + side / 2, pip, 0xC0392B);
        return out;
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            if (id <= 28) {
                if (MaskCovers(id, px, py, w, h, p)) out.Set(x, y, b.At(x, y));
                continue;
            }
            if (id == 29) {
                out.Set(x, y, Mix(a.At(x, y), b.At(x, y), p));
                continue;
            }
            // Odd k is the fading twin of the even k before it. Id 41 gives k = 3, so kind 1 with
            // fade.
            const int k = id >= 38 ? id - 38 : id - 30;
            const bool fade = k % 2 == 1;
            const int kind = k / 2;
            // Where in the new picture this pixel comes from.
            double sx = px, sy = py;
            bool inside = true;
            if (id < 38) {
                // With w = 120 and p = 0.5, pixel 0 reads column 60: the right half of the new
                // picture has come in from the left.
                if (kind == 0) sx = px + w * (1 - p);
                if (kind == 1) sx = px - w * (1 - p);
                if (kind == 2) sy = py + h * (1 - p);
                if (kind == 3) sy = py - h * (1 - p);
            } else {
                const bool horizontal = kind <= 2 || kind == 6, vertical = kind >= 3;
                if (horizontal) {
                    // x0 is the left edge of the squeezed picture. Centred at p = 0.5 in 120
                    // pixels it is 30, so px = 30.5 reads column 1.
                    const double x0 = kind == 0 ? 0 : (kind == 2 ? w * (1 - p) : w * (1 - p) / 2);
                    sx = (px - x0) / p;
                }
                if (vertical) {
                    const double y0 = kind == 3 ? 0 : (kind == 5 ? h * (1 - p) : h * (1 - p) / 2);
                    sy = (py - y0) / p;
                }
            }
            // Tested before the casts, which would turn -0.5 into column 0.
            inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
            if (inside) {
                const Rgb src = b.At(static_cast<int>(sx), static_cast<int>(sy));
                out.Set(x, y, fade ? Mix(a.At(x, y), src, p) : src);
            }
        }
    }
    return out;
}

}  // namespace

// The names are the catalogue reader's own, so the list and the catalogue cannot drift apart.
std::string TransitionName(int id) {
    return TransitionEffectName(id);
}

bool WriteTransitionCatalogue(const std::string& folder, std::string& error) {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<Pictavo_Transition Transition_count=\"" << kTransitionCount << "\">\n";
    for (int i = 0; i < kTransitionCount; ++i) {
        const std::string icon = std::to_string(i + 1) + ".png";
        xml << "  <transition_data id=\"" << i << "\" name=\"" << TransitionName(i)
            << "\" description=\"" << TransitionName(i) << "\" thumbnail_image=\"" << icon
            << "\"/>\n";
        if (!DrawIcon(i, 120, 90, 0.5).WritePng(folder + "/" + icon, error)) {
            return false;
        }
    }
    xml << "</Pictavo_Transition>\n";
    // Written last, so a failed icon leaves an earlier list untouched.
    std::ofstream out(folder + "/transition.xml", std::ios::binary | std::ios::trunc);
    out << xml.str();
    // Closing flushes the buffer, so the test below also catches a failed final write.
    out.close();
    if (!out) {
        error = "cannot write " + folder + "/transition.xml";
        return false;
    }
    return true;
}

}  // namespace resgen
