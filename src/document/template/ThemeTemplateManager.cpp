/*
 * Reads a list of template classes from an XML file and keeps one parameter tree that is refilled
 * from whichever template is selected. Selecting a class or a file ends in LoadTemplate, which
 * reads the entry's profile into the tree; from there the tree is written out as a profile, as
 * project values or as flash parameters. Tree listeners are told before its contents are replaced,
 * and the notify sink gets a posted message after a load. LoadTemplateClasses starts with Clear,
 * which drops the sink, so folders must be set before it and the sink after it.
 */
#include "document/template/ThemeTemplateManager.h"

#include "document/AlbumProject.h"
#include "document/template/TemplatePaths.h"
#include "platform/AppFolder.h"
#include "platform/MessageSink.h"
#include "platform/SpecialFolders.h"
#include "platform/XMLElement.h"
#include "platform/XMLReader.h"

#include <sys/stat.h>
#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char* const kClassListRoot = "//falsh_template_class";
const char* const kProfileRoot = "//flash_template_parameters_profile";

// Longest prefix of at most maxBytes that does not end inside a UTF-8 sequence.
std::string Utf8Cut(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[n] is the first byte to be dropped. While it is a continuation byte (10xxxxxx) the cut
    // would split a character, so it moves left: the bytes 61 C3 A9 cut at 2 first look at A9,
    // step to C3 and keep only 61.
    std::size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

bool IsRegularFile(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file passes, while a failing stat counts
    // as no file.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool StartsWithFolder(const std::string& path, const std::string& folder) {
    if (path.size() < folder.size()) return false;
    if (!EqualsNoCase(std::string_view(path).substr(0, folder.size()), folder)) return false;
    // The prefix has to end at a path boundary: folder "a/b" accepts "A/b" and "a/b/c" but not
    // "a/bc".
    return path.size() == folder.size() || path[folder.size()] == '/';
}

// Works on the text alone, without touching the disk: "a/./b/../c" becomes "a/c", but links are
// not resolved and case still counts.
std::string Normal(const std::string& path) {
    return fs::path(path).lexically_normal().string();
}

}  // namespace

std::string DefaultUserDataFolder() {
    return JoinPath(platform::GetDataFolder(), "Pictavo Professional");
}

CThemeTemplateManager* GetThemeTemplateManager() {
    static CThemeTemplateManager manager;
    return &manager;
}

std::string GetTemplateFolderPath(const std::string& name, bool preset) {
    return GetThemeTemplateManager()->GetTemplateFolderPath(name, preset);
}

std::string GetTemplateFolderRelPath(const std::string& name, bool preset) {
    return CThemeTemplateManager::GetTemplateFolderRelPath(name, preset);
}

CThemeTemplateManager::CThemeTemplateManager() {
    // The leading :: matters: the member GetAppFolder hides the global function and would return
    // the still empty app_folder_.
    SetFolders(::GetAppFolder(), DefaultUserDataFolder());
    Clear();
}

CThemeTemplateManager::~CThemeTemplateManager() = default;

// Classes already loaded are not reread here; call LoadTemplateClasses afterwards to list those of
// the new folder.
void CThemeTemplateManager::SetFolders(const std::string& appFolder,
                                       const std::string& userDataFolder) {
    app_folder_ = appFolder;
    data_folder_ = userDataFolder;
    root_.SetAppFolder(appFolder);
}

std::string CThemeTemplateManager::GetTemplateFolderPath(const std::string& name,
                                                         bool preset) const {
    return JoinPath(preset ? app_folder_ : data_folder_, GetTemplateFolderRelPath(name, preset));
}

std::string CThemeTemplateManager::GetTemplateFolderRelPath(const std::string& name, bool preset) {
    return TemplateFolderRelPath(name, preset);
}

std::string CThemeTemplateManager::ResolveTemplateRelPath(const std::string& relative) const {
    const std::string clean = CleanTemplateRelativePath(relative);
    if (clean.empty()) return {};
    // The custom prefix is matched without regard to case and replaced by the constant's own
    // spelling, so differently cased prefixes lead to the same folder. Anything else is taken to
    // lie below the program folder.
    if (StartsWithFolder(clean, kTemplateCustomBase)) {
        return JoinPath(JoinPath(data_folder_, kTemplateCustomBase),
                        clean.substr(std::string(kTemplateCustomBase).size()));
    }
    return JoinPath(app_folder_, clean);
}

void CThemeTemplateManager::Clear() {
    // Listeners hold plain pointers into the tree, so they must let go before it is reset. They
    // stay registered themselves.
    TreeAboutToChange();
    current_ = nullptr;
    notify_ = nullptr;
    classes_.clear();
    root_.Reset();
}

