/*
 * Turns a template item's value into the text a property row shows, and an edited text back into a
 * value. MakePropSpec comes first: category, style bits and value type pick the PropSpec that
 * FormatProp and ApplyEditText switch on. An edit is refused before the item is touched, found to
 * change nothing, or stored through Write or SetColor, which compare the shown text before and
 * after. No state is kept between calls, so a spec can go stale when its item's value changes
 * type. The path functions convert between stored names and full paths.
 */
#include "steps/template/TemplatePropertyKinds.h"

#include "document/template/TemplatePaths.h"
#include "document/template/ThemeTemplateItem.h"
#include "document/template/ThemeTemplateItemKinds.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace tplui {

namespace {

// The digit count is a minimum width: ff8040 stays "ff8040" at 6 and becomes "00ff8040" at 8,
// while a longer value is not cut.
std::string Hex(std::uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*x", digits, v);
    return buf;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The whole text as a decimal integer (blanks around allowed).
std::optional<long> WholeLong(const std::string& text) {
    const std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    long v = 0;
    // from_chars accepts a minus but no plus, so a leading plus is stepped over here.
    const char* first = t.data() + (t.front() == '+' ? 1 : 0);
    auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), v);
    // The number must reach the end of the trimmed text: "12a" stops at the a and is refused, as
    // is a value too big for long.
    if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

// Follows the rules of WholeLong. from_chars ignores the locale, so the decimal sign is a point
// everywhere.
std::optional<double> WholeDouble(const std::string& text) {
    const std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    double v = 0;
    const char* first = t.data() + (t.front() == '+' ? 1 : 0);
    auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), v);
    if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

std::string FormatDouble(double v, bool twoDecimals) {
    char buf[64];
    // 2.5 becomes "2.50" with two decimals and "2.5" without; %g keeps six significant digits.
    std::snprintf(buf, sizeof buf, twoDecimals ? "%.2f" : "%g", v);
    return buf;
}

std::string PlainText(const TemplateValue& v) {
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) return FormatDouble(*d, false);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    // A value of no kind yet shows as an empty text.
    return {};
}

std::string RangeText(const PropSpec& spec) {
    return "Enter a whole number from " + std::to_string(spec.lower) + " to " +
           std::to_string(spec.upper) + ".";
}

// Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx): the two bytes C3
// A9 count as one.
std::size_t Utf8Length(const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The error_code overload reports a failed lookup as false instead of throwing. A folder is not a
// regular file and gives false too.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::string LowerExtension(const std::string& path) {
    const std::string name = FileNameOf(path);
    const auto dot = name.rfind('.');
    // A name without a dot is returned whole, so a file named just "png" counts as a png.
    std::string ext = dot == std::string::npos ? name : name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Writes `v` into the item and tells whether the shown text changed.
ParseResult Write(const PropSpec& spec, CThemeTemplateItem& item, TemplateValue v) {
    // Taken before the write, because afterwards the old text can no longer be formed.
    const std::string before = FormatProp(spec, item);
    item.SetValue(v);
    // The parsed type wins: when SetValue leaves another alternative in the variant, v is stored
    // directly.
    if (item.value.index() != v.index()) item.value = std::move(v);  // kind replaced on purpose
    ParseResult r;
    r.ok = true;
    r.changed = FormatProp(spec, item) != before;
    return r;
}

ParseResult Refuse(std::string why) {
    ParseResult r;
    r.error = std::move(why);
    return r;
}

// A number typed for an item whose value is a number, kept within the spec's range.
ParseResult ApplyRanged(const PropSpec& spec, CThemeTemplateItem& item, const std::string& text) {
    const auto n = WholeLong(text);
    // Both limits are accepted: with 0 to 1000, "1000" passes and "1001" is refused. This check
    // also makes the narrowing to 32 bits below harmless for limits that fit in 32 bits.
    if (!n || *n < spec.lower || *n > spec.upper) return Refuse(RangeText(spec));
    if (std::holds_alternative<bool>(item.value)) return Write(spec, item, *n != 0);
    return Write(spec, item, static_cast<std::int32_t>(*n));
}

ParseResult ApplyPlain(const PropSpec& spec, CThemeTemplateItem& item, const std::string& text) {
    if (std::holds_alternative<bool>(item.value)) {
        const std::string t = Trim(text);
        if (EqualsNoCase(t, "true")) return Write(spec, item, true);
        if (EqualsNoCase(t, "false")) return Write(spec, item, false);
        return Refuse("Choose True or False.");
    }
    if (std::holds_alternative<std::int32_t>(item.value)) {
        const auto n = WholeLong(text);
        // long may have 64 bits, so the 32-bit limits are checked before the cast: "2147483648" is
        // refused, not wrapped to a negative number.
        if (!n || *n < INT32_MIN || *n > INT32_MAX) return Refuse("Enter a whole number.");
        return Write(spec, item, static_cast<std::int32_t>(*n));
    }
    if (std::holds_alternative<double>(item.value)) {
        const auto d = WholeDouble(text);
        if (!d) return Refuse("Enter a number such as 2.5.");
        return Write(spec, item, *d);
    }
    if (std::holds_alternative<std::string>(item.value)) return Write(spec, item, text);
    // A value of no kind yet takes the kind its category gives.
    TemplateValue v;
    // A text that cannot be read as its category's type is kept as a string, so this path never
    // refuses.
    if (!ParseTemplateValue(text, item.item_category, v)) v = text;
    return Write(spec, item, v);
}

}  // namespace

std::optional<PropSpec> MakePropSpec(const CThemeTemplateItem& item) {
    // Style bits: 1 shows the item, 2 enables it, 4 allows typing. A style of 3 is thus shown and
    // enabled, but limited to its options if it has some.
    if ((item.item_style & 1u) == 0) return std::nullopt;
    PropSpec spec;
    spec.enabled = (item.item_style & 2u) != 0;
    spec.typing = (item.item_style & 4u) != 0;
    // Sub-items decide before the category does, so a parent is a group whatever its number; only
    // 1001 and 1002 join their sub-values.
    if (item.GetSubItemCount() > 0) {
        spec.kind = PropKind::Group;
        spec.joined = item.item_category == 1001 || item.item_category == 1002;
        return spec;
    }
    const std::uint32_t c = item.item_category;
    // The ranges leave out 9008 to 9011: 9009 is plain and 9011 a colour below, while 9008 and
    // 9010 end up as text.
    const bool spinCode = c == 12 || (c >= 9000 && c <= 9007) || (c >= 9012 && c <= 9017);
    if (c == 1 || c == 2 || c == 10 || c == 11 || c == 30 || c == 31 || c == 9009) {
        spec.kind = PropKind::Plain;
    } else if (spinCode || c == 20) {
        spec.kind = c == 20 ? PropKind::Slider : PropKind::Spin;
        long lo = 0;
        long hi = 1000;
        item.GetMinLong(lo);
        item.GetMaxLong(hi);
        // Limits given in reverse are put in order: 100 and 10 become 10 to 100. Otherwise
        // ApplyRanged would refuse every number.
        spec.lower = std::min(lo, hi);
        spec.upper = std::max(lo, hi);
        // Only whole numbers get the spin; anything else is edited as it is.
        if (spec.kind == PropKind::Spin && !std::holds_alternative<std::int32_t>(item.value)) {
            spec.kind = PropKind::Plain;
        }
    } else if (c == 13 || c == 32) {
        spec.kind = PropKind::Float;
    } else if (c == 40 || c == 9011) {
        spec.kind = PropKind::Color;
    } else if (c == 50 || c == 52 || c == 53) {
        // The category number alone is not enough: the base folder used by the path functions
        // comes from the file selector class.
        if (!dynamic_cast<const CThemeTemplateItemFileSelector*>(&item)) return std::nullopt;
        spec.kind = PropKind::File;
    } else if (c == 51) {
        spec.kind = PropKind::Folder;
    } else if (c == 60) {
        spec.kind = PropKind::Password;
    } else if (c == 70) {
        spec.kind = PropKind::Background;
    } else {
        spec.kind = PropKind::Text;
    }
    for (const std::string& o : item.value_list) {
        // Repeated options are dropped; the first of each keeps its place in the list.
        if (std::find(spec.options.begin(), spec.options.end(), o) == spec.options.end()) {
            spec.options.push_back(o);
        }
    }
    // True and False are the only choices of a boolean, whatever the style says.
    if (std::holds_alternative<bool>(item.value)) spec.typing = false;
    return spec;
}

