// The project file: an XML document with the movie values, the folders, the template values,
// the music list and the photo list, written atomically; the photo edits go beside it.

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "document/AlbumProject.h"
#include "document/template/TemplatePaths.h"
#include "document/template/TemplateValue.h"
#include "document/template/ThemeTemplateManager.h"
#include "platform/AtomicFile.h"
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
// The largest stage a movie (and the page that embeds it) can have, in pixels, and the longest
// duration in seconds; anything beyond would overflow frame counts or the movie header.
constexpr int kMaxMovieSide = 8191;
constexpr int kMaxDurationSeconds = 3600;
// The attribute that keeps a path whose bytes are not UTF-8, hexadecimal; the element's text
// then holds a readable form of it.
constexpr const char* kPathBytes = "path_bytes";

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = platform::Utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::optional<std::string> FromHex(std::string_view hex) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    if (out.find('\0') != std::string::npos) return std::nullopt;
    return out;
}

// A path as the element's text; one that is not UTF-8 (Linux allows any bytes) also goes into
// an attribute byte for byte, so it comes back unchanged. UTF-8 paths are written as always.
void AddPathText(CXMLElement& element, const std::string& path) {
    if (!IsUtf8(path)) element.AddAttribute(kPathBytes, Hex(path));
    element.AddText(platform::AnsiToUtf8(path));
}

std::string PathOf(const CXMLReader::Element& element) {
    if (const std::string* hex = element.Attribute(kPathBytes))
        if (std::optional<std::string> bytes = FromHex(*hex)) return *bytes;
    return element.text;
}

// True for a path that names something other than a regular file: a FIFO or a device would
// hang or never end when read. A missing file is not refused here.
bool NotARegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// The element of each id: the first one that has it, as an XPath look-up would find.
std::vector<const CXMLReader::Element*> ById(const std::vector<CXMLReader::Element>& elements,
                                             int count) {
    std::vector<const CXMLReader::Element*> byId(static_cast<std::size_t>(count), nullptr);
    for (const CXMLReader::Element& e : elements) {
        int id = -1;
        e.AttributeInt("id", id);
        if (id >= 0 && id < count && !byId[static_cast<std::size_t>(id)])
            byId[static_cast<std::size_t>(id)] = &e;
    }
    return byId;
}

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

// A name beside `path` that nothing else uses, made as an empty file to be replaced.
std::string FreshNameBeside(const std::string& path) {
    std::string name = path + ".saveXXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return std::string();
    ::close(fd);
    return name;
}

