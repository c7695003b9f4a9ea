/*
 * Gives template items their kind-specific behaviour: number limits, button tips, backgrounds,
 * file choices and music names. CreateTemplateItem picks the class from the category, ReadProfile
 * then loads the shared fields followed by the special ones, and WriteFlashAttribute finally hands
 * the value to the player. Items that name files check them against a filter string, when saved
 * values are read and again when the attribute is written. Chosen pictures and template files are
 * copied or converted into the resource folder on the way, so writing attributes also changes the
 * disk.
 */
#include "document/template/ThemeTemplateItemKinds.h"

#include "document/template/TemplatePaths.h"
#include "platform/XMLElement.h"
#include "platform/XMLReader.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstring>
#include <filesystem>

// Filters alternate a label and its patterns, separated by '|'. FilterExtensions depends on this
// order, so a new entry must be added as a pair.
const char* const kTemplateAllFormatsFilter =
    "All Supported Formats(*.jpg;*.jpeg;*.gif;*.png;*.swf)|*.jpg;*.jpeg;*.gif;*.png;*.swf|"
    "JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|GIF (*.gif)|*.gif|PNG (*.png)|*.png|Flash (*.swf)|*.swf||";
const char* const kTemplateImageFilter =
    "All Supported Formats(*.jpg;*.jpeg;*.gif;*.png)|*.jpg;*.jpeg;*.gif;*.png|"
    "JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|GIF (*.gif)|*.gif|PNG (*.png)|*.png||";
const char* const kTemplateSwfFilter = "All Supported Formats(*.swf)|*.swf||";
// The mixed case of the patterns does not matter, since FilterExtensions lowers them. Formats
// listed here but not in kTemplateImageFilter go through the picture writer.
const char* const kTemplateBackgroundFilter =
    "All Supported Formats(*.jpg;*.jpeg;*.tif;*.tiff;*.bmp;*.pcx;*.png;*.gif)|"
    "*.jpg;*.jpeg;*.tif;*.TIFF;*.BMP;*.PCX;*.PNG;*.gif|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|"
    "TIFF(*.tif;*.tiff)|*.tif;*.tiff|Bitmap(*.bmp)|*.bmp|PNG (*.png)|*.png|GIF(*.gif)||";