std::uint32_t ColorOf(const CThemeTemplateItem& item) {
    unsigned long v = 0;
    // Colour items are read with base 10, unlike BackgroundColor, which reads its value with base
    // 16.
    if (!item.GetValueULong(v, 10)) return 0xFFFFFFu;
    return static_cast<std::uint32_t>(v);
}

// The mode is not stored but looked up on disk at each call, so deleting the image turns the item
// back into a colour.
bool BackgroundIsImage(const CThemeTemplateItem& item) {
    return FileExists(item.GetValueText());
}

std::uint32_t BackgroundColor(const CThemeTemplateItem& item) {
    unsigned long v = 0;
    if (!VariantToULong(item.value, v, 16)) return 0xFFFFFFu;
    return static_cast<std::uint32_t>(v);
}

std::string FormatProp(const PropSpec& spec, const CThemeTemplateItem& item) {
    switch (spec.kind) {
        case PropKind::Group: {
            if (!spec.joined) return {};
            std::string joined;
            for (int i = 0; i < item.GetSubItemCount(); ++i) {
                const CThemeTemplateItem* sub = item.GetSubItem(i);
                const auto subSpec = sub ? MakePropSpec(*sub) : std::nullopt;
                // Hidden sub-items are left out together with their separator: 10, a hidden item
                // and 20 give "10, 20".
                if (!subSpec) continue;
                if (!joined.empty()) joined += ", ";
                joined += FormatProp(*subSpec, *sub);
            }
            return joined;
        }
        case PropKind::Float:
            if (const auto* d = std::get_if<double>(&item.value)) return FormatDouble(*d, true);
            return PlainText(item.value);
        case PropKind::Color:
            return Hex(ColorOf(item), 8);
        case PropKind::Password: {
            const std::string text = item.GetValueText();
            // One asterisk per character, so the shown text gives away the length but not the
            // password.
            return std::string(Utf8Length(text), '*');
        }
        case PropKind::Background:
            if (BackgroundIsImage(item)) return item.GetValueText();
            // The mask drops the top byte, so a stored "00ff8040" and a stored "ff8040" both show
            // as "ff8040".
            return Hex(BackgroundColor(item) & 0xFFFFFFu, 6);
        case PropKind::File:
        case PropKind::Folder:
        case PropKind::Text:
            return item.GetValueText();
        case PropKind::Plain:
        case PropKind::Spin:
        case PropKind::Slider:
            return PlainText(item.value);
    }
    return {};
}

std::string EditText(const PropSpec& spec, const CThemeTemplateItem& item) {
    return FormatProp(spec, item);
}

