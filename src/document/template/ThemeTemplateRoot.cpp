#include "document/template/ThemeTemplateRoot.h"

#include "document/template/TemplatePaths.h"
#include "document/template/ThemeTemplateItemKinds.h"
#include "platform/XMLElement.h"
#include "platform/XMLReader.h"

#include <cstring>

namespace {

const char* const kRootElement = "flash_template_parameters_profile";

void ResetContainer(CThemeTemplateItem& item) {
    item.item_category = 0;
    item.item_style = 3;
}

}  // namespace

std::string CleanTemplateFileName(const std::string& name) {
    std::string out = name;
    SanitizeFileName(out, '-');
    return out;
}

std::string CleanTemplateRelativePath(const std::string& path) {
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
    int count = 0;
    reader.GetAttributeInt(xpath, "item_count", count);
    count = BoundTemplateCount(count);
    for (int i = 0; i < count; ++i) {
        const std::string child = TemplateChildPath(xpath, "item", i);
        std::string name;
        if (reader.GetAttribute(child, "display_name", name) != 0 || name.empty()) continue;
        unsigned category = 10;
        reader.GetAttributeUInt(child, "item_category", category);
        std::unique_ptr<CThemeTemplateItem> item = CreateTemplateItem(category);
        item->ReadProfile(reader, child);
        sub_items_.push_back(std::move(item));
    }
    return true;
}

void CThemeTemplateItem_Category::WriteProfile(int id, int level) const {
    CXMLElement e(level, "category", false);
    if (id != -1) e.AddIntAttribute("id", id);
    e.AddAttribute("display_name", display_name);
    e.AddAttribute("xml_name", xml_name);
    e.AddUIntAttribute("item_category", item_category);
    e.AddUIntAttribute("item_style", item_style);
    e.AddIntAttribute("item_count", GetSubItemCount());
    e.WriteStartTag();
    WriteValueListElements(level + 1);
    for (std::size_t i = 0; i < sub_items_.size(); ++i) {
        sub_items_[i]->WriteProfile(static_cast<int>(i), level + 1);
    }
    e.Close();
}

void CThemeTemplateItem_Category::WriteValues(int id, int level) const {
    CXMLElement e(level, "category", false);
    if (id != -1) e.AddIntAttribute("id", id);
    e.AddAttribute("display_name", display_name);
    e.AddUIntAttribute("item_category", item_category);
    e.AddIntAttribute("item_count", GetSubItemCount());
    e.WriteStartTag();
    for (std::size_t i = 0; i < sub_items_.size(); ++i) {
        sub_items_[i]->WriteValues(static_cast<int>(i), level + 1);
    }
    e.Close();
}

void CThemeTemplateItem_Category::ReadValues(const CXMLReader& reader, const std::string& xpath) {
    ReadOwnValue(reader, xpath);
    int count = 0;
    reader.GetAttributeInt(xpath, "item_count", count);
    if (count != GetSubItemCount() || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        sub_items_[static_cast<std::size_t>(i)]->ReadValues(reader,
                                                            TemplateChildPath(xpath, "item", i));
    }
}

bool CThemeTemplateItem_Category::WriteFlashElement(int level,
                                                    const TemplateFlashContext& context) {
    return WriteFlashCategory(level, context, false);
}

bool CThemeTemplateItem_Category::WriteFlashCategory(int level, const TemplateFlashContext& context,
                                                     bool withMenuFlag) {
    if (!XMLIsValidName(xml_name)) return false;
    CXMLElement e(level, xml_name, true);
    const int menuAfter = GetSubItemCount() / 2;
    for (int i = 0; i < GetSubItemCount(); ++i) {
        sub_items_[static_cast<std::size_t>(i)]->WriteFlashAttribute(e, context);
        if (withMenuFlag && i == menuAfter) e.AddAttribute("qorvexMenu", "false");
    }
    e.WriteStartTag();
    e.Close();
    return true;
}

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
    int count = 0;
    reader.GetAttributeInt(xpath, "category_count", count);
    count = BoundTemplateCount(count);
    for (int i = 0; i < count; ++i) {
        const std::string child = TemplateChildPath(xpath, "category", i);
        std::string name;
        if (reader.GetAttribute(child, "display_name", name) != 0 || name.empty()) continue;
        auto category = std::make_unique<CThemeTemplateItem_Category>();
        category->ReadProfile(reader, child);
        sub_items_.push_back(std::move(category));
    }
    return true;
}

