// Where the parts of a template show go on a stage of sw x sh. The gallery's preview pictures
// are drawn by the same rules (tools/tplgen/TemplateLayout.cpp): keep the two in step.
// o: {layout, title, controls, thumbs, thumbW, thumbH, frameW, frameH, mTop, mLeft, mBottom,
// mRight}; sizes in pixels, switches true or false.
_global.pvTplRect = function(x, y, w, h) {
    return {x: x, y: y, w: Math.max(w, 0), h: Math.max(h, 0)};
};

_global.pvTplLayout = function(o, sw, sh) {
    var u = Math.min(sw, sh) / 100;
    var gap = Math.max(2, Math.round(u));
    var titleH = o.title ? Math.round(9 * u) : 0;
    var ctrlH = o.controls ? Math.round(8 * u) : 0;
    var capH = Math.round(6 * u);
    var stripH = o.thumbs ? o.thumbH + 2 * gap : 0;
    var stripW = o.thumbs ? o.thumbW + 2 * gap : 0;
    var L = {gap: gap, u: u, vertical: false, band: false, framed: false};
    var outer;
    if (o.layout == "side") {
        L.title = pvTplRect(0, 0, sw, titleH);
        L.strip = pvTplRect(0, titleH, stripW, sh - titleH - ctrlH);
        L.vertical = true;
        L.controls = pvTplRect(stripW, sh - ctrlH, sw - stripW, ctrlH);
        L.caption = pvTplRect(stripW, sh - ctrlH - capH, sw - stripW, capH);
        L.photo = pvTplRect(stripW + o.mLeft, titleH + o.mTop, sw - stripW - o.mLeft - o.mRight,
                            L.caption.y - titleH - o.mTop - o.mBottom);
    } else if (o.layout == "frame") {
        L.strip = pvTplRect(0, 0, sw, stripH);
        L.controls = pvTplRect(0, sh - ctrlH, sw, ctrlH);
        L.title = pvTplRect(0, sh - ctrlH - titleH, sw, titleH);
        L.caption = pvTplRect(0, L.title.y - capH, sw, capH);
        outer = pvTplRect(o.mLeft, stripH + o.mTop, sw - o.mLeft - o.mRight,
                          L.caption.y - stripH - o.mTop - o.mBottom);
        L.outer = outer;
        L.framed = true;
        L.photo = pvTplRect(outer.x + o.frameW, outer.y + o.frameH, outer.w - 2 * o.frameW,
                            outer.h - 2 * o.frameH);
    } else if (o.layout == "overlay") {
        L.band = true;
        L.photo = pvTplRect(0, 0, sw, sh);
        L.title = pvTplRect(0, 0, sw, titleH);
        L.controls = pvTplRect(0, sh - ctrlH, sw, ctrlH);
        L.strip = pvTplRect(0, sh - ctrlH - stripH, sw, stripH);
        L.caption = pvTplRect(0, titleH, sw, capH);
    } else {
        L.title = pvTplRect(0, 0, sw, titleH);
        L.controls = pvTplRect(0, sh - ctrlH, sw, ctrlH);
        L.strip = pvTplRect(0, sh - ctrlH - stripH, sw, stripH);
        L.caption = pvTplRect(0, L.strip.y - capH, sw, capH);
        L.photo = pvTplRect(gap, titleH + gap, sw - 2 * gap, L.caption.y - titleH - 2 * gap);
    }
    if (L.photo.w < 10) { L.photo.w = 10; }
    if (L.photo.h < 10) { L.photo.h = 10; }
    return L;
};
