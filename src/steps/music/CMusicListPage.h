#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "widgets/core/ProjectPage.h"

class CAlbumProject;
class QTreeWidget;
class QTreeWidgetItem;

namespace steps {

// What both music pages share: the list of music files ("Name", "Length", "Path") in play
// order, the rule for accepting a file, adding through the file dialog, deleting, taking
// ripped audio-CD tracks, and copying the list from and to the project.
class CMusicListPage : public QWidget, public app::IProjectPage {
    Q_OBJECT
public:
    // `rippedMessage`: the message the audio-CD dialog posts each ripped file with.
    CMusicListPage(CAlbumProject& project, std::uint32_t rippedMessage, QWidget* parent);
    ~CMusicListPage() override;

    // Opens a web address; by default the desktop's browser through the launcher.
    std::function<bool(const std::string&)> openLink;

    QTreeWidget* List() const { return list_; }
    // The full paths in list order.
    std::vector<std::string> Paths() const;
    // The first selected row, or -1.
    int SelectedRow() const;

    // The acceptance rule; the index of the new item, or 0 when the file is refused (with a
    // message box under "Invalid File", except for a missing file; a WMA file without the WMA
    // decoder module asks under "Error" whether to read how to add WMA support).
    Q_INVOKABLE int AddFileToList(const QString& path);
    Q_INVOKABLE void LoadFromProject();
    // Stores the list when the user changed it since the page showed the project.
    app::PageStore SaveToProject();
    void LoadPageFromProject() override { LoadFromProject(); }
    app::PageStore StorePageToProject() override { return SaveToProject(); }
    Q_INVOKABLE void OnAdd();
    Q_INVOKABLE void OnDelete();
    Q_INVOKABLE void OnGetMusicFromCD();
    // The main window's Music menu.
    Q_INVOKABLE void AddMusicFile() { OnAdd(); }
    Q_INVOKABLE void GetMusicFromAudioCD() { OnGetMusicFromCD(); }

protected:
    bool event(QEvent* event) override;
    // Before a command of the user: the template-style page ends an edit of the property grid.
    virtual void BeforeCommand() {}
    CAlbumProject& Project() const { return project_; }
    void SelectRow(int row);

private:
    void ClearList();

    CAlbumProject& project_;
    std::uint32_t rippedMessage_;
    QTreeWidget* list_ = nullptr;
    app::Shown<std::vector<std::string>> shown_;
};

}  // namespace steps
