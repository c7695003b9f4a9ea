// The template slide-show player. It reads the configuration the output job wrote beside it
// (slides.xml, or the file the page names in the variable "config"): the template's
// parameters, flattened by attribute name, and the album's slides. It lays out the stage by
// the layout compiled into it (_global.pvTplLayoutName), loads slides and thumbnails, plays
// the music and runs the show with the transitions of the classic engine.
//
// Trace lines for the tests: pv:load FILE, pv:ready COUNT LAYOUT, pv:photo K EFFECT,
// pv:shown K, pv:thumb K, pv:button NAME, pv:play, pv:pause, pv:link URL TARGET,
// pv:music loaded OK, pv:music playing, pv:end, pv:error WHAT.

_global.pvBool = function(v, fallback) {
    if (v == undefined || v == "") { return fallback; }
    return v == "true" || v == "1" || v == true;
};

// "0xRRGGBB", "#RRGGBB" or "RRGGBB"; fallback when empty or unreadable.
_global.pvColor = function(v, fallback) {
    var s = pvText(v);
    var n;
    if (s.substr(0, 2) == "0x" || s.substr(0, 2) == "0X") { s = s.substr(2); }
    if (s.substr(0, 1) == "#") { s = s.substr(1); }
    if (s == "") { return fallback; }
    n = parseInt(s, 16);
    if (isNaN(n)) { return fallback; }
    return n;
};

_global.pvTplHex = function(c) {
    var s = "000000" + c.toString(16);
    return "#" + s.substr(s.length - 6);
};

_global.pvTplEsc = function(s) {
    return s.split("&").join("&amp;").split("<").join("&lt;").split(">").join("&gt;");
};

_global.pvTplText = function(parent, name, depth, r) {
    var tf;
    parent.createTextField(name, depth, r.x, r.y, r.w, r.h);
    tf = parent[name];
    tf.html = true;
    tf.selectable = false;
    tf.multiline = true;
    tf.wordWrap = true;
    return tf;
};

_global.pvTplSetText = function(tf, s, face, size, color, align, bold) {
    var b1 = bold ? "<b>" : "";
    var b2 = bold ? "</b>" : "";
    tf.htmlText = "<p align=\"" + align + "\"><font face=\"" + face + "\" size=\"" +
                  Math.round(size) + "\" color=\"" + pvTplHex(color) + "\">" + b1 +
                  pvTplEsc(s) + b2 + "</font></p>";
};

// Every attribute below node (the template's groups and categories) into P.
_global.pvTplFlatten = function(node, P) {
    var c = node.firstChild;
    var a;
    while (c != null) {
        if (c.nodeType == 1) {
            for (a in c.attributes) {
                P[a] = c.attributes[a];
            }
            pvTplFlatten(c, P);
        }
        c = c.nextSibling;
    }
};

_global.pvTplRead = function(xml, T) {
    var top = xml.firstChild;
    var c;
    var s;
    var at;
    while (top != null && top.nodeName != "flash_parameters") {
        top = top.nextSibling;
    }
    if (top == null) { return false; }
    c = top.firstChild;
    while (c != null) {
        if (c.nodeName == "album") {
            s = c.firstChild;
            while (s != null) {
                if (s.nodeName == "slide") {
                    at = s.attributes;
                    T.slides.push({thumb: pvText(at.jpegURL), url: pvText(at.d_URL),
                                   comm: pvText(at.comm), effect: pvNum(at.transition, 0),
                                   time: pvNum(at.phototime, 0), link: pvText(at.url),
                                   title: pvText(at.title)});
                }
                s = s.nextSibling;
            }
        } else if (c.nodeType == 1) {
            pvTplFlatten(c, T.P);
        }
        c = c.nextSibling;
    }
    return true;
};

_global.pvTplStart = function(root) {
    var T = {root: root, slides: [], P: {}, cur: -1, which: 0, depth: 200, state: "wait",
             playing: true};
    var file = pvText(root.config);
    var xml = new XML();
    _global.pvTpl = T;
    Stage.scaleMode = "noScale";
    Stage.align = "TL";
    if (file == "") { file = "slides.xml"; }
    xml.ignoreWhite = true;
    xml.onLoad = function(ok) {
        if (!ok || !pvTplRead(this, T)) {
            trace("pv:error config " + file);
            return;
        }
        pvTplBuild(T);
    };
    trace("pv:load " + file);
    xml.load(file);
    root.onEnterFrame = function() {
        pvTplTick(T);
    };
};

