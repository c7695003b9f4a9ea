/*
 * Turns theme entries into ActionScript descriptions, an XML catalogue and preview pictures. For a
 * preview, ComputeLayout first places the boxes for photo, caption, thumbnails and buttons, then
 * DrawThemePreview paints them back to front on a Raster. Sizes derive from a unit u, a hundredth
 * of the canvas's shorter side, so a preview keeps its look at other sizes. The layout, ornament
 * and button words are matched as plain strings, so a new word in the theme table needs a branch
 * here as well.
 */
#include "ThemeResources.h"

#include "platform/MarkupEscape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace resgen {

namespace {

std::string Hex(Rgb c) {
    char buf[16];
    // The mask keeps the result at six digits: 0xFF becomes 0x0000FF.
    std::snprintf(buf, sizeof buf, "0x%06X", static_cast<unsigned>(c & 0xFFFFFFu));
    return buf;
}

// Text inside an ActionScript string literal.
std::string AsString(const std::string& s) {
    std::string out;
    for (char c : s) {
        // Backslash and quote get a backslash in front and a newline becomes the two characters
        // \n. Other bytes pass unchanged, so UTF-8 names survive.
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

bool WriteText(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test, because a full disk may show up only when the buffer is flushed.
    // Binary mode keeps the line ends the same on every platform.
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// Top left corner and size in canvas pixels, with y growing downwards.
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

// The theme library's layout rules (resources/clips/lib/themelib.as, pvThemeLayout) with the
// album title and the buttons shown.
struct Layout {
    double u = 0;
    Box photo, caption, bar, title, thumbs, card, page, film;
    // These flags tell which of the optional boxes were filled in; without its flag, a box stays
    // at zero size and must not be drawn.
    bool hasThumbs = false, hasCard = false, hasPage = false, hasFilm = false, overlay = false;
    std::string thumbDir;
};

Box FitBox(double w, double h, const Box& room) {
    // The tighter direction sets the scale and the other is centred. A 320x240 slide in a 300x200
    // room at the origin is scaled by 0.833 to about 267x200, starting at x = 16.7. Small slides
    // are enlarged in the same way.
    const double s = std::min(room.w / w, room.h / h);
    return {room.x + (room.w - w * s) / 2, room.y + (room.h - h * s) / 2, w * s, h * s};
}

Layout ComputeLayout(const ThemeEntry& d, double W, double H) {
    Layout L;
    const double u = std::min(W, H) / 100;
    L.u = u;
    const std::string& lay = d.layout;
    // At 320x240 u is 2.4, which gives a margin m of 12, a title height tb of 19 (24 for book), a
    // button bar cb of 29 and an overlay caption cap of 22.
    const double m = std::round(5 * u), tb = std::round((lay == "book" ? 10 : 8) * u),
                 cb = std::round(12 * u), cap = std::round(9 * u);
    const double s = std::max(16.0, std::round(8 * u));
    // Lower limit for the photo area: half a margin above the button bar, 205 at 320x240.
    const double bottom = H - cb - std::round(m / 2);
    // Only the proportions of the slide matter, as FitBox scales it to the room. Themes without a
    // fixed size use the shape of the canvas.
    const double slideW = d.fixedSize && d.photoWidth > 0 ? d.photoWidth : W;
    const double slideH = d.fixedSize && d.photoHeight > 0 ? d.photoHeight : H;
    const bool strip = d.thumbnails;
    L.bar = {0, H - cb, W, cb};
    L.title = {m, 0, W - 2 * m, tb};
    // The caption ends 2.4 button sizes left of the middle. The buttons are centred 1.6 sizes
    // apart, and the widest style reaches 2.3 sizes from the middle, so the text stays clear of
    // them.
    L.caption = {m, H - cb, W / 2 - 2.4 * s - m, cb};
    Box room;
    bool fit = true;
    if (lay == "full") {
        L.photo = {0, 0, W, H};
        L.title = {0, 0, W, std::round(10 * u)};
        L.caption = {0, H - cb - cap, W, cap};
        L.overlay = true;
        // The photo is the whole canvas here and room stays empty, so the fitting step must be
        // skipped.
        fit = false;
    } else if (lay == "strip_bottom" && strip) {
        const double side = std::round(18 * u);
        // The photo gives up side at the bottom for the strip. At 320x240 side is 43, so the photo
        // area ends at 162 and the thumbnails run from 164 to 205.
        room = {m, tb, W - 2 * m, bottom - side - tb};
        L.thumbs = {m, bottom - side + std::round(u), W - 2 * m, side - std::round(u)};
        L.hasThumbs = true;
        L.thumbDir = "h";
    } else if (lay == "strip_right" && strip) {
        const double side = std::round(18 * u);
        // The 2.5 margins are one at each outer edge and half of one between photo and strip: the
        // room ends at 259 and the strip starts at 265 on a 320x240 canvas.
        room = {m, tb, W - 2.5 * m - side, bottom - tb};
        L.thumbs = {W - m - side, tb, side, bottom - tb};
        L.hasThumbs = true;
        L.thumbDir = "v";
    } else if (lay == "grid" && strip) {
        const double side = std::round(W * 0.28);
        L.thumbs = {m, tb, side, bottom - tb};
        L.hasThumbs = true;
        L.thumbDir = "grid";
        // Mirror image of the right-hand strip: the thumbnails take 28% of the width on the left,
        // and the photo starts half a margin after them.
        room = {1.5 * m + side, tb, W - 2.5 * m - side, bottom - tb};
    } else if (lay == "book") {
        L.page = {m, tb, W - 2 * m, H - tb - cb - m};
        L.hasPage = true;
        // The photo sits on the right half and the caption on the left one. Starting 3u past the
        // middle clears the fold, which the preview paints 2u to each side of it.
        room = {W / 2 + 3 * u, tb + 4 * u, W / 2 - m - 7 * u, L.page.h - 8 * u};
        L.caption = {m + 5 * u, tb + 8 * u, W / 2 - m - 10 * u, L.page.h - 16 * u};
    } else if (lay == "film") {
        // Without thumbnails the strip's height is zero and the film band reaches down to bottom.
        const double side = strip ? std::round(14 * u) : 0;
        // Height kept free above and below the photo for the rows of holes, which the preview
        // paints between 1.5u and 5.5u from the band's edges.
        const double holes = std::round(7 * u);
        L.film = {0, tb, W, bottom - side - tb};
        L.hasFilm = true;
        room = {m, tb + holes, W - 2 * m, L.film.h - 2 * holes};
        if (strip) {
            L.thumbs = {m, bottom - side + std::round(u), W - 2 * m, side - std::round(u)};
            L.hasThumbs = true;
            L.thumbDir = "h";
        }
    } else if (lay == "card") {
        // Leaves 3u more on each side than the photo needs, the room the card's border takes up
        // once it is built around the fitted photo.
        room = {2 * m + 3 * u, tb + 3 * u, W - 4 * m - 6 * u, bottom - tb - 6 * u};
    } else {
        // Framed themes come here, and so do the strip and grid layouts when the entry has
        // thumbnails turned off.
        room = {m, tb, W - 2 * m, bottom - tb};
    }
    if (fit) L.photo = FitBox(slideW, slideH, room);
    // Whole pixels keep the edges of photo and frame aligned. The minimum of 8 holds even when a
    // tiny canvas leaves no room, so DrawPicture never gets a zero or negative scale to divide by.
    L.photo = {std::round(L.photo.x), std::round(L.photo.y), std::max(8.0, std::round(L.photo.w)),
               std::max(8.0, std::round(L.photo.h))};
    if (lay == "card") {
        // Built from the rounded photo, so the border is the same width on all four sides whatever
        // shape the slide has.
        L.card = {L.photo.x - 3 * u, L.photo.y - 3 * u, L.photo.w + 6 * u, L.photo.h + 6 * u};
        L.hasCard = true;
    }
    return L;
}

void DrawPicture(Raster& r, const Raster& picture, const Box& b) {
    // Fit the picture into the box, keeping its proportions.
    const double s = std::min(b.w / picture.Width(), b.h / picture.Height());
    const double w = picture.Width() * s, h = picture.Height() * s;
    const double ox = b.x + (b.w - w) / 2, oy = b.y + (b.h - h) / 2;
    for (int y = static_cast<int>(oy); y < static_cast<int>(oy + h); ++y) {
        for (int x = static_cast<int>(ox); x < static_cast<int>(ox + w); ++x) {
            // Maps each target pixel back to its source pixel, without smoothing. The clamp is
            // needed because the loop starts at the truncated ox: with ox = 10.5 and s = 0.25, x =
            // 10 gives -2, which becomes column 0.
            const int sx = std::clamp(static_cast<int>((x - ox) / s), 0, picture.Width() - 1);
            const int sy = std::clamp(static_cast<int>((y - oy) / s), 0, picture.Height() - 1);
            r.Set(x, y, picture.At(sx, sy));
        }
    }
}

// Draws one ornament of about size s centred on (x, y), c1 being the main colour and c2 the
// detail. Several words share a shape, and a word without a branch draws nothing.
void DrawOrnament(Raster& r, const std::string& k, double x, double y, double s, Rgb c1, Rgb c2) {
    if (k == "hearts") {
        r.FillHeart(x, y, s, c1);
    } else if (k == "stars" || k == "snow") {
        r.FillStar(x, y, s / 2, c1);
    } else if (k == "leaves") {
        r.FillWhere(
            [=](double px, double py) {
                // 0.7071 is the sine and cosine of 45 degrees, so the ellipse lies on the
                // diagonal. Its half axes are 0.5 s and about 0.22 s.
                const double dx = (px - x) * 0.7071 + (py - y) * 0.7071;
                const double dy = -(px - x) * 0.7071 + (py - y) * 0.7071;
                return (dx * dx) / (s * s * 0.25) + (dy * dy) / (s * s * 0.05) <= 1.0;
            },
            c1);
    } else if (k == "balls" || k == "dots") {
        r.FillCircle(x, y, s * 0.35, c1);
        r.FillCircle(x, y, s * 0.14, c2);
    } else if (k == "flowers" || k == "sun") {
        for (int i = 0; i < 8; ++i) {
            // Eight discs in steps of 45 degrees; the centre disc comes last so that it covers
            // their inner ends.
            const double a = M_PI * i / 4;
            r.FillCircle(x + std::cos(a) * s * 0.3, y + std::sin(a) * s * 0.3, s * 0.17, c1);
        }
        r.FillCircle(x, y, s * 0.2, c2);
    } else if (k == "bells" || k == "trees" || k == "caps") {
        r.FillPolygon({x, y - s / 2, x + s * 0.35, y + s * 0.3, x - s * 0.35, y + s * 0.3}, c1);
        r.FillRect(x - s * 0.07, y + s * 0.3, s * 0.14, s * 0.2, c2);
    } else if (k == "eggs") {
        r.FillWhere(
            [=](double px, double py) {
                const double dx = (px - x) / (s * 0.38), dy = (py - y) / (s * 0.5);
                return dx * dx + dy * dy <= 1.0;
            },
            c1);
        // The band's half width of 0.33 s stays inside the ellipse, which is still about 0.37 s
        // wide on each side at the band's lower edge.
        r.FillRect(x - s * 0.33, y, s * 0.66, s * 0.1, c2);
    } else if (k == "clouds") {
        r.FillCircle(x - s * 0.22, y + s * 0.05, s * 0.22, c1);
        r.FillCircle(x + s * 0.05, y - s * 0.08, s * 0.28, c1);
        r.FillCircle(x + s * 0.3, y + s * 0.08, s * 0.2, c1);
    } else if (k == "rings") {
        r.Ring(x - s * 0.15, y, s * 0.25, s * 0.1, c1);
        r.Ring(x + s * 0.15, y, s * 0.25, s * 0.1, c2);
    } else if (k == "pixels") {
        for (int i = 0; i < 9; ++i) {
            // i * 7 leaves the same remainder by 3 as i, so the middle column (1, 4 and 7) is left
            // out. The two outer columns remain, with the middle row in c2.
            if ((i * 7) % 3 != 1) {
                r.FillRect(x - s / 2 + (i % 3) * s / 3, y - s / 2 + (i / 3) * s / 3, s / 3 - 1,
                           s / 3 - 1, i % 2 == 0 ? c1 : c2);
            }
        }
    } else if (k == "halo") {
        // The three discs overlap, so opacity builds up towards the centre: 18% at the rim and
        // about 45% where all three lie, since 1 - 0.82³ is 0.449.
        for (int i = 3; i >= 1; --i) {
            r.FillCircle(x, y, s * 0.18 * i, c1, 0.18);
        }
    }
}

// F is the box the ornaments are attached to, the outer edge of the frame in most layouts. The
// words handled first decorate edges and return; the remaining ones are drawn by DrawOrnament at
// the four corners of F.
void DrawOrnaments(Raster& r, const ThemeEntry& d, const Layout& L, const Box& F) {
    const double u = L.u;
    if (d.ornament == "none") {
        return;
    }
    if (d.ornament == "stamp") {
        // One disc about every 3u, with at least four steps a side. The loops run to nx and ny
        // inclusive so that both ends of an edge get one. Painted in the background colour, the
        // discs look like bites out of the frame.
        const int nx = std::max(4, static_cast<int>(std::round(F.w / (3 * u))));
        const int ny = std::max(4, static_cast<int>(std::round(F.h / (3 * u))));
        for (int i = 0; i <= nx; ++i) {
            r.FillCircle(F.x + F.w * i / nx, F.y, u, d.background);
            r.FillCircle(F.x + F.w * i / nx, F.y + F.h, u, d.background);
        }
        for (int i = 0; i <= ny; ++i) {
            r.FillCircle(F.x, F.y + F.h * i / ny, u, d.background);
            r.FillCircle(F.x + F.w, F.y + F.h * i / ny, u, d.background);
        }
        return;
    }
    if (d.ornament == "corners") {
        const double s = 7 * u;
        r.FillPolygon({F.x, F.y, F.x + s, F.y, F.x, F.y + s}, d.accent);
        r.FillPolygon({F.x + F.w, F.y, F.x + F.w - s, F.y, F.x + F.w, F.y + s}, d.accent);
        r.FillPolygon({F.x, F.y + F.h, F.x + s, F.y + F.h, F.x, F.y + F.h - s}, d.accent);
        r.FillPolygon({F.x + F.w, F.y + F.h, F.x + F.w - s, F.y + F.h, F.x + F.w, F.y + F.h - s},
                      d.accent);
        return;
    }
    if (d.ornament == "lines") {
        for (int i = 1; i <= 3; ++i) {
            // The three outlines lie 1.2u, 2.4u and 3.6u outside F, and FrameRect adds their
            // thickness further outwards.
            const double o = 1.2 * i * u;
            r.FrameRect(F.x - o, F.y - o, F.w + 2 * o, F.h + 2 * o, std::max(1.0, u / 2), d.accent);
        }
        return;
    }
    if (d.ornament == "holes") {
        const int n = std::max(3, static_cast<int>(std::round(L.photo.h / (12 * u))));
        for (int i = 0; i < n; ++i) {
            // The holes run down the left edge over the full canvas height, not just beside the
            // photo. Adding 0.5 centres each in its share: three holes on 240 rows sit at 40, 120
            // and 200.
            r.FillCircle(2.5 * u, r.Height() * (i + 0.5) / n, 9 * u * 0.22, d.frame);
        }
        return;
    }
    const double s = 9 * u;
    for (const auto& [x, y] :
         {std::pair{F.x, F.y}, {F.x + F.w, F.y}, {F.x, F.y + F.h}, {F.x + F.w, F.y + F.h}}) {
        DrawOrnament(r, d.ornament, x, y, s, d.accent, d.frame);
    }
}

void DrawButton(Raster& r, const ThemeEntry& d, double x, double y, double s, int icon) {
    // A plain button has no face, so its icon takes the accent colour. On the other styles the
    // accent fills the face and the icon is drawn in the background colour.
    const Rgb face = d.buttons == "plain" ? d.background : d.accent;
    const Rgb ink = d.buttons == "plain" ? d.accent : d.background;
    if (d.buttons == "round") {
        r.FillCircle(x, y, s / 2, face);
    } else if (d.buttons == "square") {
        r.FillRect(x - s / 2, y - s / 2, s, s, face);
    } else if (d.buttons == "tab") {
        r.FillRect(x - s * 0.7, y - s * 0.4, s * 1.4, s * 0.8, face);
    }
    const double a = s * 0.22;
    // Icon 0 is a triangle pointing left with a bar at its tip, 1 a triangle pointing right, and
    // any other value the mirror image of 0.
    if (icon == 0) {
        r.FillPolygon({x + a, y - a, x - a * 0.6, y, x + a, y + a}, ink);
        r.FillRect(x - a, y - a, a * 0.4, 2 * a, ink);
    } else if (icon == 1) {
        r.FillPolygon({x - a * 0.8, y - a, x + a * 1.1, y, x - a * 0.8, y + a}, ink);
    } else {
        r.FillPolygon({x - a, y - a, x + a * 0.6, y, x - a, y + a}, ink);
        r.FillRect(x + a * 0.6, y - a, a * 0.4, 2 * a, ink);
    }
}

// Lines standing in for text in the preview.
void DrawTextBar(Raster& r, const Box& b, Rgb c, double fraction) {
    const double w = b.w * fraction;
    // The bar starts 35% down the box and takes a quarter of its height, but at least 2 pixels so
    // that it can still be seen in small previews.
    r.FillRect(b.x + (b.w - w) / 2, b.y + b.h * 0.35, w, std::max(2.0, b.h * 0.25), c, 0.7);
}

}  // namespace

Raster DrawThemePreview(const ThemeEntry& d, int width, int height) {
    Raster r(width, height);
    const double W = width, H = height;
    const Layout L = ComputeLayout(d, W, H);
    const double u = L.u;
    r.VerticalGradient(d.background, d.background2);
    if (L.hasCard) {
        // Black at 25%, shifted by u to the right and down. The card painted next hides all but
        // its right and bottom edges, which leaves a shadow.
        r.FillRect(L.card.x + u, L.card.y + u, L.card.w, L.card.h, 0, 0.25);
        r.FillRect(L.card.x, L.card.y, L.card.w, L.card.h, d.frame);
    }
    if (L.hasPage) {
        r.FillRect(L.page.x, L.page.y, L.page.w, L.page.h, d.frame);
        r.FillRect(W / 2 - 2 * u, L.page.y, 4 * u, L.page.h, Mix(d.frame, d.background2, 0.5));
        for (int i = 0; i < 5; ++i) {
            // Five lines at a pitch of 5u, each in a box 4u high, stand for the caption on the
            // left page.
            DrawTextBar(r, {L.caption.x, L.caption.y + i * 5 * u, L.caption.w, 4 * u}, d.text, 0.8);
        }
    }
    if (L.hasFilm) {
        r.FillRect(L.film.x, L.film.y, L.film.w, L.film.h, d.frame);
        const int n = std::max(6, static_cast<int>(std::round(W / (6 * u))));
        for (int i = 0; i < n; ++i) {
            // Each of the n slots is W / n wide, with a hole across the middle 40% of it. The
            // second row keeps the same 1.5u distance from the band's lower edge.
            r.FillRect((i + 0.3) * W / n, L.film.y + 1.5 * u, W / n * 0.4, 4 * u, d.background2);
            r.FillRect((i + 0.3) * W / n, L.film.y + L.film.h - 5.5 * u, W / n * 0.4, 4 * u,
                       d.background2);
        }
    }
    // Behind the slide: the project's background colour, black for a new project.
    r.FillRect(L.photo.x, L.photo.y, L.photo.w, L.photo.h, 0x000000);
    const Raster sample = SampleLandscape(160, 120);
    DrawPicture(r, sample, L.photo);
    if (L.hasThumbs) {
        r.FillRect(L.thumbs.x, L.thumbs.y, L.thumbs.w, L.thumbs.h, Mix(d.background2, 0, 0.1));
        const Raster other = SampleSunset(64, 48);
        const double gap = std::max(2.0, std::round(u));
        // These values serve the vertical strip: one column of 4:3 cells as wide as the strip.
        double cw = L.thumbs.w, ch = cw * 0.75;
        int cols = 1;
        if (L.thumbDir == "h") {
            ch = L.thumbs.h;
            cw = ch * 4 / 3;
            // Any number of columns above the 12 cells drawn keeps i / cols at zero, so the
            // horizontal strip stays in one row.
            cols = 100;
        } else if (L.thumbDir == "grid") {
            cols = 2;
            cw = L.thumbs.w / 2;
            ch = cw * 0.75;
        }
        for (int i = 0; i < 12; ++i) {
            const Box cell{L.thumbs.x + (i % cols) * cw + gap / 2,
                           L.thumbs.y + (i / cols) * ch + gap / 2, cw - gap, ch - gap};
            // Cells that would stick out are left away rather than cut. On a 320x240 canvas the
            // horizontal strip is 296 wide and 41 high, its cells are about 54.7 wide, and five of
            // the twelve are drawn.
            if (cell.x + cell.w > L.thumbs.x + L.thumbs.w ||
                cell.y + cell.h > L.thumbs.y + L.thumbs.h) {
                continue;
            }
            DrawPicture(r, i % 2 == 0 ? sample : other, cell);
        }
    }
    const double bw = std::max(2.0, std::round(1.5 * u));
    // The outer edge of the frame: FrameRect paints bw pixels outside the photo, so the ornaments
    // must start from there.
    Box F{L.photo.x - bw, L.photo.y - bw, L.photo.w + 2 * bw, L.photo.h + 2 * bw};
    if (L.overlay) {
        r.FillRect(0, 0, W, L.title.h, d.background, 0.55);
        r.FillRect(0, L.caption.y, W, L.caption.h + L.bar.h, d.background, 0.55);
        // The photo fills the canvas in this layout, so the ornaments move 3u inside it; around
        // the photo they would fall on or beyond the canvas edge.
        F = {3 * u, 3 * u, W - 6 * u, H - 6 * u};
    } else if (!L.hasFilm) {
        // The film layout has no frame of its own because the band behind the photo is already in
        // the frame colour.
        r.FrameRect(L.photo.x, L.photo.y, L.photo.w, L.photo.h, bw, d.frame);
    }
    DrawOrnaments(r, d, L, F);
    DrawTextBar(r, {L.title.x, L.title.y + L.title.h * 0.1, L.title.w, L.title.h}, d.text, 0.4);
    // The page layout has drawn its caption lines already.
    if (!L.hasPage) {
        DrawTextBar(r, L.caption, d.text, 0.3);
    }
    const double s = std::max(8.0, std::round(8 * u));
    const double cy = L.overlay ? H - L.bar.h / 2 : L.bar.y + L.bar.h / 2;
    for (int i = 0; i < 3; ++i) {
        // i - 1 puts the three buttons 1.6 s left of the middle, on it and 1.6 s right of it.
        DrawButton(r, d, W / 2 + (i - 1) * s * 1.6, cy, s, i);
    }
    return r;
}

// Writes a script for each entry, including those kept out of the catalogue. The file is named
// after frameId, so a repeated id would overwrite the earlier script. The first failure stops the
// run and leaves the scripts written so far.
bool WriteThemeScripts(const std::vector<ThemeEntry>& themes, const std::string& folder,
                       std::string& error) {
    for (const ThemeEntry& d : themes) {
        // The name is free text and gets escaped. Layout, ornament and button words go in as they
        // are, because ReadThemeTable accepts them only from its fixed lists.
        std::ostringstream as;
        as << "// Generated from resources/theme/themes.txt.\n"
           << "pvThemeStart(this, {id: " << d.frameId << ", name: \"" << AsString(d.name)
           << "\", layout: \"" << d.layout << "\", bg: " << Hex(d.background)
           << ", bg2: " << Hex(d.background2) << ", frame: " << Hex(d.frame)
           << ", accent: " << Hex(d.accent) << ", text: " << Hex(d.text) << ", orn: \""
           << d.ornament << "\", btn: \"" << d.buttons
           << "\", thumbs: " << (d.thumbnails ? "true" : "false");
        // Fixed-size themes resize photos to a size of their own: the slide's shape.
        if (d.fixedSize) as << ", slideW: " << d.photoWidth << ", slideH: " << d.photoHeight;
        as << "});\n";
        if (!WriteText(folder + "/theme_" + std::to_string(d.frameId) + ".as", as.str(), error)) {
            return false;
        }
    }
    return true;
}

bool WriteThemeCatalogue(const std::vector<ThemeEntry>& themes, const std::string& folder,
                         std::string& error) {
    std::ostringstream xml;
    int count = 0;
    // Counted in a pass of its own because the number belongs in the opening tag, ahead of the
    // entries.
    for (const ThemeEntry& d : themes) {
        count += d.inCatalogue ? 1 : 0;
    }
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<Pictavo_Theme Theme_count=\"" << count << "\" category_count=\"1\">\n";
    // Counts catalogue entries only, so skipped themes leave no gaps in the ids and an entry's id
    // matches the number in its picture's name.
    int i = 0;
    for (const ThemeEntry& d : themes) {
        if (!d.inCatalogue) {
            continue;
        }
        char picture[32];
        std::snprintf(picture, sizeof picture, "preview_%02d.png", i);
        xml << "  <theme_data id=\"" << i << "\" name=\"" << platform::EscapeMarkup(d.name)
            << "\" description=\"" << platform::EscapeMarkup(d.description) << "\" preview_image=\""
            << picture << "\" thumbnail=\"" << (d.thumbnails ? "true" : "false")
            << "\" fixedSize=\"" << (d.fixedSize ? "true" : "false") << "\"";
        if (d.fixedSize) {
            xml << " width=\"" << d.width << "\" height=\"" << d.height << "\" photo_width=\""
                << d.photoWidth << "\" photo_height=\"" << d.photoHeight << "\"";
        }
        xml << "/>\n";
        // The pictures are written while the XML is still in memory. If one fails, theme.xml isn't
        // written and can't list a missing picture.
        if (!DrawThemePreview(d, 320, 240).WritePng(folder + "/" + picture, error)) {
            return false;
        }
        ++i;
    }
    xml << "</Pictavo_Theme>\n";
    return WriteText(folder + "/theme.xml", xml.str(), error);
}

}  // namespace resgen