void CThemeTemplateItem_Group::WriteProfile(int id, int level) const {
    CXMLElement e(level, "group", false);
    if (id != -1) e.AddIntAttribute("id", id);
    e.AddAttribute("display_name", display_name);
    e.AddAttribute("xml_name", xml_name);
    e.AddUIntAttribute("item_category", item_category);
    e.AddUIntAttribute("item_style", item_style);
    e.AddIntAttribute("category_count", GetSubItemCount());
    e.WriteStartTag();
    WriteValueListElements(level + 1);
    for (std::size_t i = 0; i < sub_items_.size(); ++i) {
        sub_items_[i]->WriteProfile(static_cast<int>(i), level + 1);
    }
    e.Close();
}

void CThemeTemplateItem_Group::WriteValues(int id, int level) const {
    CXMLElement e(level, "group", false);
    if (id != -1) e.AddIntAttribute("id", id);
    e.AddAttribute("display_name", display_name);
    e.AddUIntAttribute("item_category", item_category);
    e.AddIntAttribute("category_count", GetSubItemCount());
    e.WriteStartTag();
    for (std::size_t i = 0; i < sub_items_.size(); ++i) {
        sub_items_[i]->WriteValues(static_cast<int>(i), level + 1);
    }
    e.Close();
}

void CThemeTemplateItem_Group::ReadValues(const CXMLReader& reader, const std::string& xpath) {
    ReadOwnValue(reader, xpath);
    int count = 0;
    reader.GetAttributeInt(xpath, "category_count", count);
    if (count != GetSubItemCount() || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        sub_items_[static_cast<std::size_t>(i)]->ReadValues(
            reader, TemplateChildPath(xpath, "category", i));
    }
}

CThemeTemplateItem_Category* CThemeTemplateItem_Group::GetCategory(int index) const {
    return dynamic_cast<CThemeTemplateItem_Category*>(GetSubItem(index));
}

bool CThemeTemplateItem_Group::WriteFlashElement(int level, const TemplateFlashContext& context) {
    return WriteFlashGroup(level, context, false);
}

bool CThemeTemplateItem_Group::WriteFlashGroup(int level, const TemplateFlashContext& context,
                                               bool first) {
    if (!XMLIsValidName(xml_name)) return false;
    CXMLElement e(level, xml_name, false);
    e.WriteStartTag();
    for (int i = 0; i < GetSubItemCount(); ++i) {
        if (CThemeTemplateItem_Category* category = GetCategory(i)) {
            category->WriteFlashCategory(level + 1, context, first && i == 0);
        } else {
            GetSubItem(i)->WriteFlashElement(level + 1, context);
        }
    }
    e.Close();
    return true;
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
    special_items_.clear();
    special_collections_ = 0;
}

