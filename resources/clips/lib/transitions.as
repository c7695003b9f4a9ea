// The 52 transition effects, shared by the slide-show engine and the transition preview.
// Effect 0 picks one of the others at random. Every effect runs on two clips of the same
// parent: the old picture stays where it is, the new one sits above it and is revealed by a
// mask, by its alpha or by moving and scaling it inside a clipping rectangle.

_global.PV_TRANS_COUNT = 52;

_global.PV_TRANS_NAMES = [
    "Random", "Wipe from top left corner", "Wipe from left to right", "Wipe from top to bottom",
    "Wipe from right to left", "Wipe from bottom to top", "Wipe to vertical center",
    "Wipe to horizontal center", "Wipe from vertical center", "Wipe from horizontal center",
    "Vertical window blind", "Horizontal window blind", "mosaic", "Wipe rectangle",
    "Multi-wipe from right", "Multi-wipe from top", "Multi-wipe from bottom",
    "Multi-wipe from top left corner", "Multi-wipe from top right corner",
    "Multi-wipe from bottom left corner", "Multi-wipe from bottom right corner",
    "Wipe from bottom right corner", "Wipe from top right corner", "Wipe from bottom left corner",
    "Wipe from corners", "Wipe from center", "Multiple round wipe", "Dropping wipe", "Wipe heart",
    "Fade in", "Move from left", "Move from left with fade", "Move from right",
    "Move from right with fade", "Move from top", "Move from top with fade", "Move from bottom",
    "Move from bottom with fade", "Stretch from left", "Stretch from left with fade",
    "Stretch from vertical center", "Stretch from vertical center with fade", "Stretch from right",
    "Stretch from right with fade", "Stretch from top", "Stretch from top with fade",
    "Stretch from horizontal center", "Stretch from horizontal center with fade",
    "Stretch from bottom", "Stretch from bottom with fade", "Stretch from center",
    "Stretch from center with fade"];

// Normalises a requested effect number: 0, unknown or out-of-range values give a random one.
_global.pvTransPick = function(id) {
    id = Math.floor(Number(id));
    if (id >= 1 && id < PV_TRANS_COUNT) { return id; }
    return 1 + Math.floor(Math.random() * (PV_TRANS_COUNT - 1));
};

// Triangle at a corner of r whose legs are f times the sides; (sx, sy) point inwards.
_global.pvCornerTri = function(m, r, cx, cy, sx, sy, f) {
    pvPoly(m, [cx, cy, cx + sx * r.w * f, cy, cx, cy + sy * r.h * f]);
};

_global.pvCornerOf = function(r, corner) {
    // corner: 0 top left, 1 top right, 2 bottom left, 3 bottom right
    var right = (corner == 1 || corner == 3);
    var bottom = (corner == 2 || corner == 3);
    return {x: right ? r.x + r.w : r.x, y: bottom ? r.y + r.h : r.y,
            sx: right ? -1 : 1, sy: bottom ? -1 : 1};
};

