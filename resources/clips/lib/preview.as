// The transition preview: plays effect _root.preview_mask_id (set by the host) between two
// sample pictures, over and over.

_global.pvSampleLandscape = function(mc, w, h) {
    pvGradientRect(mc, 0, 0, w, h, 0x5FA8E8, 0xCFE8FA, true);
    pvFillCircle(mc, w * 0.78, h * 0.24, h * 0.1, 0xFFF2A0, 100);
    mc.beginFill(0x4E9A3A, 100);
    mc.moveTo(0, h * 0.62);
    mc.curveTo(w * 0.3, h * 0.52, w * 0.6, h * 0.66);
    mc.curveTo(w * 0.8, h * 0.72, w, h * 0.58);
    mc.lineTo(w, h);
    mc.lineTo(0, h);
    mc.endFill();
    mc.beginFill(0x2F6E25, 100);
    mc.moveTo(0, h * 0.8);
    mc.curveTo(w * 0.5, h * 0.7, w, h * 0.84);
    mc.lineTo(w, h);
    mc.lineTo(0, h);
    mc.endFill();
};

_global.pvSampleSunset = function(mc, w, h) {
    var i;
    pvGradientRect(mc, 0, 0, w, h, 0xF4A040, 0xC03860, true);
    pvFillCircle(mc, w * 0.35, h * 0.55, h * 0.16, 0xFFE070, 100);
    pvFillRect(mc, 0, h * 0.6, w, h * 0.4, 0x1E3050, 100);
    for (i = 0; i < 5; i++) {
        pvFillRect(mc, w * 0.22 + i * w * 0.03, h * (0.64 + i * 0.06), w * (0.26 - i * 0.06),
                   h * 0.012, 0xF0B050, 100);
    }
    mc.beginFill(0x101820, 100);
    pvPoly(mc, [w * 0.62, h * 0.6, w * 0.82, h * 0.6, w * 0.78, h * 0.66, w * 0.66, h * 0.66]);
    mc.endFill();
    mc.beginFill(0xF8F0E0, 100);
    pvPoly(mc, [w * 0.71, h * 0.6, w * 0.71, h * 0.36, w * 0.8, h * 0.58]);
    mc.endFill();
};

_global.pvPreviewStart = function(host) {
    if (host.pvStarted) { return; }
    host.pvStarted = true;
    var sw = Stage.width;
    var sh = Stage.height;
    var a = host.createEmptyMovieClip("picture_a", 10);
    var b = host.createEmptyMovieClip("picture_b", 11);
    var pa = {host: host, a: a, b: b, r: {x: 0, y: 0, w: sw, h: sh}, state: "hold", t0: getTimer()};
    pvSampleLandscape(a, sw, sh);
    pvSampleSunset(b, sw, sh);
    b._visible = false;
    pa.shown = a;
    pa.hidden = b;
    host.onEnterFrame = function() {
        pvPreviewTick(pa);
    };
    _global.pvPreview = pa;
};

// Hold the picture 0.5 s, run the effect over 1.5 s, hold the result 1 s, then the other way.
_global.pvPreviewTick = function(pa) {
    var now = getTimer();
    var t = now - pa.t0;
    var swap;
    if (pa.state == "hold" && t >= 500) {
        pa.state = "run";
        pa.t0 = now;
        pa.hidden.swapDepths(11);
        pa.shown.swapDepths(10);
        pa.hidden._visible = true;
        pa.st = pvTransBegin(pa.host, pvNum(_root.preview_mask_id, 0), pa.shown, pa.hidden, pa.r, 12);
        trace("pv:preview " + pa.st.id);
    } else if (pa.state == "run") {
        if (t >= 1500) {
            pvTransEnd(pa.st);
            pa.state = "rest";
            pa.t0 = now;
            swap = pa.shown;
            pa.shown = pa.hidden;
            pa.hidden = swap;
            trace("pv:preview-done " + pa.st.id);
        } else {
            pvTransStep(pa.st, t / 1500);
        }
    } else if (pa.state == "rest" && t >= 1000) {
        pa.state = "hold";
        pa.t0 = now - 500;
    }
};