bool CThemeTemplateItem_Root::ReadProfile(const CXMLReader& reader, const std::string&) {
    Reset();
    const std::string root = std::string("//") + kRootElement;
    ReadFields(reader, root);
    ResetContainer(*this);

    reader.GetAttribute(root, "folder", folder);
    reader.GetAttribute(root, "swf_file", swf_file);
    reader.GetAttribute(root, "preview", preview);
    reader.GetAttribute(root, "xml_config_file", xml_config_file);
    reader.GetAttribute(root, "swf_path_base", swf_path_base);
    folder = CleanTemplateRelativePath(folder);
    swf_file = CleanTemplateFileName(swf_file);
    preview = CleanTemplateRelativePath(preview);
    xml_config_file = CleanTemplateFileName(xml_config_file);
    swf_path_base = CleanTemplateRelativePath(swf_path_base);
    int groupCount = 0;
    reader.GetAttributeInt(root, "group_all_count", groupCount);

    const std::string fixed = root + "/fixed_parameters";
    reader.GetAttribute(fixed, "htt_file", htt_file);
    reader.GetAttribute(fixed, "html_file", html_file);
    reader.GetAttribute(fixed, "output_res_folder", output_res_folder);
    reader.GetAttribute(fixed, "aux_htt_file", aux_htt_file);
    reader.GetAttribute(fixed, "aux_html_file", aux_html_file);
    reader.GetAttribute(fixed, "aux_htt_path_base", aux_htt_path_base);
    htt_file = CleanTemplateRelativePath(htt_file);
    html_file = CleanTemplateFileName(html_file);
    output_res_folder = CleanTemplateRelativePath(output_res_folder);
    aux_htt_file = CleanTemplateRelativePath(aux_htt_file);
    aux_html_file = CleanTemplateFileName(aux_html_file);
    aux_htt_path_base = CleanTemplateRelativePath(aux_htt_path_base);
    int fixedCount = 0;
    reader.GetAttributeInt(fixed, "fixed_file_count", fixedCount);
    fixedCount = BoundTemplateCount(fixedCount);
    for (int i = 0; i < fixedCount; ++i) {
        std::string base;
        if (reader.GetAttribute(TemplateChildPath(fixed, "fixed_file", i), "file_base", base) ==
                0 &&
            !base.empty()) {
            // A fixed file that would leave the program folder is not taken.
            std::string clean = CleanTemplateRelativePath(base);
            if (!clean.empty()) fixed_files.push_back(clean);
        }
    }

    groupCount = BoundTemplateCount(groupCount);
    for (int i = 0; i < groupCount; ++i) {
        const std::string child = TemplateChildPath(root, "group", i);
        std::string name;
        if (reader.GetAttribute(child, "display_name", name) != 0 || name.empty()) continue;
        auto group = std::make_unique<CThemeTemplateItem_Group>();
        group->ReadProfile(reader, child);
        sub_items_.push_back(std::move(group));
    }
    CollectSpecialItems();
    return true;
}

void CThemeTemplateItem_Root::WriteProfile(int id, int level) const {
    CXMLElement e(level, kRootElement, false);
    if (id != -1) e.AddIntAttribute("id", id);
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
            file.AddIntAttribute("id", static_cast<int>(i));
            file.AddAttribute("file_base", fixed_files[i]);
            file.WriteStartTag();
        }
    }
    for (std::size_t i = 0; i < sub_items_.size(); ++i) {
        sub_items_[i]->WriteProfile(static_cast<int>(i), level + 1);
    }
    e.Close();
}

void CThemeTemplateItem_Root::WriteValues(int id, int level) const {
    CXMLElement e(level, kRootElement, false);
    if (id != -1) e.AddIntAttribute("id", id);
    e.AddAttribute("display_name", display_name);
    e.AddUIntAttribute("item_category", item_category);
    e.AddAttribute("folder", folder);
    e.AddAttribute("swf_file", swf_file);
    e.AddAttribute("preview", preview);
    e.AddAttribute("xml_config_file", xml_config_file);
    e.AddAttribute("swf_path_base", swf_path_base);
    e.AddIntAttribute("group_all_count", GetSubItemCount());
    e.WriteStartTag();
    for (std::size_t i = 0; i < sub_items_.size(); ++i) {
        sub_items_[i]->WriteValues(static_cast<int>(i), level + 1);
    }
    e.Close();
}

void CThemeTemplateItem_Root::ReadValues(const CXMLReader& reader, const std::string& xpath) {
    const std::string root =
        xpath.empty() ? std::string("//") + kRootElement : xpath + "/" + kRootElement;
    ReadOwnValue(reader, root);

    // Values of another template are left alone. Names are compared as they were cleaned
    // when the template was read, so values saved with '\' separators still match.
    std::string text;
    reader.GetAttribute(root, "folder", text);
    if (!EqualsNoCase(CleanTemplateRelativePath(text), folder)) return;
    reader.GetAttribute(root, "swf_file", text);
    if (!EqualsNoCase(CleanTemplateFileName(text), swf_file)) return;
    reader.GetAttribute(root, "xml_config_file", text);
    if (!EqualsNoCase(CleanTemplateFileName(text), xml_config_file)) return;
    reader.GetAttribute(root, "swf_path_base", text);
    if (!EqualsNoCase(CleanTemplateRelativePath(text), swf_path_base)) return;
    int count = -1;
    reader.GetAttributeInt(root, "group_all_count", count);
    if (count != GetSubItemCount() || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        sub_items_[static_cast<std::size_t>(i)]->ReadValues(reader,
                                                            TemplateChildPath(root, "group", i));
    }
}

