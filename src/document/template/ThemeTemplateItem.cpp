/*
 * Builds, loads and saves the tree of template parameters and turns its leaves into attributes for
 * the player. ReadProfile defines the tree: it resets a node, reads its fields, then creates and
 * reads its children by recursion. ReadValues comes later and only fills values into a tree that
 * already exists, matching nodes by position, name and category. The writers mirror the two
 * readers, so both sides must agree on attribute names, counts and ids. The item_category field
 * steers how value text is parsed and formatted, so it has to be known before a value is touched.
 */
#include "document/template/ThemeTemplateItem.h"

#include "platform/XMLElement.h"
#include "platform/XMLReader.h"

#include <algorithm>
#include <cstdio>

// With xpath "/t", name "item" and id 3 the result is /t/item[@id="3"]. The path grows with each
// level of nesting, which is what the kMaxTemplateXPath checks measure.
std::string TemplateChildPath(const std::string& xpath, const char* name, int id) {
    return xpath + "/" + name + "[@id=\"" + std::to_string(id) + "\"]";
}

// With count 4 and the ids 3, 1, 7, 1, -2 in the file, the result is 1, 3. The ascending order is
// part of the contract: ReadFields runs a binary search on it, and ReadSubItems creates children
// in this order.
std::vector<int> PresentTemplateIds(const CXMLReader& reader, const std::string& xpath,
                                    const char* name, int count) {
    std::vector<int> ids = reader.GetAttributeIntOfAll(xpath + "/" + name, "id");
    std::erase_if(ids, [count](int id) { return id < 0 || id >= count; });
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// A count of -5 becomes 0 and 5000 becomes 1000, so the loops that follow need no check of their
// own.
int BoundTemplateCount(int count) {
    return std::clamp(count, 0, kMaxTemplateCount);
}

CThemeTemplateItem::CThemeTemplateItem() = default;
CThemeTemplateItem::~CThemeTemplateItem() = default;

// Destroys the sub-items, so pointers obtained earlier from GetSubItem or FindLeavesByCategory are
// dangling afterwards. Both values go back to the text kind, which SetValue later compares
// against.
void CThemeTemplateItem::Reset() {
    item_category = 10;
    item_style = 7;
    display_name = "Item Name";
    xml_name = "item";
    xml_format.clear();
    value = std::string();
    value_def = std::string();
    desc.clear();
    value_list.clear();
    sub_items_.clear();
}

// Reset is virtual, so a derived class's defaults are in place before anything is read. A derived
// ReadProfile must therefore call this one first and read its own attributes afterwards, or they
// would be wiped.
bool CThemeTemplateItem::ReadProfile(const CXMLReader& reader, const std::string& xpath) {
    Reset();
    ReadFields(reader, xpath);
    ReadSubItems(reader, xpath);
    return true;
}

// The category is read ahead of the values because ParseTemplateValue needs it to choose the kind
// of value.
void CThemeTemplateItem::ReadFields(const CXMLReader& reader, const std::string& xpath) {
    reader.GetAttribute(xpath, "display_name", display_name);
    reader.GetAttribute(xpath, "xml_name", xml_name);
    reader.GetAttributeUInt(xpath, "item_style", item_style);
    reader.GetAttributeUInt(xpath, "item_category", item_category);

    std::string text;
    reader.GetAttribute(xpath, "value", text);
    ParseTemplateValue(text, item_category, value);
    reader.GetAttribute(xpath, "value_def", text);
    // Without a default of its own the node takes its current value as the default.
    if (!text.empty()) {
        ParseTemplateValue(text, item_category, value_def);
    } else {
        value_def = value;
    }
    reader.GetAttribute(xpath, "desc", desc);
    reader.GetAttribute(xpath, "xml_format", xml_format);

    int count = 0;
    reader.GetAttributeInt(xpath, "value_list_count", count);
    count = BoundTemplateCount(count);
    // An entry whose element is missing stays in its place, empty; only present ones are
    // looked up.
    const std::vector<int> present = PresentTemplateIds(reader, xpath, "value_list", count);
    // Positions must match the ids. With a count of 3 and elements for ids 0 and 2 only, entry 1
    // is an empty string and entry 2 keeps its index.
    for (int i = 0; i < count; ++i) {
        std::string entry;
        if (!std::binary_search(present.begin(), present.end(), i)) {
            value_list.push_back(entry);
        } else if (reader.GetAttribute(TemplateChildPath(xpath, "value_list", i), "value", entry) ==
                   0) {
            value_list.push_back(entry);
        }
    }
}

// Children end up packed: if ids 0, 1 and 2 exist but 1 has no display name, the list holds two
// items, and the writers number them 0 and 1. Nested items come back here through ReadProfile, one
// level deeper each time.
void CThemeTemplateItem::ReadSubItems(const CXMLReader& reader, const std::string& xpath,
                                      const char* countAttribute, const char* childElement,
                                      SubItemMaker make) {
    int count = 0;
    reader.GetAttributeInt(xpath, countAttribute, count);
    count = BoundTemplateCount(count);
    for (int i : PresentTemplateIds(reader, xpath, childElement, count)) {
        const std::string child = TemplateChildPath(xpath, childElement, i);
        // Ends the recursion on deeply nested input. Stopping the loop is enough, since ids ascend
        // and later paths are at least as long.
        if (child.size() >= kMaxTemplateXPath) break;
        std::string name;
        if (reader.GetAttribute(child, "display_name", name) != 0 || name.empty()) continue;
        std::unique_ptr<CThemeTemplateItem> item;
        if (make) {
            item = make();
        } else {
            // The class must be chosen before the object exists, so the category is looked up here
            // and read again by ReadProfile. The starting value 10 is the same default that Reset
            // uses.
            unsigned category = 10;
            reader.GetAttributeUInt(child, "item_category", category);
            item = CreateTemplateItem(category);
        }
        item->ReadProfile(reader, child);
        sub_items_.push_back(std::move(item));
    }
}

// Guards against a saved value landing in the wrong item after a template has changed. The name is
// compared without regard to case, and the text is parsed by this node's category.
bool CThemeTemplateItem::ReadOwnValue(const CXMLReader& reader, const std::string& xpath) {
    std::string name;
    reader.GetAttribute(xpath, "display_name", name);
    int category = -1;
    reader.GetAttributeInt(xpath, "item_category", category);
    // The sign is tested before the cast, because -1 would turn into 4294967295 as an unsigned
    // number.
    if (!EqualsNoCase(name, display_name) || category < 0 ||
        static_cast<std::uint32_t>(category) != item_category) {
        return false;
    }
    std::string text;
    reader.GetAttribute(xpath, "value", text);
    TemplateValue fresh;
    ParseTemplateValue(text, item_category, fresh);
    SetValue(fresh);
    return true;
}

// A node that does not match shuts out its whole subtree, as its children are not visited.
void CThemeTemplateItem::ReadValues(const CXMLReader& reader, const std::string& xpath) {
    if (ReadOwnValue(reader, xpath)) ReadSubItemValues(reader, xpath);
}

void CThemeTemplateItem::ReadSubItemValues(const CXMLReader& reader, const std::string& xpath,
                                           const char* countAttribute, const char* childElement) {
    int count = 0;
    reader.GetAttributeInt(xpath, countAttribute, count);
    // Saved children are matched by position, so a differing count makes the pairing unreliable:
    // three saved values for four items means none of them is read.
    if (count != GetSubItemCount() || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        const std::string child = TemplateChildPath(xpath, childElement, i);
        if (child.size() >= kMaxTemplateXPath) break;
        sub_items_[static_cast<std::size_t>(i)]->ReadValues(reader, child);
    }
}

void CThemeTemplateItem::WriteValueListElements(int level) const {
    for (std::size_t i = 0; i < value_list.size(); ++i) {
        CXMLElement e(level, "value_list", true);
        e.AddIntAttribute("id", static_cast<int>(i));
        e.AddAttribute("value", value_list[i]);
        e.WriteStartTag();
    }
}

// Attributes have to be added before WriteStartTag, and child elements belong between it and
// Close. The third constructor argument is true only when there will be no children, neither list
// entries nor sub-items.
void CThemeTemplateItem::WriteProfile(int id, int level) const {
    CXMLElement e(level, "item", sub_items_.empty() && value_list.empty());
    if (id != -1) e.AddIntAttribute("id", id);
    e.AddAttribute("display_name", display_name);
    e.AddAttribute("xml_name", xml_name);
    e.AddUIntAttribute("item_category", item_category);
    e.AddUIntAttribute("item_style", item_style);
    e.AddAttribute("value", GetValueText());
    const std::string def = GetDefaultValueString();
    // A default left out here is filled from the value when the profile is read again.
    if (!def.empty()) e.AddAttribute("value_def", def);
    if (!xml_format.empty()) e.AddAttribute("xml_format", xml_format);
    if (!value_list.empty()) {
        e.AddIntAttribute("value_list_count", static_cast<int>(value_list.size()));
    }
    e.AddAttribute("desc", desc);
    if (!sub_items_.empty()) e.AddIntAttribute("subitem_count", GetSubItemCount());
    // Derived kinds add their attributes at this point, while the start tag is still open.
    WriteProfileExtra(e);
    e.WriteStartTag();
    WriteValueListElements(level + 1);
    WriteSubItemProfiles(level + 1);
    e.Close();
}

// Saves only what ReadOwnValue needs to recognise the node, plus the value for a leaf or the child
// count for a parent.
void CThemeTemplateItem::WriteValues(int id, int level) const {
    CXMLElement e(level, "item", sub_items_.empty());
    if (id != -1) e.AddIntAttribute("id", id);
    e.AddAttribute("display_name", display_name);
    e.AddUIntAttribute("item_category", item_category);
    if (!sub_items_.empty()) {
        e.AddIntAttribute("subitem_count", GetSubItemCount());
    } else {
        e.AddAttribute("value", GetValueText());
    }
    e.WriteStartTag();
    WriteSubItemValues(level + 1);
    e.Close();
}

// The id is the current position, not the id the child had in the file it came from.
void CThemeTemplateItem::WriteSubItemProfiles(int level) const {
    for (std::size_t i = 0; i < sub_items_.size(); ++i) {
        sub_items_[i]->WriteProfile(static_cast<int>(i), level);
    }
}

void CThemeTemplateItem::WriteSubItemValues(int level) const {
    for (std::size_t i = 0; i < sub_items_.size(); ++i) {
        sub_items_[i]->WriteValues(static_cast<int>(i), level);
    }
}

// Unlike WriteProfile, this leaves out value, default, description and the kind-specific
// attributes, and the element is written in its open form even without children.
void CThemeTemplateItem::WriteContainerProfile(const char* element, const char* countAttribute,
                                               int id, int level) const {
    CXMLElement e(level, element, false);
    if (id != -1) e.AddIntAttribute("id", id);
    e.AddAttribute("display_name", display_name);
    e.AddAttribute("xml_name", xml_name);
    e.AddUIntAttribute("item_category", item_category);
    e.AddUIntAttribute("item_style", item_style);
    e.AddIntAttribute(countAttribute, GetSubItemCount());
    e.WriteStartTag();
    WriteValueListElements(level + 1);
    WriteSubItemProfiles(level + 1);
    e.Close();
}

void CThemeTemplateItem::WriteContainerValues(const char* element, const char* countAttribute,
                                              int id, int level) const {
    CXMLElement e(level, element, false);
    if (id != -1) e.AddIntAttribute("id", id);
    e.AddAttribute("display_name", display_name);
    e.AddUIntAttribute("item_category", item_category);
    e.AddIntAttribute(countAttribute, GetSubItemCount());
    e.WriteStartTag();
    WriteSubItemValues(level + 1);
    e.Close();
}

bool CThemeTemplateItem::WriteFlashElement(int, const TemplateFlashContext&) {
    return true;
}

// A mismatch is ignored silently: a node holding an integer keeps it when handed a string, so
// callers get no sign of the refusal.
void CThemeTemplateItem::SetValue(const TemplateValue& v) {
    if (std::holds_alternative<std::monostate>(value) || value.index() == v.index()) value = v;
}

bool CThemeTemplateItem::HasRange() const {
    return false;
}

// The limit functions of the base fill in 0 or 100 and still return false, so a caller must look
// at the result before using the number.
bool CThemeTemplateItem::GetMinDouble(double& out) const {
    out = 0.0;
    return false;
}

bool CThemeTemplateItem::GetMinLong(long& out, int) const {
    out = 0;
    return false;
}

bool CThemeTemplateItem::GetMaxDouble(double& out) const {
    out = 100.0;
    return false;
}

bool CThemeTemplateItem::GetMaxLong(long& out, int) const {
    out = 100;
    return false;
}

// Flattens the tree: all leaves below a node put their attributes on the same element, and a
// parent's own value is not written. A leaf whose xml_name is no valid XML name is skipped.
void CThemeTemplateItem::WriteFlashAttribute(CXMLElement& element,
                                             const TemplateFlashContext& context) {
    if (!sub_items_.empty()) {
        for (auto& item : sub_items_) item->WriteFlashAttribute(element, context);
        return;
    }
    if (xml_name.empty() || !XMLIsValidName(xml_name)) return;
    if (!IsColorCategory(item_category)) {
        element.AddAttribute(xml_name, GetValueText());
        return;
    }
    // Profiles keep COLORREF (0x00BBGGRR); the player wants 0xRRGGBB, and "no colour" empty.
    std::uint32_t c = 0;
    if (const auto* n = std::get_if<std::int32_t>(&value)) {
        c = static_cast<std::uint32_t>(*n);
    } else {
        // Covers a colour held in another kind, such as text. The std::get below relies on the
        // parser giving a 32-bit integer for colour categories and would throw otherwise.
        TemplateValue parsed;
        ParseTemplateValue(GetValueText(), item_category, parsed);
        c = static_cast<std::uint32_t>(std::get<std::int32_t>(parsed));
    }
    if (c == 0xFFFFFFFFu) {
        element.AddAttribute(xml_name, "");
        return;
    }
    char buf[16];
    // The lowest byte is red, so it is printed first: 0x00112233 becomes "0x332211". The top byte
    // is dropped.
    std::snprintf(buf, sizeof buf, "0x%02x%02x%02x", c & 0xFFu, (c >> 8) & 0xFFu,
                  (c >> 16) & 0xFFu);
    element.AddAttribute(xml_name, buf);
}

bool CThemeTemplateItem::WriteProfileExtra(CXMLElement&) const {
    return true;
}

// The node keeps ownership; an index out of range gives nullptr.
CThemeTemplateItem* CThemeTemplateItem::GetSubItem(int index) const {
    if (index < 0 || index >= GetSubItemCount()) return nullptr;
    return sub_items_[static_cast<std::size_t>(index)].get();
}

// Null is dropped here because the loops over the children dereference them unchecked.
void CThemeTemplateItem::AddSubItem(std::unique_ptr<CThemeTemplateItem> item) {
    if (item) sub_items_.push_back(std::move(item));
}

bool CThemeTemplateItem::GetValueLong(long& out, int radix) const {
    return VariantToLong(value, out, radix);
}

bool CThemeTemplateItem::GetValueULong(unsigned long& out, int radix) const {
    return VariantToULong(value, out, radix);
}

bool CThemeTemplateItem::GetValueBool(bool& out) const {
    return VariantToBool(value, out);
}

// The category decides the format, and the profile, the saved values and the flash attributes all
// take their text from here.
std::string CThemeTemplateItem::GetValueText() const {
    return FormatTemplateValue(value, item_category);
}

bool CThemeTemplateItem::GetValueString(std::string& out) const {
    out = GetValueText();
    return true;
}

std::string CThemeTemplateItem::GetDefaultValueString() const {
    return FormatTemplateValue(value_def, item_category);
}

// A node with children is not tested itself, even if its category is listed. The pointers stay
// owned by the tree.
void CThemeTemplateItem::FindLeavesByCategory(std::vector<CThemeTemplateItem*>& out,
                                              const std::vector<std::uint32_t>& codes) {
    if (!sub_items_.empty()) {
        for (auto& item : sub_items_) item->FindLeavesByCategory(out, codes);
        return;
    }
    if (std::find(codes.begin(), codes.end(), item_category) != codes.end()) out.push_back(this);
}