// Draws the mask of a mask-based effect at progress p (0..1) into m.
_global.pvTransMask = function(st, m, p) {
    var r = st.r;
    var id = st.id;
    var i;
    var j;
    var q;
    var c;
    var n;
    var cw;
    var ch;
    var d;
    m.clear();
    m.beginFill(0xFF0000, 100);
    switch (id) {
    case 1:
    case 21:
    case 22:
    case 23:
        c = pvCornerOf(r, id == 1 ? 0 : (id == 21 ? 3 : (id == 22 ? 1 : 2)));
        pvCornerTri(m, r, c.x, c.y, c.sx, c.sy, 2 * p);
        break;
    case 2:
        pvRect(m, r.x, r.y, r.w * p, r.h);
        break;
    case 3:
        pvRect(m, r.x, r.y, r.w, r.h * p);
        break;
    case 4:
        pvRect(m, r.x + r.w * (1 - p), r.y, r.w * p, r.h);
        break;
    case 5:
        pvRect(m, r.x, r.y + r.h * (1 - p), r.w, r.h * p);
        break;
    case 6:
        pvRect(m, r.x, r.y, r.w * p / 2, r.h);
        pvRect(m, r.x + r.w * (1 - p / 2), r.y, r.w * p / 2, r.h);
        break;
    case 7:
        pvRect(m, r.x, r.y, r.w, r.h * p / 2);
        pvRect(m, r.x, r.y + r.h * (1 - p / 2), r.w, r.h * p / 2);
        break;
    case 8:
        pvRect(m, r.x + r.w * (1 - p) / 2, r.y, r.w * p, r.h);
        break;
    case 9:
        pvRect(m, r.x, r.y + r.h * (1 - p) / 2, r.w, r.h * p);
        break;
    case 10:
        n = 10;
        cw = r.w / n;
        for (i = 0; i < n; i++) {
            pvRect(m, r.x + i * cw, r.y, cw * p, r.h);
        }
        break;
    case 11:
        n = 8;
        ch = r.h / n;
        for (i = 0; i < n; i++) {
            pvRect(m, r.x, r.y + i * ch, r.w, ch * p);
        }
        break;
    case 12:
        n = Math.floor(p * st.cells.length + 0.0001);
        cw = r.w / st.cols;
        ch = r.h / st.rows;
        for (i = 0; i < n; i++) {
            c = st.cells[i];
            pvRect(m, r.x + (c % st.cols) * cw, r.y + Math.floor(c / st.cols) * ch, cw + 0.5,
                   ch + 0.5);
        }
        break;
    case 13:
        pvRect(m, r.x + r.w * (1 - p) / 2, r.y + r.h * (1 - p) / 2, r.w * p, r.h * p);
        break;
    case 14:
    case 15:
    case 16:
        // Bands that start one after another, each wiping across.
        n = 8;
        for (i = 0; i < n; i++) {
            q = pvClamp01(p * 2 - i / (n - 1));
            if (id == 14) {
                ch = r.h / n;
                pvRect(m, r.x + r.w * (1 - q), r.y + i * ch, r.w * q, ch + 0.5);
            } else {
                cw = r.w / n;
                if (id == 15) {
                    pvRect(m, r.x + i * cw, r.y, cw + 0.5, r.h * q);
                } else {
                    pvRect(m, r.x + i * cw, r.y + r.h * (1 - q), cw + 0.5, r.h * q);
                }
            }
        }
        break;
    case 17:
    case 18:
    case 19:
    case 20:
        // Cells that grow from the corner side, later the farther they lie from it.
        c = id - 17;
        cw = r.w / st.cols;
        ch = r.h / st.rows;
        for (i = 0; i < st.cols; i++) {
            for (j = 0; j < st.rows; j++) {
                d = ((c == 1 || c == 3) ? st.cols - 1 - i : i) +
                    ((c == 2 || c == 3) ? st.rows - 1 - j : j);
                q = pvClamp01(p * 2 - d / (st.cols + st.rows - 2));
                pvRect(m, (c == 1 || c == 3) ? r.x + (i + 1) * cw - cw * q : r.x + i * cw,
                       (c == 2 || c == 3) ? r.y + (j + 1) * ch - ch * q : r.y + j * ch,
                       cw * q + 0.5, ch * q + 0.5);
            }
        }
        break;
    case 24:
        for (i = 0; i < 4; i++) {
            c = pvCornerOf(r, i);
            pvCornerTri(m, r, c.x, c.y, c.sx, c.sy, p);
        }
        break;
    case 25:
        d = {x: r.x + r.w / 2, y: r.y + r.h / 2};
        pvPoly(m, [d.x, d.y - r.h * p, d.x + r.w * p, d.y, d.x, d.y + r.h * p, d.x - r.w * p, d.y]);
        break;
    case 26:
        cw = r.w / st.cols;
        ch = r.h / st.rows;
        d = Math.sqrt(cw * cw + ch * ch) / 2 + 1;
        for (i = 0; i < st.cols; i++) {
            for (j = 0; j < st.rows; j++) {
                if (p > 0) {
                    pvCircle(m, r.x + (i + 0.5) * cw, r.y + (j + 0.5) * ch, d * p);
                }
            }
        }
        break;
    case 27:
        n = st.drops.length;
        cw = r.w / n;
        for (i = 0; i < n; i++) {
            q = pvClamp01(p * 1.6 - st.drops[i] * 0.6);
            pvRect(m, r.x + i * cw, r.y, cw + 0.5, r.h * q * q);
        }
        break;
    case 28:
        if (p > 0) {
            d = Math.max(r.w, r.h) * 2.6 * p;
            pvHeart(m, r.x + r.w / 2, r.y + r.h / 2 + d * 0.08, d);
        }
        break;
    default:
        pvRect(m, r.x, r.y, r.w, r.h);
    }
    m.endFill();
};

