#pragma once

// A program folder with one small template, made by the tests that use it.

#include "document/template/ThemeTemplateManager.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace minitemplate {

inline void Write(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The profile of the template "Mini" (class folder "basic", template folder "mini"), with
// `extra` inserted into its fixed parameters and `items` as the items of its first category.
inline std::string Profile(const std::string& fixedFiles, const std::string& items, int fixedCount,
                           const std::string& swfFile = "mini.swf") {
    return R"(<?xml version="1.0" encoding="UTF-8" ?>
<flash_template_parameters_profile display_name="Mini" xml_name="mini" item_category="0" item_style="3" preview="preview.png" folder="mini" swf_file=")" +
           swfFile +
           R"(" xml_config_file="slides.xml" swf_path_base="template/players" group_all_count="1">
    <fixed_parameters fixed_file_count=")" +
           std::to_string(fixedCount) +
           R"(" htt_file="index.htt" html_file="index.html" output_res_folder="res" aux_htt_file="thumbs.htt" aux_htt_path_base="template/preset/basic/mini" aux_html_file="thumbs.html">
)" + fixedFiles +
           R"(    </fixed_parameters>
    <group id="0" display_name="Settings" xml_name="settings" item_category="0" item_style="3" category_count="1">
        <category id="0" display_name="Movie" xml_name="movie" item_category="0" item_style="3" item_count="99">
)" + items +
           R"(        </category>
    </group>
</flash_template_parameters_profile>
)";
}

inline std::string StandardItems(bool thumbs = true) {
    return std::string(
               R"(            <item id="0" display_name="Width" xml_name="width" item_category="9000" item_style="7" value="320" desc=""/>
            <item id="1" display_name="Height" xml_name="height" item_category="9001" item_style="7" value="240" desc=""/>
            <item id="2" display_name="Slide width" xml_name="sw" item_category="9004" item_style="7" value="160" desc=""/>
            <item id="3" display_name="Slide height" xml_name="sh" item_category="9005" item_style="7" value="120" desc=""/>
            <item id="4" display_name="Thumb width" xml_name="tw" item_category="9006" item_style="7" value="40" desc=""/>
            <item id="5" display_name="Thumb height" xml_name="th" item_category="9007" item_style="7" value="30" desc=""/>
            <item id="6" display_name="Thumbnails" xml_name="thumbs" item_category="9009" item_style="7" value=")") +
           (thumbs ? "true" : "false") + R"(" desc=""/>
            <item id="7" display_name="Music" xml_name="music" item_category="9008" item_style="7" value="Tune" desc=""/>
            <item id="8" display_name="Title" xml_name="title" item_category="9010" item_style="7" value="Mini &amp; Co" desc=""/>
)";
}

// Writes the class list, the profile, the player, the two page templates and a style sheet.
inline void WriteTemplate(const std::string& app, const std::string& profile) {
    Write(app + "/template/template_preset_class.xml",
          R"(<?xml version="1.0" encoding="UTF-8" ?>
<falsh_template_class class_count="1">
    <template_class id="0" folder="basic" display_name="Basic"/>
</falsh_template_class>
)");
    Write(app + "/template/preset/basic/mini.xml", profile);
    Write(app + "/template/preset/basic/mini/index.htt",
          "<html><head><link href=\"$StylePath\"></head><body><h1>$AlbumTitle</h1>"
          "<embed src=\"$MainSWF\" width=\"<%=$MovieWidth;%>\" height=\"<%=MovieHeight+40;%>\">"
          "</body></html>\n");
    Write(app + "/template/preset/basic/mini/thumbs.htt", "<p>$Creator</p>\n");
    Write(app + "/template/players/mini.swf", std::string("FWS\x06", 4) + "player");
    Write(app + "/template/common/styles.css", "body { margin: 0 }\n");
}

inline std::string FixedStyleSheet() {
    return R"(        <fixed_file id="0" file_base="template/common/styles.css"/>
)";
}

// Names the configuration like the slides' folder, so that it cannot be written.
inline void NameConfigurationLikeTheSlidesFolder(std::string& profile) {
    const std::string from = "xml_config_file=\"slides.xml\"";
    profile.replace(profile.find(from), from.size(), "xml_config_file=\"slides\"");
}

// Makes one of the written template's page templates ("index.htt", "thumbs.htt") a file that
// cannot be read, even by root: larger than any file the program reads (sparse, so it takes no
// room on the disk).
inline void MakeThePageTemplateUnreadable(const std::string& app, const std::string& name) {
    std::filesystem::resize_file(app + "/template/preset/basic/mini/" + name, 3ull << 30);
}

// Makes the written template's player movie a symbolic link, which is never copied.
inline void LinkThePlayerMovie(const std::string& app) {
    std::filesystem::rename(app + "/template/players/mini.swf", app + "/template/players/real.swf");
    std::filesystem::create_symlink("real.swf", app + "/template/players/mini.swf");
}

// Points the program's template library at a program folder of the test's own while it lives.
class OwnTemplateFolder {
public:
    explicit OwnTemplateFolder(const std::string& app)
        : templates_(*GetThemeTemplateManager()),
          app_(templates_.GetAppFolder()),
          data_(templates_.GetUserDataFolder()) {
        templates_.SetFolders(app, data_);
        templates_.Clear();
    }
    ~OwnTemplateFolder() {
        templates_.SetFolders(app_, data_);
        templates_.Clear();
    }
    OwnTemplateFolder(const OwnTemplateFolder&) = delete;
    OwnTemplateFolder& operator=(const OwnTemplateFolder&) = delete;

private:
    CThemeTemplateManager& templates_;
    std::string app_;
    std::string data_;
};

}  // namespace minitemplate
