/*
 * Edits the output folder and the two file names, and starts a publish run with them.
 * LoadFromProject fills the fields and records them in shown_; SaveToProject compares the fields
 * with that record to find what the user changed. OnPublishNow has the pages stored, checks the
 * typed names, lets PrepareRun choose the route and runs the matching host, keeping its result in
 * lastResult_. Running a host, choosing a folder and opening one go through the replaceable
 * functions runHost, chooseFolder and launcher.
 */
#include "publish/ui/CDlgPublish.h"

#include "document/AlbumProject.h"
#include "platform/Launcher.h"
#include "publish/PublishRun.h"
#include "publish/ui/CDlgPublishHost.h"
#include "publish/ui/CDlgTemplatePublishHost.h"
#include "widgets/controls/FolderBrowser.h"
#include "widgets/core/MessageBoxHook.h"
#include "widgets/core/UIDataManager.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace publishui {

namespace {

const QColor kPageGrey(0xEE, 0xEE, 0xEE);
const QString kAppName = QStringLiteral("Pictavo Professional");

// The run's questions as message boxes on the page.
class PagePrompt : public publish::PublishPrompt {
public:
    explicit PagePrompt(QWidget* owner) : owner_(owner) {}
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        // Any answer other than Yes counts as no.
        return app::ShowMessageBox(owner_, QMessageBox::Question, QString::fromStdString(caption),
                                   QString::fromStdString(text),
                                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        app::ShowMessageBox(owner_, QMessageBox::Information, QString::fromStdString(caption),
                            QString::fromStdString(text));
    }

private:
    QWidget* owner_;
};

QLineEdit* MakeEdit(const char* name, const QString& label, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(label);
    return edit;
}

}  // namespace

