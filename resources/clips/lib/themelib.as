// The theme library: draws one classic theme from its description (colours, layout,
// ornaments, buttons) around the photo area, and registers it with the engine as
// _global.pvTheme. The theme's background is drawn into its own clip (under the photos);
// frame, texts, buttons and ornaments go into _root.pv_theme_top, above the photos.
//
// Description fields: layout (full, framed, strip_bottom, strip_right, grid, book, film,
// card), bg, bg2, frame, accent, text (colours), orn (ornament), btn (round, square, tab,
// plain).

// Above the photos, below the loading indicator and the decoration (see engine.as).
_global.PV_THUMB_DEPTH = -12500;
_global.PV_TOP_DEPTH = -12000;

_global.pvHex = function(c) {
    var s = "000000" + c.toString(16);
    return "#" + s.substr(s.length - 6);
};

_global.pvEsc = function(s) {
    return s.split("&").join("&amp;").split("<").join("&lt;").split(">").join("&gt;");
};

_global.pvSetText = function(tf, s, size, color, align, bold) {
    var b1 = bold ? "<b>" : "";
    var b2 = bold ? "</b>" : "";
    tf.htmlText = "<p align=\"" + align + "\"><font face=\"_sans\" size=\"" + Math.round(size) +
                  "\" color=\"" + pvHex(color) + "\">" + b1 + pvEsc(s) + b2 + "</font></p>";
};

_global.pvMakeText = function(parent, name, depth, x, y, w, h) {
    var tf;
    parent.createTextField(name, depth, x, y, w, h);
    tf = parent[name];
    tf.html = true;
    tf.selectable = false;
    tf.multiline = true;
    tf.wordWrap = true;
    return tf;
};

