// ActionScript programs compiled by pictavo-clipc and played in Ruffle: every construct the
// compiler supports, checked by the trace lines the program prints in a real player.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/ScopedTemp.h"
#include "PlayerHarness.h"

namespace {

// Synchronous programs get `trace("#end")` appended as a last file and stop there;
// asynchronous ones (intervals, frame handlers) trace "#done" themselves when finished.
constexpr const char* kEnd = "#end";
// The closing line of an asynchronous program. The player harness is told to wait for it and the
// test expects it as the last trace, so a program whose handlers never reach it cannot pass.
constexpr const char* kDone = "#done";

// One program and what its run must print. Entries are initialised by position, so the order of
// the fields matters: an entry that needs a later field has to spell out the ones before it, as
// "timeline_control" does when it passes false for async only to reach frames. An entry that stops
// after expected is a synchronous movie of one frame in which no player error is allowed.
struct ScriptCase {
    // Used for the .swf file, the .as files and the name of the test. It therefore has to be
    // unique, or two cases would write over each other's files, and may hold only letters, digits
    // and underscores, which is what gtest accepts in a parameter name.
    std::string name;
    // Each element becomes a file of its own. In "several_files_form_one_program" the first file
    // calls twice(21), which the second one declares, and still prints 42: functions are hoisted
    // over the whole program, not file by file.
    std::vector<std::string> sources;  // compiled in order as one program
    // Listed without the closing marker, which the test adds. The traces are compared as a whole
    // and in order, so a line too many fails as surely as a wrong one. Where a result hangs on the
    // order of for-in, the program makes it independent of that order first: "for_in" sorts its
    // keys, and its total adds one value from 1 to 3 in each of three rounds, so it is only
    // checked to lie above 0 and at most at 9.
    std::vector<std::string> expected;
    // Decides three things together: whether the closing trace is appended, which marker ends the
    // run, and how long the player may take. A program that prints from a timer or frame handler
    // must set it, because an appended "#end" would run before the handler does.
    bool async = false;
    // Length of the timeline. "timeline_control" needs 5: it walks 1, 3, 4, back twice to 2, then
    // to 5, stays at 5 for an unknown label, and finally traces 5 as _totalframes.
    int frames = 1;
    // Matched as substrings, so the full wording of the player's message need not be known here.
    // An entry permits an error but does not demand it: the test still passes when the player
    // reports nothing.
    std::vector<std::string> allowedErrors;  // parts of player errors the program provokes
};

std::vector<std::string> Lines(std::initializer_list<const char*> lines) {
    return std::vector<std::string>(lines.begin(), lines.end());
}

// Generates the source of a program with 300 variables, v0 to v299, and reads some of them back.
// The expected lines in Cases() are worked out from these numbers, so the count, the step and the
// prefixes "v" and "s" cannot change here alone.
std::string ManyStrings() {
    // More than 256 distinct strings, so the pool needs two-byte indices.
    std::string s;
    // For i = 7 this adds the line var v7 = "s7"; and since no two values are equal, the 300 of
    // them cannot share entries.
    for (int i = 0; i < 300; ++i)
        s += "var v" + std::to_string(i) + " = \"s" + std::to_string(i) + "\";\n";
    // The generated loop visits 0, 100 and 200 and finds each variable through a name put together
    // at run time, which gives "s0s100s200". This covers eval() with a computed name as well as
    // the strings.
    s += "var joined = \"\";\nfor (var i = 0; i < 300; i += 100) joined += eval(\"v\" + i);\n";
    // v0 and v299 are the first and last variables declared, read here by their plain names;
    // together they give "s0s299".
    s += "trace(joined);\ntrace(v0 + v299);\n";
    return s;
}

// The table of programs. It is built anew on each call: once for the shared run, once to count the
// tests and again whenever a test is named. A position in it identifies a case everywhere else, so
// the function has to return the same entries in the same order each time and must not depend on
// anything that changes between calls.
std::vector<ScriptCase> Cases() {
    // Some expected values take a little working out. In "bitwise_operators" f goes 12, 8, 9, 10,
    // 40, 20, 10. In "switch" the string starts as "defy", then the loop adds 0 and 2, because the
    // continue inside case 1 belongs to the for loop and skips the 1: "defy02". In "for_in" only m
    // + r, 1 + 4, makes 5, hence "mr". In "loops" the pair i, j runs 0-10, 3-7 and stops at 6-4.
    // New cases belong after the first entry, since another case asks for the movie at position 0
    // by number.
    return {
        // Index 0: loaded into another movie by "load_movie_into_a_clip" below.
        {"child_movie",
         {"this.childFlag = true;\ntrace(\"child loaded\");\n"},
         Lines({"child loaded"})},
        {"literals",
         {R"(trace(42); trace(-7); trace(1.5); trace(0x1F); trace(2e3); trace(.25);
trace("text"); trace('single'); trace(true); trace(false); trace(null); trace(undefined);)"},
         Lines({"42", "-7", "1.5", "31", "2000", "0.25", "text", "single", "true", "false", "null",
                "undefined"})},
        {"string_escapes",
         {R"(trace("quote \" and \\ backslash");
trace('it\'s');
trace("tab[\t]");
trace("\x41\u00e9\u20ac");
trace("line1\nline2");
trace("images\\0.jpg");
var multi = "first
second"; trace(multi.length);)"},
         Lines({"quote \" and \\ backslash", "it's", "tab[\t]", "A\xC3\xA9\xE2\x82\xAC",
                "line1\nline2", "images\\0.jpg", "12"})},
        {"arithmetic_and_precedence",
         {R"(trace(1 + 2 * 3); trace((1 + 2) * 3); trace(7 % 3); trace(2 - 3 - 4); trace(100 / 10 / 5);
trace(-(2 + 3)); var x = 4; trace(-x); trace(+"12" + 1); trace(2 * 3 + 4 * 5); trace(10 - 2 * 3 % 4);
trace(1 / 4 + 0.5);)"},
         Lines({"7", "9", "1", "-5", "2", "-5", "-4", "13", "26", "8", "0.75"})},
        {"string_concatenation",
         {R"(trace("a" + 1 + 2); trace(1 + 2 + "a"); var s = "x"; s += "y"; s += 3; trace(s);)"},
         Lines({"a12", "3a", "xy3"})},
        {"comparisons",
         {R"(trace(1 < 2); trace(2 < 1); trace(2 > 1); trace(1 <= 1); trace(2 <= 1); trace(1 >= 1);
trace(0 >= 1); trace(1 == 1); trace("1" == 1); trace("1" === 1); trace(1 === 1); trace(1 != 2);
trace("1" !== 1); trace(null == undefined); trace("abc" < "abd");)"},
         Lines({"true", "false", "true", "true", "false", "true", "false", "true", "true", "false",
                "true", "true", "true", "true", "true"})},
        {"logical_operators_short_circuit",
         {R"(var log = "";
function t(v) { log += "t"; return v; }
trace(t(0) && t(1)); trace(log);
log = ""; trace(t(2) && t(3)); trace(log);
log = ""; trace(t(0) || t(4)); trace(log);
log = ""; trace(t(5) || t(6)); trace(log);
trace(!true); trace(!0); trace(!"");
if (t(1) && !t(0)) trace("both");)"},
         Lines({"0", "t", "3", "tt", "4", "tt", "5", "t", "false", "true", "true", "both"})},
        {"conditional_operator",
         {R"(var a = 5;
trace(a > 3 ? "big" : "small"); trace(a > 9 ? "big" : a > 4 ? "mid" : "small");
var r = a < 0 ? -1 : 1; trace(r);)"},
         Lines({"big", "mid", "1"})},
        {"bitwise_operators",
         {R"(trace(5 & 3); trace(5 | 3); trace(5 ^ 3); trace(~5); trace(1 << 4); trace(-16 >> 2);
trace(-1 >>> 28);
var f = 12; f &= 10; trace(f); f |= 1; trace(f); f ^= 3; trace(f); f <<= 2; trace(f);
f >>= 1; trace(f); f >>>= 1; trace(f);)"},
         Lines({"1", "7", "6", "-6", "16", "-4", "15", "8", "9", "10", "40", "20", "10"})},
        {"assignment_operators",
         {R"(var n = 10; n += 5; trace(n); n -= 3; trace(n); n *= 2; trace(n); n /= 4; trace(n);
n %= 4; trace(n);
var o = {v: 1}; o.v += 10; trace(o.v); o["v"] *= 3; trace(o.v);
var a = b = 7; trace(a + "," + b);
var c; var d = (c = 3) + 1; trace(c + "," + d);
trace(o.w = "set"); trace(o.w);
var e = 1; var g = (e += 2); trace(g + "," + e);
var h = {}; var k = (h.m = 4) * 2; trace(k + "," + h.m);)"},
         Lines({"15", "12", "24", "6", "2", "11", "33", "7,7", "3,4", "set", "set", "3,3", "8,4"})},
        {"increment_and_decrement",
         {R"(var i = 5; trace(i++); trace(i); trace(++i); trace(i--); trace(--i); trace(i);
var o = {k: 1}; trace(o.k++); trace(o.k); trace(++o.k); trace(o["k"]--); trace(o.k);
var arr = [10, 20]; arr[1]++; trace(arr[1]);
var j = 0; arr[j++] += 5; trace(arr[0] + "," + j);
var s = "4"; s++; trace(s); trace(typeof s);
for (var q = 3; q > 0; q--) {} trace(q);)"},
         Lines({"5", "6", "7", "7", "5", "5", "1", "2", "3", "3", "2", "21", "15,1", "5", "number",
                "0"})},
        {"if_else",
         {R"(function grade(n) {
  if (n >= 90) return "A";
  else if (n >= 80) return "B";
  else if (n >= 70) { return "C"; }
  else { return "F"; }
}
trace(grade(95)); trace(grade(85)); trace(grade(75)); trace(grade(10));
var x = 0;
if (x) trace("no");
if (!x) trace("yes");
if (x == 0) { trace("zero"); } else { trace("nonzero"); })"},
         Lines({"A", "B", "C", "F", "yes", "zero"})},
        {"loops",
         {R"(var s = ""; var i = 0; while (i < 5) { s += i; i++; } trace(s);
s = ""; i = 10; do { s += i; i++; } while (i < 3); trace(s);
s = ""; for (var k = 0; k < 4; k++) s += k; trace(s);
s = ""; for (i = 0, j = 10; i < j; i += 3, j -= 3) s += i + "-" + j + ";"; trace(s);
var n = 0; for (;;) { if (++n >= 3) break; } trace(n);)"},
         Lines({"01234", "10", "0123", "0-10;3-7;", "3"})},
        {"break_and_continue",
         {R"(var s = "";
for (var i = 0; i < 10; i++) { if (i % 2) continue; if (i > 6) break; s += i; } trace(s);
s = ""; var i2 = 0; while (true) { i2++; if (i2 == 2) continue; if (i2 > 4) break; s += i2; }
trace(s);
s = ""; var d = 0; do { d++; if (d == 1) continue; s += d; } while (d < 3); trace(s);
s = "";
for (var a = 0; a < 3; a++) {
  for (var b = 0; b < 3; b++) { if (b == 1) continue; if (b == 2) break; s += a + "" + b + ","; }
}
trace(s);)"},
         Lines({"0246", "134", "23", "00,10,20,"})},
        {"for_in",
         {R"(var o = {a: 1, b: 2, c: 3};
var keys = [];
for (var k in o) keys.push(k + "=" + o[k]);
keys.sort(); trace(keys.join(","));
var count = 0; for (k in o) { count++; if (count == 2) break; } trace(count);
function findKey(obj, value) { for (var key in obj) { if (obj[key] == value) return key; } return "none"; }
trace(findKey(o, 2) + "!"); trace(findKey(o, 9));
function nested(x, y) {
  for (var p in x) { for (var q in y) { if (x[p] + y[q] == 5) return p + q; } }
  return "-";
}
trace(nested({m: 1, n: 2}, {r: 4, s: 9}));
var total = 0;
for (var round = 0; round < 3; round++) { for (var z in o) { total += o[z]; if (z != "") break; } }
trace(total > 0 && total <= 9);
var arr = ["x", "y"]; var got = []; for (var idx in arr) got.push(arr[idx]); got.sort();
trace(got.join(""));)"},
         Lines({"a=1,b=2,c=3", "2", "b!", "none", "mr", "true", "xy"})},
        {"switch",
         {R"(function name(n) {
  switch (n) {
    case 1: return "one";
    case 2:
    case 3: return "two or three";
    case "4": return "string four";
    default: return "other";
  }
}
trace(name(1)); trace(name(3)); trace(name("4")); trace(name(4)); trace(name(9));
var s = "";
switch (2) { case 1: s += "a"; case 2: s += "b"; case 3: s += "c"; break; case 4: s += "d"; }
trace(s);
s = "";
switch ("x") { default: s += "def"; case "y": s += "y"; break; case "z": s += "z"; }
trace(s);
for (var i = 0; i < 3; i++) { switch (i) { case 1: continue; default: s += i; } }
trace(s);
switch (5) { case 1: trace("no"); }
trace("after switch");)"},
         Lines({"one", "two or three", "string four", "other", "other", "bc", "defy", "defy02",
                "after switch"})},
        {"functions_and_hoisting",
         {R"(trace(square(4));
function square(x) { return x * x; }
var cube = function (x) { return x * x * x; };
trace(cube(2));
function noReturn() { var unused = 1; }
trace(noReturn());
function sum() { var t = 0; for (var i = 0; i < arguments.length; i++) t += arguments[i]; return t; }
trace(sum(1, 2, 3, 4));
function fact(n) { return n <= 1 ? 1 : n * fact(n - 1); }
trace(fact(10));
function outer() { return inner(41); function inner(y) { return y + 1; } }
trace(outer());
trace((function (a, b) { return a - b; })(10, 4));
function missing(a, b) { return typeof b; }
trace(missing(1));)"},
         Lines({"16", "8", "undefined", "10", "3628800", "42", "6", "undefined"})},
        {"closures_and_scope",
         {R"(function makeCounter() { var count = 0; return function () { count++; return count; }; }
var c1 = makeCounter(); var c2 = makeCounter();
c1(); c1(); trace(c1()); trace(c2());
var v = "timeline";
function shadow() { var v = "local"; return v; }
trace(shadow()); trace(v);
function setsOuter() { v = "changed"; }
setsOuter(); trace(v);
function localOnly() { var hidden = 5; }
localOnly(); trace(typeof hidden);
function adder(n) { return function (m) { return n + m; }; }
trace(adder(10)(5));)"},
         Lines({"3", "1", "local", "timeline", "changed", "undefined", "15"})},
        {"objects_arrays_and_members",
         {R"(var o = {name: "box", size: {w: 2, h: 3}, "quoted key": 1, 7: "seven"};
trace(o.name); trace(o["name"]); trace(o.size.w * o.size.h); trace(o["quoted key"]); trace(o[7]);
o.extra = [1, 2, 3]; trace(o.extra.length); trace(o.extra[2]);
var key = "dyn"; o[key + "amic"] = true; trace(o.dynamic);
var a = []; a.push("x"); a.push("y"); a[5] = "z"; trace(a.length); trace(a.join("|"));
var nested = [[1, 2], [3, [4, 5]]]; trace(nested[1][1][0]);
trace(delete o.name); trace(o.name); trace(typeof o.size);
var empty = {}; var n = 0; for (var k in empty) n++; trace(n);
trace([1, 2, 3].toString());
var holes = [1, , 3]; trace(holes.length);
trace({a: {b: {c: "deep"}}}.a.b.c);)"},
         Lines({"box", "box", "6", "1", "seven", "3", "3", "true", "6", "x|y||||z", "4", "true",
                "undefined", "object", "0", "1,2,3", "3", "deep"})},
        {"typeof_instanceof_and_new",
         {R"(function Point(x, y) { this.x = x; this.y = y; }
Point.prototype.length = function () { return Math.sqrt(this.x * this.x + this.y * this.y); };
var p = new Point(3, 4);
trace(p.length()); trace(p instanceof Point); trace(p instanceof Array); trace(typeof p);
trace(typeof 1); trace(typeof "s"); trace(typeof true); trace(typeof undefined); trace(typeof null);
trace(typeof Point); trace(typeof notDeclared); trace(typeof _root);
var d = new Date(2000, 0, 1); trace(d.getFullYear());
var arr = new Array(3); trace(arr.length);
var ns = {}; ns.Ctor = Point; var q = new ns.Ctor(1, 1); trace(q.x + q.y);
var s = new String("abc"); trace(s.length); trace(s.toUpperCase());
var made = new (ns.Ctor)(2, 2); trace(made.x * made.y);
trace(void 0);
trace((1, 2, 3));)"},
         Lines({"5",         "true", "false",    "object",    "number",    "string", "boolean",
                "undefined", "null", "function", "undefined", "movieclip", "2000",   "3",
                "2",         "3",    "ABC",      "4",         "undefined", "3"})},
        {"delete",
         {R"(_global.gg = 2; trace(gg); trace(delete _global.gg); trace(typeof gg);
var o = {a: 1}; delete o["a"]; trace(o.a);
notVar = 3; trace(delete notVar); trace(typeof notVar);)"},
         Lines({"2", "true", "undefined", "undefined", "true", "undefined"})},
        {"globals_root_and_this",
         {"stop();\r\n_global.showboolean=0;\r\n_global.havemusic=1;\r\n\t\t\t\t\t\t\t\t"
          "_global.autoplay=1;\r\n\t\t\t\t\t\t\t\t_global.autorepeat=0;\r\n",
          "_global.album_title=\"Say \\\"cheese\\\"\";\r\n_global.file_0 = \"images\\\\0.jpg\";\r\n"
          "_global.show_3 = 5;\r\n_global.desc_1 = \"line one\nline two\";\r\n",
          R"(trace(havemusic + autoplay + autorepeat + showboolean);
trace(_global.album_title); trace(file_0); trace(_global.show_3 + 1); trace(desc_1);
_global.site = "pictavo"; trace(site);
_root.rootVar = 7; trace(rootVar); trace(this == _root);
var obj = {val: 9, get: function () { return this.val; }}; trace(obj.get());
trace(_parent == undefined);
function whoIsThis() { return this; }
var holder = {f: whoIsThis}; trace(holder.f() == holder);)"},
         Lines({"2", "Say \"cheese\"", "images\\0.jpg", "6", "line one\nline two", "pictavo", "7",
                "true", "9", "true", "true"})},
        {"global_functions",
         {R"(trace(String(12) + 1); trace(Number("7") + 1); trace(int(3.7)); trace(int(-3.7));
trace(Number("x"));
var r = random(10); trace(r >= 0 && r < 10 && r == int(r));
var t = getTimer(); trace(typeof t); trace(t >= 0);
trace(isNaN(Number("x"))); trace(parseInt("42px")); trace(Math.max(3, 8)); trace(String(true));
set("dyn" + 1, 5); trace(dyn1); trace(eval("dyn" + 1));
trace(targetPath(_root.createEmptyMovieClip("tp", 3)));)"},
         Lines({"121", "8", "3", "-3", "NaN", "true", "number", "true", "true", "42", "8", "true",
                "5", "5", "_level0.tp"})},
        {"movie_clips_and_drawing",
         {R"(var mc = _root.createEmptyMovieClip("holder", 10);
trace(mc._name); trace(holder == mc); trace(mc._parent == _root); trace(typeof mc);
mc.beginFill(0xFF0000, 100);
mc.moveTo(0, 0); mc.lineTo(40, 0); mc.lineTo(40, 30); mc.lineTo(0, 30); mc.lineTo(0, 0);
mc.endFill();
trace(mc._width); trace(mc._height);
mc.lineStyle(2, 0x0000FF, 100); mc.curveTo(50, 50, 60, 0);
mc._x = 15; mc._alpha = 50; trace(mc._x); trace(mc._alpha);
var child = mc.createEmptyMovieClip("child", 1); trace(child._name + " in " + child._parent._name);
mc.createTextField("label", 2, 0, 0, 100, 20); mc.label.text = "hello"; trace(mc.label.text);
var mask = _root.createEmptyMovieClip("maskClip", 11);
mask.beginFill(0); mask.moveTo(0, 0); mask.lineTo(10, 0); mask.lineTo(10, 10); mask.endFill();
mc.setMask(mask); trace("masked");
var att = _root.attachMovie("noSuchSymbol", "att", 12); trace(att == undefined);
trace(mc.getDepth());
var u = createEmptyMovieClip("unqualified", 20); trace(u._name); trace(_root.unqualified == u);
mc.removeMovieClip(); trace(typeof _root.holder);
duplicateMovieClip(u, "copy", 2); trace(typeof copy);
removeMovieClip(copy); trace(typeof copy);)"},
         Lines({"holder", "true", "true", "movieclip", "40", "30", "15", "50", "child in holder",
                "hello", "masked", "true", "10", "unqualified", "true", "undefined", "movieclip",
                "undefined"}),
         false,
         1,
         Lines({"noSuchSymbol"})},
        {"timeline_control",
         {R"(trace(_currentframe); gotoAndStop(3); trace(_currentframe);
nextFrame(); trace(_currentframe); prevFrame(); prevFrame(); trace(_currentframe);
var target = 5; gotoAndStop(target); trace(_currentframe);
gotoAndStop("noSuchLabel"); trace(_currentframe);
_root.gotoAndStop(2); trace(_root._currentframe);
gotoAndPlay(4); trace(_currentframe); stop(); trace(_totalframes);)"},
         Lines({"1", "3", "4", "2", "5", "5", "2", "4", "5"}),
         false,
         5,
         Lines({"noSuchLabel"})},
        {"play_advances_the_timeline",
         {R"(gotoAndStop(2); play(); var start = _currentframe;
this.onEnterFrame = function () {
  if (_currentframe != start) { stop(); delete this.onEnterFrame; trace("advanced from " + start); trace("#done"); }
};)"},
         Lines({"advanced from 2"}),
         true,
         5},
        {"urls_and_loading_keep_the_script_running",
         {R"(getURL("http://127.0.0.1:9/none.html", "_blank");
var u = "http://127.0.0.1:9/x"; getURL(u, "_self"); getURL(u); getURL(u, "_blank", "POST");
var h = _root.createEmptyMovieClip("h", 1);
loadMovie("missing.swf", h); loadMovie("missing.swf", "h"); loadMovieNum("missing.swf", 3);
unloadMovie(h); unloadMovieNum(3);
trace("after urls");)"},
         Lines({"after urls"})},
        {"load_movie_into_a_clip",
         {R"(var holder = _root.createEmptyMovieClip("holder", 1);
loadMovie("/movie/0.swf", holder);
var id = setInterval(function () {
  if (_root.holder.childFlag) { clearInterval(id); trace("child ran"); trace("#done"); }
}, 50);)"},
         // the child's own closing trace runs inside the parent too
         Lines({"child loaded", "#end", "child ran"}),
         true},
        {"set_interval_and_clear_interval",
         {R"(var n = 0;
var id = setInterval(function () {
  n++; trace("tick " + n);
  if (n == 3) {
    clearInterval(id);
    var later = setInterval(function () { clearInterval(later); trace("n=" + n); trace("#done"); }, 300);
  }
}, 30);)"},
         Lines({"tick 1", "tick 2", "tick 3", "n=3"}),
         true},
        {"on_enter_frame",
         {R"(var frames = 0;
this.onEnterFrame = function () {
  frames++;
  if (frames == 3) {
    delete this.onEnterFrame;
    trace("entered " + frames);
    var wait = setInterval(function () { clearInterval(wait); trace("frames " + frames); trace("#done"); }, 300);
  }
};
var clip = _root.createEmptyMovieClip("ticker", 1);
clip.count = 0;
clip.onEnterFrame = function () { this.count++; if (this.count == 2) { trace(this._name + " " + this.count); delete this.onEnterFrame; } };)"},
         Lines({"ticker 2", "entered 3", "frames 3"}),
         true},
        {"stack_stays_clean_across_switch_and_for_in",
         {R"(function classify(o) {
  var out = "";
  for (var k in o) {
    switch (o[k]) { case 1: out += "one"; break; case 2: continue; default: return "stop:" + k; }
  }
  return out;
}
trace(classify({a: 1})); trace("[" + classify({a: 2}) + "]"); trace(classify({a: 3}));
var sum = 0; for (var i = 0; i < 3; i++) sum += classify({a: 1}).length; trace(sum);
var depth = [1, 2, 3]; trace(depth.length);)"},
         Lines({"one", "[]", "stop:a", "9", "3"})},
        {"many_strings_in_the_constant_pool", {ManyStrings()}, Lines({"s0s100s200", "s0s299"})},
        {"several_files_form_one_program",
         {"trace(twice(21));\nvar fromFirst = \"first\";\n",
          "function twice(n) { return n * 2; }\ntrace(fromFirst + \" then second\");\n"},
         Lines({"42", "first then second"})},
    };
}

