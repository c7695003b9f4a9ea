#pragma once

// The three container levels of a template's parameter tree: the root (which also holds the
// template's files and fixed parameters), its groups and their categories.

#include "document/template/ThemeTemplateItem.h"

class CThemeTemplateItemMusicPath;

// One section of the property editor and one empty element of the flash parameters, whose
// attributes are its items' values.
class CThemeTemplateItem_Category : public CThemeTemplateItem {
public:
    CThemeTemplateItem_Category();
    bool ReadProfile(const CXMLReader& reader, const std::string& xpath) override;
    void Reset() override;
    void WriteProfile(int id, int level) const override;
    void WriteValues(int id, int level) const override;
    void ReadValues(const CXMLReader& reader, const std::string& xpath) override;
    bool WriteFlashElement(int level, const TemplateFlashContext& context) override;
    void WriteFlashAttribute(CXMLElement& element, const TemplateFlashContext& context) override;

    // The element of the first category of the first group carries the menu switch.
    bool WriteFlashCategory(int level, const TemplateFlashContext& context, bool withMenuFlag);
};

// One tab of the property editor and one element of the flash parameters.
class CThemeTemplateItem_Group : public CThemeTemplateItem {
public:
    CThemeTemplateItem_Group();
    bool ReadProfile(const CXMLReader& reader, const std::string& xpath) override;
    void Reset() override;
    void WriteProfile(int id, int level) const override;
    void WriteValues(int id, int level) const override;
    void ReadValues(const CXMLReader& reader, const std::string& xpath) override;
    bool WriteFlashElement(int level, const TemplateFlashContext& context) override;
    void WriteFlashAttribute(CXMLElement& element, const TemplateFlashContext& context) override;

    CThemeTemplateItem_Category* GetCategory(int index) const;
    bool WriteFlashGroup(int level, const TemplateFlashContext& context, bool first);
};

class CThemeTemplateItem_Root : public CThemeTemplateItem {
public:
    CThemeTemplateItem_Root();

    // Reads the whole profile document (the XPath argument is not used).
    bool ReadProfile(const CXMLReader& reader, const std::string& xpath) override;
    void Reset() override;
    void WriteProfile(int id, int level) const override;
    void WriteValues(int id, int level) const override;
    // Reads saved values below `xpath` (anywhere in the document when empty); nothing is
    // taken when they belong to another template.
    void ReadValues(const CXMLReader& reader, const std::string& xpath) override;
    bool WriteFlashElement(int level, const TemplateFlashContext& context) override;
    void WriteFlashAttribute(CXMLElement& element, const TemplateFlashContext& context) override;

    void WriteProfileDocument() const { WriteProfile(-1, 0); }
    void WriteValuesDocument() const { WriteValues(-1, 0); }

    CThemeTemplateItem_Group* GetGroup(int index) const;

    // The program folder that relative template files are found below; kept across resets.
    void SetAppFolder(const std::string& appFolder) { app_folder_ = appFolder; }
    const std::string& GetAppFolder() const { return app_folder_; }

    std::string GetFolder() const { return folder; }
    std::string GetPreview() const { return preview; }
    std::string GetSwfFile() const { return swf_file; }
    std::string GetXmlConfigFile() const { return xml_config_file; }
    std::string GetOutputResFolder() const { return output_res_folder; }
    std::string GetHttFile() const { return htt_file; }
    std::string GetHtmlFile() const { return html_file; }
    std::string GetAuxHttFile() const { return aux_htt_file; }
    std::string GetAuxHttPathBase() const { return aux_htt_path_base; }
    std::string GetAuxHtmlFile() const { return aux_html_file; }
    std::string GetSwfPathBase() const { return swf_path_base; }
    std::string GetOutputSwfName() const { return output_swf_name_; }
    std::string GetOutputHtmlName() const { return output_html_name_; }
    int GetFixedFileCount() const { return static_cast<int>(fixed_files.size()); }

    // Output names for one publish, with :/\*?"<>| turned into '-'.
    void SetOutputSwfName(const std::string& name);
    void SetOutputHtmlName(const std::string& name);
    // The name a Save As writes as the profile's display_name.
    void SetCustomDisplayName(const std::string& name) { custom_display_name_ = name; }
    const std::string& GetCustomDisplayName() const { return custom_display_name_; }

    // Program folder + fixed file; empty out of range.
    std::string GetFixedFilePath(int index) const;
    // Program folder + aux_htt_path_base + aux_htt_file.
    std::string GetAuxHttPath() const;

    CThemeTemplateItem* FindSpecialItem(std::uint32_t code);
    void CollectSpecialItems();
    // The special item's value, 100 when it is absent or not a number.
    long GetSpecialItemLong(std::uint32_t code);

    long GetMovieWidth() { return GetSpecialItemLong(9000); }
    long GetMovieHeight() { return GetSpecialItemLong(9001); }
    long GetPhotoWidth();
    long GetPhotoHeight();
    long GetThumbnailWidth() { return GetSpecialItemLong(9006); }
    long GetThumbnailHeight() { return GetSpecialItemLong(9007); }
    CThemeTemplateItemMusicPath* GetMusicPathItem();
    std::string GetMusicFileName();
    bool IsThumbnailsOn();
    std::string GetAlbumTitle();

    // The template's own fields, as read from the profile (cleaned so that no file name or
    // relative folder can leave the folder it is joined to).
    std::string folder;
    std::string swf_file;
    std::string preview;
    std::string xml_config_file = "slides.xml";
    std::string swf_path_base;
    std::string htt_file;
    std::string html_file;
    std::string output_res_folder;
    std::string aux_htt_file;
    std::string aux_htt_path_base;
    std::string aux_html_file;
    std::vector<std::string> fixed_files;

private:
    long SizeWithoutMargins(std::uint32_t sizeCode, std::uint32_t whole, std::uint32_t margin1,
                            std::uint32_t margin2);
    long ValueOrZero(std::uint32_t code);

    std::string app_folder_;
    std::string custom_display_name_;
    std::string output_swf_name_;
    std::string output_html_name_;
    std::vector<CThemeTemplateItem*> special_items_;
    int special_collections_ = 0;
};

// Cleaning applied to the names a template gives: a file name stays a plain name, a
// relative folder never leaves the folder it is joined to (it is emptied when it would).
std::string CleanTemplateFileName(const std::string& name);
std::string CleanTemplateRelativePath(const std::string& path);