// Computes where everything goes for a stage of sw x sh. The same rules draw the catalogue's
// preview pictures, so keep them simple and proportional.
//
// Each layout leaves a room for the slide; the photo area is the largest box of the slide's
// shape (d.slideW x d.slideH for fixed-size themes, else the stage's) that fits the room,
// centred in it, so the slide fills its area and its own bands are the only ones. With buttons,
// the caption shares the bottom bar with them instead of taking a row of its own. A strip
// layout without thumbnails in the movie gives the strip's room to the photo.
_global.pvThemeLayout = function(d, sw, sh, showTitle, showButtons, hasThumbs) {
    var u = Math.min(sw, sh) / 100;
    var lo = {u: u, sw: sw, sh: sh};
    var m = Math.round(5 * u);
    var lay = d.layout;
    var tb = showTitle ? Math.round((lay == "book" ? 10 : 8) * u) : m;
    var cb = showButtons ? Math.round(12 * u) : 0;
    var cap = Math.round(9 * u);
    var s = Math.max(16, Math.round(8 * u));
    var foot = showButtons ? cb : cap;
    var bottom = sh - foot - Math.round(m / 2);
    var slideW = (d.slideW > 0) ? d.slideW : sw;
    var slideH = (d.slideH > 0) ? d.slideH : sh;
    var strip = hasThumbs && d.thumbs;
    var room;
    var side;
    var holes;
    var f;
    lo.bar = {x: 0, y: sh - cb, w: sw, h: cb};
    lo.title = {x: m, y: 0, w: sw - 2 * m, h: tb};
    if (showButtons) {
        // Left of the buttons; the counter sits on their right.
        lo.caption = {x: m, y: sh - cb, w: sw / 2 - 2.4 * s - m, h: cb};
    } else {
        lo.caption = {x: m, y: sh - cap, w: sw - 2 * m, h: cap};
    }
    if (lay == "full") {
        lo.photo = {x: 0, y: 0, w: sw, h: sh};
        lo.title = {x: 0, y: 0, w: sw, h: Math.round(10 * u)};
        lo.caption = {x: 0, y: sh - cb - cap, w: sw, h: cap};
        lo.overlay = true;
    } else if (lay == "strip_bottom" && strip) {
        side = Math.round(18 * u);
        room = {x: m, y: tb, w: sw - 2 * m, h: bottom - side - tb};
        lo.thumbs = {x: m, y: bottom - side + Math.round(u), w: sw - 2 * m, h: side - Math.round(u),
                     dir: "h"};
    } else if (lay == "strip_right" && strip) {
        side = Math.round(18 * u);
        room = {x: m, y: tb, w: sw - 2.5 * m - side, h: bottom - tb};
        lo.thumbs = {x: sw - m - side, y: tb, w: side, h: bottom - tb, dir: "v"};
    } else if (lay == "grid" && strip) {
        side = Math.round(sw * 0.28);
        lo.thumbs = {x: m, y: tb, w: side, h: bottom - tb, dir: "grid"};
        room = {x: 1.5 * m + side, y: tb, w: sw - 2.5 * m - side, h: bottom - tb};
    } else if (lay == "book") {
        // The photo sits on the right-hand page at its own size; the caption fills the left one.
        lo.page = {x: m, y: tb, w: sw - 2 * m, h: sh - tb - cb - m};
        room = {x: sw / 2 + 3 * u, y: tb + 4 * u, w: sw / 2 - m - 7 * u, h: lo.page.h - 8 * u};
        lo.caption = {x: m + 5 * u, y: tb + 8 * u, w: sw / 2 - m - 10 * u, h: lo.page.h - 16 * u};
    } else if (lay == "film") {
        // The film strip with its perforations and, when the movie has them, thumbnails below.
        side = strip ? Math.round(14 * u) : 0;
        holes = Math.round(7 * u);
        lo.film = {x: 0, y: tb, w: sw, h: bottom - side - tb};
        room = {x: m, y: tb + holes, w: sw - 2 * m, h: lo.film.h - 2 * holes};
        if (strip) {
            lo.thumbs = {x: m, y: bottom - side + Math.round(u), w: sw - 2 * m, h: side - Math.round(u),
                         dir: "h"};
        }
    } else if (lay == "card") {
        room = {x: 2 * m + 3 * u, y: tb + 3 * u, w: sw - 4 * m - 6 * u, h: bottom - tb - 6 * u};
    } else {
        room = {x: m, y: tb, w: sw - 2 * m, h: bottom - tb};
    }
    if (room != undefined) {
        f = pvFitInto(slideW, slideH, room);
        lo.photo = {x: f.x, y: f.y, w: slideW * f.s / 100, h: slideH * f.s / 100};
    }
    lo.photo.x = Math.round(lo.photo.x);
    lo.photo.y = Math.round(lo.photo.y);
    lo.photo.w = Math.max(8, Math.round(lo.photo.w));
    lo.photo.h = Math.max(8, Math.round(lo.photo.h));
    if (lay == "card") {
        // The sheet of paper hugs the photo.
        lo.card = {x: lo.photo.x - 3 * u, y: lo.photo.y - 3 * u, w: lo.photo.w + 6 * u,
                   h: lo.photo.h + 6 * u};
    }
    return lo;
};

