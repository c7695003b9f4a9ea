#pragma once

// The one template library of the program: the template classes with their preset and custom
// entries, the parameter tree of the current template, Save As, the template values kept in
// project files and the flash parameters of the slide-show configuration.

#include "document/template/ThemeTemplateClass.h"
#include "document/template/ThemeTemplateRoot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CXMLReader;

namespace platform {
class MessageSink;
}

// Posted to the notify sink (wParam 0, lParam the manager) whenever the tree was loaded from
// a profile or from a project's saved values.
inline constexpr std::uint32_t kTemplateLoadedMessage = 6597;

// Whatever shows the items of the tree (the property grids) holds plain pointers to them. The
// manager tells it, synchronously and before the items are deleted or their values replaced,
// so that it lets go of them at once: the posted 6597 arrives only later.
class CThemeTemplateTreeListener {
public:
    virtual void TemplateTreeAboutToChange() = 0;

protected:
    ~CThemeTemplateTreeListener() = default;
};

class CThemeTemplateManager : public CThemeTemplateLibrary {
public:
    CThemeTemplateManager();
    ~CThemeTemplateManager() override;
    CThemeTemplateManager(const CThemeTemplateManager&) = delete;
    CThemeTemplateManager& operator=(const CThemeTemplateManager&) = delete;

    // The program folder (presets, class list, template players) and the user's data folder
    // (custom templates below "template/custom/").
    void SetFolders(const std::string& appFolder, const std::string& userDataFolder);
    const std::string& GetAppFolder() const { return app_folder_; }
    const std::string& GetUserDataFolder() const { return data_folder_; }

    // Absolute "template/preset/<name>" below the program folder, or "template/custom/<name>"
    // below the data folder.
    std::string GetTemplateFolderPath(const std::string& name, bool preset) const override;
    static std::string GetTemplateFolderRelPath(const std::string& name, bool preset);
    // A template folder as a project stores it ("template/custom/Classic"), made absolute
    // below the folder it belongs to; empty when it would leave that folder.
    std::string ResolveTemplateRelPath(const std::string& relative) const;

    // Resets the manager (classes, current class, notify sink, tree) and reads the class list
    // "template/<fileName>" of the program folder. False when the list cannot be read.
    bool LoadTemplateClasses(const std::string& fileName = "template_preset_class.xml");

    int GetClassCount() const { return static_cast<int>(classes_.size()); }
    CThemeTemplateClass* GetClass(int index) const;
    int GetCurrentClassIndex() const;
    CThemeTemplateClass* GetCurrentClass();
    void SetCurrentClass(CThemeTemplateClass* cls);
    CThemeTemplateClassItem* GetCurrentItem();

    // Loads the entry's profile into the tree and posts the notice; false (tree unchanged)
    // when the profile cannot be read.
    bool LoadTemplate(CThemeTemplateClassItem* item) override;
    bool LoadCurrentTemplate();

    // Selects the project's custom template, or the preset it was made from when the custom
    // file is gone. False when neither exists or no listed entry matches.
    bool SelectTemplateByPaths(const std::string& xmlFile, const std::string& xmlPath,
                               const std::string& presetXmlFile, const std::string& presetXmlPath);
    bool SelectTemplateFile(const std::string& path);

    // The template values kept in a project file, below the element at `xpath`.
    void ReadSavedValues(const CXMLReader& reader, const std::string& xpath);
    void WriteSavedValues(int level) const;

    // Saves the tree as a custom template of the current class under `displayName` and
    // returns the file written ("<name>.xml", or "<name>-1.xml"... when taken); empty, with
    // `error`, when nothing could be written.
    std::string SaveAsCustomTemplate(const std::string& displayName, std::string* error = nullptr);
    // Writes the tree as a profile; the old file stays when the write fails.
    bool SaveProfile(const std::string& path, std::string* error = nullptr) const;

    // Writes the flash parameters at `level`; file-valued items copy their files into
    // `resourceFolder`. `hasMusic` says that the show has its music file. `writePicture`
    // writes pictures the player cannot load; what is left out goes to `problems`.
    bool WriteFlashParameters(int level, const std::string& resourceFolder, bool hasMusic,
                              const TemplatePictureWriter& writePicture = {},
                              std::vector<std::string>* problems = nullptr);
    // The same with the project's music list.
    bool WriteFlashParameters(int level, const std::string& resourceFolder);

    // The current template's files.
    std::string GetHttPath();
    std::string GetTemplateSwfPath() const;
    // The theme preview is produced in the project's temporary folder (created when missing).
    std::string GetPreviewFolder() const;
    std::string GetPreviewSwfPath() const;
    std::string GetPreviewSwfPath(const std::string& previewFolder) const;

    CThemeTemplateItem_Root* GetRoot() { return &root_; }
    const CThemeTemplateItem_Root* GetRoot() const { return &root_; }

    // The page that shows the template (or a test) is told through this sink.
    void SetNotifySink(platform::MessageSink* sink) { notify_ = sink; }
    platform::MessageSink* GetNotifySink() const { return notify_; }

    // Listeners stay registered until they remove themselves (Clear keeps them).
    void AddTreeListener(CThemeTemplateTreeListener* listener);
    void RemoveTreeListener(CThemeTemplateTreeListener* listener);

    // Forgets classes, current class and notify sink, and resets the tree.
    void Clear();

private:
    void Notify();
    void TreeAboutToChange();

    std::string app_folder_;
    std::string data_folder_;
    CThemeTemplateItem_Root root_;
    std::vector<std::unique_ptr<CThemeTemplateClass>> classes_;
    CThemeTemplateClass* current_ = nullptr;
    platform::MessageSink* notify_ = nullptr;
    std::vector<CThemeTemplateTreeListener*> listeners_;
};

// The program's one template library.
CThemeTemplateManager* GetThemeTemplateManager();

// The program's template folders: "template/preset/<name>" below the program folder or
// "template/custom/<name>" below the data folder; the relative form without either base
// (empty for no name).
std::string GetTemplateFolderPath(const std::string& name, bool preset);
std::string GetTemplateFolderRelPath(const std::string& name, bool preset);

// The user's data folder + "/Pictavo Professional".
std::string DefaultUserDataFolder();
