// The project file: an XML document with the movie values, the folders, the template values,
// the music list and the photo list, written atomically; the photo edits go beside it.

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "document/AlbumProject.h"
#include "document/template/TemplatePaths.h"
#include "document/template/TemplateValue.h"
#include "document/template/ThemeTemplateManager.h"
#include "platform/SpecialFolders.h"
#include "platform/XMLElement.h"
#include "platform/XMLReader.h"

namespace {

constexpr const char* kRoot = "Pictavo_Project";
// Bounds for what a file may ask for: the music list holds at most 100 files, and no slide
// show has more photos than this.
constexpr int kMaxProjectPhotos = 10000;
constexpr int kMaxProjectMusic = 100;
// The classic publisher has 57 frame themes; the theme number picks one modulo 57.
constexpr int kClassicThemeCount = 57;
constexpr int kLinkTargetCount = 4;

// "<folder>/<name without extension>.info" beside the project file.
std::string InfoPathFor(const std::string& projectPath) {
    const std::size_t slash = projectPath.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = projectPath.find_last_of('.');
    const std::size_t end =
        (dot == std::string::npos || dot < nameStart) ? projectPath.size() : dot;
    return projectPath.substr(0, end) + ".info";
}

std::string Child(const std::string& name) {
    return std::string("//") + kRoot + "/" + name;
}

std::string ChildWithId(const std::string& name, int id) {
    return Child(name) + "[@id=\"" + std::to_string(id) + "\"]";
}

// A folder named by a project file: taken only when it is an absolute path below the root
// that does not climb out of itself; kept with a trailing '/'.
bool AcceptFolder(const std::string& text, std::string& folder) {
    if (text.empty() || text.front() != '/') return false;
    const std::optional<std::string> clean = CleanRelativePath(text);
    if (!clean || clean->empty()) return false;  // climbing out, or the root itself
    folder = WithTrailingSlash(text);
    return true;
}

int Modulo(int value, int count) {
    return ((value % count) + count) % count;
}

std::int32_t NormalRotation(int angle) {
    angle = Modulo(angle, 360);
    return angle % 90 == 0 ? angle : 0;
}

}  // namespace

