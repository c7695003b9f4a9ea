// The animated overlays drawn over the photos. Each decoration clip calls pvDecorate with
// its kind; the movie sets the overlay's alpha, so everything here is drawn opaque.

_global.pvDecoSize = function() {
    return {w: pvNum(_global.flash_width, Stage.width), h: pvNum(_global.flash_height, Stage.height)};
};

// Particles that fall (vy > 0) or rise (vy < 0) across the stage and come round again.
_global.pvParticles = function(clip, n, draw, vy, sway, spin) {
    var sz = pvDecoSize();
    var i;
    var p;
    for (i = 0; i < n; i++) {
        p = clip.createEmptyMovieClip("p" + i, i + 1);
        draw(p, i);
        p._x = Math.random() * sz.w;
        p._y = Math.random() * sz.h;
        p.vy = vy * (0.6 + Math.random() * 0.8);
        p.phase = Math.random() * Math.PI * 2;
        p.baseX = p._x;
        p._rotation = Math.random() * 360;
    }
    clip.pvTick = function() {
        var j;
        var q;
        for (j = 0; j < n; j++) {
            q = this["p" + j];
            q._y += q.vy;
            q.phase += 0.05;
            q._x = q.baseX + Math.sin(q.phase) * sway;
            q._rotation += spin;
            if (q.vy > 0 && q._y > sz.h + 30) {
                q._y = -30;
                q.baseX = Math.random() * sz.w;
            }
            if (q.vy < 0 && q._y < -30) {
                q._y = sz.h + 30;
                q.baseX = Math.random() * sz.w;
            }
        }
    };
};