_global.pvTplBuild = function(T) {
    var P = T.P;
    var root = T.root;
    var sw = Stage.width;
    var sh = Stage.height;
    var n = T.slides.length;
    var i;
    var o;
    var L;
    var back;
    var bg;
    var m;
    if (!(sw > 0)) { sw = pvNum(P.width, 640); }
    if (!(sh > 0)) { sh = pvNum(P.height, 480); }
    T.sw = sw;
    T.sh = sh;
    T.face = pvText(P.font);
    if (T.face == "") { T.face = pvText(P.titleFace); }
    if (T.face == "") { T.face = "_sans"; }
    T.titleColor = pvColor(P.titleColor, 0xFFFFFF);
    T.textColor = pvColor(P.textColor, 0xDDDDDD);
    T.accent = pvColor(P.accentColor, 0x3080C0);
    T.transTime = pvNum(P.transitionTime, 1);
    if (pvNum(P.speed, 0) > 0) { T.transTime = T.transTime / pvNum(P.speed, 1); }
    if (T.transTime <= 0) { T.transTime = 0.5; }
    T.showTime = pvNum(P.showTime, 4);
    T.loop = pvBool(P.loop, true);
    T.playing = pvBool(P.autoPlay, true);
    T.zoom = pvNum(P.zoom, 1);
    T.target = pvText(P.linkTarget);
    if (T.target == "") { T.target = "_blank"; }
    Stage.showMenu = pvBool(P.qorvexMenu, false);

    o = {layout: _global.pvTplLayoutName, title: pvText(P.albumTitle) != "",
         controls: pvBool(P.showControls, true), thumbs: pvBool(P.thumbnails, true) && n > 0 &&
         T.slides[0].thumb != "", thumbW: pvNum(P.thumbWidth, 100), thumbH: pvNum(P.thumbHeight, 100),
         frameW: pvNum(P.frameWidth, 0), frameH: pvNum(P.frameHeight, 0), mTop: pvNum(P.marginTop, 4),
         mLeft: pvNum(P.marginLeft, 4), mBottom: pvNum(P.marginBottom, 4),
         mRight: pvNum(P.marginRight, 4)};
    L = pvTplLayout(o, sw, sh);
    T.o = o;
    T.L = L;

    // Background: the colour, then the picture when the background names one.
    back = root.createEmptyMovieClip("pv_back", 1);
    bg = pvColor(P.bgColor, 0x202020);
    pvFillRect(back, 0, 0, sw, sh, bg, 100);
    if (pvText(P.backImage).indexOf(".") > 0 && pvText(P.backImage).substr(0, 2) != "0x") {
        back.createEmptyMovieClip("img", 1).loadMovie("res/" + pvText(P.backImage));
        T.backImg = back.img;
    } else if (pvText(P.backImage) != "") {
        pvFillRect(back, 0, 0, sw, sh, pvColor(P.backImage, bg), 100);
    }
    if (L.framed) {
        m = root.createEmptyMovieClip("pv_frame", 5);
        pvFillRect(m, L.outer.x, L.outer.y, L.outer.w, L.outer.h, pvColor(P.frameColor, T.accent),
                   100);
    }

    // The photo area: two holders, clipped to the area, the whole area a link button.
    T.host = root.createEmptyMovieClip("pv_photo", 10);
    T.holders = [T.host.createEmptyMovieClip("a", 100), T.host.createEmptyMovieClip("b", 101)];
    T.holders[0]._visible = false;
    T.holders[1]._visible = false;
    m = root.createEmptyMovieClip("pv_photo_clip", 11);
    pvFillRect(m, L.photo.x, L.photo.y, L.photo.w, L.photo.h, 0xFF0000, 100);
    T.host.setMask(m);
    T.host.onRelease = function() {
        pvTplLink(T);
    };
    T.host.useHandCursor = false;

    if (L.band) {
        m = root.createEmptyMovieClip("pv_bands", 40);
        i = pvNum(P.titleAlpha, 50);
        pvFillRect(m, L.title.x, L.title.y, L.title.w, L.title.h, 0, i);
        pvFillRect(m, L.strip.x, L.strip.y, L.strip.w, L.strip.h, 0, i);
        pvFillRect(m, L.controls.x, L.controls.y, L.controls.w, L.controls.h, 0, i);
    }
    if (o.title) {
        T.titleField = pvTplText(root, "pv_title", 50, L.title);
        pvTplSetText(T.titleField, pvText(P.albumTitle), T.face,
                     pvNum(P.titleSize, L.title.h * 0.55), T.titleColor, "center", true);
    }
    T.caption = pvTplText(root, "pv_caption", 51, L.caption);
    T.status = pvTplText(root, "pv_status", 52, L.photo);
    pvTplSetText(T.status, pvText(P.loadingText), T.face, L.u * 4, T.textColor, "center", false);
    if (o.thumbs) { pvTplThumbs(T); }
    if (o.controls) { pvTplControls(T); }
    if (pvText(P.logo) != "") {
        root.createEmptyMovieClip("pv_logo", 80).loadMovie(pvText(P.logo));
        root.pv_logo._x = L.photo.x + L.gap;
        root.pv_logo._y = L.photo.y + L.gap;
    }
    if (pvText(P.stamp) != "") {
        root.createEmptyMovieClip("pv_stamp", 85).loadMovie(pvText(P.stamp));
        root.pv_stamp._x = L.photo.x + L.photo.w * 0.75;
        root.pv_stamp._y = L.photo.y + L.gap;
    }
    if (pvText(P.overlay) != "") {
        // A decoration clip of the classic engine: it draws for the stage size it is given.
        _global.flash_width = sw;
        _global.flash_height = sh;
        root.createEmptyMovieClip("pv_overlay", 90).loadMovie(pvText(P.overlay));
        root.pv_overlay._alpha = 70;
    }
    if (pvText(P.music) != "") {
        T.sound = new Sound(root.createEmptyMovieClip("pv_music", 6));
        T.sound.onLoad = function(ok) {
            trace("pv:music loaded " + ok);
            if (ok) { this.start(0, 999); }
        };
        T.sound.loadSound(pvText(P.music), false);
    }
    trace("pv:ready " + n + " " + o.layout);
    if (n > 0) { pvTplGo(T, 0, true); }
};