int CAlbumProject::SaveToFile(const std::string& path, std::string* error) {
    if (!XMLResetBuffer()) {
        if (error) *error = "another XML document is still being written";
        return 0;
    }
    XMLBeginDocument();
    {
        CXMLElement root(0, kRoot, false);
        root.AddAttribute("version", "1.00");
        root.AddIntAttribute("Photo_count", GetPhotoCount());
        root.AddIntAttribute("Flash_Width", nMovieWidth);
        root.AddIntAttribute("Flash_Height", nMovieHeight);
        root.AddAttribute("Flash_Title", strTitle);
        char color[16];
        std::snprintf(color, sizeof color, "0x%06X", static_cast<unsigned>(crBackground));
        root.AddAttribute("Background_Color", color);
        root.AddIntAttribute("Background_Music_Count", static_cast<int>(musicList.size()));
        root.AddIntAttribute("Frame_Rate", nFrameRate);
        root.AddIntAttribute("duration_transition", nTransitionDuration);
        root.AddIntAttribute("duration_show", nShowDuration);
        root.AddIntAttribute("Theme_id", nThemeId);
        root.AddIntAttribute("Decoration_id", nDecorationId);
        root.AddIntAttribute("_blank", nDefaultURLTarget);
        root.AddIntAttribute("theme_style", GetThemeStyle());
        root.WriteStartTag();
        {
            CXMLElement temp(1, "Temp_Folder", true);
            temp.AddText(strTempFolder);
            temp.WriteStartTag();
        }
        {
            CXMLElement output(1, "Output_Folder", true);
            output.AddAttribute("Output_SWF", strSwfFileName);
            output.AddAttribute("Output_HTML", strHtmlFileName);
            output.AddText(strOutputFolder);
            output.WriteStartTag();
        }
        {
            CXMLElement theme(1, "Theme_Data", false);
            theme.AddAttribute("xml_file", strXmlFile);
            theme.AddAttribute("xml_path", strXmlPath);
            theme.AddAttribute("preset_xml_file", strPresetXmlFile);
            theme.AddAttribute("preset_xml_path", strPresetXmlPath);
            theme.WriteStartTag();
            GetThemeTemplateManager()->WriteSavedValues(2);
        }
        for (std::size_t i = 0; i < musicList.size(); ++i) {
            CXMLElement music(1, "Background_Music", false);
            music.AddIntAttribute("id", static_cast<int>(i));
            music.AddText(musicList[i]);
            music.WriteStartTag();
        }
        for (std::size_t i = 0; i < photoList.size(); ++i) {
            const _PHOTO_LIST_NODE& node = *photoList[i];
            CXMLElement photo(1, "Photo_Data", false);
            photo.AddIntAttribute("id", static_cast<int>(i));
            photo.AddIntAttribute("rotate_angle", node.nRotateAngle);
            photo.AddIntAttribute("duration_show", node.nShowDuration);
            photo.AddIntAttribute("transition_duration", node.nTransitionDuration);
            photo.AddIntAttribute("transition_effect", node.nTransitionEffect);
            photo.AddAttribute("Title", image::NodeText(node.szTitle));
            photo.AddAttribute("Description", image::NodeText(node.szDescription));
            photo.AddAttribute("Url", image::NodeText(node.szUrl));
            photo.AddText(image::NodeText(node.szPath));
            photo.WriteStartTag();
        }
    }
    std::string why;
    if (!XMLFlushToFile(path, &why)) {
        if (error) *error = "The project could not be saved: " + why;
        return 0;
    }
    // The edits would be lost with the next load if they were not written: the save is
    // complete only with them.
    if (pImageObj && pImageObj->SaveToXMLFile(InfoPathFor(path)) < 0) {
        if (error) *error = "The photo edits could not be saved to " + InfoPathFor(path);
        return 0;
    }
    bModified = 0;
    return 1;
}

