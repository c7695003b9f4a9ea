#pragma once

// Where the parts of a template show go: the same rules as pvTplLayout in
// resources/template/player/layout.as, so that the gallery's preview pictures show what the
// player draws. Keep the two in step.

#include <string>

namespace tplgen {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

struct LayoutOptions {
    std::string layout;  // top, side, frame or overlay
    bool title = true;
    bool controls = true;
    bool thumbs = true;
    double thumbW = 100, thumbH = 100;
    double frameW = 0, frameH = 0;
    double mTop = 4, mLeft = 4, mBottom = 4, mRight = 4;
};

struct Layout {
    double u = 1, gap = 2;
    bool vertical = false, band = false, framed = false;
    Box title, strip, controls, caption, photo, outer;
};

Layout ComputeLayout(const LayoutOptions& o, double sw, double sh);

}  // namespace tplgen