_global.pvTplThumbs = function(T) {
    var L = T.L;
    var o = T.o;
    var strip = T.root.createEmptyMovieClip("pv_strip", 60);
    var content = strip.createEmptyMovieClip("content", 1);
    var mask = T.root.createEmptyMovieClip("pv_strip_mask", 61);
    var step = pvNum(T.P.thumbGap, L.gap);
    var radius = pvNum(T.P.cornerRadius, 0);
    var i;
    var cell;
    strip._x = L.strip.x;
    strip._y = L.strip.y;
    pvFillRect(mask, L.strip.x, L.strip.y, L.strip.w, L.strip.h, 0xFF0000, 100);
    strip.setMask(mask);
    T.strip = strip;
    T.cells = [];
    for (i = 0; i < T.slides.length; i++) {
        cell = content.createEmptyMovieClip("t" + i, 10 + i);
        cell._x = L.vertical ? L.gap : L.gap + i * (o.thumbW + step);
        cell._y = L.vertical ? L.gap + i * (o.thumbH + step) : L.gap;
        cell.beginFill(T.accent, 60);
        if (radius > 0) {
            pvRoundRect(cell, -2, -2, o.thumbW + 4, o.thumbH + 4, radius);
        } else {
            pvRect(cell, -2, -2, o.thumbW + 4, o.thumbH + 4);
        }
        cell.endFill();
        cell.createEmptyMovieClip("img", 1).loadMovie(T.slides[i].thumb);
        cell.k = i;
        cell.onRelease = function() {
            trace("pv:thumb " + (this.k + 1));
            pvTplGo(pvTpl, this.k, true);
        };
        T.cells.push(cell);
    }
    T.marker = content.createEmptyMovieClip("marker", 5000);
};