bool RegularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes the project and its edits beside their final names first, then swaps both in; when
// the second swap fails the first is undone, so the old pair stays as it was.
bool ReplacePair(const std::string& projectPath, const std::string& project,
                 const std::string& infoPath, const CImageObj& edits, std::string* error) {
    const std::string newProject = FreshNameBeside(projectPath);
    const std::string newInfo = FreshNameBeside(infoPath);
    const std::string oldInfo = FreshNameBeside(infoPath);
    auto cleanUp = [&] {
        for (const std::string& name : {newProject, newInfo, oldInfo})
            if (!name.empty()) ::unlink(name.c_str());
    };
    auto fail = [&](const std::string& why) {
        cleanUp();
        *error = why;
        return false;
    };
    auto reason = [] { return std::string(std::strerror(errno)); };
    if (newProject.empty())
        return fail("The project could not be saved: cannot create a file beside " + projectPath +
                    ": " + reason());
    if (newInfo.empty() || oldInfo.empty())
        return fail("The photo edits could not be saved: cannot create a file beside " + infoPath +
                    ": " + reason());
    std::string why;
    if (!platform::WriteFileAtomically(newProject, project, &why))
        return fail("The project could not be saved: " + why);
    if (edits.SaveToXMLFile(newInfo) < 0)
        return fail("The photo edits could not be saved to " + infoPath);

    const bool hadInfo = RegularFile(infoPath);
    if (hadInfo && ::rename(infoPath.c_str(), oldInfo.c_str()) != 0)
        return fail("The photo edits could not be saved to " + infoPath + ": " + reason());
    if (::rename(newInfo.c_str(), infoPath.c_str()) != 0) {
        const std::string cause = reason();
        if (hadInfo) ::rename(oldInfo.c_str(), infoPath.c_str());
        return fail("The photo edits could not be saved to " + infoPath + ": " + cause +
                    "; the project was left as it was");
    }
    if (::rename(newProject.c_str(), projectPath.c_str()) != 0) {
        const std::string cause = reason();
        if (hadInfo)
            ::rename(oldInfo.c_str(), infoPath.c_str());
        else
            ::unlink(infoPath.c_str());
        return fail("The project could not be saved to " + projectPath + ": " + cause +
                    "; the photo edits were left as they were");
    }
    cleanUp();
    return true;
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
            AddPathText(music, musicList[i]);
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
            AddPathText(photo, std::string(image::NodeText(node.szPath)));
            photo.WriteStartTag();
        }
    }
    const std::string project = XMLTakeBuffer();
    std::string why;
    if (!pImageObj) {
        if (!platform::WriteFileAtomically(path, project, &why)) {
            if (error) *error = "The project could not be saved: " + why;
            return 0;
        }
        bModified = 0;
        return 1;
    }
    // The edits would be lost with the next load if they were not written, and a project
    // beside the edits of another save would give photos the wrong edits: the pair is
    // replaced together or not at all.
    if (!ReplacePair(path, project, InfoPathFor(path), *pImageObj, &why)) {
        if (error) *error = why;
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
    loadWarnings.clear();
    auto warn = [this](std::string text) { loadWarnings.push_back(std::move(text)); };
    const std::string root = std::string("//") + kRoot;
    int photoCount = 0;
    int musicCount = 0;
    reader.GetAttributeInt(root, "Photo_count", photoCount);
    reader.GetAttributeInt(root, "Background_Music_Count", musicCount);
    if (photoCount > kMaxProjectPhotos)
        warn("The project names " + std::to_string(photoCount) + " photos; only the first " +
             std::to_string(kMaxProjectPhotos) + " are read.");
    photoCount = std::clamp(photoCount, 0, kMaxProjectPhotos);
    musicCount = std::clamp(musicCount, 0, kMaxProjectMusic);
    // Numbers outside what a movie and its page can hold are brought into range, and the user
    // is told.
    auto bounded = [&](const char* name, int& value, int low, int high) {
        int n = value;
        reader.GetAttributeInt(root, name, n);
        value = std::clamp(n, low, high);
        if (value != n)
            warn(std::string("The project's ") + name + " " + std::to_string(n) +
                 " is out of range; " + std::to_string(value) + " is used.");
    };
    bounded("Flash_Width", nMovieWidth, 1, kMaxMovieSide);
    bounded("Flash_Height", nMovieHeight, 1, kMaxMovieSide);
    reader.GetAttributeInt(root, "Theme_id", nThemeId);
    SetThemeId(Modulo(nThemeId, kClassicThemeCount));
    reader.GetAttributeInt(root, "Decoration_id", nDecorationId);
    reader.GetAttributeInt(root, "_blank", nDefaultURLTarget);
    if (nDefaultURLTarget < 0 || nDefaultURLTarget >= kLinkTargetCount) nDefaultURLTarget = 0;
    bounded("duration_transition", nTransitionDuration, 1, kMaxDurationSeconds);
    bounded("duration_show", nShowDuration, 1, kMaxDurationSeconds);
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
    auto folder = [&](const char* name, const char* what, std::string& value) {
        if (reader.GetNodeText(Child(name), text) != 0 || AcceptFolder(text, value)) return;
        warn(std::string("The project's ") + what + " \"" + text +
             "\" is not an absolute folder of its own; " + value + " is used instead.");
    };
    folder("Temp_Folder", "temporary folder", strTempFolder);
    folder("Output_Folder", "output folder", strOutputFolder);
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

    // Lists are read in one pass each: a look-up per entry made loading quadratic.
    musicList.clear();
    const std::vector<CXMLReader::Element> musicElements =
        reader.GetElements(Child("Background_Music"));
    for (const CXMLReader::Element* e : ById(musicElements, musicCount)) {
        if (!e) continue;
        const std::string music = PathOf(*e);
        // A music file that is gone is dropped; the others keep their order.
        if (!music.empty() && music.front() == '/' && platform::RegularFileExists(music)) {
            musicList.push_back(music);
        } else if (!music.empty()) {
            warn("The music file " + platform::AnsiToUtf8(music) +
                 " was left out: it is not a file that can be read.");
        }
    }

    ClearPhotoList();
    photoList.reserve(static_cast<std::size_t>(photoCount));
    const std::vector<CXMLReader::Element> photoElements = reader.GetElements(Child("Photo_Data"));
    int missing = 0;
    for (const CXMLReader::Element* e : ById(photoElements, photoCount)) {
        if (!e) {
            ++missing;
            continue;
        }
        const std::string photoPath = PathOf(*e);
        const std::string shown = platform::AnsiToUtf8(photoPath);
        if (photoPath.size() >= sizeof(_PHOTO_LIST_NODE::szPath)) {
            warn("The photo " + shown + " was left out: its path is longer than " +
                 std::to_string(sizeof(_PHOTO_LIST_NODE::szPath) - 1) + " bytes.");
            continue;
        }
        if (NotARegularFile(photoPath)) {
            warn("The photo " + shown + " was left out: it is not a regular file.");
            continue;
        }
        std::unique_ptr<_PHOTO_LIST_NODE> node = CreatePhotoNode(photoPath);
        if (!node) {
            warn("The photo " + shown + " was left out: it cannot be added.");
            continue;
        }
        int n = node->nRotateAngle;
        e->AttributeInt("rotate_angle", n);
        node->nRotateAngle = NormalRotation(n);
        // 0 or less stands for the project's default.
        n = node->nShowDuration;
        e->AttributeInt("duration_show", n);
        node->nShowDuration = std::min(n, kMaxDurationSeconds);
        n = node->nTransitionDuration;
        e->AttributeInt("transition_duration", n);
        node->nTransitionDuration = std::min(n, kMaxDurationSeconds);
        n = node->nTransitionEffect;
        e->AttributeInt("transition_effect", n);
        node->nTransitionEffect = n;
        const std::string* value = e->Attribute("Title");
        image::SetNodeText(node->szTitle, value ? *value : std::string());
        value = e->Attribute("Description");
        image::SetNodeText(node->szDescription, value ? *value : std::string());
        value = e->Attribute("Url");
        image::SetNodeText(node->szUrl, value ? *value : std::string());
        AddPhoto(std::move(node));
    }
    if (missing > 0)
        warn("The project names " + std::to_string(photoCount) + " photos but holds " +
             std::to_string(photoCount - missing) + "; " + std::to_string(missing) +
             " could not be found in the file.");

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