bool CThemeTemplateManager::LoadTemplateClasses(const std::string& fileName) {
    // Runs before the file is read, so a failed load leaves an empty library, not the previous
    // one.
    Clear();
    CXMLReader reader;
    if (!reader.Load(
            JoinPath(JoinPath(app_folder_, "template"), CleanTemplateFileName(fileName)))) {
        return false;
    }
    int count = 0;
    reader.GetAttributeInt(kClassListRoot, "class_count", count);
    count = BoundTemplateCount(count);
    for (int i = 0; i < count; ++i) {
        const std::string xpath = TemplateChildPath(kClassListRoot, "template_class", i);
        std::string folder;
        // Unusable entries are skipped, so an index in classes_ need not equal the position in the
        // file: if entry 1 of 0 to 2 is dropped, entry 2 becomes class 1.
        if (reader.GetAttribute(xpath, "folder", folder) != 0) continue;
        folder = CleanTemplateRelativePath(folder);
        if (folder.empty()) continue;
        // With an error_code, a failing lookup yields false and skips the entry instead of
        // throwing.
        std::error_code ec;
        if (!fs::is_directory(GetTemplateFolderPath(folder, true), ec)) continue;
        std::string name;
        reader.GetAttribute(xpath, "display_name", name);
        if (name.empty()) continue;
        auto cls = std::make_unique<CThemeTemplateClass>(this, name, folder);
        cls->LoadItems();
        classes_.push_back(std::move(cls));
    }
    return true;
}

CThemeTemplateClass* CThemeTemplateManager::GetClass(int index) const {
    if (index < 0 || index >= GetClassCount()) return nullptr;
    return classes_[static_cast<std::size_t>(index)].get();
}

// Unlike GetCurrentClass, this does not fall back to the first class, so it gives -1 until a class
// has become current.
int CThemeTemplateManager::GetCurrentClassIndex() const {
    for (int i = 0; i < GetClassCount(); ++i) {
        if (classes_[static_cast<std::size_t>(i)].get() == current_) return i;
    }
    return -1;
}

// Adopts the first class on demand but does not load its template; LoadCurrentTemplate does that.
CThemeTemplateClass* CThemeTemplateManager::GetCurrentClass() {
    if (!current_ && !classes_.empty()) current_ = classes_.front().get();
    return current_;
}

void CThemeTemplateManager::SetCurrentClass(CThemeTemplateClass* cls) {
    if (!cls || cls == current_) return;
    // The load comes before the switch, so listeners called during it still see the previous class
    // as current.
    if (CThemeTemplateClassItem* item = cls->GetCurrentItem()) LoadTemplate(item);
    current_ = cls;
}

CThemeTemplateClassItem* CThemeTemplateManager::GetCurrentItem() {
    CThemeTemplateClass* cls = GetCurrentClass();
    return cls ? cls->GetCurrentItem() : nullptr;
}

bool CThemeTemplateManager::LoadTemplate(CThemeTemplateClassItem* item) {
    if (!item) return false;
    CXMLReader reader;
    // The profile is read and its root element checked before listeners are told, so a bad file
    // disturbs neither the tree nor its viewers.
    if (!reader.Load(item->GetFilePath()) || !reader.HasNode(kProfileRoot)) return false;
    TreeAboutToChange();
    root_.ReadProfile(reader, std::string());
    Notify();
    return true;
}

bool CThemeTemplateManager::LoadCurrentTemplate() {
    return LoadTemplate(GetCurrentItem());
}

bool CThemeTemplateManager::SelectTemplateByPaths(const std::string& xmlFile,
                                                  const std::string& xmlPath,
                                                  const std::string& presetXmlFile,
                                                  const std::string& presetXmlPath) {
    auto candidate = [this](const std::string& file, const std::string& folder) -> std::string {
        std::string name = file;
        SanitizeFileName(name, '-');
        const std::string base = ResolveTemplateRelPath(folder);
        // A stored name that sanitising would alter is refused, not repaired, since the repaired
        // name could denote a different file.
        if (name.empty() || name != file || base.empty()) return {};
        return JoinPath(base, name);
    };
    std::string path = candidate(xmlFile, xmlPath);
    // The preset is tried only when the custom file is missing or its path is refused. A custom
    // file that exists but is not listed gives false without trying the preset.
    if (path.empty() || !IsRegularFile(path)) {
        path = candidate(presetXmlFile, presetXmlPath);
        if (path.empty() || !IsRegularFile(path)) return false;
    }
    return SelectTemplateFile(path);
}

bool CThemeTemplateManager::SelectTemplateFile(const std::string& path) {
    if (!IsRegularFile(path)) return false;
    const std::string wanted = Normal(path);
    for (const auto& cls : classes_) {
        for (int i = 0; i < cls->GetItemCount(); ++i) {
            CThemeTemplateClassItem* item = cls->GetItem(i);
            if (Normal(item->GetFilePath()) != wanted) continue;
            // SetCurrentClass loads the item its class has selected, so the selection must come
            // first; reversed, the class's earlier item would be loaded.
            cls->SelectItem(item);
            SetCurrentClass(cls.get());
            return true;
        }
    }
    return false;
}

// Call this after the template is selected, because loading a template fills the tree from its
// profile again.
void CThemeTemplateManager::ReadSavedValues(const CXMLReader& reader, const std::string& xpath) {
    TreeAboutToChange();
    root_.ReadValues(reader, xpath);
    Notify();
}

void CThemeTemplateManager::WriteSavedValues(int level) const {
    root_.WriteValues(-1, level);
}