int CAlbumProject::LoadFromFile(const std::string& path, std::string* error) {
    CXMLReader reader;
    if (!reader.Load(path) || !reader.HasNode(std::string("/") + kRoot)) {
        if (error) {
            *error = "The file is not a readable project: " +
                     (reader.LastError().empty() ? path : reader.LastError());
        }
        return 0;
    }

    NewProject();
    const std::string root = std::string("//") + kRoot;
    int photoCount = 0;
    int musicCount = 0;
    reader.GetAttributeInt(root, "Photo_count", photoCount);
    reader.GetAttributeInt(root, "Background_Music_Count", musicCount);
    photoCount = std::clamp(photoCount, 0, kMaxProjectPhotos);
    musicCount = std::clamp(musicCount, 0, kMaxProjectMusic);
    reader.GetAttributeInt(root, "Flash_Width", nMovieWidth);
    reader.GetAttributeInt(root, "Flash_Height", nMovieHeight);
    reader.GetAttributeInt(root, "Theme_id", nThemeId);
    SetThemeId(Modulo(nThemeId, kClassicThemeCount));
    reader.GetAttributeInt(root, "Decoration_id", nDecorationId);
    reader.GetAttributeInt(root, "_blank", nDefaultURLTarget);
    if (nDefaultURLTarget < 0 || nDefaultURLTarget >= kLinkTargetCount) nDefaultURLTarget = 0;
    reader.GetAttributeInt(root, "duration_transition", nTransitionDuration);
    reader.GetAttributeInt(root, "duration_show", nShowDuration);
    int frameRate = nFrameRate;
    reader.GetAttributeInt(root, "Frame_Rate", frameRate);
    if (frameRate >= 1 && frameRate <= 120) nFrameRate = frameRate;
    reader.GetAttribute(root, "Flash_Title", strTitle);
    std::string color;
    reader.GetAttribute(root, "Background_Color", color);
    if (!color.empty()) {
        TemplateValue parsed;
        ParseTemplateValue(color, 40, parsed);
        crBackground = static_cast<COLORREF>(std::get<std::int32_t>(parsed));
    }
    int style = 0;
    reader.GetAttributeInt(root, "theme_style", style);
    SetThemeStyle(style);

    std::string text;
    if (reader.GetNodeText(Child("Temp_Folder"), text) == 0) {
        AcceptFolder(text, strTempFolder);
    }
    if (reader.GetNodeText(Child("Output_Folder"), text) == 0) {
        AcceptFolder(text, strOutputFolder);
    }
    reader.GetAttribute(Child("Output_Folder"), "Output_SWF", strSwfFileName);
    reader.GetAttribute(Child("Output_Folder"), "Output_HTML", strHtmlFileName);

    const std::string theme = Child("Theme_Data");
    reader.GetAttribute(theme, "xml_file", strXmlFile);
    reader.GetAttribute(theme, "xml_path", strXmlPath);
    reader.GetAttribute(theme, "preset_xml_file", strPresetXmlFile);
    reader.GetAttribute(theme, "preset_xml_path", strPresetXmlPath);
    CThemeTemplateManager* templates = GetThemeTemplateManager();
    templates->SelectTemplateByPaths(strXmlFile, strXmlPath, strPresetXmlFile, strPresetXmlPath);
    templates->ReadSavedValues(reader, theme);

    musicList.clear();
    for (int id = 0; id < musicCount; ++id) {
        std::string music;
        if (reader.GetNodeText(ChildWithId("Background_Music", id), music) != 0) continue;
        // A music file that is gone is dropped; the others keep their order.
        if (!music.empty() && music.front() == '/' && platform::RegularFileExists(music)) {
            musicList.push_back(music);
        }
    }

    ClearPhotoList();
    for (int id = 0; id < photoCount; ++id) {
        const std::string xpath = ChildWithId("Photo_Data", id);
        std::string photoPath;
        reader.GetNodeText(xpath, photoPath);
        std::unique_ptr<_PHOTO_LIST_NODE> node = CreatePhotoNode(photoPath);
        if (!node) continue;  // a path the record cannot hold
        int n = node->nRotateAngle;
        reader.GetAttributeInt(xpath, "rotate_angle", n);
        node->nRotateAngle = NormalRotation(n);
        n = node->nShowDuration;
        reader.GetAttributeInt(xpath, "duration_show", n);
        node->nShowDuration = n;
        n = node->nTransitionDuration;
        reader.GetAttributeInt(xpath, "transition_duration", n);
        node->nTransitionDuration = n;
        n = node->nTransitionEffect;
        reader.GetAttributeInt(xpath, "transition_effect", n);
        node->nTransitionEffect = n;
        reader.GetAttribute(xpath, "Title", text);
        image::SetNodeText(node->szTitle, text);
        reader.GetAttribute(xpath, "Description", text);
        image::SetNodeText(node->szDescription, text);
        reader.GetAttribute(xpath, "Url", text);
        image::SetNodeText(node->szUrl, text);
        AddPhoto(std::move(node));
    }

    strProjectPath = path;
    // A project without a .info file simply has no photo edits.
    if (pImageObj) pImageObj->LoadFromXMLFile(InfoPathFor(path));
    bModified = 0;
    return 1;
}

int CAlbumProject::Save(const SavePathPrompt& askPath, std::string* error) {
    if (photoList.empty()) return 1;
    if (!EqualsNoCase(strProjectPath, kNoName)) {
        return SaveToFile(strProjectPath, error);
    }
    std::optional<std::string> chosen = askPath ? askPath() : std::nullopt;
    if (!chosen || chosen->empty()) return 0;
    if (!SaveToFile(*chosen, error)) return 0;
    strProjectPath = *chosen;
    return 1;
}
