// The slide-show engine shared by every classic theme. It lives in the clip that every movie
// places in its first frame, waits for the settings and photos the movie streams in, and
// runs the show through the theme registered in _global.pvTheme.
//
// Photo k arrives as _root.mc_k in frame 3 + k; the engine moves the root timeline forward
// as frames load, so photos that have arrived stay on stage (parked outside it until shown).

// Depths of what the engine and the theme create on the root. Clips the movie places on its
// timeline sit at depth - 16384 in these terms (the theme clip at 220 is at -16164, the loading
// indicator at 5010 is at -11374, the decoration at 5090 is at -11294), so the photos and
// the theme's upper layer go between the theme clip and the loading indicator.
_global.PV_PHOTO_DEPTH = -13000;
_global.PV_MASK_DEPTH = -12998;
_global.PV_TARGETS = ["_blank", "_parent", "_self", "_top"];

_global.pvEngineStart = function(clip) {
    if (clip.pvStarted) { return; }
    clip.pvStarted = true;
    _global.pvE = {ready: false, waited: 0, cur: -1, loaded: 0, trans: undefined,
                   playing: false, ended: false, elapsed: 0, last: 0};
    _global.pvBusy = true;
    clip.onEnterFrame = function() {
        _global.pvFrames++;
        pvEngineTick(_global.pvE);
    };
};

_global.pvEngineTick = function(E) {
    var now;
    if (!E.ready) {
        if (_global.total_images == undefined) { return; }
        // The theme clip sits in the same frame as the settings; give it a few frames.
        if (_global.pvTheme == undefined && E.waited < 10) {
            E.waited++;
            return;
        }
        pvEngineInit(E);
    }
    pvEngineLoad(E);
    now = pvNow();
    if (E.playing && E.trans == undefined) {
        E.elapsed += now - E.last;
    }
    E.last = now;
    pvEngineRun(E, now);
};

_global.pvEngineInit = function(E) {
    var th = _global.pvTheme;
    E.ready = true;
    E.total = Math.max(0, Math.floor(pvNum(_global.total_images, 0)));
    E.sw = pvNum(_global.flash_width, Stage.width);
    E.sh = pvNum(_global.flash_height, Stage.height);
    if (th == undefined) {
        // Without a theme the photos fill the stage.
        th = {photoRect: {x: 0, y: 0, w: E.sw, h: E.sh}};
        _global.pvTheme = th;
    }
    if (th.refit != undefined) { th = th.refit(); }
    E.theme = th;
    E.rect = th.photoRect;
    E.playing = (pvNum(_global.autoplay, 1) == 1);
    E.last = pvNow();
    _global.showboolean = 1;
    if (_root.thumbnail != undefined && th.layoutThumbs != undefined) {
        th.layoutThumbs(_root.thumbnail, E.total);
    }
    if (th.onPlaying != undefined) { th.onPlaying(E.playing); }
    pvSyncMusic(E);
    trace("pv:ready " + E.total + " " + E.rect.x + " " + E.rect.y + " " + E.rect.w + " " +
          E.rect.h);
};

_global.pvEngineLoad = function(E) {
    var mc;
    if (_root._currentframe < _root._framesloaded) {
        _root.gotoAndStop(_root._framesloaded);
    }
    while (E.loaded < E.total) {
        mc = _root["mc_" + E.loaded];
        if (mc == undefined || mc._width <= 0) { return; }
        pvPreparePhoto(E, mc, E.loaded);
        E.loaded++;
    }
};

_global.pvPreparePhoto = function(E, mc, k) {
    var url = pvText(_global["url_" + k]);
    mc.pvIndex = k;
    mc.pvW = mc._width;
    mc.pvH = mc._height;
    mc._visible = false;
    if (pvNum(_global.enableurl, 0) == 1 && url != "") {
        mc.pvUrl = url;
        mc.onRelease = function() {
            pvCommand("link", this.pvIndex);
        };
    }
};

_global.pvPhoto = function(k) {
    return _root["mc_" + k];
};

_global.pvEngineRun = function(E, now) {
    var p;
    var next;
    if (E.cur < 0) {
        _global.pvBusy = (E.loaded == 0 && E.total > 0);
        if (E.loaded > 0) { pvGoTo(E, 0, true); }
        return;
    }
    if (E.trans != undefined) {
        p = (E.tdur > 0) ? (now - E.t0) / E.tdur : 1;
        if (p >= 1) {
            pvFinishTransition(E);
        } else {
            pvTransStep(E.trans, p);
        }
        return;
    }
    if (!E.playing) {
        _global.pvBusy = false;
        return;
    }
    if (E.elapsed < pvShowTime(E.cur)) {
        _global.pvBusy = false;
        return;
    }
    next = E.cur + 1;
    if (next >= E.total) {
        if (pvNum(_global.autorepeat, 1) != 1) {
            E.ended = true;
            pvSetPlaying(E, false);
            trace("pv:end");
            return;
        }
        next = 0;
    }
    if (next >= E.loaded) {
        // The next photo has not arrived yet: the loading indicator shows meanwhile.
        _global.pvBusy = true;
        return;
    }
    _global.pvBusy = false;
    pvGoTo(E, next, false);
};

