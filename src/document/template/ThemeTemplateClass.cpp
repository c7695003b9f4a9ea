/*
 * Collects the template profiles of one theme class and answers questions about their paths,
 * previews and selection. LoadItems scans the preset folder and then the custom one, and ReadEntry
 * turns each usable XML profile into an entry. The class owns its entries, while each entry points
 * back to the class and asks it for folder paths, so the class must outlive them. The class in
 * turn asks its library for absolute folders and to load a selected template.
 */
#include "document/template/ThemeTemplateClass.h"

#include "document/template/TemplatePaths.h"
#include "document/template/TemplateValue.h"
#include "image/Image.h"
#include "image/Resize.h"
#include "platform/XMLReader.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char* const kProfileRoot = "//flash_template_parameters_profile";

bool HasXmlExtension(const std::string& name) {
    // The length test rejects a file named just ".xml".
    return name.size() > 4 && EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".xml");
}

// Works on the text alone, without looking at the disk, so links are not resolved.
std::string Normal(const std::string& path) {
    return fs::path(path).lexically_normal().string();
}

}  // namespace

// ---- Entry -----------------------------------------------------------------------------------

CThemeTemplateClassItem::CThemeTemplateClassItem(CThemeTemplateClass* owner, bool preset)
    : owner_(owner), preset_(preset) {}

// Defined here because destroying the thumbnail needs the complete image::Image type.
CThemeTemplateClassItem::~CThemeTemplateClassItem() = default;

const image::Image* CThemeTemplateClassItem::GetThumbnail() {
    // The counter goes up before loading, so a failed attempt is remembered too: later calls
    // return null without reading the file again.
    if (thumbnail_tried_++ > 0) return thumbnail_.get();
    constexpr int kThumbnailWidth = 160;
    image::Image source(GetPreviewPath(), image::ImageType::Unknown, 0, 0);
    if (!source.IsValid() || source.Width() <= 0) return nullptr;
    // Keeps the proportions: 640 x 480 becomes 160 x 120. The product is taken in long long so
    // that a tall picture cannot overflow it. A very flat one, such as 1000 x 2, would come out as
    // 0 high and is raised to 1 below.
    const long long height =
        static_cast<long long>(source.Height()) * kThumbnailWidth / source.Width();
    auto thumbnail = std::make_unique<image::Image>();
    if (image::Resize(source, kThumbnailWidth, static_cast<int>(std::max(1LL, height)),
                      *thumbnail)) {
        thumbnail_ = std::move(thumbnail);
    }
    return thumbnail_.get();
}

std::string CThemeTemplateClassItem::GetFilePath() const {
    return JoinPath(owner_->GetFolderPath(preset_), file_name);
}

std::string CThemeTemplateClassItem::GetFolderPath() const {
    // Uses the preset folder even for a custom entry: only the profile file of a custom template
    // is looked up in the custom folder, its artwork folder is not.
    return JoinPath(owner_->GetFolderPath(true), folder);
}

std::string CThemeTemplateClassItem::GetPreviewPath() const {
    return JoinPath(GetFolderPath(), preview);
}

std::string CThemeTemplateClassItem::GetCustomFolder() const {
    return owner_->GetRelativeFolder(false);
}

std::string CThemeTemplateClassItem::GetPresetFolder() const {
    return owner_->GetRelativeFolder(true);
}

std::string CThemeTemplateClassItem::GetPresetFileName() const {
    if (preset_) return file_name;
    return owner_->FindPresetFileName(*this);
}

// ---- Class -----------------------------------------------------------------------------------

CThemeTemplateClass::CThemeTemplateClass(CThemeTemplateLibrary* library, std::string displayName,
                                         std::string folder)
    : library_(library), display_name_(std::move(displayName)), folder_(std::move(folder)) {}

std::string CThemeTemplateClass::GetFolderPath(bool preset) const {
    return library_->GetTemplateFolderPath(folder_, preset);
}

std::string CThemeTemplateClass::GetRelativeFolder(bool preset) const {
    return TemplateFolderRelPath(folder_, preset);
}

