#pragma once

// What the template property editor does with one template item, without any window: which
// kind of property the item becomes, how its value is shown, and how an edited text turns
// back into a value. The grid runs the cycle format -> edit -> parse -> compare -> write.

#include "document/template/TemplateValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CThemeTemplateItem;

namespace tplui {

enum class PropKind {
    Group,       // an item with sub-items: a row that holds their rows
    Plain,       // the value as it is: True/False, a number or a text
    Spin,        // a whole number within a range
    Float,       // a number shown with two decimals
    Slider,      // a whole number within a range, set with a slider
    Color,       // a colour, or transparent (0xFFFFFFFF)
    File,        // a file, relative to the program folder's base folder when it lies there
    Folder,      // a folder
    Password,    // a text shown as asterisks
    Background,  // a colour as six hex digits, or an image file
    Text,        // any other category: the value as text
};

// Item categories tied to the project.
inline constexpr std::uint32_t kProjectBackgroundItem = 9011;
inline constexpr std::uint32_t kTransitionDurationItem = 9012;
inline constexpr std::uint32_t kShowDurationItem = 9013;
inline constexpr std::uint32_t kTransparentColor = 0xFFFFFFFFu;

struct PropSpec {
    PropKind kind = PropKind::Plain;
    long lower = 0;
    long upper = 1000;
    bool enabled = true;
    bool typing = true;   // the text may be typed (else chosen from the options)
    bool joined = false;  // a group row that shows its sub-values joined
    std::vector<std::string> options;
};

// The property an item gets; nullopt when the item is not shown (style bit 0 clear) or is a
// file item of a kind that cannot choose files.
std::optional<PropSpec> MakePropSpec(const CThemeTemplateItem& item);

// The text the grid shows for the item's value.
std::string FormatProp(const PropSpec& spec, const CThemeTemplateItem& item);
// The text the in-place editor starts with.
std::string EditText(const PropSpec& spec, const CThemeTemplateItem& item);

struct ParseResult {
    bool ok = false;
    bool changed = false;  // the shown text differs from before: the item was written
    std::string error;     // why the text was refused
};

// Reads an edited text back into the item. A text that cannot be read, or a number out of
// range, is refused with a reason naming what is accepted; the item is left as it was. The item
// is written only when the shown text changes.
ParseResult ApplyEditText(const PropSpec& spec, CThemeTemplateItem& item, const std::string& text,
                          const std::string& appFolder);

// The colour of a colour property (category 40 and 9011): the value as an unsigned number,
// 0xFFFFFF when it is none.
std::uint32_t ColorOf(const CThemeTemplateItem& item);
// Sets a colour property's value (transparent is 0xFFFFFFFF); true when the shown text changed.
bool SetColor(const PropSpec& spec, CThemeTemplateItem& item, std::uint32_t color);

// A background item: image mode when its value names an existing file.
bool BackgroundIsImage(const CThemeTemplateItem& item);
// Its colour (COLORREF) in colour mode: the value read as hexadecimal, 0xFFFFFF when unreadable.
std::uint32_t BackgroundColor(const CThemeTemplateItem& item);
// A colour chosen in the colour dialog; true when the shown text changed.
bool SetBackgroundColor(CThemeTemplateItem& item, std::uint32_t color);
// An image chosen in the file dialog; true when the value changed.
bool SetBackgroundImage(CThemeTemplateItem& item, const std::string& path);

// File items: the absolute file a value stands for, and the value stored for a chosen file
// (its bare name when it lies straight in the item's base folder below the program folder).
std::string AbsoluteFilePath(const CThemeTemplateItem& item, const std::string& value,
                             const std::string& appFolder);
std::string RelativeFilePath(const CThemeTemplateItem& item, const std::string& path,
                             const std::string& appFolder);

// What kind of file a path names, from its extension.
bool IsPreviewImage(const std::string& path);
bool IsMovie(const std::string& path);

}  // namespace tplui
