// Drawing helpers shared by every clip. Coordinates are in the target clip's own space.

_global.pvRect = function(mc, x, y, w, h) {
    if (w < 0) { x = x + w; w = -w; }
    if (h < 0) { y = y + h; h = -h; }
    mc.moveTo(x, y);
    mc.lineTo(x + w, y);
    mc.lineTo(x + w, y + h);
    mc.lineTo(x, y + h);
    mc.lineTo(x, y);
};

// A rectangle inside the optional rectangle hole is left unpainted (the two outlines of one
// fill cancel out).
_global.pvFillRect = function(mc, x, y, w, h, color, alpha, hole) {
    mc.beginFill(color, alpha);
    pvRect(mc, x, y, w, h);
    if (hole != undefined) { pvRect(mc, hole.x, hole.y, hole.w, hole.h); }
    mc.endFill();
};

_global.pvPoly = function(mc, pts) {
    var i;
    mc.moveTo(pts[0], pts[1]);
    for (i = 2; i < pts.length; i += 2) {
        mc.lineTo(pts[i], pts[i + 1]);
    }
    mc.lineTo(pts[0], pts[1]);
};

// area circle from eight quadratic arcs (Flash 6 has no drawCircle).
_global.pvCircle = function(mc, cx, cy, r) {
    var k = 0.4142135623730951;
    var d = 0.7071067811865476;
    mc.moveTo(cx + r, cy);
    mc.curveTo(cx + r, cy + k * r, cx + d * r, cy + d * r);
    mc.curveTo(cx + k * r, cy + r, cx, cy + r);
    mc.curveTo(cx - k * r, cy + r, cx - d * r, cy + d * r);
    mc.curveTo(cx - r, cy + k * r, cx - r, cy);
    mc.curveTo(cx - r, cy - k * r, cx - d * r, cy - d * r);
    mc.curveTo(cx - k * r, cy - r, cx, cy - r);
    mc.curveTo(cx + k * r, cy - r, cx + d * r, cy - d * r);
    mc.curveTo(cx + r, cy - k * r, cx + r, cy);
};

_global.pvFillCircle = function(mc, cx, cy, r, color, alpha) {
    mc.beginFill(color, alpha);
    pvCircle(mc, cx, cy, r);
    mc.endFill();
};

// area heart centred on (cx, cy), s wide.
_global.pvHeart = function(mc, cx, cy, s) {
    var h = s * 0.5;
    mc.moveTo(cx, cy + h * 0.9);
    mc.curveTo(cx - h * 1.1, cy + h * 0.1, cx - h * 0.95, cy - h * 0.35);
    mc.curveTo(cx - h * 0.75, cy - h * 0.95, cx, cy - h * 0.45);
    mc.curveTo(cx + h * 0.75, cy - h * 0.95, cx + h * 0.95, cy - h * 0.35);
    mc.curveTo(cx + h * 1.1, cy + h * 0.1, cx, cy + h * 0.9);
};

_global.pvStar = function(mc, cx, cy, r, points, inner) {
    var i;
    var n = points * 2;
    var a;
    var rr;
    for (i = 0; i <= n; i++) {
        a = Math.PI * i / points - Math.PI / 2;
        rr = (i % 2 == 0) ? r : r * inner;
        if (i == 0) {
            mc.moveTo(cx + Math.cos(a) * rr, cy + Math.sin(a) * rr);
        } else {
            mc.lineTo(cx + Math.cos(a) * rr, cy + Math.sin(a) * rr);
        }
    }
};

_global.pvRoundRect = function(mc, x, y, w, h, r) {
    if (r > w / 2) { r = w / 2; }
    if (r > h / 2) { r = h / 2; }
    mc.moveTo(x + r, y);
    mc.lineTo(x + w - r, y);
    mc.curveTo(x + w, y, x + w, y + r);
    mc.lineTo(x + w, y + h - r);
    mc.curveTo(x + w, y + h, x + w - r, y + h);
    mc.lineTo(x + r, y + h);
    mc.curveTo(x, y + h, x, y + h - r);
    mc.lineTo(x, y + r);
    mc.curveTo(x, y, x + r, y);
};

_global.pvGradientRect = function(mc, x, y, w, h, c1, c2, vertical, hole) {
    var rot = vertical ? Math.PI / 2 : 0;
    mc.beginGradientFill("linear", [c1, c2], [100, 100], [0, 255],
                         {matrixType: "box", x: x, y: y, w: w, h: h, r: rot});
    pvRect(mc, x, y, w, h);
    if (hole != undefined) { pvRect(mc, hole.x, hole.y, hole.w, hole.h); }
    mc.endFill();
};

// area leaf pointing along angle a (radians).
_global.pvLeaf = function(mc, cx, cy, s, a) {
    var c = Math.cos(a);
    var n = Math.sin(a);
    var tx = cx + c * s;
    var ty = cy + n * s;
    var bx = cx - c * s;
    var by = cy - n * s;
    mc.moveTo(bx, by);
    mc.curveTo(cx - n * s * 0.6, cy + c * s * 0.6, tx, ty);
    mc.curveTo(cx + n * s * 0.6, cy - c * s * 0.6, bx, by);
};

// area number from a setting, or fallback when it is missing or not a number.
_global.pvNum = function(v, fallback) {
    var n = Number(v);
    if (v == undefined || isNaN(n)) { return fallback; }
    return n;
};

_global.pvText = function(v) {
    if (v == undefined) { return ""; }
    return String(v);
};

_global.pvClamp01 = function(v) {
    if (v < 0) { return 0; }
    if (v > 1) { return 1; }
    return v;
};

_global.pvMix = function(c1, c2, t) {
    var r = Math.round(((c1 >> 16) & 255) * (1 - t) + ((c2 >> 16) & 255) * t);
    var g = Math.round(((c1 >> 8) & 255) * (1 - t) + ((c2 >> 8) & 255) * t);
    var b = Math.round((c1 & 255) * (1 - t) + (c2 & 255) * t);
    return (r << 16) | (g << 8) | b;
};

// Milliseconds since the movie started; counts frames where the clock is missing.
_global.pvFrames = 0;
_global.pvNow = function() {
    var t = getTimer();
    if (t > 0) { return t; }
    var rate = _global.frame_rate;
    if (!(rate > 0)) { rate = 25; }
    return _global.pvFrames * 1000 / rate;
};

// Fits a clip of natural size (w, h) into rect r, keeping its proportions; centred.
_global.pvFitInto = function(w, h, r) {
    var s = r.w / w;
    if (h * s > r.h) { s = r.h / h; }
    return {x: r.x + (r.w - w * s) / 2, y: r.y + (r.h - h * s) / 2, s: s * 100};
};
