/*
 * Loads, saves and exports a template's parameter tree, which nests root, group, category and
 * item. ReadProfile rebuilds the tree from a profile document, ReadValues then lays saved values
 * over it, and WriteProfile and WriteValues write the matching XML. The flash export walks down
 * the same levels, handing a flag to the first child so that the menu switch lands in the first
 * category. The root also keeps raw pointers to items with special category codes, and its size,
 * music and title getters look values up there, with fallbacks. Those pointers refer into the
 * tree, so they are gathered after the groups are read.
 */
#include "document/template/ThemeTemplateRoot.h"

#include "document/template/TemplatePaths.h"
#include "document/template/ThemeTemplateItemKinds.h"
#include "platform/XMLElement.h"
#include "platform/XMLReader.h"

#include <cstring>

namespace {

const char* const kRootElement = "flash_template_parameters_profile";

// Containers have a fixed category and style. The ReadProfile methods call this a second time
// after ReadFields, so that 0 and 3 win over whatever the profile left in the two fields.
void ResetContainer(CThemeTemplateItem& item) {
    item.item_category = 0;
    item.item_style = 3;
}

// A container's flash element: its children's elements, where a child of the kind `Child`
// writes its own through `write` and is told whether it is the first of all (the first
// category of the first group carries the menu switch).
template <typename Child>
bool WriteFlashContainer(const CThemeTemplateItem& container, int level,
                         const TemplateFlashContext& context, bool first,
                         bool (Child::*write)(int, const TemplateFlashContext&, bool)) {
    // An invalid name drops the container together with its whole subtree, before anything is
    // written. The result speaks for this level alone: a child that returns false is skipped and
    // the loop goes on.
    if (!XMLIsValidName(container.xml_name)) return false;
    CXMLElement e(level, container.xml_name, false);
    e.WriteStartTag();
    for (int i = 0; i < container.GetSubItemCount(); ++i) {
        CThemeTemplateItem* item = container.GetSubItem(i);
        // The flag survives only along index 0. The root starts with true, so group 0 gets true
        // and passes true to its category 0, while group 1 gets false and so do all its
        // categories. A child of another kind takes the plain virtual call and never sees the
        // flag.
        if (auto* child = dynamic_cast<Child*>(item)) {
            (child->*write)(level + 1, context, first && i == 0);
        } else {
            item->WriteFlashElement(level + 1, context);
        }
    }
    e.Close();
    return true;
}

// The file name or folder in attribute `name`, cleaned by `clean` (empty when it is absent).
std::string ReadCleaned(const CXMLReader& reader, const std::string& xpath, const char* name,
                        std::string (*clean)(const std::string&)) {
    std::string text;
    reader.GetAttribute(xpath, name, text);
    return clean(text);
}

}  // namespace

std::string CleanTemplateFileName(const std::string& name) {
    std::string out = name;
    SanitizeFileName(out, '-');
    return out;
}

std::string CleanTemplateRelativePath(const std::string& path) {
    // A path that CleanRelativePath gives no value for becomes an empty string, the same result as
    // for an absent attribute, so callers need a single emptiness test for both.
    return CleanRelativePath(path).value_or(std::string());
}

// ---- Category --------------------------------------------------------------------------------

CThemeTemplateItem_Category::CThemeTemplateItem_Category() {
    ResetContainer(*this);
}

void CThemeTemplateItem_Category::Reset() {
    CThemeTemplateItem::Reset();
    ResetContainer(*this);
}

bool CThemeTemplateItem_Category::ReadProfile(const CXMLReader& reader, const std::string& xpath) {
    Reset();
    ReadFields(reader, xpath);
    ResetContainer(*this);
    // No factory is passed here, unlike in the group and the root, so the choice of item class is
    // left to ReadSubItems.
    ReadSubItems(reader, xpath, "item_count", "item");
    return true;
}

// The names "item_count" and "item" tie the reading and writing methods of this class together;
// changing one of them in a single place would make saved documents unreadable to the others.
void CThemeTemplateItem_Category::WriteProfile(int id, int level) const {
    WriteContainerProfile("category", "item_count", id, level);
}

void CThemeTemplateItem_Category::WriteValues(int id, int level) const {
    WriteContainerValues("category", "item_count", id, level);
}

void CThemeTemplateItem_Category::ReadValues(const CXMLReader& reader, const std::string& xpath) {
    ReadOwnValue(reader, xpath);
    ReadSubItemValues(reader, xpath, "item_count", "item");
}

