/*
 * Divides a stage of sw by sh into boxes for a template's parts. Bar sizes are worked out first,
 * then one branch per layout name places the bars, and in all but overlay the photo gets what they
 * leave. A part switched off has zero thickness, so its neighbours close up without extra cases.
 */
#include "TemplateLayout.h"

#include <algorithm>
#include <cmath>

namespace tplgen {
namespace {

Box Rect(double x, double y, double w, double h) {
    // Only the size is clamped; x and y may still fall outside the stage.
    return {x, y, std::max(w, 0.0), std::max(h, 0.0)};
}

// ActionScript's Math.round: halves go up.
double Round(double v) {
    // Round(-2.5) gives -2, where std::round would give -3.
    return std::floor(v + 0.5);
}

}  // namespace

Layout ComputeLayout(const LayoutOptions& o, double sw, double sh) {
    Layout L;
    // A 640 by 480 stage gives u 4.8, gap 5, title 43, controls 38 and caption 29.
    L.u = std::min(sw, sh) / 100;
    L.gap = std::max(2.0, Round(L.u));
    const double gap = L.gap;
    const double titleH = o.title ? Round(9 * L.u) : 0;
    const double ctrlH = o.controls ? Round(8 * L.u) : 0;
    const double capH = Round(6 * L.u);
    const double stripH = o.thumbs ? o.thumbH + 2 * gap : 0;
    const double stripW = o.thumbs ? o.thumbW + 2 * gap : 0;
    if (o.layout == "side") {
        L.title = Rect(0, 0, sw, titleH);
        L.strip = Rect(0, titleH, stripW, sh - titleH - ctrlH);
        L.vertical = true;
        L.controls = Rect(stripW, sh - ctrlH, sw - stripW, ctrlH);
        L.caption = Rect(stripW, sh - ctrlH - capH, sw - stripW, capH);
        L.photo = Rect(stripW + o.mLeft, titleH + o.mTop, sw - stripW - o.mLeft - o.mRight,
                       L.caption.y - titleH - o.mTop - o.mBottom);
    } else if (o.layout == "frame") {
        L.strip = Rect(0, 0, sw, stripH);
        L.controls = Rect(0, sh - ctrlH, sw, ctrlH);
        L.title = Rect(0, sh - ctrlH - titleH, sw, titleH);
        L.caption = Rect(0, L.title.y - capH, sw, capH);
        // Needs caption.y, which itself needs title.y, so the boxes are set from the bottom up.
        L.outer = Rect(o.mLeft, stripH + o.mTop, sw - o.mLeft - o.mRight,
                       L.caption.y - stripH - o.mTop - o.mBottom);
        L.framed = true;
        L.photo = Rect(L.outer.x + o.frameW, L.outer.y + o.frameH, L.outer.w - 2 * o.frameW,
                       L.outer.h - 2 * o.frameH);
    } else if (o.layout == "overlay") {
        L.band = true;
        // The bars lie over the photo, so nothing is subtracted for them.
        L.photo = Rect(0, 0, sw, sh);
        L.title = Rect(0, 0, sw, titleH);
        L.controls = Rect(0, sh - ctrlH, sw, ctrlH);
        L.strip = Rect(0, sh - ctrlH - stripH, sw, stripH);
        L.caption = Rect(0, titleH, sw, capH);
    } else {
        // Handles "top" and also any unknown name.
        L.title = Rect(0, 0, sw, titleH);
        L.controls = Rect(0, sh - ctrlH, sw, ctrlH);
        L.strip = Rect(0, sh - ctrlH - stripH, sw, stripH);
        L.caption = Rect(0, L.strip.y - capH, sw, capH);
        L.photo = Rect(gap, titleH + gap, sw - 2 * gap, L.caption.y - titleH - 2 * gap);
    }
    // Runs after Rect's clamp to zero, so a crowded stage still yields a photo box, which may then
    // overlap other parts.
    L.photo.w = std::max(L.photo.w, 10.0);
    L.photo.h = std::max(L.photo.h, 10.0);
    return L;
}

}  // namespace tplgen