ParseResult ApplyEditText(const PropSpec& spec, CThemeTemplateItem& item, const std::string& text,
                          const std::string& appFolder) {
    if (!spec.enabled) return Refuse("This property cannot be changed.");
    // The text now shown passes even when it is not among the options; otherwise closing an
    // untouched editor on such a value would be refused. An empty options list switches this check
    // off.
    if (!spec.typing && !spec.options.empty() &&
        std::find(spec.options.begin(), spec.options.end(), text) == spec.options.end() &&
        text != FormatProp(spec, item)) {
        return Refuse("Choose one of the listed values.");
    }
    switch (spec.kind) {
        case PropKind::Group: {
            // A group has no value of its own to edit: the text is ignored and the result is ok,
            // unchanged.
            ParseResult r;
            r.ok = true;
            return r;
        }
        case PropKind::Spin:
        case PropKind::Slider:
            return ApplyRanged(spec, item, text);
        case PropKind::Float: {
            if (!std::holds_alternative<double>(item.value)) return ApplyPlain(spec, item, text);
            const auto d = WholeDouble(text);
            if (!d) return Refuse("Enter a number such as 2.50.");
            return Write(spec, item, *d);
        }
        case PropKind::Color: {
            // Read as far as it is hexadecimal; a text that does not start with a hex digit
            // leaves the colour as it was.
            const std::string t = Trim(text);
            unsigned int v = 0;
            // The first character is tested because %x by itself would also take a sign, as in
            // "-1". After that the reading stops at the first other character: "12zz" gives 0x12.
            if (t.empty() || !std::isxdigit(static_cast<unsigned char>(t.front())) ||
                std::sscanf(t.c_str(), "%x", &v) != 1) {
                return Refuse("Enter the colour as eight hexadecimal digits, such as 00ff8040.");
            }
            ParseResult r;
            r.ok = true;
            r.changed = SetColor(spec, item, v);
            return r;
        }
        case PropKind::Password:
            // The editor starts with the asterisks, so getting them back means no edit. Without
            // this test, closing an untouched editor would store the asterisks as the password.
            if (text == FormatProp(spec, item)) {
                ParseResult r;
                r.ok = true;
                return r;
            }
            return Write(spec, item, text);
        case PropKind::Background: {
            // In image mode the text is stored as typed, without the hex check. If it names no
            // file, the item is in colour mode from the next read on.
            if (BackgroundIsImage(item) || FileExists(text)) {
                return Write(spec, item, text);
            }
            const std::string t = Trim(text);
            // At most six digits keep the colour within 24 bits. Fewer are allowed and padded on
            // the left: "f80" is stored as "000f80".
            if (t.empty() || t.size() > 6 || !std::all_of(t.begin(), t.end(), [](char c) {
                    return std::isxdigit(static_cast<unsigned char>(c));
                })) {
                return Refuse(
                    "Enter the colour as six hexadecimal digits, such as ff8040, or "
                    "choose an image.");
            }
            const auto color = static_cast<std::uint32_t>(std::strtoul(t.c_str(), nullptr, 16));
            // Comparing numbers, not texts, leaves a stored "00ff8040" alone when "ff8040" is
            // typed.
            if (color == BackgroundColor(item)) {
                ParseResult r;
                r.ok = true;
                return r;
            }
            return Write(spec, item, Hex(color, 6));
        }
        case PropKind::File:
            // A relative path typed stays as typed; a full one is shortened when it lies in
            // the base folder.
            return Write(spec, item, RelativeFilePath(item, Trim(text), appFolder));
        case PropKind::Folder:
            return Write(spec, item, Trim(text));
        case PropKind::Text:
            // Strings and values of no kind take the text untrimmed; a number or boolean goes
            // through ApplyPlain, which keeps its type.
            if (std::holds_alternative<std::string>(item.value) ||
                std::holds_alternative<std::monostate>(item.value)) {
                return Write(spec, item, text);
            }
            return ApplyPlain(spec, item, text);
        case PropKind::Plain:
            return ApplyPlain(spec, item, text);
    }
    return Refuse("This property cannot be changed.");
}