bool CThemeTemplateItem_Category::WriteFlashElement(int level,
                                                    const TemplateFlashContext& context) {
    // A category written through the generic virtual call is not known to be the first one, so it
    // goes out without the menu switch.
    return WriteFlashCategory(level, context, false);
}

bool CThemeTemplateItem_Category::WriteFlashCategory(int level, const TemplateFlashContext& context,
                                                     bool withMenuFlag) {
    if (!XMLIsValidName(xml_name)) return false;
    CXMLElement e(level, xml_name, true);
    // Used as a zero-based index: with 5 items it is 2, so the switch follows the attributes of
    // the third item; with 1 item it is 0 and the switch follows that item.
    const int menuAfter = GetSubItemCount() / 2;
    for (int i = 0; i < GetSubItemCount(); ++i) {
        sub_items_[static_cast<std::size_t>(i)]->WriteFlashAttribute(e, context);
        if (withMenuFlag && i == menuAfter) e.AddAttribute("qorvexMenu", "false");
    }
    // The attributes have to be collected before this call, because they are part of the start
    // tag. The element has no children, so it is closed at once.
    e.WriteStartTag();
    e.Close();
    return true;
}

// A container asked for an attribute writes no element of its own but forwards to its children, so
// nested values end up flattened onto the one element passed in.
void CThemeTemplateItem_Category::WriteFlashAttribute(CXMLElement& element,
                                                      const TemplateFlashContext& context) {
    for (auto& item : sub_items_) item->WriteFlashAttribute(element, context);
}

// ---- Group -----------------------------------------------------------------------------------

CThemeTemplateItem_Group::CThemeTemplateItem_Group() {
    ResetContainer(*this);
}

void CThemeTemplateItem_Group::Reset() {
    CThemeTemplateItem::Reset();
    ResetContainer(*this);
}

bool CThemeTemplateItem_Group::ReadProfile(const CXMLReader& reader, const std::string& xpath) {
    Reset();
    ReadFields(reader, xpath);
    ResetContainer(*this);
    // The factory makes each child a category, which is what lets GetCategory and the flash export
    // recognise it by dynamic_cast.
    ReadSubItems(reader, xpath, "category_count", "category",
                 []() -> std::unique_ptr<CThemeTemplateItem> {
                     return std::make_unique<CThemeTemplateItem_Category>();
                 });
    return true;
}

void CThemeTemplateItem_Group::WriteProfile(int id, int level) const {
    WriteContainerProfile("group", "category_count", id, level);
}

void CThemeTemplateItem_Group::WriteValues(int id, int level) const {
    WriteContainerValues("group", "category_count", id, level);
}

void CThemeTemplateItem_Group::ReadValues(const CXMLReader& reader, const std::string& xpath) {
    ReadOwnValue(reader, xpath);
    ReadSubItemValues(reader, xpath, "category_count", "category");
}

CThemeTemplateItem_Category* CThemeTemplateItem_Group::GetCategory(int index) const {
    // Gives null when the child at this index is not a category, so callers must check the result.
    return dynamic_cast<CThemeTemplateItem_Category*>(GetSubItem(index));
}

bool CThemeTemplateItem_Group::WriteFlashElement(int level, const TemplateFlashContext& context) {
    return WriteFlashGroup(level, context, false);
}

bool CThemeTemplateItem_Group::WriteFlashGroup(int level, const TemplateFlashContext& context,
                                               bool first) {
    return WriteFlashContainer(*this, level, context, first,
                               &CThemeTemplateItem_Category::WriteFlashCategory);
}

void CThemeTemplateItem_Group::WriteFlashAttribute(CXMLElement& element,
                                                   const TemplateFlashContext& context) {
    for (auto& item : sub_items_) item->WriteFlashAttribute(element, context);
}

// ---- Root ------------------------------------------------------------------------------------

CThemeTemplateItem_Root::CThemeTemplateItem_Root() {
    ResetContainer(*this);
}

void CThemeTemplateItem_Root::Reset() {
    CThemeTemplateItem::Reset();
    ResetContainer(*this);
    folder.clear();
    swf_file.clear();
    preview.clear();
    custom_display_name_.clear();
    xml_config_file = "slides.xml";
    swf_path_base.clear();
    htt_file.clear();
    html_file.clear();
    output_res_folder.clear();
    aux_htt_file.clear();
    aux_htt_path_base.clear();
    aux_html_file.clear();
    fixed_files.clear();
    output_swf_name_.clear();
    output_html_name_.clear();
    // These are borrowed pointers to items of the old tree and must not outlive it. Setting the
    // count back to 0 lets FindSpecialItem gather them again.
    special_items_.clear();
    special_collections_ = 0;
}