// Gives ScriptRun the paths for the sources and movies of the run, which all lie side by side in
// one temporary folder. Nothing but the case name keeps them apart.
class Folder {
public:
    // Returns a std::string because the paths go straight into the compiler's argument list and
    // into the player's jobs.
    std::string File(const std::string& name) const { return folder_ / name; }

private:
    // Held by value, so the folder object lives as long as the ScriptRun that owns it, which is
    // until the static objects are destroyed at the end of the process.
    testsupport::ScopedTempFolder folder_{"actionscript_player"};
};

// Compiles every case and plays them all in one browser, once per test binary.
class ScriptRun {
public:
    // The first call runs the constructor, and with it all compiling and playing; later calls
    // return the stored outcome. So the first test to run takes nearly all the time, and even a
    // run filtered down to one test still plays the whole table. Since it happens on the first
    // call and not at program start, merely listing the tests starts no player.
    static ScriptRun& Get() {
        static ScriptRun run;
        return run;
    }

    // Filled before the constructor body runs, which loops over it. Its positions are shared with
    // compileErrors and results.
    std::vector<ScriptCase> cases = Cases();
    // One entry for each case, where an empty string means it compiled. A failure is kept here and
    // reported by the test of that case, so one bad program does not fail the others.
    std::vector<std::string> compileErrors;
    // In the order of the jobs, or empty when the harness failed as a whole.
    std::vector<player::Result> results;
    // Concerns the run and not a single case: when it is set, each test that gets past its compile
    // check fails with this text.
    std::string harnessError;

private:
    // Writes and compiles the cases one after another, collecting a job for each, and then plays
    // the jobs in a single call. It stores errors and asserts nothing, because it runs inside
    // whichever test happens to come first, and that test would be blamed for a failure in another
    // case.
    ScriptRun() {
        // Has to come before the loop, which assigns by index. The new entries are empty strings
        // and so already say "compiled".
        compileErrors.resize(cases.size());
        std::vector<player::Job> jobs;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const ScriptCase& c = cases[i];
            // The options are the same for all cases except the number of frames. The output path
            // and then the source files are appended below, and the order in which the sources are
            // added is the order of the program.
            std::vector<std::string> args{"--width", "160", "--height", "120",
                                          "--rate",  "20",  "--frames", std::to_string(c.frames)};
            const std::string swf = folder_.File(c.name + ".swf");
            args.insert(args.end(), {"-o", swf});
            // A copy, because the closing trace is added to it while the table entry keeps its own
            // sources.
            std::vector<std::string> sources = c.sources;
            // A separate last file, so it runs after the program's own top-level code without
            // touching its text. If the script stops early, the marker is missing from the traces
            // and the comparison shows it.
            if (!c.async) sources.push_back(std::string("trace(\"") + kEnd + "\");\n");
            for (std::size_t f = 0; f < sources.size(); ++f) {
                const std::string file = folder_.File(c.name + "_" + std::to_string(f) + ".as");
                // Binary mode keeps the line ends as written: "globals_root_and_this" contains
                // \r\n on purpose, and a text stream on Windows would alter them. The stream is a
                // temporary, so the file is flushed and closed at the end of this statement,
                // before the compiler opens it.
                std::ofstream(file, std::ios::binary) << sources[f];
                args.push_back(file);
            }
            std::string output;
            // A compiler that fails without printing anything still needs a text here, since an
            // empty entry would count as success.
            if (player::RunClipCompiler(args, output) != 0) {
                compileErrors[i] = output.empty() ? "pictavo-clipc failed" : output;
            }
            // Queued even when the compile failed. Leaving the job out would shift those after it,
            // and results[i] would no longer belong to cases[i].
            player::Job job;
            job.swf = swf;
            // An upper limit and not a wait, as the marker is expected much earlier. The longest
            // timers add up to little: "set_interval_and_clear_interval" needs three ticks of 30
            // ms and then 300 ms, about 390 ms in all.
            job.timeMs = c.async ? 10000 : 3000;
            // "load_movie_into_a_clip" depends on the two markers being different: the child movie
            // prints "#end" inside the parent, and the parent has to keep running until its own
            // "#done".
            job.untilTrace = c.async ? kDone : kEnd;
            jobs.push_back(std::move(job));
        }
        // Drops whatever was gathered when the harness fails, so that no test judges a partial
        // list.
        if (!player::PlayAll(jobs, results, &harnessError)) results.clear();
    }

    // A member and not a local variable of the constructor, so the folder is not tied to the end
    // of the constructor body.
    Folder folder_;
};