CDlgPublish::CDlgPublish(CAlbumProject& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setObjectName(QStringLiteral("CDlgPublish"));
    app::GetUIDataManager().RegisterProjectPage(QStringLiteral("CDlgPublish"), this);
    // exec returns only when the dialog has closed, so OnPublishNow can read the host's result and
    // problems right after the call. A replacement must also return only when the host is
    // finished.
    runHost = [](QDialog& host) { return host.exec(); };
    chooseFolder = [this](const std::string& start) -> std::optional<std::string> {
        app::CFolderBrowser browser(start, 0, this);
        if (browser.DoModal() != app::CFolderBrowser::kOk) return std::nullopt;
        return browser.GetFolderPath();
    };
    launcher = [](const std::string& target, std::string* error) {
        return platform::OpenWithDesktop(target, error);
    };

    folder_ = MakeEdit("OutputFolder", tr("Output folder:"), this);
    html_ = MakeEdit("HtmlFileName", tr("Html file name:"), this);
    swf_ = MakeEdit("SwfFileName", tr("Flash file name:"), this);
    browse_ = new QPushButton(QStringLiteral("..."), this);
    browse_->setObjectName(QStringLiteral("BrowseFolder"));
    browse_->setToolTip(tr("Click this button to select output folder"));
    browse_->setAccessibleName(browse_->toolTip());
    openFolder_ = new QPushButton(tr("Open"), this);
    openFolder_->setObjectName(QStringLiteral("OpenFolder"));
    // Named by its caption; the tooltip describes it.
    openFolder_->setToolTip(tr("Click this button to open output folder"));
    publishNow_ = new QPushButton(tr("Publish Now!"), this);
    publishNow_->setObjectName(QStringLiteral("PublishNow"));
    publishNow_->setToolTip(tr("Click this button to create the slide show SWF file"));
    publishNow_->setAccessibleName(tr("Publish Now!"));
    publishNow_->setMinimumSize(282, 43);
    QFont big = publishNow_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    publishNow_->setFont(big);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Output folder:"), this), 0, 0);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse_);
    folderRow->addWidget(openFolder_);
    grid->addLayout(folderRow, 0, 1);
    grid->addWidget(new QLabel(tr("Html file name:"), this), 1, 0);
    grid->addWidget(html_, 1, 1);
    grid->addWidget(new QLabel(tr("Flash file name:"), this), 2, 0);
    grid->addWidget(swf_, 2, 1);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addLayout(grid);
    layout->addSpacing(24);
    layout->addWidget(publishNow_, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(browse_, &QPushButton::clicked, this, &CDlgPublish::OnBrowseFolder);
    connect(openFolder_, &QPushButton::clicked, this, &CDlgPublish::OpenOutputFolder);
    connect(publishNow_, &QPushButton::clicked, this, &CDlgPublish::OnPublishNow);

    // The folder is the project's, but the file names are the defaults until LoadFromProject runs.
    // As they are recorded in shown_ too, a save before then does not write them over the
    // project's names.
    ShowNames({project_.GetOutputFolder(), std::string(publish::kDefaultHtmlFileName),
               std::string(publish::kDefaultSwfFileName)});
}

CDlgPublish::~CDlgPublish() = default;

publish::OutputNames CDlgPublish::ReadNames() const {
    return {folder_->text().toStdString(), html_->text().toStdString(), swf_->text().toStdString()};
}

// Recording the names along with the fields makes the new contents count as untouched, so
// SaveToProject stores only what is typed afterwards.
void CDlgPublish::ShowNames(const publish::OutputNames& names) {
    folder_->setText(QString::fromStdString(names.outputFolder));
    html_->setText(QString::fromStdString(names.htmlFileName));
    swf_->setText(QString::fromStdString(names.swfFileName));
    shown_ = names;
}

void CDlgPublish::LoadFromProject() {
    ShowNames({project_.GetOutputFolder(), project_.GetHtmlFileName(), project_.GetSwfFileName()});
}

void CDlgPublish::SaveToProject() {
    const publish::OutputNames typed = ReadNames();
    bool changed = false;
    // A field the user left alone is not stored: the project may have renamed its default
    // names after the album title meanwhile.
    if (typed.outputFolder != shown_.outputFolder && !typed.outputFolder.empty()) {
        std::string folder = typed.outputFolder;
        // The slash is added before the comparison, so typing "/home/a" when the project holds
        // "/home/a/" is no change and does not mark the project modified.
        if (folder.back() != '/') folder += '/';
        if (folder != project_.GetOutputFolder()) {
            project_.SetOutputFolder(folder);
            changed = true;
        }
    }
    CAlbumProject& project = project_;
    auto storeName = [&project, &changed](const std::string& name, const std::string& was,
                                          const std::string& current,
                                          void (CAlbumProject::*set)(const std::string&)) {
        // Say the page showed "index.html" and the project has since changed to "trip.html". An
        // untouched field still equals `was`, so "trip.html" stays; typing "new.html" passes all
        // three tests and replaces it.
        if (name == was || name.empty() || name == current) return;
        if (!publish::OutputFileNameProblem(name).empty()) return;  // "Publish Now!" says why
        (project.*set)(name);
        changed = true;
    };
    storeName(typed.htmlFileName, shown_.htmlFileName, project_.GetHtmlFileName(),
              &CAlbumProject::SetHtmlFileName);
    storeName(typed.swfFileName, shown_.swfFileName, project_.GetSwfFileName(),
              &CAlbumProject::SetSwfFileName);
    // A name that was refused becomes part of the record as well, so it is not tried again until
    // the user edits it.
    shown_ = typed;
    if (changed) project_.SetModified(1);
}

void CDlgPublish::OnBrowseFolder() {
    const std::optional<std::string> chosen = chooseFolder(folder_->text().toStdString());
    // A cancelled or empty choice leaves both the field and the project as they were; the empty
    // test also keeps back() below from being called on an empty string.
    if (!chosen || chosen->empty()) return;
    std::string folder = *chosen;
    if (folder.back() != '/') folder += '/';
    folder_->setText(QString::fromStdString(folder));
    project_.SetOutputFolder(folder);
}

void CDlgPublish::OpenOutputFolder() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string error;
    const bool opened = launcher(project_.GetOutputFolder(), &error);
    // Restored before any message box, so that the warning does not appear under a wait cursor.
    // Each override must be matched by one restore, as Qt keeps them on a stack.
    QApplication::restoreOverrideCursor();
    if (!opened) {
        app::ShowMessageBox(this, QMessageBox::Warning, kAppName, QString::fromStdString(error));
    }
}

