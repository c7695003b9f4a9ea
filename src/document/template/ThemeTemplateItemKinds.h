#pragma once

// The leaf kinds of a template's parameter tree, chosen by the profile's item_category.

#include "document/template/ThemeTemplateItem.h"

// Integer items (sizes, durations, margins) with an optional range.
class CThemeTemplateItemLong : public CThemeTemplateItem {
public:
    bool ReadProfile(const CXMLReader& reader, const std::string& xpath) override;
    void Reset() override;
    bool HasRange() const override { return has_range; }
    bool GetMinLong(long& out, int radix = 10) const override;
    bool GetMaxLong(long& out, int radix = 10) const override;
    bool WriteProfileExtra(CXMLElement& element) const override;

    std::int32_t min_value = 0;
    std::int32_t max_value = 1000;
    bool has_range = false;
};

// A colour: parsed from hexadecimal, written 0x00BBGGRR in profiles and 0xRRGGBB for the player.
class CThemeTemplateItemColor : public CThemeTemplateItemLong {};

class CThemeTemplateItemTwoButtons : public CThemeTemplateItem {
public:
    bool ReadProfile(const CXMLReader& reader, const std::string& xpath) override;
    void Reset() override;
    bool WriteProfileExtra(CXMLElement& element) const override;
    virtual std::string GetLeftButtonTips() const { return left_button_tips; }
    virtual std::string GetRightButtonTips() const { return right_button_tips; }

    std::string left_button_tips;
    std::string right_button_tips;
};

// A background: a colour text or an image file, which is copied into the slide-show folder.
class CThemeTemplateItemBackground : public CThemeTemplateItemTwoButtons {
public:
    std::string GetLeftButtonTips() const override;
    std::string GetRightButtonTips() const override;
    void ReadValues(const CXMLReader& reader, const std::string& xpath) override;
    void WriteFlashAttribute(CXMLElement& element, const TemplateFlashContext& context) override;
};

// A file chosen by the user (or named relative to the program folder by the template), copied
// into the slide-show folder's resource folder.
class CThemeTemplateItemFileSelector : public CThemeTemplateItem {
public:
    CThemeTemplateItemFileSelector();
    bool ReadProfile(const CXMLReader& reader, const std::string& xpath) override;
    void Reset() override;
    bool WriteProfileExtra(CXMLElement& element) const override;
    void ReadValues(const CXMLReader& reader, const std::string& xpath) override;
    void WriteFlashAttribute(CXMLElement& element, const TemplateFlashContext& context) override;

    std::string GetTypeFilter() const { return type_filter; }
    std::string GetDefExt() const { return def_ext; }
    std::string GetPathBase() const { return path_base; }

    // The file the value stands for: an absolute path as it is, a relative one below the
    // program folder and path_base. Empty when the value cannot name a usable file (a
    // relative path leaving its folder, or an extension the type filter does not offer).
    std::string ResolveFile(const std::string& appFolder) const;
    // True when the file name's extension is one that the type filter offers.
    bool AcceptsFile(const std::string& path) const;

    std::string type_filter;
    std::string def_ext;
    std::string path_base;

protected:
    std::string copied_last_;
};

class CThemeTemplateItemImageSelector : public CThemeTemplateItemFileSelector {
public:
    CThemeTemplateItemImageSelector();
    void Reset() override;
};

class CThemeTemplateItemSwfSelector : public CThemeTemplateItemFileSelector {
public:
    CThemeTemplateItemSwfSelector();
    void Reset() override;
};

// The background music: its attribute names the encoded MP3 file in the resource folder.
class CThemeTemplateItemMusicPath : public CThemeTemplateItem {
public:
    void WriteFlashAttribute(CXMLElement& element, const TemplateFlashContext& context) override;
    // The file name of the encoded music in the slide-show folder.
    std::string GetMusicFileName() const;
    // That name inside the resource folder, '/' separated.
    std::string GetMusicResourcePath(const std::string& resourceFolderName) const;
};

// The file-dialog filters of the file-valued kinds.
extern const char* const kTemplateAllFormatsFilter;
extern const char* const kTemplateImageFilter;
// The pictures a background may name: those the player loads and those written for it.
extern const char* const kTemplateBackgroundFilter;
extern const char* const kTemplateSwfFilter;

// The extensions (lower case, without dot) that a file-dialog filter offers; "*" for any.
std::vector<std::string> FilterExtensions(const std::string& filter);