namespace {

// Changes only A to Z, so the bytes of UTF-8 characters and the current locale play no part.
std::string ToLowerAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string Slashed(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// stat follows links, so a link to a regular file counts as one.
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// True for folders as well, which lets the background item tell a missing path from one that is no
// file.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The extensions must already be lower case, while the path may have any case: "a.b.JPG" is tested
// as "jpg". A name without a dot passes only if the list holds "*".
bool ExtensionIn(const std::string& path, const std::vector<std::string>& exts) {
    if (std::find(exts.begin(), exts.end(), "*") != exts.end()) return true;
    const std::string name = FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string ext = ToLowerAscii(name.substr(dot + 1));
    return std::find(exts.begin(), exts.end(), ext) != exts.end();
}

// Copies a chosen file into the resource folder under its own name; failures are not
// reported, the configuration names the file all the same.
void CopyIntoResources(const std::string& source, const std::string& resourceFolder,
                       const std::string& name, bool userChosen) {
    if (resourceFolder.empty()) return;
    // A file the template names through a link must not bring in what lies outside the
    // template; a file the user chose is taken as the user chose it.
    CopyFileIntoFolder(source, resourceFolder, name, userChosen);
}

// Makes a relative prefix to which a file name can be appended directly: "\res\img" becomes
// "res/img/".
std::string ResourceFolderPrefix(std::string name) {
    name = Slashed(name);
    while (!name.empty() && name.front() == '/') name.erase(name.begin());
    if (name.empty() || name.back() != '/') name += '/';
    return name;
}

}  // namespace

// "JPEG (*.jpg)|*.jpg;*.jpeg||" splits into the fields 0 to 3. Field 1 yields "jpg" and "jpeg",
// the label in field 0 is skipped, and the empty field 3 yields nothing. An extension that occurs
// in several fields is listed more than once.
std::vector<std::string> FilterExtensions(const std::string& filter) {
    std::vector<std::string> exts;
    std::size_t start = 0;
    int field = 0;
    while (start <= filter.size()) {
        std::size_t bar = filter.find('|', start);
        std::string part =
            filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        // Odd fields hold the patterns, even ones the labels.
        if (field % 2 == 1) {
            std::size_t p = 0;
            while (p <= part.size()) {
                std::size_t semi = part.find(';', p);
                std::string pattern =
                    part.substr(p, semi == std::string::npos ? std::string::npos : semi - p);
                // Both spellings become the "*" that ExtensionIn takes as a match for any name.
                if (pattern == "*" || pattern == "*.*") {
                    exts.push_back("*");
                } else if (pattern.size() > 2 && pattern[0] == '*' && pattern[1] == '.') {
                    exts.push_back(ToLowerAscii(pattern.substr(2)));
                }
                if (semi == std::string::npos) break;
                p = semi + 1;
            }
        }
        if (bar == std::string::npos) break;
        start = bar + 1;
        ++field;
    }
    return exts;
}

// ---- Long ------------------------------------------------------------------------------------

void CThemeTemplateItemLong::Reset() {
    // Runs from inside the base ReadProfile through the virtual call, so these limits are the
    // starting point for what the profile says.
    CThemeTemplateItem::Reset();
    min_value = 0;
    max_value = 1000;
    has_range = false;
}

// The base call comes first because it resets the limits. A profile with only min_value="5" sets
// the lower limit to 5, but has_range stays false, since that needs both attributes.
bool CThemeTemplateItemLong::ReadProfile(const CXMLReader& reader, const std::string& xpath) {
    CThemeTemplateItem::ReadProfile(reader, xpath);
    int lo = min_value;
    int hi = max_value;
    const bool haveMin = reader.GetAttributeInt(xpath, "min_value", lo) == 0;
    const bool haveMax = reader.GetAttributeInt(xpath, "max_value", hi) == 0;
    min_value = lo;
    max_value = hi;
    has_range = haveMin && haveMax;
    return true;
}

// Returns true even when the profile gave no limits; the number is then the one set by Reset. The
// radix is not used.
bool CThemeTemplateItemLong::GetMinLong(long& out, int) const {
    out = min_value;
    return true;
}

bool CThemeTemplateItemLong::GetMaxLong(long& out, int) const {
    out = max_value;
    return true;
}

bool CThemeTemplateItemLong::WriteProfileExtra(CXMLElement& element) const {
    element.AddIntAttribute("min_value", min_value);
    element.AddIntAttribute("max_value", max_value);
    return true;
}

// ---- Two buttons and background --------------------------------------------------------------

void CThemeTemplateItemTwoButtons::Reset() {
    CThemeTemplateItem::Reset();
    left_button_tips.clear();
    right_button_tips.clear();
}

// The tips are read after the base call, which clears them through Reset.
bool CThemeTemplateItemTwoButtons::ReadProfile(const CXMLReader& reader, const std::string& xpath) {
    CThemeTemplateItem::ReadProfile(reader, xpath);
    reader.GetAttribute(xpath, "left_button_tips", left_button_tips);
    reader.GetAttribute(xpath, "right_button_tips", right_button_tips);
    return true;
}

bool CThemeTemplateItemTwoButtons::WriteProfileExtra(CXMLElement& element) const {
    if (!left_button_tips.empty()) element.AddAttribute("left_button_tips", left_button_tips);
    if (!right_button_tips.empty()) element.AddAttribute("right_button_tips", right_button_tips);
    return true;
}

// A profile without a tip leaves the field empty, and the standard text is supplied here rather
// than stored, so it is not written back into the profile.
std::string CThemeTemplateItemBackground::GetLeftButtonTips() const {
    return left_button_tips.empty() ? "Select backgroud color" : left_button_tips;
}

std::string CThemeTemplateItemBackground::GetRightButtonTips() const {
    return right_button_tips.empty() ? "Select backgroud image" : right_button_tips;
}

// The base stores the new value first and it is judged afterwards, so the old one is kept for
// going back. "/p/a.txt" is undone, "/p/a.bmp" stays, and text that does not start with '/' passes
// as a colour.
void CThemeTemplateItemBackground::ReadValues(const CXMLReader& reader, const std::string& xpath) {
    const TemplateValue before = value;
    CThemeTemplateItem::ReadValues(reader, xpath);
    // A project may name a colour or an image, nothing else.
    const std::string text = GetValueText();
    if (!text.empty() && text.front() == '/' &&
        !ExtensionIn(text, FilterExtensions(kTemplateBackgroundFilter))) {
        value = before;
    }
}

// A value takes one of three ways: colour text is written as it is, a format the player loads is
// copied, and the other background formats are converted. When a picture fails, the attribute is
// missing altogether and the reason goes to context.problems, if that is set.
void CThemeTemplateItemBackground::WriteFlashAttribute(CXMLElement& element,
                                                       const TemplateFlashContext& context) {
    if (!sub_items_.empty()) {
        for (auto& item : sub_items_) item->WriteFlashAttribute(element, context);
        return;
    }
    if (xml_name.empty() || !XMLIsValidName(xml_name)) return;
    const std::string text = GetValueText();
    const std::string& path = text;
    // Only an absolute path can name a file; anything else is a colour text.
    if (path.empty() || path.front() != '/') {
        element.AddAttribute(xml_name, text);
        return;
    }
    // Returns nothing, so "return leftOut(...)" both reports the reason and ends the function
    // before an attribute is added.
    auto leftOut = [&](const std::string& why) {
        if (context.problems) {
            context.problems->push_back("The background picture " + path + " was left out: " + why);
        }
    };
    if (!Exists(path)) return leftOut("it cannot be found.");
    if (!IsRegularFile(path)) return leftOut("it is not a file.");
    if (ExtensionIn(path, FilterExtensions(kTemplateImageFilter))) {
        const std::string name = FileNameOf(path);
        std::string error;
        // Without a resource folder nothing is copied, yet the attribute still names the picture.
        // The attribute holds the bare file name, while file selectors put the folder name in
        // front.
        if (!context.resourceFolder.empty() &&
            !CopyFileIntoFolder(path, context.resourceFolder, name, true, &error)) {
            return leftOut(error);
        }
        element.AddAttribute(xml_name, name);
        return;
    }
    // Refuses other kinds, such as .txt, before the picture writer sees them.
    if (!ExtensionIn(path, FilterExtensions(kTemplateBackgroundFilter))) {
        return leftOut("the show cannot use pictures of this kind.");
    }
    // TIFF, BMP and PCX are offered for backgrounds, but the player loads none of them.
    std::string error = "the show cannot use pictures of this kind.";
    // An unset writer gives an empty name, and the error text prepared above then serves as the
    // reason.
    const std::string name =
        context.writePicture ? context.writePicture(path, context.resourceFolder, error) : "";
    if (name.empty()) return leftOut(error);
    element.AddAttribute(xml_name, name);
}

// ---- File selectors --------------------------------------------------------------------------

CThemeTemplateItemFileSelector::CThemeTemplateItemFileSelector()
    : type_filter(kTemplateAllFormatsFilter) {}

// The base constructor has set the filter for all formats, so it is replaced in the body.
CThemeTemplateItemImageSelector::CThemeTemplateItemImageSelector() {
    type_filter = kTemplateImageFilter;
}

CThemeTemplateItemSwfSelector::CThemeTemplateItemSwfSelector() {
    type_filter = kTemplateSwfFilter;
    def_ext = "swf";
}

// Clearing copied_last_ makes the next write copy its file again.
void CThemeTemplateItemFileSelector::Reset() {
    CThemeTemplateItem::Reset();
    type_filter = kTemplateAllFormatsFilter;
    def_ext.clear();
    path_base.clear();
    copied_last_.clear();
}

// The base version puts back the filter for all formats, so the narrower one has to be set after
// that call. The base ReadProfile reaches this override, which is how an image item keeps its own
// filter when the profile names none.
void CThemeTemplateItemImageSelector::Reset() {
    CThemeTemplateItemFileSelector::Reset();
    type_filter = kTemplateImageFilter;
    def_ext.clear();
}

// Follows the same order as the image selector: the base call clears def_ext, so "swf" is set
// after it.
void CThemeTemplateItemSwfSelector::Reset() {
    CThemeTemplateItemFileSelector::Reset();
    type_filter = kTemplateSwfFilter;
    def_ext = "swf";
}

namespace {

// path_base names a folder below the program folder: cleaned, and never leaving it.
std::string CleanPathBase(std::string base) {
    // A base that CleanRelativePath refuses becomes empty, and relative values are then resolved
    // without a subfolder.
    SanitizePath(base, '-');
    return CleanRelativePath(base).value_or(std::string());
}

}  // namespace

// The filter is read into a local string so that an empty attribute does not replace the one Reset
// has set for this class.
bool CThemeTemplateItemFileSelector::ReadProfile(const CXMLReader& reader,
                                                 const std::string& xpath) {
    CThemeTemplateItem::ReadProfile(reader, xpath);
    std::string filter;
    reader.GetAttribute(xpath, "type_filter", filter);
    if (!filter.empty()) type_filter = filter;
    reader.GetAttribute(xpath, "def_ext", def_ext);
    reader.GetAttribute(xpath, "path_base", path_base);
    path_base = CleanPathBase(path_base);
    return true;
}

bool CThemeTemplateItemFileSelector::WriteProfileExtra(CXMLElement& element) const {
    if (!def_ext.empty()) element.AddAttribute("def_ext", def_ext);
    if (!type_filter.empty()) element.AddAttribute("type_filter", type_filter);
    // Cleaned again at the point of use, so that a path_base set by other means than ReadProfile
    // obeys the same rule.
    const std::string base = CleanPathBase(path_base);
    if (!base.empty()) element.AddAttribute("path_base", base);
    return true;
}

// A filter from which no extension can be taken accepts every file.
bool CThemeTemplateItemFileSelector::AcceptsFile(const std::string& path) const {
    std::vector<std::string> exts = FilterExtensions(type_filter);
    return exts.empty() || ExtensionIn(path, exts);
}

// With the program folder "/app", path_base "template/x" and the value "img/a.png", the result is
// "/app/template/x/img/a.png". Empty means no value, a refused relative path or a kind outside the
// filter. Whether the file exists is left to the caller.
std::string CThemeTemplateItemFileSelector::ResolveFile(const std::string& appFolder) const {
    // An absolute value is a file the user chose; anything else (also a value written with
    // '\' separators) is relative to the template's folder below the program folder.
    const std::string v = GetValueText();
    if (v.empty()) return {};
    std::string full;
    if (v.front() == '/') {
        full = v;
    } else {
        std::optional<std::string> rel = CleanRelativePath(v);
        if (!rel || rel->empty()) return {};
        full = JoinPath(JoinPath(appFolder, CleanPathBase(path_base)), *rel);
    }
    return AcceptsFile(full) ? full : std::string();
}

// Only absolute paths are judged here and put back if refused. A relative value may be stored,
// because ResolveFile applies the filter before it is used.
void CThemeTemplateItemFileSelector::ReadValues(const CXMLReader& reader,
                                                const std::string& xpath) {
    const TemplateValue before = value;
    CThemeTemplateItem::ReadValues(reader, xpath);
    // A file named by a project must be of a kind this item offers.
    const std::string v = GetValueText();
    if (!v.empty() && v.front() == '/' && !AcceptsFile(v)) value = before;
}

// Resolves the value, brings the file into the resource folder and writes its path relative to the
// output, for example "res/a.png" for the folder name "res". No attribute is written when the file
// cannot be resolved or is not a regular file.
void CThemeTemplateItemFileSelector::WriteFlashAttribute(CXMLElement& element,
                                                         const TemplateFlashContext& context) {
    if (!sub_items_.empty()) {
        for (auto& item : sub_items_) item->WriteFlashAttribute(element, context);
        return;
    }
    if (xml_name.empty() || !XMLIsValidName(xml_name)) return;
    const std::string source = ResolveFile(context.appFolder);
    if (source.empty() || !IsRegularFile(source)) return;  // the player keeps its default
    const std::string name = FileNameOf(source);
    const std::string copy = JoinPath(context.resourceFolder, name);
    // Saves repeated copying of the same source. The copy must also still exist, because the
    // resource folder may be a different one from last time or an earlier copy may have failed.
    if (!(copied_last_ == source && Exists(copy))) {
        // The last argument tells a file chosen by absolute path from one named by the template,
        // and CopyIntoResources handles links differently for the two.
        CopyIntoResources(source, context.resourceFolder, name,
                          !GetValueText().empty() && GetValueText().front() == '/');
    }
    copied_last_ = source;
    element.AddAttribute(xml_name, ResourceFolderPrefix(context.resourceFolderName) + name);
}

// ---- Music -----------------------------------------------------------------------------------

std::string CThemeTemplateItemMusicPath::GetMusicFileName() const {
    std::string name = GetValueText();
    for (char& c : name) {
        // strchr also finds the terminating zero of its list, so a zero byte in the name has to be
        // excluded explicitly.
        if (std::strchr(":/\\*?\"<>|", c) != nullptr && c != '\0') c = '-';
    }
    name = ToLowerAscii(name);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    if (name.empty()) name = "background";
    return name + ".mp3";
}

std::string CThemeTemplateItemMusicPath::GetMusicResourcePath(
    const std::string& resourceFolderName) const {
    return ResourceFolderPrefix(resourceFolderName) + GetMusicFileName();
}

// Copies nothing and relies on context.hasMusic for whether the file is there. Without music the
// attribute is still written, but empty, unlike the file selectors, which leave it out.
void CThemeTemplateItemMusicPath::WriteFlashAttribute(CXMLElement& element,
                                                      const TemplateFlashContext& context) {
    if (!sub_items_.empty()) {
        for (auto& item : sub_items_) item->WriteFlashAttribute(element, context);
        return;
    }
    if (xml_name.empty() || !XMLIsValidName(xml_name)) return;
    element.AddAttribute(xml_name,
                         context.hasMusic ? GetMusicResourcePath(context.resourceFolderName) : "");
}

// ---- Factory ---------------------------------------------------------------------------------

std::unique_ptr<CThemeTemplateItem> CreateTemplateItem(std::uint32_t category) {
    // The category only selects the class and is not stored: after the Reset below item_category
    // is 10 until ReadProfile or the caller sets it.
    std::unique_ptr<CThemeTemplateItem> item;
    // The two ranges leave a gap in which 9008 is music and 9011 a colour, both handled further
    // down. Codes named nowhere, such as 10, 9009 or 9018, fall through to the plain item, so an
    // unknown category still gives a usable node and never null.
    if (category == 11 || category == 12 || category == 20 ||
        (category >= 9000 && category <= 9007) || (category >= 9012 && category <= 9017)) {
        item = std::make_unique<CThemeTemplateItemLong>();
    } else if (category == 40 || category == 9011) {
        item = std::make_unique<CThemeTemplateItemColor>();
    } else if (category == 70) {
        item = std::make_unique<CThemeTemplateItemBackground>();
    } else if (category == 50) {
        item = std::make_unique<CThemeTemplateItemFileSelector>();
    } else if (category == 52) {
        item = std::make_unique<CThemeTemplateItemImageSelector>();
    } else if (category == 53) {
        item = std::make_unique<CThemeTemplateItemSwfSelector>();
    } else if (category == 9008) {
        item = std::make_unique<CThemeTemplateItemMusicPath>();
    } else {
        item = std::make_unique<CThemeTemplateItem>();
    }
    item->Reset();
    return item;
}