bool CThemeTemplateItem_Root::ReadProfile(const CXMLReader& reader, const std::string&) {
    Reset();
    // The leading "//" finds the element at any depth, so the profile need not be the document's
    // top element.
    const std::string root = std::string("//") + kRootElement;
    ReadFields(reader, root);
    ResetContainer(*this);

    // Two cleaners are in use, and they treat separators differently. A plain file name has them
    // replaced, so "a/b.swf" becomes "a-b.swf", while a relative path keeps its folders and is
    // emptied as a whole if it is rejected.
    folder = ReadCleaned(reader, root, "folder", CleanTemplateRelativePath);
    swf_file = ReadCleaned(reader, root, "swf_file", CleanTemplateFileName);
    preview = ReadCleaned(reader, root, "preview", CleanTemplateRelativePath);
    xml_config_file = ReadCleaned(reader, root, "xml_config_file", CleanTemplateFileName);
    swf_path_base = ReadCleaned(reader, root, "swf_path_base", CleanTemplateRelativePath);

    const std::string fixed = root + "/fixed_parameters";
    htt_file = ReadCleaned(reader, fixed, "htt_file", CleanTemplateRelativePath);
    html_file = ReadCleaned(reader, fixed, "html_file", CleanTemplateFileName);
    output_res_folder = ReadCleaned(reader, fixed, "output_res_folder", CleanTemplateRelativePath);
    aux_htt_file = ReadCleaned(reader, fixed, "aux_htt_file", CleanTemplateRelativePath);
    aux_html_file = ReadCleaned(reader, fixed, "aux_html_file", CleanTemplateFileName);
    aux_htt_path_base = ReadCleaned(reader, fixed, "aux_htt_path_base", CleanTemplateRelativePath);
    int fixedCount = 0;
    reader.GetAttributeInt(fixed, "fixed_file_count", fixedCount);
    // The count comes from the file, so it is bounded before it drives the search for entries.
    fixedCount = BoundTemplateCount(fixedCount);
    for (int i : PresentTemplateIds(reader, fixed, "fixed_file", fixedCount)) {
        // A fixed file that would leave the program folder is not taken.
        std::string clean = ReadCleaned(reader, TemplateChildPath(fixed, "fixed_file", i),
                                        "file_base", CleanTemplateRelativePath);
        // Skipped entries leave no gap: if ids 0, 1 and 2 are present and 1 is rejected, file 2 is
        // stored at index 1. Indices into fixed_files are therefore not the ids of the profile
        // that was read.
        if (!clean.empty()) fixed_files.push_back(std::move(clean));
    }

    ReadSubItems(reader, root, "group_all_count", "group",
                 []() -> std::unique_ptr<CThemeTemplateItem> {
                     return std::make_unique<CThemeTemplateItem_Group>();
                 });
    // Has to come after ReadSubItems, since it stores pointers to the items just created.
    CollectSpecialItems();
    return true;
}

void CThemeTemplateItem_Root::WriteProfile(int id, int level) const {
    CXMLElement e(level, kRootElement, false);
    if (id != -1) e.AddIntAttribute("id", id);
    // The custom name replaces display_name only in the written document; the field itself is
    // unchanged, and WriteValues still writes the original.
    e.AddAttribute("display_name",
                   custom_display_name_.empty() ? display_name : custom_display_name_);
    e.AddAttribute("xml_name", xml_name);
    e.AddUIntAttribute("item_category", item_category);
    e.AddUIntAttribute("item_style", item_style);
    e.AddAttribute("preview", preview);
    e.AddAttribute("folder", folder);
    e.AddAttribute("swf_file", swf_file);
    e.AddAttribute("xml_config_file", xml_config_file);
    e.AddAttribute("swf_path_base", swf_path_base);
    e.AddIntAttribute("group_all_count", GetSubItemCount());
    e.WriteStartTag();
    WriteValueListElements(level + 1);
    {
        // The enclosing braces end this element's lifetime before the groups are written, which
        // keeps them siblings of fixed_parameters, directly below the root element where
        // ReadProfile looks for them.
        CXMLElement f(level + 1, "fixed_parameters", false);
        f.AddIntAttribute("fixed_file_count", GetFixedFileCount());
        f.AddAttribute("htt_file", htt_file);
        f.AddAttribute("html_file", html_file);
        f.AddAttribute("output_res_folder", output_res_folder);
        f.AddAttribute("aux_htt_file", aux_htt_file);
        f.AddAttribute("aux_htt_path_base", aux_htt_path_base);
        f.AddAttribute("aux_html_file", aux_html_file);
        f.WriteStartTag();
        for (std::size_t i = 0; i < fixed_files.size(); ++i) {
            CXMLElement file(level + 2, "fixed_file", true);
            // Ids are numbered afresh from the list position, so they run from 0 without gaps and
            // agree with fixed_file_count.
            file.AddIntAttribute("id", static_cast<int>(i));
            file.AddAttribute("file_base", fixed_files[i]);
            file.WriteStartTag();
        }
    }
    WriteSubItemProfiles(level + 1);
    e.Close();
}