// Starts effect id on (oldMc, newMc) inside rectangle r of their parent host. The new clip
// is already placed at its final position. depth: a free depth of host for the mask clip.
_global.pvTransBegin = function(host, id, oldMc, newMc, r, depth) {
    var st = {host: host, id: pvTransPick(id), oldMc: oldMc, newMc: newMc, r: r};
    var i;
    var j;
    var t;
    st.x = newMc._x;
    st.y = newMc._y;
    st.xs = newMc._xscale;
    st.ys = newMc._yscale;
    st.w = newMc._width;
    st.h = newMc._height;
    st.mask = host.createEmptyMovieClip("pv_transition_mask", depth);
    st.cols = 10;
    st.rows = 8;
    if (st.id == 12) {
        st.cells = [];
        for (i = 0; i < st.cols * st.rows; i++) {
            st.cells.push(i);
        }
        for (i = st.cells.length - 1; i > 0; i--) {
            j = Math.floor(Math.random() * (i + 1));
            t = st.cells[i];
            st.cells[i] = st.cells[j];
            st.cells[j] = t;
        }
    }
    if (st.id == 17 || st.id == 18 || st.id == 19 || st.id == 20) {
        st.cols = 8;
        st.rows = 6;
    }
    if (st.id == 26) {
        st.cols = 5;
        st.rows = 4;
    }
    if (st.id == 27) {
        st.drops = [];
        for (i = 0; i < 16; i++) {
            st.drops.push(Math.random());
        }
    }
    newMc._visible = true;
    newMc.setMask(st.mask);
    pvTransStep(st, 0);
    return st;
};

// Shows effect st at progress p (0..1).
_global.pvTransStep = function(st, p) {
    var id = st.id;
    var m = st.mask;
    var n = st.newMc;
    var fade = false;
    var k;
    p = pvClamp01(p);
    st.p = p;
    if (id <= 28) {
        pvTransMask(st, m, p);
        return;
    }
    // The remaining effects move or scale the whole picture inside the rectangle.
    m.clear();
    pvFillRect(m, st.r.x, st.r.y, st.r.w, st.r.h, 0xFF0000, 100);
    n._x = st.x;
    n._y = st.y;
    n._xscale = st.xs;
    n._yscale = st.ys;
    if (id == 29) {
        n._alpha = p * 100;
        return;
    }
    k = id - 30;
    if (id >= 38) {
        k = id - 38;
    }
    fade = (k % 2 == 1);
    n._alpha = fade ? p * 100 : 100;
    k = Math.floor(k / 2);
    if (id < 38) {
        // Moves: 0 from left, 1 from right, 2 from top, 3 from bottom.
        // The picture starts just outside the rectangle on its side.
        if (k == 0) { n._x = st.x - (st.x - st.r.x + st.w) * (1 - p); }
        if (k == 1) { n._x = st.x + (st.r.x + st.r.w - st.x) * (1 - p); }
        if (k == 2) { n._y = st.y - (st.y - st.r.y + st.h) * (1 - p); }
        if (k == 3) { n._y = st.y + (st.r.y + st.r.h - st.y) * (1 - p); }
        return;
    }
    // Stretches: 0 left, 1 vertical centre, 2 right, 3 top, 4 horizontal centre, 5 bottom,
    // 6 centre.
    if (k <= 2 || k == 6) {
        n._xscale = st.xs * p;
        if (k == 1 || k == 6) { n._x = st.x + st.w * (1 - p) / 2; }
        if (k == 2) { n._x = st.x + st.w * (1 - p); }
    }
    if (k >= 3) {
        n._yscale = st.ys * p;
        if (k == 4 || k == 6) { n._y = st.y + st.h * (1 - p) / 2; }
        if (k == 5) { n._y = st.y + st.h * (1 - p); }
    }
};

// Ends effect st: the new picture shows whole and alone.
_global.pvTransEnd = function(st) {
    var n = st.newMc;
    n.setMask(null);
    n._x = st.x;
    n._y = st.y;
    n._xscale = st.xs;
    n._yscale = st.ys;
    n._alpha = 100;
    st.mask.clear();
    // Clips at negative depths cannot be removed where they are.
    if (st.mask.getDepth() < 0) { st.mask.swapDepths(1048000); }
    st.mask.removeMovieClip();
    if (st.oldMc != undefined && st.oldMc != n) {
        st.oldMc._visible = false;
    }
};
