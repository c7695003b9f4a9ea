/*
 * Turns a gallery list into the template folder. ReadGallery parses lines separated by '|' into
 * classes and templates; WriteGallery then writes the class index with each class's style sheet
 * and pictures, and for each template two profiles, two page files and a preview. Profile gets its
 * colours and timing from LookOf and its items from Parameters, and prints them through WriteItem,
 * while Preview draws the stage from the same layout rules. A class's position in the list also
 * selects some of its templates' settings, so the order of the class lines matters.
 */
#include "TemplateGallery.h"

#include "Raster.h"
#include "TemplateLayout.h"
#include "image/JpegCodec.h"
#include "platform/AtomicFile.h"
#include "platform/XMLElement.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tplgen {
namespace fs = std::filesystem;

namespace {

// Empty fields are kept: "a||b" gives "a", "" and "b", and an empty line gives one empty part. The
// result therefore has at least one element, which lets ReadGallery look at p[0] without a test.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : line) {
        if (c == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

// stoul accepts an optional 0x prefix and stops at the first character that is not a hex digit.
// With no digit at all it throws, and ReadGallery turns that into an error for the line.
unsigned Hex(const std::string& s) {
    return static_cast<unsigned>(std::stoul(s, nullptr, 16));
}

// ---- Profiles ----

struct Item {
    // Long and Text fill the first three members by position, so name, xml and category must stay
    // first and in this order.
    std::string name, xml;
    unsigned category = 10;
    unsigned style = 7;
    std::string value;
    std::string desc;
    // Nothing escapes this text on output, so it is built with Attr, which also supplies the
    // leading space.
    std::string extra;  // further attributes, written as they are
    std::vector<std::string> list;
    // Nested items, written as children by WriteItem; the title font uses them for its face and
    // size.
    std::vector<Item> subs;
};

struct Category {
    std::string name, xml;
    std::vector<Item> items;
};

struct Group {
    std::string name, xml;
    std::vector<Category> categories;
};

// The leading space lets calls be chained straight after a tag name. The value is escaped here, so
// callers pass it raw; the attribute name goes out unchanged.
std::string Attr(const std::string& name, const std::string& value) {
    return " " + name + "=\"" + XMLEscape(value) + "\"";
}

std::string Indent(int level) {
    return std::string(static_cast<std::size_t>(level) * 4, ' ');
}

// The id is the item's position in its parent's list, so reordering items in Parameters renumbers
// them. An item without choices or subitems closes itself; otherwise the children follow one level
// deeper.
void WriteItem(std::ostringstream& out, const Item& item, int id, int level) {
    out << Indent(level) << "<item" << Attr("id", std::to_string(id))
        << Attr("display_name", item.name) << Attr("xml_name", item.xml)
        << Attr("item_category", std::to_string(item.category))
        << Attr("item_style", std::to_string(item.style)) << Attr("value", item.value);
    // The two count attributes appear only when there are such children, and they come from the
    // same vectors as the loops below, so count and content agree.
    if (!item.list.empty()) out << Attr("value_list_count", std::to_string(item.list.size()));
    out << Attr("desc", item.desc);
    if (!item.subs.empty()) out << Attr("subitem_count", std::to_string(item.subs.size()));
    out << item.extra;
    if (item.list.empty() && item.subs.empty()) {
        out << "/>\n";
        return;
    }
    out << ">\n";
    for (std::size_t i = 0; i < item.list.size(); ++i) {
        out << Indent(level + 1) << "<value_list" << Attr("id", std::to_string(i))
            << Attr("value", item.list[i]) << "/>\n";
    }
    // Subitems count from 0 again, independently of the choices above. The recursion handles a
    // subitem with choices of its own: the title font at level 3 holds the face at level 4, whose
    // choices are at level 5.
    for (std::size_t i = 0; i < item.subs.size(); ++i) {
        WriteItem(out, item.subs[i], static_cast<int>(i), level + 1);
    }
    out << Indent(level) << "</item>\n";
}

// A colour item's value: the system keeps colours as 0x00BBGGRR.
std::string ColorRef(unsigned rgb) {
    char buf[16];
    // Red and blue change places and green stays: 0x3080C0 becomes 0x00c08030. With the prefix and
    // the terminator the text takes 11 of the 16 bytes.
    std::snprintf(buf, sizeof buf, "0x%08x",
                  ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    return buf;
}

// Keeps red first, unlike ColorRef: 0x3080C0 gives 0x3080c0. The background item takes this form,
// while the colour items take the other, so the two are not interchangeable.
std::string RgbText(unsigned rgb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%06x", rgb & 0xFFFFFF);
    return buf;
}

// A whole-number item with its range. The value is not checked against lo and hi, and the range
// lives in extra, so assigning extra on the result would drop it.
Item Long(std::string name, std::string xml, unsigned category, int value, int lo, int hi,
          std::string desc = "") {
    Item i{std::move(name), std::move(xml), category};
    i.value = std::to_string(value);
    i.desc = std::move(desc);
    i.extra = Attr("min_value", std::to_string(lo)) + Attr("max_value", std::to_string(hi));
    return i;
}

// Also serves for numbers written as text, such as the speed. A non-empty list becomes the
// value_list children; extra stays empty, so callers can assign it freely.
Item Text(std::string name, std::string xml, unsigned category, std::string value,
          std::vector<std::string> list = {}, std::string desc = "") {
    Item i{std::move(name), std::move(xml), category};
    i.value = std::move(value);
    i.list = std::move(list);
    i.desc = std::move(desc);
    return i;
}

// The two presets of a template differ in colours, timing and a few switches.
struct Look {
    // LookOf fills this by position, so a new member changes both of its return statements.
    unsigned bg, title, text, accent;
    int showTime, transitionTime;
    std::string name;
};

Look LookOf(const GalleryTemplate& t, bool alt) {
    // The standard look takes the template's colours as they are. The alternate one swaps roles:
    // its background is the accent mixed with black, and its accent is the background mixed with
    // white. It also has a show time of 3 instead of 4 and a transition time of 2 instead of 1.
    if (!alt) return {t.bg, t.title, t.text, t.accent, 4, 1, t.name};
    return {resgen::Mix(t.accent, 0x000000, 0.7),
            resgen::Mix(t.title, 0xFFFFFF, 0.3),
            resgen::Mix(t.text, 0xFFFFFF, 0.3),
            resgen::Mix(t.bg, 0xFFFFFF, 0.35),
            3,
            2,
            t.altName};
}

// The parameters every template has, and the ones its layout and class add, so that the
// gallery as a whole uses every item kind and every special item.
std::vector<Group> Parameters(const GalleryTemplate& t, const Look& look, int classIndex) {
    // Side and frame layouts offer margins to edit; the others get a computed slide size instead,
    // so a profile holds one set or the other.
    const bool margins = t.layout == "side" || t.layout == "frame";
    // Gives 80 x 60 or 64 x 48. Preview repeats the 800 limit and both widths, so a change here
    // has to be made there too.
    const int thumbW = t.width >= 800 ? 80 : 64;
    const int thumbH = thumbW * 3 / 4;

    Category stage{"Stage", "stage", {}};
    stage.items.push_back(Long("Movie width", "width", 9000, t.width, 320, 1600,
                               "Width of the slide show in pixels"));
    stage.items.push_back(Long("Movie height", "height", 9001, t.height, 240, 1200));
    if (margins) {
        stage.items.push_back(Long("Top margin", "marginTop", 9014, 6, 0, 100));
        stage.items.push_back(Long("Left margin", "marginLeft", 9015, 6, 0, 100));
        stage.items.push_back(Long("Bottom margin", "marginBottom", 9016, 6, 0, 100));
        stage.items.push_back(Long("Right margin", "marginRight", 9017, 6, 0, 100));
    } else {
        // Slides as large as the player's photo area, so that they are shown unscaled.
        LayoutOptions o;
        o.layout = t.layout;
        o.thumbW = thumbW;
        o.thumbH = thumbH;
        // Uses the thumbnail size that the Thumbnails category below writes, so the photo area
        // fits the strip the profile describes. Fractions are cut off, which keeps the slide from
        // being larger than the area.
        const Layout L = ComputeLayout(o, t.width, t.height);
        stage.items.push_back(
            Long("Slide width", "photoWidth", 9004, static_cast<int>(L.photo.w), 100, 1600));
        stage.items.push_back(
            Long("Slide height", "photoHeight", 9005, static_cast<int>(L.photo.h), 100, 1200));
    }
    // The width of 10 here and the margin of 6 above reappear in Preview, scaled down; they have
    // to change together for the picture to match the profile.
    if (t.layout == "frame") {
        stage.items.push_back(Long("Frame width", "frameWidth", 9002, 10, 0, 60));
        stage.items.push_back(Long("Frame height", "frameHeight", 9003, 10, 0, 60));
        Item frame = Text("Frame colour", "frameColor", 40, ColorRef(look.accent));
        stage.items.push_back(frame);
    }
    stage.items.push_back(Text("Background colour", "bgColor", 9011, ColorRef(look.bg)));
    Item back = Text("Background", "backImage", 70, RgbText(resgen::Mix(look.bg, 0, 0.2)));
    back.extra =
        Attr("left_button_tips", "Pick a colour") + Attr("right_button_tips", "Pick a picture");
    stage.items.push_back(back);

    Category playback{"Playback", "playback", {}};
    playback.items.push_back(
        Long("Transition time", "transitionTime", 9012, look.transitionTime, 1, 10));
    playback.items.push_back(Long("Show time", "showTime", 9013, look.showTime, 1, 60));
    playback.items.push_back(Text("Play at once", "autoPlay", 1, "true"));
    playback.items.push_back(Text("Repeat", "loop", 2, "true"));
    // Long takes whole numbers only, so this decimal value goes through Text and its range is
    // added by hand.
    Item speed = Text("Speed", "speed", 13, "1.000000");
    speed.extra = Attr("min_value", "0") + Attr("max_value", "4");
    playback.items.push_back(speed);
    // classIndex counts from 0, so this zoom goes to the second class in the gallery list. Moving
    // class lines around hands such settings to another class.
    playback.items.push_back(Text("Zoom", "zoom", 32, classIndex == 1 ? "1.080000" : "1.000000"));
    playback.items.push_back(
        Text("Open links in", "linkTarget", 30, "_blank", {"_blank", "_self", "_parent", "_top"}));
    Item version = Text("Player version", "playerVersion", 10, "1");
    version.style = 0;  // not shown in the editor
    playback.items.push_back(version);

    Category title{"Title", "title", {}};
    title.items.push_back(Text("Album title", "albumTitle", 9010, t.albumTitle));
    // The font itself has no value; the face and the size are its two subitems. The size follows
    // the stage height: 480 pixels give 24.
    Item font = Text("Title font", "titleFont", 10, "");
    font.subs.push_back(Text("Face", "font", 10, t.font, {"_sans", "_serif", "_typewriter"}));
    font.subs.push_back(Long("Size", "titleSize", 11, t.height / 20, 8, 72));
    title.items.push_back(font);
    title.items.push_back(Text("Title colour", "titleColor", 40, ColorRef(look.title)));
    title.items.push_back(Long("Band opacity", "titleAlpha", 31, 55, 0, 100));
    // Holds the look's name, so the standard and alternate profiles differ here as well.
    title.items.push_back(Text("Tagline", "tagline", 1000, look.name));

    Category captions{"Captions", "captions", {}};
    captions.items.push_back(Text("Text colour", "textColor", 40, ColorRef(look.text)));
    captions.items.push_back(Text("Accent colour", "accentColor", 40, ColorRef(look.accent)));
    // A choice among the alignments the player knows, not typed.
    Item align =
        Text("Caption alignment", "captionAlign", 30, "center", {"left", "center", "right"});
    align.style = 3;
    captions.items.push_back(align);
    captions.items.push_back(Text("Counter", "counterFormat", 5003, "%1 / %2"));
    captions.items.push_back(Text("While loading", "loadingText", 5000, "Loading..."));
    captions.items.push_back(Text("At the end", "endText", 5001, "The End"));
    captions.items.push_back(Text("Reserved", "reserved", 5002, ""));
    captions.items.push_back(Text("Date", "dateText", 5004, ""));
    captions.items.push_back(Text("Author", "authorText", 5005, ""));
    captions.items.push_back(Text("Credit", "credit", 1001, "Pictavo"));
    captions.items.push_back(Text("Hint", "hint", 1002, "Click a picture to open its link"));
    captions.items.push_back(Text("Footer", "footer", 51, ""));
    captions.items.push_back(Text("Button shape", "buttonShape", 80,
                                  classIndex == 1 ? "square" : "round", {"round", "square"}));
    captions.items.push_back(Text("Show controls", "showControls", 1, "true"));

    Category thumbs{"Thumbnails", "thumbs", {}};
    thumbs.items.push_back(Text("Thumbnails", "thumbnails", 9009, "true"));
    thumbs.items.push_back(Long("Thumbnail width", "thumbWidth", 9006, thumbW, 32, 200));
    thumbs.items.push_back(Long("Thumbnail height", "thumbHeight", 9007, thumbH, 24, 200));
    thumbs.items.push_back(Long("Spacing", "thumbGap", 12, 6, 0, 40));
    // The third class gets rounded corners; elsewhere the item is present with 0.
    thumbs.items.push_back(
        Long("Corner radius", "cornerRadius", 20, classIndex == 2 ? 8 : 0, 0, 30));

    Category pictures{"Pictures", "pictures", {}};
    // The name has to match what WritePictures saves for this class, and the path base is the
    // folder WriteGallery passes to it.
    Item logo = Text("Logo", "logo", 52, "badge_" + t.classFolder + ".jpg");
    logo.extra = Attr("path_base", "template/common/pictures");
    pictures.items.push_back(logo);
    if (classIndex == 1) {
        Item stamp = Text("Stamp", "stamp", 50, "stamp_" + t.classFolder + ".jpg");
        stamp.extra = Attr("path_base", "template/common/pictures");
        pictures.items.push_back(stamp);
    }
    if (classIndex == 2) {
        // The length of the id picks one of three clips, numbered 183 to 185. An id of five
        // characters leaves 2, so it gets DECORATE_185.swf, and ids of equal length share a clip.
        Item overlay = Text("Decoration", "overlay", 53,
                            "DECORATE_18" + std::to_string(3 + (t.id.size() % 3)) + ".swf");
        overlay.extra = Attr("def_ext", "swf") + Attr("path_base", "clips");
        pictures.items.push_back(overlay);
    }

    Category sound{"Music", "sound", {}};
    sound.items.push_back(Text("Music", "music", 9008, "Background Music"));

    // The order here sets the ids of groups and categories in the profile.
    return {Group{"Show", "show", {stage, playback}},
            Group{"Look", "look", {title, captions, thumbs, pictures, sound}}};
}

std::string Profile(const GalleryTemplate& t, bool alt, int classIndex) {
    const Look look = LookOf(t, alt);
    const std::vector<Group> groups = Parameters(t, look, classIndex);
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
    // The folder and file names depend on the id alone, so both profiles of a template point at
    // the same preview and pages and differ only in what LookOf supplies.
    out << "<flash_template_parameters_profile" << Attr("display_name", look.name)
        << Attr("xml_name", "player") << Attr("item_category", "0") << Attr("item_style", "3")
        << Attr("preview", "preview.png") << Attr("folder", t.id) << Attr("swf_file", t.id + ".swf")
        << Attr("xml_config_file", "slides.xml") << Attr("swf_path_base", "template/players")
        << Attr("group_all_count", std::to_string(groups.size())) << ">\n";
    // The file count is typed in by hand and must equal the number of fixed_file elements below.
    // The path base for about.htt is the template's own folder, where WriteGallery copies that
    // page.
    out << Indent(1) << "<fixed_parameters" << Attr("fixed_file_count", "2")
        << Attr("htt_file", "index.htt") << Attr("html_file", "index.html")
        << Attr("output_res_folder", "res") << Attr("aux_htt_file", "about.htt")
        << Attr("aux_htt_path_base", "template/preset/" + t.classFolder + "/" + t.id)
        << Attr("aux_html_file", "about.html") << ">\n";
    // WriteGallery copies the class's style sheet to this path, and WritePictures saves the paper
    // texture named in the next element.
    out << Indent(2) << "<fixed_file" << Attr("id", "0")
        << Attr("file_base", "template/common/" + t.classFolder + "/styles.css") << "/>\n";
    out << Indent(2) << "<fixed_file" << Attr("id", "1")
        << Attr("file_base", "template/common/pictures/paper_" + t.classFolder + ".jpg") << "/>\n";
    out << Indent(1) << "</fixed_parameters>\n";
    // Groups are at level 1, categories at 2 and items at 3. Each level numbers its children from
    // 0 and takes its count from the vector it walks.
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        out << Indent(1) << "<group" << Attr("id", std::to_string(g))
            << Attr("display_name", group.name) << Attr("xml_name", group.xml)
            << Attr("item_category", "0") << Attr("item_style", "3")
            << Attr("category_count", std::to_string(group.categories.size())) << ">\n";
        for (std::size_t c = 0; c < group.categories.size(); ++c) {
            const Category& cat = group.categories[c];
            out << Indent(2) << "<category" << Attr("id", std::to_string(c))
                << Attr("display_name", cat.name) << Attr("xml_name", cat.xml)
                << Attr("item_category", "0") << Attr("item_style", "3")
                << Attr("item_count", std::to_string(cat.items.size())) << ">\n";
            for (std::size_t i = 0; i < cat.items.size(); ++i) {
                WriteItem(out, cat.items[i], static_cast<int>(i), 3);
            }
            out << Indent(2) << "</category>\n";
        }
        out << Indent(1) << "</group>\n";
    }
    out << "</flash_template_parameters_profile>\n";
    return out.str();
}

// ---- Pictures ----

// The preview: the stage drawn by the player's layout rules, scaled to 200 x 150.
resgen::Raster Preview(const GalleryTemplate& t) {
    const double sw = 200, sh = 150;
    // The scale comes from the width alone, while the drawing is 150 high whatever the stage's
    // height. A stage 640 wide gives 0.3125, which makes its 64 pixel thumbnails 20 wide.
    const double k = sw / t.width;
    LayoutOptions o;
    o.layout = t.layout;
    o.thumbW = (t.width >= 800 ? 80 : 64) * k;
    o.thumbH = o.thumbW * 3 / 4;
    if (t.layout == "frame") o.frameW = o.frameH = 10 * k;
    if (t.layout == "side" || t.layout == "frame") o.mTop = o.mLeft = o.mBottom = o.mRight = 6 * k;
    const Layout L = ComputeLayout(o, sw, sh);
    resgen::Raster r(static_cast<int>(sw), static_cast<int>(sh), t.bg);
    // The whole outer rectangle is filled with the accent; the photo drawn next covers the middle
    // and leaves the rest as the frame.
    if (L.framed) r.FillRect(L.outer.x, L.outer.y, L.outer.w, L.outer.h, t.accent);
    const resgen::Raster sample =
        resgen::SampleLandscape(static_cast<int>(L.photo.w), static_cast<int>(L.photo.h));
    for (int y = 0; y < sample.Height(); ++y) {
        for (int x = 0; x < sample.Width(); ++x) {
            r.Set(static_cast<int>(L.photo.x) + x, static_cast<int>(L.photo.y) + y,
                  sample.At(x, y));
        }
    }
    // The same 55 percent as the Band opacity item in Parameters. The bands are painted after the
    // photo, so they darken it wherever they overlap.
    const double band = L.band ? 0.55 : 0.0;
    if (L.title.h > 0) {
        if (band > 0) r.FillRect(L.title.x, L.title.y, L.title.w, L.title.h, 0, band);
        // A plain bar stands for the title text. It starts 30 percent in and is 40 percent wide,
        // which centres it; the caption bar further down is centred in the same way.
        r.FillRect(L.title.x + L.title.w * 0.3, L.title.y + L.title.h * 0.35, L.title.w * 0.4,
                   L.title.h * 0.3, t.title);
    }
    if (band > 0) {
        r.FillRect(L.strip.x, L.strip.y, L.strip.w, L.strip.h, 0, band);
        r.FillRect(L.controls.x, L.controls.y, L.controls.w, L.controls.h, 0, band);
    }
    r.FillRect(L.caption.x + L.caption.w * 0.35, L.caption.y + L.caption.h * 0.4, L.caption.w * 0.3,
               L.caption.h * 0.25, t.text);
    for (int i = 0; i < 8; ++i) {
        // Thumbnails advance along the strip, downwards in a vertical layout and to the right
        // otherwise. At most eight are drawn, and the loop ends at the first one that would stick
        // out of the strip.
        const double step = (L.vertical ? o.thumbH : o.thumbW) + L.gap;
        const double x = L.strip.x + L.gap + (L.vertical ? 0 : i * step);
        const double y = L.strip.y + L.gap + (L.vertical ? i * step : 0);
        if (x + o.thumbW > L.strip.x + L.strip.w || y + o.thumbH > L.strip.y + L.strip.h) break;
        r.FillRect(x, y, o.thumbW, o.thumbH, i % 2 ? 0x5FA8E8 : 0xF4A040);
        // The first thumbnail gets an outline one pixel outside its edge, in the title colour.
        if (i == 0) r.FrameRect(x - 1, y - 1, o.thumbW + 2, o.thumbH + 2, 1, t.title);
    }
    // Three round buttons centred in the controls area. Their centres are 1.4 diameters apart, so
    // a height of 20 gives circles 14 wide with gaps of 5.6.
    const double s = L.controls.h * 0.7;
    for (int b = -1; b <= 1; ++b) {
        r.FillCircle(L.controls.x + L.controls.w / 2 + b * s * 1.4, L.controls.y + L.controls.h / 2,
                     s / 2, t.accent);
    }
    return r;
}

bool WriteJpeg(const resgen::Raster& r, const std::string& path, std::string& error) {
    image::Image img(r.Width(), r.Height());
    for (int y = 0; y < r.Height(); ++y) {
        for (int x = 0; x < r.Width(); ++x) {
            const resgen::Rgb c = r.At(x, y);
            img.SetPixel(
                x, y,
                image::Rgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                           static_cast<std::uint8_t>(c)});
        }
    }
    return image::SaveJpeg(img, path, 90, error);
}

// A small emblem for the logo item, a stamp for the file item and a paper texture that every
// template ships as a fixed file.
bool WritePictures(const GalleryClass& cls, unsigned accent, unsigned title,
                   const std::string& folder, std::string& error) {
    resgen::Raster badge(48, 48, accent);
    badge.FillCircle(24, 24, 20, title);
    badge.FillStar(24, 24, 14, accent);
    resgen::Raster stamp(64, 32, title);
    stamp.FrameRect(2, 2, 60, 28, 3, accent);
    stamp.FillRect(10, 13, 44, 6, accent);
    resgen::Raster paper(64, 64, resgen::Mix(accent, 0xFFFFFF, 0.85));
    // Lines at rows 0, 8 and so on up to 56. As 64 is a multiple of 8, the spacing stays even when
    // the texture is repeated downwards.
    for (int i = 0; i < 64; i += 8) paper.FillRect(0, i, 64, 1, resgen::Mix(accent, 0xFFFFFF, 0.6));
    // The chain stops at the first failure, so error keeps that file's message. Parameters and
    // Profile build the same three file names.
    return WriteJpeg(badge, folder + "/badge_" + cls.folder + ".jpg", error) &&
           WriteJpeg(stamp, folder + "/stamp_" + cls.folder + ".jpg", error) &&
           WriteJpeg(paper, folder + "/paper_" + cls.folder + ".jpg", error);
}

// Holds the whole file in memory, and leaves the target alone when the source can't be read.
bool Copy(const std::string& from, const std::string& to, std::string& error) {
    std::string bytes;
    return platform::ReadWholeFile(from, bytes, &error) &&
           platform::WriteFileAtomically(to, bytes, &error);
}

}  // namespace