// One ornament of kind k centred on (x, y), s across.
_global.pvOrnament = function(mc, k, x, y, s, c1, c2) {
    var i;
    var a;
    if (k == "hearts") {
        mc.beginFill(c1, 100);
        pvHeart(mc, x, y, s);
        mc.endFill();
    } else if (k == "stars") {
        mc.beginFill(c1, 100);
        pvStar(mc, x, y, s / 2, 5, 0.45);
        mc.endFill();
    } else if (k == "snow") {
        mc.lineStyle(Math.max(1, s / 12), c1, 100);
        for (i = 0; i < 3; i++) {
            a = Math.PI * i / 3;
            mc.moveTo(x - Math.cos(a) * s / 2, y - Math.sin(a) * s / 2);
            mc.lineTo(x + Math.cos(a) * s / 2, y + Math.sin(a) * s / 2);
        }
        mc.lineStyle();
    } else if (k == "leaves") {
        mc.beginFill(c1, 100);
        pvLeaf(mc, x, y, s / 2, -0.7);
        mc.endFill();
        mc.beginFill(c2, 100);
        pvLeaf(mc, x + s / 4, y + s / 4, s / 3, 0.5);
        mc.endFill();
    } else if (k == "balls") {
        pvFillCircle(mc, x, y, s / 2, c1, 100);
        mc.lineStyle(Math.max(1, s / 14), c2, 100);
        mc.moveTo(x - s / 2, y);
        mc.curveTo(x, y - s / 5, x + s / 2, y);
        mc.moveTo(x, y - s / 2);
        mc.curveTo(x + s / 5, y, x, y + s / 2);
        mc.lineStyle();
    } else if (k == "flowers" || k == "sun") {
        for (i = 0; i < 8; i++) {
            a = Math.PI * i / 4;
            pvFillCircle(mc, x + Math.cos(a) * s * 0.3, y + Math.sin(a) * s * 0.3, s * 0.17, c1,
                         100);
        }
        pvFillCircle(mc, x, y, s * 0.2, c2, 100);
    } else if (k == "bells") {
        mc.beginFill(c1, 100);
        mc.moveTo(x - s * 0.4, y + s * 0.3);
        mc.curveTo(x - s * 0.3, y - s * 0.5, x, y - s * 0.45);
        mc.curveTo(x + s * 0.3, y - s * 0.5, x + s * 0.4, y + s * 0.3);
        mc.lineTo(x - s * 0.4, y + s * 0.3);
        mc.endFill();
        pvFillCircle(mc, x, y + s * 0.36, s * 0.1, c2, 100);
    } else if (k == "eggs") {
        mc.beginFill(c1, 100);
        mc.moveTo(x, y - s / 2);
        mc.curveTo(x + s * 0.38, y - s / 2, x + s * 0.38, y + s * 0.1);
        mc.curveTo(x + s * 0.38, y + s / 2, x, y + s / 2);
        mc.curveTo(x - s * 0.38, y + s / 2, x - s * 0.38, y + s * 0.1);
        mc.curveTo(x - s * 0.38, y - s / 2, x, y - s / 2);
        mc.endFill();
        pvFillRect(mc, x - s * 0.33, y, s * 0.66, s * 0.1, c2, 100);
    } else if (k == "trees") {
        mc.beginFill(c1, 100);
        pvPoly(mc, [x, y - s / 2, x + s * 0.35, y + s * 0.3, x - s * 0.35, y + s * 0.3]);
        mc.endFill();
        pvFillRect(mc, x - s * 0.07, y + s * 0.3, s * 0.14, s * 0.2, c2, 100);
    } else if (k == "clouds") {
        pvFillCircle(mc, x - s * 0.22, y + s * 0.05, s * 0.22, c1, 100);
        pvFillCircle(mc, x + s * 0.05, y - s * 0.08, s * 0.28, c1, 100);
        pvFillCircle(mc, x + s * 0.3, y + s * 0.08, s * 0.2, c1, 100);
    } else if (k == "rings") {
        mc.lineStyle(Math.max(1, s / 10), c1, 100);
        pvCircle(mc, x - s * 0.15, y, s * 0.25);
        mc.lineStyle(Math.max(1, s / 10), c2, 100);
        pvCircle(mc, x + s * 0.15, y, s * 0.25);
        mc.lineStyle();
    } else if (k == "pixels") {
        for (i = 0; i < 9; i++) {
            if ((i * 7) % 3 != 1) {
                pvFillRect(mc, x - s / 2 + (i % 3) * s / 3, y - s / 2 + Math.floor(i / 3) * s / 3,
                           s / 3 - 1, s / 3 - 1, (i % 2 == 0) ? c1 : c2, 100);
            }
        }
    } else if (k == "dots") {
        pvFillCircle(mc, x, y, s * 0.3, c1, 100);
        pvFillCircle(mc, x, y, s * 0.14, c2, 100);
    } else if (k == "holes") {
        pvFillCircle(mc, x, y, s * 0.22, c2, 100);
    } else if (k == "caps") {
        mc.beginFill(c1, 100);
        pvPoly(mc, [x - s / 2, y - s * 0.1, x, y - s * 0.35, x + s / 2, y - s * 0.1, x, y + s * 0.15]);
        mc.endFill();
        pvFillRect(mc, x - s * 0.25, y, s * 0.5, s * 0.25, c1, 100);
        mc.lineStyle(Math.max(1, s / 16), c2, 100);
        mc.moveTo(x + s * 0.4, y - s * 0.13);
        mc.lineTo(x + s * 0.4, y + s * 0.3);
        mc.lineStyle();
    } else if (k == "halo") {
        for (i = 3; i >= 1; i--) {
            pvFillCircle(mc, x, y, s * 0.18 * i, c1, 18);
        }
    }
};