// Presets come first in the index order. The list is not cleared beforehand, so a second call
// would add the same files again.
void CThemeTemplateClass::LoadItems() {
    ScanFolder(GetFolderPath(true), true);
    ScanFolder(GetFolderPath(false), false);
}

std::unique_ptr<CThemeTemplateClassItem> CThemeTemplateClass::ReadEntry(const std::string& path,
                                                                        bool preset) {
    CXMLReader reader;
    // A file that is no profile is not offered as a nameless template.
    if (!reader.Load(path) || !reader.HasNode(kProfileRoot)) return nullptr;
    auto item = std::make_unique<CThemeTemplateClassItem>(this, preset);
    item->file_name = FileNameOf(path);
    reader.GetAttribute(kProfileRoot, "display_name", item->display_name);
    reader.GetAttribute(kProfileRoot, "preview", item->preview);
    reader.GetAttribute(kProfileRoot, "folder", item->folder);
    // A path that climbs with ".." or holds a control character becomes empty, and the entry is
    // still offered. Since both values end up in JoinPath, this is what keeps them below the
    // template folder.
    item->preview = CleanRelativePath(item->preview).value_or(std::string());
    item->folder = CleanRelativePath(item->folder).value_or(std::string());
    return item;
}

void CThemeTemplateClass::ScanFolder(const std::string& folderPath, bool preset) {
    std::error_code ec;
    std::vector<std::string> names;
    // A folder that does not exist sets ec at once, so the loop is skipped and no entries are
    // added. The type test has its own error code so that one unreadable file does not end the
    // scan.
    for (fs::directory_iterator it(folderPath, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        std::string name = it->path().filename().string();
        if (HasXmlExtension(name)) names.push_back(std::move(name));
    }
    // Directory order is unspecified; sorting gives the same indexes on each run. The comparison
    // is by bytes, so "B.xml" comes before "a.xml".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (auto item = ReadEntry(JoinPath(folderPath, name), preset)) {
            items_.push_back(std::move(item));
        }
    }
}

CThemeTemplateClassItem* CThemeTemplateClass::GetItem(int index) const {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

// Without a selection the first entry becomes the current one, and only the pointer is set;
// LoadTemplate is not called here.
CThemeTemplateClassItem* CThemeTemplateClass::GetCurrentItem() {
    if (!current_ && !items_.empty()) current_ = items_.front().get();
    return current_;
}

void CThemeTemplateClass::SelectItem(CThemeTemplateClassItem* item) {
    if (!item || item->GetClass() != this || item == current_) return;
    // While the library loads, current_ still names the former entry.
    library_->LoadTemplate(item);
    current_ = item;
}

bool CThemeTemplateClass::AddTemplateFile(const std::string& path) {
    const std::string folder = FolderOf(path);
    const std::string name = FileNameOf(path);
    if (folder.empty() || name.empty()) return false;
    bool preset;
    // The parent folder decides the kind, and a file from anywhere else is refused. Both sides are
    // normalised so that "a/./b" matches "a/b".
    if (Normal(folder) == Normal(GetFolderPath(true))) {
        preset = true;
    } else if (Normal(folder) == Normal(GetFolderPath(false))) {
        preset = false;
    } else {
        return false;
    }
    for (const auto& item : items_) {
        // The same name may exist once as a preset and once as a custom template, so both the kind
        // and the name must match to count as a duplicate.
        if (item->IsPreset() == preset && item->file_name == name) return false;
    }
    auto item = ReadEntry(path, preset);
    if (!item) return false;
    // Appended without sorting, so the indexes of existing entries do not change.
    items_.push_back(std::move(item));
    return true;
}

std::string CThemeTemplateClass::FindPresetFileName(const CThemeTemplateClassItem& item) const {
    for (const auto& candidate : items_) {
        // A custom entry is tied to its preset by the shared folder name. If several presets use
        // that folder, the first in list order wins; with none the result is empty.
        if (candidate->IsPreset() && EqualsNoCase(candidate->folder, item.folder)) {
            return candidate->file_name;
        }
    }
    return {};
}