void CThemeTemplateItem_Root::WriteValues(int id, int level) const {
    CXMLElement e(level, kRootElement, false);
    if (id != -1) e.AddIntAttribute("id", id);
    e.AddAttribute("display_name", display_name);
    e.AddUIntAttribute("item_category", item_category);
    // Of the attributes written here, folder, swf_file, xml_config_file and swf_path_base form the
    // template's identity: ReadValues compares all four before it reads the groups. Leaving one
    // out would make a non-empty field fail that comparison.
    e.AddAttribute("folder", folder);
    e.AddAttribute("swf_file", swf_file);
    e.AddAttribute("preview", preview);
    e.AddAttribute("xml_config_file", xml_config_file);
    e.AddAttribute("swf_path_base", swf_path_base);
    e.AddIntAttribute("group_all_count", GetSubItemCount());
    e.WriteStartTag();
    WriteSubItemValues(level + 1);
    e.Close();
}

void CThemeTemplateItem_Root::ReadValues(const CXMLReader& reader, const std::string& xpath) {
    // An empty path searches the whole document; otherwise the element must be a direct child, so
    // "/project" gives "/project/flash_template_parameters_profile".
    const std::string root =
        xpath.empty() ? std::string("//") + kRootElement : xpath + "/" + kRootElement;
    ReadOwnValue(reader, root);

    // Values of another template are left alone. Names are compared as they were cleaned
    // when the template was read, so values saved with '\' separators still match.
    if (!EqualsNoCase(ReadCleaned(reader, root, "folder", CleanTemplateRelativePath), folder) ||
        !EqualsNoCase(ReadCleaned(reader, root, "swf_file", CleanTemplateFileName), swf_file) ||
        !EqualsNoCase(ReadCleaned(reader, root, "xml_config_file", CleanTemplateFileName),
                      xml_config_file) ||
        !EqualsNoCase(ReadCleaned(reader, root, "swf_path_base", CleanTemplateRelativePath),
                      swf_path_base)) {
        return;
    }
    ReadSubItemValues(reader, root, "group_all_count", "group");
}

bool CThemeTemplateItem_Root::WriteFlashElement(int level, const TemplateFlashContext& context) {
    // The true given here is the origin of the menu flag, which the groups then narrow down to a
    // single category.
    return WriteFlashContainer(*this, level, context, true,
                               &CThemeTemplateItem_Group::WriteFlashGroup);
}

void CThemeTemplateItem_Root::WriteFlashAttribute(CXMLElement& element,
                                                  const TemplateFlashContext& context) {
    for (auto& item : sub_items_) item->WriteFlashAttribute(element, context);
}

CThemeTemplateItem_Group* CThemeTemplateItem_Root::GetGroup(int index) const {
    return dynamic_cast<CThemeTemplateItem_Group*>(GetSubItem(index));
}

// Reset clears both output names, and ReadProfile begins with Reset, so they have to be set after
// the profile is read.
void CThemeTemplateItem_Root::SetOutputSwfName(const std::string& name) {
    output_swf_name_ = name;
    SanitizeFileName(output_swf_name_, '-');
}

void CThemeTemplateItem_Root::SetOutputHtmlName(const std::string& name) {
    output_html_name_ = name;
    SanitizeFileName(output_html_name_, '-');
}

std::string CThemeTemplateItem_Root::GetFixedFilePath(int index) const {
    if (index < 0 || index >= GetFixedFileCount()) return {};
    return JoinPath(app_folder_, fixed_files[static_cast<std::size_t>(index)]);
}

std::string CThemeTemplateItem_Root::GetAuxHttPath() const {
    return JoinPath(JoinPath(app_folder_, aux_htt_path_base), aux_htt_file);
}