_global.pvDecorateBuild = function(clip, kind) {
    var sz = pvDecoSize();
    var u = Math.min(sz.w, sz.h) / 100;
    var i;
    var m;
    var t;
    clip.pvTick = function() {
    };
    if (kind == "snow") {
        pvParticles(clip, 40, function(p, i) {
            pvFillCircle(p, 0, 0, u * (0.5 + (i % 4) * 0.35), 0xFFFFFF, 100);
        }, u * 0.5, u * 2, 0);
    } else if (kind == "heart") {
        pvParticles(clip, 14, function(p, i) {
            p.beginFill(0xE0102A, 100);
            pvHeart(p, 0, 0, u * (4 + (i % 3) * 2));
            p.endFill();
        }, -u * 0.4, u * 3, 0);
    } else if (kind == "leaves") {
        pvParticles(clip, 18, function(p, i) {
            var colors = [0xC8641E, 0xE0A020, 0x9A3A12, 0x7A8C20];
            p.beginFill(colors[i % 4], 100);
            pvLeaf(p, 0, 0, u * 3, 0.4);
            p.endFill();
        }, u * 0.45, u * 4, 2.5);
    } else if (kind == "gifts") {
        pvParticles(clip, 10, function(p, i) {
            var colors = [0xD02030, 0x2060D0, 0x20A040, 0xE0A000];
            var s = u * (5 + (i % 3));
            pvFillRect(p, -s / 2, -s / 2, s, s, colors[i % 4], 100);
            pvFillRect(p, -s / 10, -s / 2, s / 5, s, 0xFFE070, 100);
            pvFillRect(p, -s / 2, -s / 10, s, s / 5, 0xFFE070, 100);
            pvFillCircle(p, -s / 6, -s / 2 - s / 8, s / 7, 0xFFE070, 100);
            pvFillCircle(p, s / 6, -s / 2 - s / 8, s / 7, 0xFFE070, 100);
        }, u * 0.35, u, 0.8);
    } else if (kind == "circle") {
        for (i = 0; i < 4; i++) {
            m = clip.createEmptyMovieClip("ring" + i, i + 1);
            m.lineStyle(u * 1.2, 0xFFFFFF, 100);
            pvCircle(m, 0, 0, 50);
            m._x = sz.w / 2;
            m._y = sz.h / 2;
            m.age = i * 0.25;
        }
        clip.pvTick = function() {
            var j;
            var r;
            for (j = 0; j < 4; j++) {
                r = this["ring" + j];
                r.age += 0.006;
                if (r.age > 1) { r.age -= 1; }
                r._xscale = r.age * Math.max(sz.w, sz.h) * 1.4;
                r._yscale = r._xscale;
                r._alpha = (1 - r.age) * 100;
            }
        };
    } else if (kind == "line") {
        for (i = 0; i < 3; i++) {
            m = clip.createEmptyMovieClip("line" + i, i + 1);
            pvFillRect(m, 0, 0, sz.w, Math.max(2, u * 0.8), 0xFFFFFF, 100);
            m._y = sz.h * i / 3;
        }
        clip.pvTick = function() {
            var j;
            var l;
            for (j = 0; j < 3; j++) {
                l = this["line" + j];
                l._y += u * 0.4;
                if (l._y > sz.h) { l._y -= sz.h; }
            }
        };
    } else if (kind == "jumping") {
        for (i = 0; i < 5; i++) {
            m = clip.createEmptyMovieClip("line" + i, i + 1);
            pvFillRect(m, 0, 0, Math.max(2, u * 0.6), sz.h, 0xFFFFFF, 100);
        }
        clip.pvTick = function() {
            var j;
            var l;
            for (j = 0; j < 5; j++) {
                l = this["line" + j];
                if (Math.random() < 0.3) { l._x = Math.random() * sz.w; }
                l._visible = Math.random() < 0.7;
            }
        };
    } else if (kind == "arrow") {
        m = clip.createEmptyMovieClip("bar", 1);
        pvFillRect(m, 0, 3 * u, sz.w, 6 * u, 0x000000, 100);
        m = clip.createEmptyMovieClip("arrows", 2);
        for (i = -1; i < sz.w / (8 * u) + 1; i++) {
            m.beginFill(0xFFFFFF, 100);
            pvPoly(m, [i * 8 * u, 4 * u, i * 8 * u + 3 * u, 6 * u, i * 8 * u, 8 * u,
                       i * 8 * u + 1.5 * u, 6 * u]);
            m.endFill();
        }
        clip.pvTick = function() {
            this.arrows._x += u * 0.5;
            if (this.arrows._x >= 8 * u) { this.arrows._x -= 8 * u; }
        };
    } else if (kind == "camera") {
        // Viewfinder corners and a cross, drawn as thin bars (filled shapes keep their look
        // under the colour transform the movie gives the decoration).
        m = clip.createEmptyMovieClip("view", 1);
        i = 10 * u;
        t = Math.max(2, u * 0.8);
        pvFillRect(m, 4 * u, 4 * u, i, t, 0xFFFFFF, 100);
        pvFillRect(m, 4 * u, 4 * u, t, i, 0xFFFFFF, 100);
        pvFillRect(m, sz.w - 4 * u - i, 4 * u, i, t, 0xFFFFFF, 100);
        pvFillRect(m, sz.w - 4 * u - t, 4 * u, t, i, 0xFFFFFF, 100);
        pvFillRect(m, 4 * u, sz.h - 4 * u - t, i, t, 0xFFFFFF, 100);
        pvFillRect(m, 4 * u, sz.h - 4 * u - i, t, i, 0xFFFFFF, 100);
        pvFillRect(m, sz.w - 4 * u - i, sz.h - 4 * u - t, i, t, 0xFFFFFF, 100);
        pvFillRect(m, sz.w - 4 * u - t, sz.h - 4 * u - i, t, i, 0xFFFFFF, 100);
        pvFillRect(m, sz.w / 2 - 4 * u, sz.h / 2 - t / 2, 8 * u, t, 0xFFFFFF, 100);
        pvFillRect(m, sz.w / 2 - t / 2, sz.h / 2 - 4 * u, t, 8 * u, 0xFFFFFF, 100);
        m = clip.createEmptyMovieClip("rec", 2);
        pvFillCircle(m, 9 * u, 9 * u, 2 * u, 0xFF2020, 100);
        // The recording light blinks by the clock, not by frames, so a slow player keeps its pace.
        clip.pvTick = function() {
            this.rec._visible = (Math.floor(getTimer() / 500) % 2 == 0);
        };
    }
};

_global.pvDecorate = function(clip, kind) {
    clip.onEnterFrame = function() {
        if (this.pvTick == undefined) {
            if (_global.flash_width == undefined) { return; }
            pvDecorateBuild(this, kind);
            return;
        }
        this.pvTick();
    };
};
