/*
 * Reads the theme table, a text file with one theme per line in 13 fields separated by "|". Each
 * line is split, its fields are converted and checked against the lists of known words, and the
 * finished entry is appended to the result. Reading stops at the first bad line with a message
 * giving path and line number.
 */
#include "ThemeTable.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace resgen {

namespace {

// These lists decide which words reach the drawing code, which compares them as strings. A word
// added only here passes the check but gets the default layout or no ornament.
const std::set<std::string> kLayouts = {"full", "framed", "strip_bottom", "strip_right",
                                        "grid", "book",   "film",         "card"};
const std::set<std::string> kOrnaments = {
    "none",   "corners", "stamp", "lines",  "dots",  "pixels",  "holes",
    "hearts", "stars",   "snow",  "leaves", "balls", "flowers", "sun",
    "bells",  "eggs",    "trees", "clouds", "rings", "caps",    "halo"};
const std::set<std::string> kButtons = {"round", "square", "tab", "plain"};

std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    // getline yields no empty part after a final separator: "a||b" gives three parts but "a|b|"
    // just two. A line whose last field is empty is therefore refused as too short.
    while (std::getline(in, part, sep)) {
        parts.push_back(part);
    }
    return parts;
}

bool ParseColour(const std::string& s, Rgb& out) {
    // Checking length and digits first means stoul can't throw, and keeps out forms it would
    // accept, such as a sign or 0x. The cast is needed because isxdigit is undefined for negative
    // char values.
    if (s.size() != 6 || !std::all_of(s.begin(), s.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        return false;
    }
    out = static_cast<Rgb>(std::stoul(s, nullptr, 16));
    return true;
}

bool ParseFixed(const std::string& s, ThemeEntry& e) {
    if (s == "-") {
        return true;
    }
    int n = 0;
    // %n stores how many characters were read and isn't counted in the result, so success is 4.
    // Comparing n with the length refuses trailing text: "640x480:320x240" must give 15.
    if (std::sscanf(s.c_str(), "%dx%d:%dx%d%n", &e.width, &e.height, &e.photoWidth, &e.photoHeight,
                    &n) != 4 ||
        static_cast<std::size_t>(n) != s.size() || e.width <= 0 || e.height <= 0 ||
        e.photoWidth <= 0 || e.photoHeight <= 0) {
        return false;
    }
    e.fixedSize = true;
    return true;
}

}  // namespace

bool ReadThemeTable(const std::string& path, std::vector<ThemeEntry>& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string where = path + ":" + std::to_string(lineNo) + ": ";
        if (line.empty() || line[0] == '#') {
            continue;
        }
        ThemeEntry e;
        if (line[0] == '+') {
            e.inCatalogue = false;
            // The mark has to go before the split, or it would become part of the first field.
            line.erase(0, 1);
        }
        const auto f = Split(line, '|');
        if (f.size() != 13) {
            error = where + "expected 13 fields, found " + std::to_string(f.size());
            return false;
        }
        try {
            // stoi throws when there is no number or it doesn't fit an int; both end as the same
            // message.
            e.frameId = std::stoi(f[0]);
        } catch (const std::exception&) {
            error = where + "bad clip id";
            return false;
        }
        e.name = f[1];
        e.layout = f[2];
        e.ornament = f[8];
        e.buttons = f[9];
        e.description = f[12];
        if (!ParseColour(f[3], e.background) || !ParseColour(f[4], e.background2) ||
            !ParseColour(f[5], e.frame) || !ParseColour(f[6], e.accent) ||
            !ParseColour(f[7], e.text)) {
            error = where + "colours are six hexadecimal digits";
            return false;
        }
        if (kLayouts.count(e.layout) == 0 || kOrnaments.count(e.ornament) == 0 ||
            kButtons.count(e.buttons) == 0) {
            error = where + "unknown layout, ornament or button style";
            return false;
        }
        if (f[10] != "yes" && f[10] != "no") {
            error = where + "thumbnail strip is yes or no";
            return false;
        }
        e.thumbnails = f[10] == "yes";
        if (!ParseFixed(f[11], e)) {
            error = where + "fixed size is - or WxH:PWxPH";
            return false;
        }
        // Entries are added to whatever out already holds, and those before a bad line stay there
        // when the function returns false.
        out.push_back(e);
    }
    return true;
}

}  // namespace resgen