void CThemeTemplateItem_Root::CollectSpecialItems() {
    special_items_.clear();
    // Builds the 17 codes from 9000 to 9017 with 9011 left out. An item whose category is not in
    // this list cannot be found by FindSpecialItem.
    std::vector<std::uint32_t> codes;
    for (std::uint32_t c = 9000; c <= 9017; ++c) {
        if (c != 9011) codes.push_back(c);
    }
    for (int g = 0; g < GetSubItemCount(); ++g) {
        CThemeTemplateItem* group = GetSubItem(g);
        for (int c = 0; c < group->GetSubItemCount(); ++c) {
            CThemeTemplateItem* category = group->GetSubItem(c);
            for (int i = 0; i < category->GetSubItemCount(); ++i) {
                // The search starts below the categories, because the three container levels carry
                // category 0 and are not candidates themselves.
                category->GetSubItem(i)->FindLeavesByCategory(special_items_, codes);
            }
        }
    }
    // Counts the gathering even when nothing was found, so that a template without special items
    // is not searched again on every lookup.
    ++special_collections_;
}

CThemeTemplateItem* CThemeTemplateItem_Root::FindSpecialItem(std::uint32_t code) {
    // Gathers on first use if ReadProfile has not done so. Both conditions are needed: an empty
    // list alone may just mean that the template has no special items.
    if (special_items_.empty() && special_collections_ == 0) CollectSpecialItems();
    for (CThemeTemplateItem* item : special_items_) {
        // The first match wins when several items share a code.
        if (item->item_category == code) return item;
    }
    return nullptr;
}

long CThemeTemplateItem_Root::GetSpecialItemLong(std::uint32_t code) {
    CThemeTemplateItem* item = FindSpecialItem(code);
    long v = 0;
    if (!item || !item->GetValueLong(v, 10)) return 100;
    return v;
}

// Differs from GetSpecialItemLong in its fallback: a missing margin must count as 0, since the
// default of 100 would shrink the photo.
long CThemeTemplateItem_Root::ValueOrZero(std::uint32_t code) {
    CThemeTemplateItem* item = FindSpecialItem(code);
    long v = 0;
    if (!item || !item->GetValueLong(v, 10)) return 0;
    return v;
}

long CThemeTemplateItem_Root::SizeWithoutMargins(std::uint32_t sizeCode, std::uint32_t whole,
                                                 std::uint32_t margin1, std::uint32_t margin2) {
    // An explicit size item takes precedence, and the margins are then ignored. If its value is
    // not a number, the result is 100 rather than a computed size.
    if (FindSpecialItem(sizeCode)) return GetSpecialItemLong(sizeCode);
    const long full = GetSpecialItemLong(whole);
    const long rest = full - ValueOrZero(margin1) - ValueOrZero(margin2);
    // With a whole size of 640 and margins of 20 and 20 the result is 600. Margins of 400 and 300
    // would leave -60, so the full 640 is returned instead.
    return rest > 0 ? rest : full;
}

long CThemeTemplateItem_Root::GetPhotoWidth() {
    // Code 9004 is the photo's own width, and 9000 the movie width that the margins 9015 and 9017
    // are taken from when 9004 is absent.
    return SizeWithoutMargins(9004, 9000, 9015, 9017);
}

long CThemeTemplateItem_Root::GetPhotoHeight() {
    return SizeWithoutMargins(9005, 9001, 9014, 9016);
}

CThemeTemplateItemMusicPath* CThemeTemplateItem_Root::GetMusicPathItem() {
    // The cast gives null both when the item is absent and when code 9008 sits on an item of
    // another class.
    return dynamic_cast<CThemeTemplateItemMusicPath*>(FindSpecialItem(9008));
}

std::string CThemeTemplateItem_Root::GetMusicFileName() {
    CThemeTemplateItemMusicPath* item = GetMusicPathItem();
    return item ? item->GetMusicFileName() : "background.mp3";
}

bool CThemeTemplateItem_Root::IsThumbnailsOn() {
    CThemeTemplateItem* item = FindSpecialItem(9009);
    // Thumbnails count as on unless an item exists and its value switches them off.
    bool on = true;
    if (item) item->GetValueBool(on);
    return on;
}

std::string CThemeTemplateItem_Root::GetAlbumTitle() {
    CThemeTemplateItem* item = FindSpecialItem(9010);
    return item ? item->GetValueText() : "Album Title";
}