bool CThemeTemplateItem_Root::WriteFlashElement(int level, const TemplateFlashContext& context) {
    if (!XMLIsValidName(xml_name)) return false;
    CXMLElement e(level, xml_name, false);
    e.WriteStartTag();
    for (int i = 0; i < GetSubItemCount(); ++i) {
        if (CThemeTemplateItem_Group* group = GetGroup(i)) {
            group->WriteFlashGroup(level + 1, context, i == 0);
        } else {
            GetSubItem(i)->WriteFlashElement(level + 1, context);
        }
    }
    e.Close();
    return true;
}

void CThemeTemplateItem_Root::WriteFlashAttribute(CXMLElement& element,
                                                  const TemplateFlashContext& context) {
    for (auto& item : sub_items_) item->WriteFlashAttribute(element, context);
}

CThemeTemplateItem_Group* CThemeTemplateItem_Root::GetGroup(int index) const {
    return dynamic_cast<CThemeTemplateItem_Group*>(GetSubItem(index));
}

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
    std::vector<std::uint32_t> codes;
    for (std::uint32_t c = 9000; c <= 9017; ++c) {
        if (c != 9011) codes.push_back(c);
    }
    for (int g = 0; g < GetSubItemCount(); ++g) {
        CThemeTemplateItem* group = GetSubItem(g);
        for (int c = 0; c < group->GetSubItemCount(); ++c) {
            CThemeTemplateItem* category = group->GetSubItem(c);
            for (int i = 0; i < category->GetSubItemCount(); ++i) {
                category->GetSubItem(i)->FindLeavesByCategory(special_items_, codes);
            }
        }
    }
    ++special_collections_;
}

CThemeTemplateItem* CThemeTemplateItem_Root::FindSpecialItem(std::uint32_t code) {
    if (special_items_.empty() && special_collections_ == 0) CollectSpecialItems();
    for (CThemeTemplateItem* item : special_items_) {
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

long CThemeTemplateItem_Root::ValueOrZero(std::uint32_t code) {
    CThemeTemplateItem* item = FindSpecialItem(code);
    long v = 0;
    if (!item || !item->GetValueLong(v, 10)) return 0;
    return v;
}

long CThemeTemplateItem_Root::SizeWithoutMargins(std::uint32_t sizeCode, std::uint32_t whole,
                                                 std::uint32_t margin1, std::uint32_t margin2) {
    if (FindSpecialItem(sizeCode)) return GetSpecialItemLong(sizeCode);
    const long full = GetSpecialItemLong(whole);
    const long rest = full - ValueOrZero(margin1) - ValueOrZero(margin2);
    return rest > 0 ? rest : full;
}

long CThemeTemplateItem_Root::GetPhotoWidth() {
    return SizeWithoutMargins(9004, 9000, 9015, 9017);
}

long CThemeTemplateItem_Root::GetPhotoHeight() {
    return SizeWithoutMargins(9005, 9001, 9014, 9016);
}

CThemeTemplateItemMusicPath* CThemeTemplateItem_Root::GetMusicPathItem() {
    return dynamic_cast<CThemeTemplateItemMusicPath*>(FindSpecialItem(9008));
}

std::string CThemeTemplateItem_Root::GetMusicFileName() {
    CThemeTemplateItemMusicPath* item = GetMusicPathItem();
    return item ? item->GetMusicFileName() : "background.mp3";
}

bool CThemeTemplateItem_Root::IsThumbnailsOn() {
    CThemeTemplateItem* item = FindSpecialItem(9009);
    bool on = true;
    if (item) item->GetValueBool(on);
    return on;
}

std::string CThemeTemplateItem_Root::GetAlbumTitle() {
    CThemeTemplateItem* item = FindSpecialItem(9010);
    return item ? item->GetValueText() : "Album Title";
}
