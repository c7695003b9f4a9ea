#pragma once

// The template gallery: classes (sections) and their entries, one per profile file, preset
// (shipped in the program folder) or custom (saved by the user in the data folder).

#include <memory>
#include <string>
#include <vector>

namespace image {
class Image;
}

class CThemeTemplateClass;
class CThemeTemplateClassItem;

// What a template class asks of the library that holds it (the template manager).
class CThemeTemplateLibrary {
public:
    virtual ~CThemeTemplateLibrary() = default;
    // Absolute "template/preset/<name>" below the program folder, or "template/custom/<name>"
    // below the data folder.
    virtual std::string GetTemplateFolderPath(const std::string& name, bool preset) const = 0;
    // Loads the entry's profile into the library's tree; false when it cannot be read.
    virtual bool LoadTemplate(CThemeTemplateClassItem* item) = 0;
};

class CThemeTemplateClassItem {
public:
    CThemeTemplateClassItem(CThemeTemplateClass* owner, bool preset);
    ~CThemeTemplateClassItem();
    CThemeTemplateClassItem(const CThemeTemplateClassItem&) = delete;
    CThemeTemplateClassItem& operator=(const CThemeTemplateClassItem&) = delete;

    bool IsPreset() const { return preset_; }
    const std::string& GetDisplayName() const { return display_name; }
    // Absolute path of the profile file.
    std::string GetFilePath() const;
    // Absolute folder of the template's own files (preview, page template); a custom entry
    // keeps the folder of the preset it was saved from.
    std::string GetFolderPath() const;
    std::string GetPreviewPath() const;
    std::string GetFileName() const { return file_name; }
    // "template/custom/<class folder>" and "template/preset/<class folder>".
    std::string GetCustomFolder() const;
    std::string GetPresetFolder() const;
    // The file name of the preset this entry stands on: its own for a preset entry; for a
    // custom one the first preset of the class with the same template folder, or empty.
    std::string GetPresetFileName() const;
    CThemeTemplateClass* GetClass() const { return owner_; }
    // The preview scaled to 160 pixels wide, made on the first call only; nullptr when the
    // preview could not be read (later calls do not try again).
    const image::Image* GetThumbnail();

    std::string display_name;
    std::string file_name;
    std::string folder;
    std::string preview;

private:
    CThemeTemplateClass* owner_;
    bool preset_;
    std::unique_ptr<image::Image> thumbnail_;
    int thumbnail_tried_ = 0;
};

class CThemeTemplateClass {
public:
    CThemeTemplateClass(CThemeTemplateLibrary* library, std::string displayName,
                        std::string folder);

    const std::string& GetDisplayName() const { return display_name_; }
    const std::string& GetFolder() const { return folder_; }

    // Scans the preset folder, then the custom folder.
    void LoadItems();
    // One entry per readable profile in the folder, in name order.
    void ScanFolder(const std::string& folderPath, bool preset);

    int GetItemCount() const { return static_cast<int>(items_.size()); }
    CThemeTemplateClassItem* GetItem(int index) const;
    // The current entry; the first one becomes current when none was chosen.
    CThemeTemplateClassItem* GetCurrentItem();
    // Loads an entry of this class that is not current yet, then makes it current.
    void SelectItem(CThemeTemplateClassItem* item);
    // Adds the entry of a newly written profile in this class's preset or custom folder;
    // false when nothing was added.
    bool AddTemplateFile(const std::string& path);
    std::string FindPresetFileName(const CThemeTemplateClassItem& item) const;
    // Absolute preset or custom folder of this class, and the same relative to its base.
    std::string GetFolderPath(bool preset) const;
    std::string GetRelativeFolder(bool preset) const;

private:
    // Reads the names of a profile; nullptr when the file is no readable profile.
    std::unique_ptr<CThemeTemplateClassItem> ReadEntry(const std::string& path, bool preset);

    CThemeTemplateLibrary* library_;
    std::string display_name_;
    std::string folder_;
    CThemeTemplateClassItem* current_ = nullptr;
    std::vector<std::unique_ptr<CThemeTemplateClassItem>> items_;
};