// Ornaments around rectangle box: its four corners, and along the top band for the busier kinds.
_global.pvOrnaments = function(mc, d, lo, box) {
    var s = 9 * lo.u;
    var i;
    var n;
    var c2 = d.frame;
    if (d.orn == "none" || d.orn == undefined) { return; }
    if (d.orn == "stamp") {
        // Perforated edge: bites of the background colour along the frame.
        n = Math.max(4, Math.round(box.w / (3 * lo.u)));
        for (i = 0; i <= n; i++) {
            pvFillCircle(mc, box.x + box.w * i / n, box.y, lo.u, d.bg, 100);
            pvFillCircle(mc, box.x + box.w * i / n, box.y + box.h, lo.u, d.bg, 100);
        }
        n = Math.max(4, Math.round(box.h / (3 * lo.u)));
        for (i = 0; i <= n; i++) {
            pvFillCircle(mc, box.x, box.y + box.h * i / n, lo.u, d.bg, 100);
            pvFillCircle(mc, box.x + box.w, box.y + box.h * i / n, lo.u, d.bg, 100);
        }
        return;
    }
    if (d.orn == "corners") {
        // Photo-album corner mounts.
        s = 7 * lo.u;
        mc.beginFill(d.accent, 100);
        pvPoly(mc, [box.x, box.y, box.x + s, box.y, box.x, box.y + s]);
        pvPoly(mc, [box.x + box.w, box.y, box.x + box.w - s, box.y, box.x + box.w, box.y + s]);
        pvPoly(mc, [box.x, box.y + box.h, box.x + s, box.y + box.h, box.x, box.y + box.h - s]);
        pvPoly(mc, [box.x + box.w, box.y + box.h, box.x + box.w - s, box.y + box.h, box.x + box.w, box.y + box.h - s]);
        mc.endFill();
        return;
    }
    if (d.orn == "lines") {
        mc.lineStyle(Math.max(1, lo.u / 2), d.accent, 100);
        for (i = 1; i <= 3; i++) {
            pvRect(mc, box.x - 1.2 * i * lo.u, box.y - 1.2 * i * lo.u, box.w + 2.4 * i * lo.u,
                   box.h + 2.4 * i * lo.u);
        }
        mc.lineStyle();
        return;
    }
    if (d.orn == "holes") {
        // Punched holes down the left edge, like a ring binder.
        n = Math.max(3, Math.round(lo.sh / (12 * lo.u)));
        for (i = 0; i < n; i++) {
            pvOrnament(mc, "holes", 2.5 * lo.u, lo.sh * (i + 0.5) / n, s, d.accent, d.frame);
        }
        return;
    }
    pvOrnament(mc, d.orn, box.x, box.y, s, d.accent, c2);
    pvOrnament(mc, d.orn, box.x + box.w, box.y, s, d.accent, c2);
    pvOrnament(mc, d.orn, box.x, box.y + box.h, s, d.accent, c2);
    pvOrnament(mc, d.orn, box.x + box.w, box.y + box.h, s, d.accent, c2);
};

// The button shape of style st, centred on (x, y), s across.
_global.pvButtonFace = function(mc, st, s, color) {
    if (st == "round") {
        pvFillCircle(mc, 0, 0, s / 2, color, 100);
    } else if (st == "square") {
        pvFillRect(mc, -s / 2, -s / 2, s, s, color, 100);
    } else if (st == "tab") {
        mc.beginFill(color, 100);
        pvRoundRect(mc, -s * 0.7, -s * 0.4, s * 1.4, s * 0.8, s * 0.25);
        mc.endFill();
    } else {
        // plain: an invisible hit area under the icon
        pvFillRect(mc, -s / 2, -s / 2, s, s, color, 0);
    }
};