_global.pvTplButton = function(T, name, x, y, s, icon) {
    var b = T.controls.createEmptyMovieClip("b_" + name, T.controls.n++);
    var c = T.accent;
    b._x = x;
    b._y = y;
    b.beginFill(c, 90);
    if (pvText(T.P.buttonShape) == "square") {
        pvRect(b, -s / 2, -s / 2, s, s);
    } else {
        pvCircle(b, 0, 0, s / 2);
    }
    b.endFill();
    b.beginFill(T.titleColor, 100);
    if (icon == "prev") { pvPoly(b, [s * 0.2, -s * 0.25, s * 0.2, s * 0.25, -s * 0.25, 0]); }
    if (icon == "next") { pvPoly(b, [-s * 0.2, -s * 0.25, -s * 0.2, s * 0.25, s * 0.25, 0]); }
    if (icon == "play") {
        pvRect(b, -s * 0.2, -s * 0.22, s * 0.14, s * 0.44);
        pvRect(b, s * 0.06, -s * 0.22, s * 0.14, s * 0.44);
    }
    b.endFill();
    b.cmd = name;
    b.onRelease = function() {
        trace("pv:button " + this.cmd);
        pvTplCommand(pvTpl, this.cmd);
    };
    return b;
};

_global.pvTplControls = function(T) {
    var r = T.L.controls;
    var s = r.h * 0.7;
    var cx = r.x + r.w / 2;
    var cy = r.y + r.h / 2;
    var credit;
    T.controls = T.root.createEmptyMovieClip("pv_controls", 70);
    T.controls.n = 1;
    pvTplButton(T, "prev", cx - s * 1.4, cy, s, "prev");
    pvTplButton(T, "play", cx, cy, s, "play");
    pvTplButton(T, "next", cx + s * 1.4, cy, s, "next");
    credit = pvText(T.P.credit);
    if (credit != "") {
        pvTplSetText(pvTplText(T.controls, "credit", 100, {x: r.x + 4, y: r.y, w: r.w * 0.3, h: r.h}),
                     credit, T.face, r.h * 0.35, T.textColor, "left", false);
    }
    T.counter = pvTplText(T.controls, "counter", 101,
                          {x: r.x + r.w * 0.7, y: r.y, w: r.w * 0.3 - 4, h: r.h});
};

_global.pvTplCommand = function(T, cmd) {
    var n = T.slides.length;
    if (n == 0) { return; }
    if (cmd == "play") {
        T.playing = !T.playing;
        trace(T.playing ? "pv:play" : "pv:pause");
        if (T.playing && T.state == "end") { pvTplGo(T, 0, false); }
        return;
    }
    if (cmd == "next") { pvTplGo(T, (Math.max(T.cur, 0) + 1) % n, true); }
    if (cmd == "prev") { pvTplGo(T, (Math.max(T.cur, 0) + n - 1) % n, true); }
};

_global.pvTplLink = function(T) {
    var s = T.slides[T.cur];
    if (s == undefined || s.link == "") { return; }
    trace("pv:link " + s.link + " " + T.target);
    getURL(s.link, T.target);
};

// Starts loading slide k into the hidden holder; instant: no transition when it is there.
_global.pvTplGo = function(T, k, instant) {
    var h;
    if (T.state == "trans") {
        pvTransEnd(T.st);
        pvTplShown(T, T.next);
    }
    h = T.holders[1 - T.which];
    if (T.cur < 0) { h = T.holders[T.which]; }
    T.next = k;
    T.instant = instant || T.cur < 0;
    T.loading = h;
    h._visible = false;
    h._xscale = 100;
    h._yscale = 100;
    h.createEmptyMovieClip("img", 1).loadMovie(T.slides[k].url);
    T.state = "loading";
    T.t0 = getTimer();
};