std::string CThemeTemplateManager::SaveAsCustomTemplate(const std::string& displayName,
                                                        std::string* error) {
    auto fail = [error](const std::string& text) {
        if (error) *error = text;
        return std::string();
    };
    CThemeTemplateClass* cls = GetCurrentClass();
    if (!cls) return fail("no template class is selected");
    // The tree receives the full display name before it is written; only the file name is
    // shortened and sanitised.
    root_.SetCustomDisplayName(displayName);

    const std::string folder = cls->GetFolderPath(false);
    // Room for "-<n>.xml" within the 255 bytes a file name may have.
    std::string name = Utf8Cut(displayName, 255 - 16);
    // At most 239 bytes are left here. With "-", up to 10 digits of n and ".xml" that makes 254,
    // provided sanitising does not lengthen the name.
    SanitizeFileName(name, '-');
    if (name.empty()) return fail("the template needs a name");

    std::string path = JoinPath(folder, name + ".xml");
    // symlink_status does not follow links, so even a dangling link counts as taken. With
    // "Classic.xml" and "Classic-1.xml" present, n runs through 1 and 2 and "Classic-2.xml" is
    // used.
    for (int n = 1; fs::exists(fs::symlink_status(path)); ++n) {
        path = JoinPath(folder, name + "-" + std::to_string(n) + ".xml");
    }
    std::string why;
    if (!CreateFolderTree(folder, &why)) return fail(why);
    if (!SaveProfile(path, &why)) return fail(why);
    return path;
}

bool CThemeTemplateManager::SaveProfile(const std::string& path, std::string* error) const {
    // The XML functions share one buffer, so a document still in progress blocks the save. From
    // here to the flush nothing else may write XML.
    if (!XMLResetBuffer()) {
        if (error) *error = "another XML document is still being written";
        return false;
    }
    XMLBeginDocument();
    root_.WriteProfileDocument();
    return XMLFlushToFile(path, error);
}

bool CThemeTemplateManager::WriteFlashParameters(int level, const std::string& resourceFolder,
                                                 bool hasMusic,
                                                 const TemplatePictureWriter& writePicture,
                                                 std::vector<std::string>* problems) {
    TemplateFlashContext context;
    context.appFolder = app_folder_;
    context.resourceFolder = resourceFolder;
    // The folder's bare name, for paths written into attributes; resourceFolder is the place on
    // disk that files are copied to.
    context.resourceFolderName = root_.output_res_folder;
    context.hasMusic = hasMusic;
    context.writePicture = writePicture;
    context.problems = problems;
    return root_.WriteFlashElement(level, context);
}

bool CThemeTemplateManager::WriteFlashParameters(int level, const std::string& resourceFolder) {
    const std::vector<std::string>& music = GetAlbumProject().GetMusicList();
    // Only the first entry of the music list decides whether the show has music. No picture writer
    // or problem list is passed on.
    return WriteFlashParameters(level, resourceFolder,
                                !music.empty() && platform::RegularFileExists(music.front()));
}

std::string CThemeTemplateManager::GetPreviewFolder() const {
    std::string folder = GetAlbumProject().GetTempFolder();
    CreateFolderTree(folder);
    return folder;
}

std::string CThemeTemplateManager::GetPreviewSwfPath() const {
    return GetPreviewSwfPath(GetPreviewFolder());
}

// The folder comes from the selected entry and the file name from the tree, so the two belong
// together only once that entry's profile is loaded. Not const, because GetCurrentItem may adopt
// the first class.
std::string CThemeTemplateManager::GetHttPath() {
    CThemeTemplateClassItem* item = GetCurrentItem();
    if (!item) return {};
    return JoinPath(item->GetFolderPath(), root_.htt_file);
}

// The player file is looked up below the program folder for custom templates as well.
std::string CThemeTemplateManager::GetTemplateSwfPath() const {
    return JoinPath(JoinPath(app_folder_, root_.swf_path_base), root_.swf_file);
}

std::string CThemeTemplateManager::GetPreviewSwfPath(const std::string& previewFolder) const {
    return JoinPath(previewFolder, root_.swf_file);
}

void CThemeTemplateManager::AddTreeListener(CThemeTemplateTreeListener* listener) {
    // Null and repeated registrations are ignored, so a single removal is enough. A listener must
    // remove itself before it is destroyed, as only its pointer is kept.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void CThemeTemplateManager::RemoveTreeListener(CThemeTemplateTreeListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void CThemeTemplateManager::TreeAboutToChange() {
    // A copy: a listener may remove itself while being told.
    const std::vector<CThemeTemplateTreeListener*> listeners = listeners_;
    for (CThemeTemplateTreeListener* l : listeners) {
        // Checks the live list again, so that a listener removed by an earlier one in this round
        // is not called. One added during the round is first told at the next change.
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) {
            l->TemplateTreeAboutToChange();
        }
    }
}

void CThemeTemplateManager::Notify() {
    // Without a sink the notice is dropped, not kept for later. The sink is a plain pointer and
    // must stay alive while it is set.
    if (notify_) notify_->Post(kTemplateLoadedMessage, 0, reinterpret_cast<std::intptr_t>(this));
}