// Reports the first problem found: the page name, then the movie name, then the folder. An empty
// folder field stands for the project's folder, which SaveToProject keeps in that case.
QString CDlgPublish::CheckBeforeRun(const publish::OutputNames& typed) const {
    for (const std::string& name : {typed.htmlFileName, typed.swfFileName}) {
        const std::string why = publish::OutputFileNameProblem(name);
        if (!why.empty()) return QString::fromStdString(why);
    }
    const std::string folder =
        typed.outputFolder.empty() ? project_.GetOutputFolder() : typed.outputFolder;
    return QString::fromStdString(publish::OutputFolderProblem(folder));
}

// The pointer must really be a CDriveManager, as the cast checks nothing. It is held only for this
// call, which works because OnPublishNow returns after the host has closed; a later run from the
// button then has no drive.
void CDlgPublish::PublishToDisc(void* driveManager) {
    drive_ = static_cast<CDriveManager*>(driveManager);
    OnPublishNow();
    drive_ = nullptr;
}

void CDlgPublish::OnPublishNow() {
    // Message boxes and modal hosts run their own event loops, so another request can arrive while
    // a run is still under way; it is dropped here.
    if (running_) return;
    running_ = true;
    // The destructor clears the flag on every way out, including the early returns, so the next
    // run is not blocked.
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{running_};
    // Every page stores what it shows first; a page that cannot (the user has been told)
    // stops the run.
    if (!app::GetUIDataManager().StoreProjectPages()) return;

    // Read from the fields rather than the project, because a name that SaveToProject refused is
    // only on the page and has to reach CheckBeforeRun to be explained.
    publish::OutputNames names = ReadNames();
    // A project without photos hears only that; bad names and folders are refused before
    // anything is written.
    if (project_.GetPhotoCount() > 0) {
        const QString why = CheckBeforeRun(names);
        if (!why.isEmpty()) {
            app::ShowMessageBox(this, QMessageBox::Warning, tr("Publish"), why);
            return;
        }
    }
    PagePrompt prompt(this);
    const publish::RunRoute route = publish::PrepareRun(project_, names, prompt);
    // Done before the test for Stop, so the fields and shown_ hold the names as PrepareRun left
    // them even when the run goes no further.
    ShowNames(names);
    if (route == publish::RunRoute::Stop) return;

    QWidget* owner = window();
    // A disc whose show was made with problems has had its end told by the host.
    bool toldTheEnd = false;
    if (route == publish::RunRoute::Classic) {
        CDlgPublishHost host(project_, owner);
        // The classic host will not start without this event. It resets the event before starting
        // its work, so a cancel from an earlier run does not stop this one, and as a member of the
        // page the event outlives the host.
        host.SetCancelEvent(&cancel_);
        // Null when the run came from the button. For a disc the classic host then reports that no
        // recorder was chosen and ends as rejected.
        host.SetDriveManager(drive_);
        lastResult_ = runHost(host);
        // Taken here because the host, and its list of problems with it, is gone at the end of
        // this block.
        toldTheEnd = !host.RunProblems().isEmpty();
    } else {
        CDlgTemplatePublishHost host(project_, owner);
        host.SetDriveManager(drive_);
        lastResult_ = runHost(host);
        toldTheEnd = !host.RunProblems().isEmpty();
    }
    // Accepted alone does not mean a disc was made, since the host's Close button gives the same
    // result after a plain Flash file, so the output type is tested too.
    if (lastResult_ == QDialog::Accepted && project_.GetOutputType() == 1 && !toldTheEnd) {
        app::ShowMessageBox(this, QMessageBox::Information, tr("Congratulations!"),
                            tr("Disc has been created successfully!"));
    }
}

void CDlgPublish::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPageGrey);
}

}  // namespace publishui
