// The loading indicator: a turning ring and the count of photos that have arrived, shown
// while the show waits for a photo (_global.pvBusy, kept by the engine).

_global.pvLoaderStart = function(clip) {
    var sw = Stage.width;
    var sh = Stage.height;
    var spin = clip.createEmptyMovieClip("spin", 1);
    var i;
    var a;
    for (i = 0; i < 12; i++) {
        a = Math.PI * i / 6;
        pvFillCircle(spin, Math.cos(a) * 18, Math.sin(a) * 18, 3.5, 0x808080, 20 + i * 7);
    }
    spin._x = sw / 2;
    spin._y = sh / 2;
    clip.createTextField("label", 2, sw / 2 - 100, sh / 2 + 28, 200, 24);
    clip.label.html = true;
    clip.label.selectable = false;
    clip.onEnterFrame = function() {
        var busy = (_global.pvBusy != false);
        var n = _global.total_images;
        this._visible = busy;
        if (!busy) { return; }
        this.spin._rotation += 12;
        if (this.spin._x != Stage.width / 2 && Stage.width > 0) {
            this.spin._x = Stage.width / 2;
            this.spin._y = Stage.height / 2;
        }
        this.label.htmlText = "<p align=\"center\"><font face=\"_sans\" size=\"12\" color=\"#808080\">" +
            "Loading" + ((n > 0 && _global.pvE != undefined) ? " " + _global.pvE.loaded + " / " + n : "...") +
            "</font></p>";
    };
};