// The parameter is an index and not the case itself, because the test needs it to look into three
// parallel lists.
class ScriptInPlayer : public testing::TestWithParam<std::size_t> {};

// Only reads what the shared run has stored. The assertions go from cause to effect, compiler,
// harness, then player, so a failure names the first thing that went wrong and not a list of
// missing traces.
TEST_P(ScriptInPlayer, TracesWhatTheProgramComputes) {
    ScriptRun& run = ScriptRun::Get();
    const std::size_t i = GetParam();
    const ScriptCase& c = run.cases[i];
    ASSERT_TRUE(run.compileErrors[i].empty()) << run.compileErrors[i];
    ASSERT_TRUE(run.harnessError.empty()) << run.harnessError;
    // Guards the access below: results may be empty, and reading past its end would crash the test
    // binary instead of failing one test.
    ASSERT_LT(i, run.results.size());
    const player::Result& result = run.results[i];
    ASSERT_TRUE(result.ok()) << result.Describe();

    // The markers are added here so the table need not repeat them. For "literals" the 12 listed
    // lines become 13, ending in "#end".
    std::vector<std::string> expected = c.expected;
    expected.push_back(c.async ? kDone : kEnd);
    // EXPECT and not ASSERT, so the player errors below are still reported when the traces differ;
    // they often explain the difference.
    EXPECT_EQ(result.traces, expected) << result.Describe();
    for (const auto& error : result.errors) {
        // For an empty list any_of returns false, so a case that names no allowed errors fails on
        // the first one the player reports.
        const bool allowed = std::any_of(
            c.allowedErrors.begin(), c.allowedErrors.end(),
            [&](const std::string& part) { return error.find(part) != std::string::npos; });
        EXPECT_TRUE(allowed) << "unexpected player error: " << error << "\n" << result.Describe();
    }
}

// Range leaves out its end, so the indices run from 0 to size - 1 and a new table entry becomes a
// test without any change here.
INSTANTIATE_TEST_SUITE_P(Programs, ScriptInPlayer, testing::Range<std::size_t>(0, Cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& param) {
                             // Takes the name from a new table and not from ScriptRun::Get(),
                             // because names are made while the tests are being registered; Get()
                             // would compile and play everything at that point.
                             return Cases()[param.param].name;
                         });

}  // namespace