bool SetColor(const PropSpec& spec, CThemeTemplateItem& item, std::uint32_t color) {
    const std::string before = FormatProp(spec, item);
    // The 32 bits are kept in a signed value: transparent, 0xFFFFFFFF, is stored as -1 and ColorOf
    // casts back to unsigned.
    const TemplateValue v = static_cast<std::int32_t>(color);
    item.SetValue(v);
    if (!std::holds_alternative<std::int32_t>(item.value)) item.value = v;
    return FormatProp(spec, item) != before;
}

bool SetBackgroundColor(CThemeTemplateItem& item, std::uint32_t color) {
    const std::string before = item.GetValueText();
    // Stored as eight hex digits, where typing stores six; base 16 reads both alike. The result
    // compares the value text, not the six digits the grid shows.
    const TemplateValue v = Hex(color, 8);
    item.SetValue(v);
    if (!std::holds_alternative<std::string>(item.value)) item.value = v;
    return item.GetValueText() != before;
}

bool SetBackgroundImage(CThemeTemplateItem& item, const std::string& path) {
    // The same path again returns before any write; the comparison is exact, letter case included.
    if (path == item.GetValueText()) return false;
    const TemplateValue v = path;
    item.SetValue(v);
    if (!std::holds_alternative<std::string>(item.value)) item.value = v;
    return true;
}

namespace {

// A colon, a double slash or a double backslash counts anywhere in the path, so "C:/a.jpg" and
// "a//b.jpg" are both absolute. A single leading backslash does not count.
bool IsAbsolute(const std::string& path) {
    return path.find(':') != std::string::npos || path.find("\\\\") != std::string::npos ||
           path.find("//") != std::string::npos || (!path.empty() && path.front() == '/');
}

// Leading slashes are stripped so the base joins on below the program folder: "\media" becomes
// "media". With an empty base the program folder itself is the result.
std::string BaseFolder(const CThemeTemplateItemFileSelector& item, const std::string& appFolder) {
    std::string base = item.GetPathBase();
    for (char& c : base) {
        if (c == '\\') c = '/';
    }
    while (!base.empty() && base.front() == '/') base.erase(0, 1);
    std::string folder = WithTrailingSlash(appFolder);
    if (!base.empty()) folder = WithTrailingSlash(folder + base);
    return folder;
}

}  // namespace

std::string AbsoluteFilePath(const CThemeTemplateItem& item, const std::string& value,
                             const std::string& appFolder) {
    const auto* file = dynamic_cast<const CThemeTemplateItemFileSelector*>(&item);
    // Empty values, absolute paths and items that are not file selectors come back unchanged,
    // backslashes included; only a relative value gets forward slashes and the base folder.
    if (value.empty() || IsAbsolute(value) || !file) return value;
    std::string rel = value;
    for (char& c : rel) {
        if (c == '\\') c = '/';
    }
    return BaseFolder(*file, appFolder) + rel;
}

std::string RelativeFilePath(const CThemeTemplateItem& item, const std::string& path,
                             const std::string& appFolder) {
    const auto* file = dynamic_cast<const CThemeTemplateItemFileSelector*>(&item);
    if (!file || !IsAbsolute(path)) return path;
    // Only a file straight in the base folder is kept by its bare name; the comparison keeps
    // letter case, since two folders differing in case are two folders here.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    // With the base folder "/app/media/", "/app/media/a.jpg" becomes "a.jpg", while
    // "/app/media/x/a.jpg" stays whole. In a path without a forward slash, rfind gives npos and
    // adding 1 wraps to 0, so the folder is empty.
    if (folder == BaseFolder(*file, appFolder)) return FileNameOf(path);
    return path;
}

// Judged by the name alone: the file is not opened and need not exist, and "A.JPG" matches because
// the extension is lowered first.
bool IsPreviewImage(const std::string& path) {
    const std::string ext = LowerExtension(path);
    return ext == "jpg" || ext == "jpeg" || ext == "gif" || ext == "png";
}

bool IsMovie(const std::string& path) {
    return LowerExtension(path) == "swf";
}

}  // namespace tplui