// Appends to the gallery it is given. On a bad line it returns false, and entries from the earlier
// lines stay in it.
bool ReadGallery(const std::string& path, Gallery& gallery, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and '#' lines are skipped, so the number in a message matches the
        // line in the file.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> p = Split(line);
        try {
            // The field counts include the leading keyword. Since Split has no escape for '|', a
            // title containing one gives too many fields and the line is refused.
            if (p[0] == "class" && p.size() == 3) {
                gallery.classes.push_back({p[1], p[2]});
            } else if (p[0] == "template" && p.size() == 14) {
                GalleryTemplate t;
                t.id = p[1];
                t.classFolder = p[2];
                t.name = p[3];
                t.layout = p[4];
                // stoi throws on text that doesn't start with a number and on values too large for
                // an int; both end in the handler below.
                t.width = std::stoi(p[5]);
                t.height = std::stoi(p[6]);
                t.bg = Hex(p[7]);
                t.title = Hex(p[8]);
                t.text = Hex(p[9]);
                t.accent = Hex(p[10]);
                t.font = p[11];
                t.albumTitle = p[12];
                t.altName = p[13];
                gallery.templates.push_back(t);
            } else {
                // Shares the handler with the number parsers, so a wrong keyword, a wrong field
                // count and a bad number give the same message.
                throw std::invalid_argument("fields");
            }
        } catch (const std::exception&) {
            error = path + ":" + std::to_string(number) + ": not a class or template line";
            return false;
        }
    }
    return true;
}

