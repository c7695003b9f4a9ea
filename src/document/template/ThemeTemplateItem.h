#pragma once

// One node of a template's parameter tree: the base of every item kind and of the root,
// group and category containers. A node reads itself from a template profile and from saved
// values, and writes itself as a profile, as saved values and as flash parameters (the
// attributes of the slide-show configuration).

#include "document/template/TemplateValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CXMLElement;
class CXMLReader;

// Writes a picture the player cannot load (TIFF, BMP, PCX) into `resourceFolder` in a format
// it can; the written file's name, or empty with `error`.
using TemplatePictureWriter = std::function<std::string(
    const std::string& source, const std::string& resourceFolder, std::string& error)>;

// What the file-valued items need while they write flash parameters.
struct TemplateFlashContext {
    std::string appFolder;               // program folder: relative template files lie below it
    std::string resourceFolder;          // absolute folder that receives the copied files
    std::string resourceFolderName;      // the template's output_res_folder, for relative paths
    bool hasMusic = false;               // the show has its music file
    TemplatePictureWriter writePicture;  // unset: such pictures are left out (and told)
    std::vector<std::string>* problems = nullptr;  // receives what was left out, and why
};

// Upper bound for every count read from a profile or saved values (lists, items, groups).
inline constexpr int kMaxTemplateCount = 1000;
// XPath expressions stay below this length, which also bounds the nesting of sub-items.
inline constexpr std::size_t kMaxTemplateXPath = 1024;

class CThemeTemplateItem {
public:
    CThemeTemplateItem();
    virtual ~CThemeTemplateItem();
    CThemeTemplateItem(const CThemeTemplateItem&) = delete;
    CThemeTemplateItem& operator=(const CThemeTemplateItem&) = delete;

    // Resets, then reads fields and sub-items of the element at `xpath`.
    virtual bool ReadProfile(const CXMLReader& reader, const std::string& xpath);
    virtual void Reset();
    // One `item` element; an id of -1 writes no id attribute.
    virtual void WriteProfile(int id, int level) const;
    virtual void WriteValues(int id, int level) const;
    // Takes the value from a saved-values element when name and category match.
    virtual void ReadValues(const CXMLReader& reader, const std::string& xpath);
    // Items write no element of their own (containers do).
    virtual bool WriteFlashElement(int level, const TemplateFlashContext& context);
    // Copies `v` into the value when the value has no kind yet or the same kind as `v`.
    virtual void SetValue(const TemplateValue& v);
    virtual bool HasRange() const;
    virtual bool GetMinDouble(double& out) const;
    virtual bool GetMinLong(long& out, int radix = 10) const;
    virtual bool GetMaxDouble(double& out) const;
    virtual bool GetMaxLong(long& out, int radix = 10) const;
    // Adds this item's attribute to the flash-parameter element being written.
    virtual void WriteFlashAttribute(CXMLElement& element, const TemplateFlashContext& context);
    // Kind-specific profile attributes.
    virtual bool WriteProfileExtra(CXMLElement& element) const;

    int GetSubItemCount() const { return static_cast<int>(sub_items_.size()); }
    CThemeTemplateItem* GetSubItem(int index) const;
    void AddSubItem(std::unique_ptr<CThemeTemplateItem> item);

    bool GetValueLong(long& out, int radix = 10) const;
    bool GetValueULong(unsigned long& out, int radix = 10) const;
    bool GetValueBool(bool& out) const;
    std::string GetValueText() const;
    bool GetValueString(std::string& out) const;
    std::string GetDefaultValueString() const;
    std::string GetDesc() const { return desc; }

    // Appends every leaf at or below this node whose category is one of `codes`.
    void FindLeavesByCategory(std::vector<CThemeTemplateItem*>& out,
                              const std::vector<std::uint32_t>& codes);

    // Fields read by the property editor and written back by the profile writer.
    std::uint32_t item_category = 10;
    std::uint32_t item_style = 7;  // bit 0 shown, bit 1 enabled, bit 2 value may be typed
    std::string display_name = "Item Name";
    std::string xml_name = "item";
    std::string xml_format;
    TemplateValue value = std::string();
    TemplateValue value_def = std::string();
    std::string desc;
    std::vector<std::string> value_list;

protected:
    // Profile fields without sub-items: names, style, category, value, default, description,
    // format and the value list.
    void ReadFields(const CXMLReader& reader, const std::string& xpath);
    using SubItemMaker = std::unique_ptr<CThemeTemplateItem> (*)();
    // Sub-items from the `childElement` children by id, as many as `countAttribute` says
    // (those without a display name are skipped); each is made by `make`, or by its
    // item_category when `make` is null.
    void ReadSubItems(const CXMLReader& reader, const std::string& xpath,
                      const char* countAttribute = "subitem_count",
                      const char* childElement = "item", SubItemMaker make = nullptr);
    // The sub-items' saved values, taken only when the saved count matches theirs.
    void ReadSubItemValues(const CXMLReader& reader, const std::string& xpath,
                           const char* countAttribute = "subitem_count",
                           const char* childElement = "item");
    // The saved value of this node when name and category match; false when they do not.
    bool ReadOwnValue(const CXMLReader& reader, const std::string& xpath);
    void WriteValueListElements(int level) const;
    void WriteSubItemProfiles(int level) const;
    void WriteSubItemValues(int level) const;
    // A group's or category's own element `element`, its children counted by `countAttribute`.
    void WriteContainerProfile(const char* element, const char* countAttribute, int id,
                               int level) const;
    void WriteContainerValues(const char* element, const char* countAttribute, int id,
                              int level) const;
    void ClearSubItems() { sub_items_.clear(); }

    std::vector<std::unique_ptr<CThemeTemplateItem>> sub_items_;
};

// The node class that a profile's item_category selects.
std::unique_ptr<CThemeTemplateItem> CreateTemplateItem(std::uint32_t category);

// XPath of the child element `name` whose id is `id`.
std::string TemplateChildPath(const std::string& xpath, const char* name, int id);

// A count read from a file, bounded to 0..kMaxTemplateCount.
int BoundTemplateCount(int count);
// The ids below `count` that the `name` children of the node at `xpath` carry, ascending and
// each once. Readers look up only these: a large count in a damaged file then costs no
// look-ups of children that are not there.
std::vector<int> PresentTemplateIds(const CXMLReader& reader, const std::string& xpath,
                                    const char* name, int count);
