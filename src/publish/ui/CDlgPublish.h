#pragma once

#include "platform/Event.h"
#include "publish/OutputNames.h"
#include "widgets/core/ProjectPage.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class CAlbumProject;
class CDriveManager;
class QDialog;
class QLineEdit;
class QPushButton;

namespace publishui {

// The publish page: output folder, page and movie names, and "Publish Now!", which checks
// the names and starts the publish host of the project's theme style.
class CDlgPublish : public QWidget, public app::IProjectPage {
    Q_OBJECT
public:
    // Runs a publish host modally and returns its result (tests drive the host instead).
    using HostRunner = std::function<int(QDialog& host)>;
    // Asks for a folder starting at the given one; nothing when the user cancelled.
    using FolderChooser = std::function<std::optional<std::string>(const std::string& start)>;
    using Launcher = std::function<bool(const std::string& target, std::string* error)>;

    explicit CDlgPublish(CAlbumProject& project, QWidget* parent = nullptr);
    ~CDlgPublish() override;

    QLineEdit* FolderEdit() const { return folder_; }
    QLineEdit* HtmlEdit() const { return html_; }
    QLineEdit* SwfEdit() const { return swf_; }
    QPushButton* PublishButton() const { return publishNow_; }
    QPushButton* BrowseButton() const { return browse_; }
    QPushButton* OpenFolderButton() const { return openFolder_; }
    // The result of the last host, -1 when none ran.
    int LastHostResult() const { return lastResult_; }

    void LoadPageFromProject() override { LoadFromProject(); }
    // A name that makes no file stays on the page and out of the project; Publish Now! says
    // why, so the page refuses no way out.
    app::PageStore StorePageToProject() override {
        SaveToProject();
        return app::PageStore::Stored();
    }

    HostRunner runHost;
    FolderChooser chooseFolder;
    Launcher launcher;

public slots:
    void LoadFromProject();
    // Stores the folder and names the user changed since the page showed the project (a name
    // that cannot be used stays on the page only); marks the project modified when one changed.
    void SaveToProject();
    void OnBrowseFolder();
    void OpenOutputFolder();
    void OnPublishNow();
    // The burn page's Start Burn, through the main window: a publish for this drive manager.
    void PublishToDisc(void* driveManager);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    publish::OutputNames ReadNames() const;
    void ShowNames(const publish::OutputNames& names);
    // Why the typed names or the folder cannot be used; empty when they can.
    QString CheckBeforeRun(const publish::OutputNames& typed) const;

    CAlbumProject& project_;
    platform::ManualResetEvent cancel_;
    CDriveManager* drive_ = nullptr;
    publish::OutputNames shown_;  // what the page last showed of the project
    bool running_ = false;
    int lastResult_ = -1;
    QLineEdit* folder_ = nullptr;
    QLineEdit* html_ = nullptr;
    QLineEdit* swf_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* openFolder_ = nullptr;
    QPushButton* publishNow_ = nullptr;
};

}  // namespace publishui