_global.pvTplShown = function(T, k) {
    var s = T.slides[k];
    var text = s.title;
    var fmt;
    T.cur = k;
    T.which = (T.loading == T.holders[0]) ? 0 : 1;
    T.state = "hold";
    T.t0 = getTimer();
    T.status.htmlText = "";
    if (s.comm != "") { text = (text == "") ? s.comm : text + " - " + s.comm; }
    pvTplSetText(T.caption, text, T.face, T.L.u * 3.6, T.textColor,
                 pvText(T.P.captionAlign) == "" ? "center" : pvText(T.P.captionAlign), false);
    if (T.counter != undefined) {
        fmt = pvText(T.P.counterFormat);
        if (fmt == "") { fmt = "%1 / %2"; }
        pvTplSetText(T.counter, fmt.split("%1").join(String(k + 1)).split("%2").join(String(T.slides.length)),
                     T.face, T.L.controls.h * 0.35, T.textColor, "right", false);
    }
    if (T.cells != undefined) { pvTplMark(T, k); }
    trace("pv:shown " + (k + 1));
};

// Frames the current thumbnail and scrolls the strip so that it is in view.
_global.pvTplMark = function(T, k) {
    var c = T.cells[k];
    var m = T.marker;
    var o = T.o;
    var content = T.strip.content;
    var pos;
    var size;
    m.clear();
    m.lineStyle(3, T.titleColor, 100);
    pvRect(m, c._x - 3, c._y - 3, o.thumbW + 6, o.thumbH + 6);
    if (T.L.vertical) {
        pos = c._y + o.thumbH + T.L.gap;
        size = T.L.strip.h;
        content._y = pos > size ? size - pos : 0;
    } else {
        pos = c._x + o.thumbW + T.L.gap;
        size = T.L.strip.w;
        content._x = pos > size ? size - pos : 0;
    }
};

_global.pvTplTick = function(T) {
    var now = getTimer();
    var img;
    var h;
    var f;
    var p;
    var s;
    if (T.sound != undefined && !T.musicSeen && T.sound.position > 0) {
        T.musicSeen = true;
        trace("pv:music playing");
    }
    if (T.backImg != undefined && T.backImg._width > 1 && !T.backPlaced) {
        T.backPlaced = true;
        T.backImg._width = T.sw;
        T.backImg._height = T.sh;
    }
    if (T.state == "loading") {
        h = T.loading;
        img = h.img;
        if (img.getBytesTotal() > 4 && img.getBytesLoaded() >= img.getBytesTotal() && img._width > 1) {
            f = pvFitInto(img._width, img._height, T.L.photo);
            h._x = f.x;
            h._y = f.y;
            h._xscale = f.s;
            h._yscale = f.s;
            h.base = f;
            h.swapDepths(T.depth++);
            if (T.instant) {
                T.holders[0]._visible = (h == T.holders[0]);
                T.holders[1]._visible = (h == T.holders[1]);
                pvTplShown(T, T.next);
            } else {
                T.st = pvTransBegin(T.host, T.slides[T.next].effect, T.holders[T.which], h,
                                    T.L.photo, 50);
                trace("pv:photo " + (T.next + 1) + " " + T.st.id);
                T.state = "trans";
                T.t0 = now;
            }
        } else if (now - T.t0 > 15000) {
            trace("pv:error slide " + (T.next + 1));
            T.state = "hold";
            T.cur = T.next;
            T.t0 = now;
        }
        return;
    }
    if (T.state == "trans") {
        p = (now - T.t0) / (T.transTime * 1000);
        pvTransStep(T.st, p);
        if (p >= 1) {
            pvTransEnd(T.st);
            pvTplShown(T, T.next);
        }
        return;
    }
    if (T.state == "hold") {
        s = T.slides[T.cur];
        h = T.holders[T.which];
        p = (now - T.t0) / (((s.time > 0) ? s.time : T.showTime) * 1000);
        if (T.zoom > 1 && h.base != undefined) {
            f = 1 + (T.zoom - 1) * pvClamp01(p);
            h._xscale = h.base.s * f;
            h._yscale = h.base.s * f;
            h._x = T.L.photo.x + (T.L.photo.w - h._width) / 2;
            h._y = T.L.photo.y + (T.L.photo.h - h._height) / 2;
        }
        if (!T.playing || p < 1) { return; }
        if (T.cur + 1 < T.slides.length) {
            pvTplGo(T, T.cur + 1, false);
        } else if (T.loop) {
            pvTplGo(T, 0, false);
        } else {
            T.state = "end";
            pvTplSetText(T.status, pvText(T.P.endText), T.face, T.L.u * 5, T.titleColor, "center",
                         true);
            trace("pv:end");
        }
    }
};

pvTplStart(this);