_global.pvShowTime = function(k) {
    var s = pvNum(_global["show_" + k], 3);
    if (s < 0) { s = 0; }
    return s * 1000;
};

_global.pvPlace = function(E, mc) {
    var f = pvFitInto(mc.pvW, mc.pvH, E.rect);
    mc._x = f.x;
    mc._y = f.y;
    mc._xscale = f.s;
    mc._yscale = f.s;
};

// Shows photo k, with its transition unless instant is set.
_global.pvGoTo = function(E, k, instant) {
    var oldMc;
    var newMc = pvPhoto(k);
    var th = E.theme;
    if (k < 0 || k >= E.loaded || newMc == undefined) { return; }
    if (E.trans != undefined) { pvFinishTransition(E); }
    if (k == E.cur) {
        E.elapsed = 0;
        return;
    }
    oldMc = (E.cur >= 0) ? pvPhoto(E.cur) : undefined;
    if (oldMc != undefined) { oldMc.swapDepths(PV_PHOTO_DEPTH); }
    newMc.swapDepths(PV_PHOTO_DEPTH + 1);
    pvPlace(E, newMc);
    newMc._alpha = 100;
    newMc._visible = true;
    E.cur = k;
    E.ended = false;
    E.elapsed = 0;
    if (th.onPhoto != undefined) {
        th.onPhoto(k, E.total, pvText(_global["title_" + k]), pvText(_global["desc_" + k]));
    }
    E.tdur = pvNum(_global["trans_" + k], 1) * 1000;
    if (instant || oldMc == undefined || E.tdur <= 0) {
        if (oldMc != undefined) { oldMc._visible = false; }
        trace("pv:photo " + k + " 0");
        trace("pv:shown " + k);
        return;
    }
    E.t0 = pvNow();
    E.trans = pvTransBegin(_root, _global["trans_id_" + k], oldMc, newMc, E.rect, PV_MASK_DEPTH);
    trace("pv:photo " + k + " " + E.trans.id);
};

_global.pvFinishTransition = function(E) {
    pvTransEnd(E.trans);
    E.trans = undefined;
    E.elapsed = 0;
    E.last = pvNow();
    trace("pv:shown " + E.cur);
};

_global.pvSyncMusic = function(E) {
    var m = _root.music_mc;
    if (m == undefined) { return; }
    // The frame is traced so that one can tell the stream moved while the show played.
    if (pvNum(_global.havemusic, 0) == 1 && E.playing) {
        m.play();
        trace("pv:music play " + m._currentframe);
    } else {
        m.stop();
        trace("pv:music stop " + m._currentframe);
    }
};

_global.pvSetPlaying = function(E, playing) {
    E.playing = playing;
    if (E.theme.onPlaying != undefined) { E.theme.onPlaying(playing); }
    pvSyncMusic(E);
    trace(playing ? "pv:play" : "pv:pause");
};

// Commands from the theme's buttons, thumbnails and photos.
_global.pvCommand = function(cmd, arg) {
    var E = _global.pvE;
    var url;
    var target;
    if (E == undefined || !E.ready || E.total == 0) { return; }
    if (cmd == "play") {
        if (E.ended) { pvGoTo(E, 0, false); }
        pvSetPlaying(E, true);
    } else if (cmd == "pause") {
        pvSetPlaying(E, false);
    } else if (cmd == "toggle") {
        pvCommand(E.playing ? "pause" : "play");
    } else if (cmd == "next") {
        pvGoTo(E, (E.cur + 1) % E.total, false);
    } else if (cmd == "prev") {
        pvGoTo(E, (E.cur + E.total - 1) % E.total, false);
    } else if (cmd == "goto") {
        pvGoTo(E, pvNum(arg, 0), false);
        pvAfterClick(E);
    } else if (cmd == "link") {
        url = pvText(_global["url_" + arg]);
        target = PV_TARGETS[pvNum(_global.url_target, 0)];
        if (target == undefined) { target = "_blank"; }
        if (url != "" && pvNum(_global.enableurl, 0) == 1) {
            trace("pv:link " + url + " " + target);
            _root.getURL(url, target);
            pvAfterClick(E);
        }
    }
};

// area click on a photo or thumbnail pauses the show unless it should keep playing.
_global.pvAfterClick = function(E) {
    if (pvNum(_global.continueplay, 1) != 1 && E.playing) {
        pvSetPlaying(E, false);
    }
};