_global.pvButtonIcon = function(mc, what, s, color) {
    var a = s * 0.22;
    mc.beginFill(color, 100);
    if (what == "play") {
        pvPoly(mc, [-a * 0.8, -a, a * 1.1, 0, -a * 0.8, a]);
    } else if (what == "pause") {
        pvRect(mc, -a, -a, a * 0.7, 2 * a);
        pvRect(mc, a * 0.3, -a, a * 0.7, 2 * a);
    } else if (what == "next") {
        pvPoly(mc, [-a, -a, a * 0.6, 0, -a, a]);
        pvRect(mc, a * 0.6, -a, a * 0.4, 2 * a);
    } else if (what == "prev") {
        pvPoly(mc, [a, -a, -a * 0.6, 0, a, a]);
        pvRect(mc, -a, -a, a * 0.4, 2 * a);
    }
    mc.endFill();
};

_global.pvMakeButton = function(parent, name, depth, x, y, s, d, icons, cmd) {
    var b = parent.createEmptyMovieClip(name, depth);
    var iconColor = (d.btn == "plain") ? d.accent : d.bg;
    var i;
    var ic;
    b._x = x;
    b._y = y;
    pvButtonFace(b, d.btn, s, (d.btn == "plain") ? d.bg : d.accent);
    for (i = 0; i < icons.length; i++) {
        ic = b.createEmptyMovieClip("icon_" + icons[i], i + 1);
        pvButtonIcon(ic, icons[i], s, iconColor);
        ic._visible = (i == 0);
    }
    b.pvCmd = cmd;
    b.onRelease = function() {
        pvCommand(this.pvCmd);
    };
    trace("pv:button " + cmd + " " + Math.round(x) + " " + Math.round(y));
    return b;
};

// Background and frame: everything under the photos. Nothing is painted over the photo area:
// behind the slide the movie's own background, the project's colour, shows.
_global.pvThemeBack = function(mc, d, lo) {
    var sw = lo.sw;
    var sh = lo.sh;
    var pa = lo.photo;
    var u = lo.u;
    var i;
    var n;
    pvGradientRect(mc, 0, 0, sw, sh, d.bg, d.bg2, true, pa);
    if (lo.card != undefined) {
        pvFillRect(mc, lo.card.x + u, lo.card.y + u, lo.card.w, lo.card.h, 0x000000, 25, pa);
        pvFillRect(mc, lo.card.x, lo.card.y, lo.card.w, lo.card.h, d.frame, 100, pa);
    }
    if (lo.page != undefined) {
        pvFillRect(mc, lo.page.x, lo.page.y, lo.page.w, lo.page.h, d.frame, 100, pa);
        pvGradientRect(mc, sw / 2 - 2 * u, lo.page.y, 4 * u, lo.page.h, d.frame, d.bg2, false);
    }
    if (lo.film != undefined) {
        pvFillRect(mc, lo.film.x, lo.film.y, lo.film.w, lo.film.h, d.frame, 100, pa);
        n = Math.max(6, Math.round(sw / (6 * u)));
        for (i = 0; i < n; i++) {
            pvFillRect(mc, (i + 0.3) * sw / n, lo.film.y + 1.5 * u, sw / n * 0.4, 4 * u, d.bg2, 100);
            pvFillRect(mc, (i + 0.3) * sw / n, lo.film.y + lo.film.h - 5.5 * u, sw / n * 0.4, 4 * u,
                       d.bg2, 100);
        }
    }
    if (lo.thumbs != undefined) {
        pvFillRect(mc, lo.thumbs.x, lo.thumbs.y, lo.thumbs.w, lo.thumbs.h, pvMix(d.bg2, 0x000000, 0.1),
                   100);
        trace("pv:strip " + lo.thumbs.x + " " + lo.thumbs.y + " " + lo.thumbs.w + " " + lo.thumbs.h);
    }
};