// Stops at the first failure and leaves what it has already written in place. Classes come first,
// because the profiles refer to their style sheets and pictures.
bool WriteGallery(const Gallery& gallery, const std::string& pagesFolder,
                  const std::string& dataFolder, std::string& error) {
    const std::string base = dataFolder + "/template";
    std::error_code ec;
    fs::create_directories(base + "/common/pictures", ec);

    std::ostringstream list;
    list << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
    list << "<falsh_template_class" << Attr("class_count", std::to_string(gallery.classes.size()))
         << ">\n";
    for (std::size_t c = 0; c < gallery.classes.size(); ++c) {
        const GalleryClass& cls = gallery.classes[c];
        list << Indent(1) << "<template_class" << Attr("id", std::to_string(c))
             << Attr("folder", cls.folder) << Attr("display_name", cls.name) << "/>\n";
        // With an error code passed in, create_directories does not throw, and an existing folder
        // is no error.
        fs::create_directories(base + "/common/" + cls.folder, ec);
        if (!Copy(pagesFolder + "/" + cls.folder + ".css",
                  base + "/common/" + cls.folder + "/styles.css", error)) {
            return false;
        }
        // A class without templates keeps these two colours. Otherwise the first of its templates
        // in file order decides, since the loop below stops there.
        unsigned accent = 0x3080C0, title = 0xFFFFFF;
        for (const auto& t : gallery.templates) {
            if (t.classFolder == cls.folder) {
                accent = t.accent;
                title = t.title;
                break;
            }
        }
        if (!WritePictures(cls, accent, title, base + "/common/pictures", error)) return false;
    }
    list << "</falsh_template_class>\n";
    // The index is saved once the files of all classes are in place, so a missing style sheet ends
    // the run before it is replaced.
    if (!platform::WriteFileAtomically(base + "/template_preset_class.xml", list.str(), &error)) {
        return false;
    }

    for (const GalleryTemplate& t : gallery.templates) {
        // -1 marks a class not found yet. The loop runs to the end, so if two classes share a
        // folder the later position counts.
        int classIndex = -1;
        for (std::size_t c = 0; c < gallery.classes.size(); ++c) {
            if (gallery.classes[c].folder == t.classFolder) classIndex = static_cast<int>(c);
        }
        // ReadGallery doesn't compare templates with classes, so an unknown folder name comes to
        // light here, after the class files and any earlier templates have been written.
        if (classIndex < 0) {
            error = "template " + t.id + " names no listed class";
            return false;
        }
        const std::string classDir = base + "/preset/" + t.classFolder;
        const std::string own = classDir + "/" + t.id;
        fs::create_directories(own, ec);
        // The two profiles go beside the template's folder, and the pages and preview go inside
        // it. The main page comes from the class's own .htt file, while about.htt is the same for
        // every template.
        if (!platform::WriteFileAtomically(classDir + "/" + t.id + ".xml",
                                           Profile(t, false, classIndex), &error) ||
            !platform::WriteFileAtomically(classDir + "/" + t.id + "_alt.xml",
                                           Profile(t, true, classIndex), &error) ||
            !Copy(pagesFolder + "/" + t.classFolder + ".htt", own + "/index.htt", error) ||
            !Copy(pagesFolder + "/about.htt", own + "/about.htt", error) ||
            !Preview(t).WritePng(own + "/preview.png", error)) {
            return false;
        }
    }
    return true;
}

}  // namespace tplgen