// Frame, ornaments and the bars: everything over the photos.
_global.pvThemeTop = function(top, d, lo) {
    var pa = lo.photo;
    var u = lo.u;
    var f = top.createEmptyMovieClip("frame", 1);
    var bw = Math.max(2, Math.round(1.5 * u));
    var box = {x: pa.x - bw, y: pa.y - bw, w: pa.w + 2 * bw, h: pa.h + 2 * bw};
    if (lo.overlay) {
        if (lo.title.h > 0 && pvNum(_global.show_title, 0) == 1) {
            pvFillRect(f, 0, 0, lo.sw, lo.title.h, d.bg, 55);
        }
        pvFillRect(f, 0, lo.caption.y, lo.sw, lo.caption.h + lo.bar.h, d.bg, 55);
        box = {x: 3 * u, y: 3 * u, w: lo.sw - 6 * u, h: lo.sh - 6 * u};
    } else if (lo.film == undefined) {
        // area frame of the theme's colour around the photo area.
        f.beginFill(d.frame, 100);
        pvRect(f, box.x, box.y, box.w, box.h);
        pvRect(f, pa.x, pa.y, pa.w, pa.h);
        f.endFill();
    }
    pvOrnaments(f, d, lo, box);
};

// Draws the theme once the movie's settings exist (the clip may run before them).
_global.pvThemeStart = function(clip, d) {
    if (_global.total_images == undefined) {
        clip.onEnterFrame = function() {
            if (_global.total_images != undefined) {
                this.onEnterFrame = undefined;
                pvThemeBuild(this, d);
            }
        };
        return;
    }
    pvThemeBuild(clip, d);
};

_global.pvThemeBuild = function(clip, d) {
    var sw = pvNum(_global.flash_width, Stage.width);
    var sh = pvNum(_global.flash_height, Stage.height);
    var showTitle = (pvNum(_global.show_title, 0) == 1);
    var showButtons = (pvNum(_global.showbutton, 1) == 1);
    var hasThumbs = (_root.thumbnail != undefined);
    var lo = pvThemeLayout(d, sw, sh, showTitle, showButtons, hasThumbs);
    var top = _root.createEmptyMovieClip("pv_theme_top", PV_TOP_DEPTH);
    var th = {d: d, lo: lo, photoRect: lo.photo, top: top, clip: clip, hasThumbs: hasThumbs};
    var u = lo.u;
    var s = Math.max(16, Math.round(8 * u));
    var cx = sw / 2;
    var cy = lo.bar.y + lo.bar.h / 2;
    var tc = d.text;
    var lay = d.layout;
    th.captionAlign = (lo.page != undefined || (showButtons && lay != "full")) ? "left" : "center";
    clip.clear();
    pvThemeBack(clip, d, lo);
    pvThemeTop(top, d, lo);
    if (lo.overlay) { cy = lo.sh - lo.bar.h / 2; }
    if (showTitle) {
        th.album = pvMakeText(top, "album_title", 10, lo.title.x, lo.title.y + lo.title.h * 0.15,
                             lo.title.w, lo.title.h);
        pvSetText(th.album, pvText(_global.album_title), lo.title.h * 0.5, tc, "center", true);
    }
    th.caption = pvMakeText(top, "caption", 11, lo.caption.x, lo.caption.y, lo.caption.w,
                           lo.caption.h);
    th.counter = pvMakeText(top, "counter", 12, sw - 22 * u, cy - 3 * u, 20 * u, 6 * u);
    if (showButtons) {
        pvMakeButton(top, "btn_prev", 20, cx - s * 1.6, cy, s, d, ["prev"], "prev");
        th.playButton = pvMakeButton(top, "btn_play", 21, cx, cy, s, d, ["play", "pause"], "toggle");
        pvMakeButton(top, "btn_next", 22, cx + s * 1.6, cy, s, d, ["next"], "next");
    }
    th.onPhoto = function(k, n, title, desc) {
        var t = title;
        var size = Math.max(9, 3.2 * this.lo.u);
        if (desc != "") { t = (t == "") ? desc : t + "\n" + desc; }
        pvSetText(this.caption, t, size, this.d.text, this.captionAlign, false);
        if (this.counter != undefined && pvNum(_global.showbutton, 1) == 1) {
            pvSetText(this.counter, (k + 1) + " / " + n, size, this.d.text, "right", false);
        }
        pvMarkThumb(this, k);
    };
    th.onPlaying = function(playing) {
        var b = this.playButton;
        if (b == undefined) { return; }
        b.icon_play._visible = !playing;
        b.icon_pause._visible = playing;
    };
    th.layoutThumbs = function(container, n) {
        pvLayoutThumbs(this, container, n);
    };
    // The engine asks once it starts: a movie whose thumbnails arrived after the theme was
    // drawn, or that has none, gets the layout that fits it. Returns the theme to use.
    th.refit = function() {
        if ((_root.thumbnail != undefined) != this.hasThumbs) {
            pvThemeBuild(this.clip, this.d);
        }
        return _global.pvTheme;
    };
    _global.pvTheme = th;
    trace("pv:theme " + d.name);
};

// Thumbnails: the strip's clips (120 x 90 pictures) arranged in the theme's thumbnail area.
_global.pvLayoutThumbs = function(th, container, n) {
    var area = th.lo.thumbs;
    var u = th.lo.u;
    var cols;
    var cw;
    var ch;
    var i;
    var t;
    var f;
    var mask;
    var gap = Math.max(2, Math.round(u));
    if (area == undefined || n <= 0) { return; }
    container.swapDepths(PV_THUMB_DEPTH);
    container._x = area.x;
    container._y = area.y;
    if (area.dir == "grid") {
        // The fewest columns that fit every thumbnail into the area.
        cols = 1;
        while (cols < n && Math.ceil(n / cols) * (area.w / cols) * 0.75 > area.h) {
            cols++;
        }
        cw = area.w / cols;
        ch = cw * 0.75;
    } else if (area.dir == "h") {
        ch = area.h;
        cw = ch * 4 / 3;
        cols = n;
    } else {
        cw = area.w;
        ch = cw * 0.75;
        cols = 1;
    }
    th.cell = {w: cw, h: ch, cols: cols};
    for (i = 0; i < n; i++) {
        t = container["thumbnail_" + (i + 1)];
        if (t != undefined) {
            pvPlaceThumb(t, i, cols, cw, ch, gap, area);
        }
    }
    mask = _root.createEmptyMovieClip("pv_thumb_mask", PV_THUMB_DEPTH + 1);
    pvFillRect(mask, area.x, area.y, area.w, area.h, 0xFF0000, 100);
    container.setMask(mask);
    th.thumbs = container;
    th.mark = th.top.createEmptyMovieClip("thumb_mark", 30);
};

_global.pvPlaceThumb = function(t, i, cols, cw, ch, gap, area) {
    var f = pvFitInto(t._width / (t._xscale / 100), t._height / (t._yscale / 100),
                      {x: (i % cols) * cw + gap / 2, y: Math.floor(i / cols) * ch + gap / 2,
                       w: cw - gap, h: ch - gap});
    t._x = f.x;
    t._y = f.y;
    t._xscale = f.s;
    t._yscale = f.s;
    t.pvIndex = i;
    t.onRelease = function() {
        pvCommand("goto", this.pvIndex);
    };
    trace("pv:thumb " + i + " " + Math.round(area.x + f.x + t._width / 2) + " " +
          Math.round(area.y + f.y + t._height / 2));
};

// Highlights thumbnail k and scrolls the strip so that it is in view.
_global.pvMarkThumb = function(th, k) {
    var area = th.lo.thumbs;
    var cell = th.cell;
    var c = th.thumbs;
    var x;
    var y;
    var want;
    if (area == undefined || c == undefined || cell == undefined) { return; }
    x = (k % cell.cols) * cell.w;
    y = Math.floor(k / cell.cols) * cell.h;
    if (area.dir == "h") {
        want = area.x - Math.max(0, Math.min(x - (area.w - cell.w) / 2, c._width - area.w + cell.w));
        c._x = Math.min(area.x, want);
    } else if (area.dir == "v") {
        want = area.y - Math.max(0, Math.min(y - (area.h - cell.h) / 2, c._height - area.h + cell.h));
        c._y = Math.min(area.y, want);
    }
    th.mark.clear();
    th.mark.lineStyle(Math.max(2, th.lo.u * 0.6), th.d.accent, 100);
    pvRect(th.mark, c._x + x + 1, c._y + y + 1, cell.w - 2, cell.h - 2);
    th.mark.lineStyle();
};
