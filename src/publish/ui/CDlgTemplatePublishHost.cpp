#include "publish/ui/CDlgTemplatePublishHost.h"

#include "document/AlbumProject.h"
#include "document/template/TemplatePaths.h"
#include "document/template/ThemeTemplateManager.h"
#include "platform/SpecialFolders.h"
#include "publish/HeadlessPublish.h"
#include "publish/PublishMessages.h"
#include "publish/ui/CDlgPublishProgress.h"

namespace publishui {

CDlgTemplatePublishHost::CDlgTemplatePublishHost(CAlbumProject& project, QWidget* parent)
    : CDlgPublishHost(project, parent) {
    setObjectName(QStringLiteral("CDlgTemplatePublishHost"));
    SetCancelEvent(&events_.GetStopEvent());
}

CDlgTemplatePublishHost::~CDlgTemplatePublishHost() {
    // The upload worker may be packing with our job: it ends before the job goes.
    EndUploadPage();
    if (preparer_.joinable()) preparer_.join();
    job_.Join();
}

bool CDlgTemplatePublishHost::StartWork(QStringList& problems) {
    project_.ApplyDefaultDurations();
    // The template is chosen here, where the theme step's pages read the tree and are told
    // of its changes; the worker then finds it chosen already and never reloads it. A gallery
    // nobody has read yet is read here too.
    CThemeTemplateManager& templates = *GetThemeTemplateManager();
    if (templates.GetClassCount() > 0) {
        templates.SelectTemplateByPaths(project_.strXmlFile, project_.strXmlPath,
                                        project_.strPresetXmlFile, project_.strPresetXmlPath);
    } else {
        std::vector<std::string> why;
        if (!publish::SelectProjectTemplate(project_, templates, why)) {
            for (const std::string& p : why) problems << QString::fromStdString(p);
            return false;
        }
    }
    events_.ResetDoneEvents();
    ProgressPage()->SetStatus(tr("Preparing the slide-show folder..."));
    if (preparer_.joinable()) preparer_.join();
    preparer_ = std::thread([this] { Prepare(); });
    return true;
}

void CDlgTemplatePublishHost::Prepare() {
    if (onPreparing) onPreparing();
    CThemeTemplateManager& templates = *GetThemeTemplateManager();
    platform::ManualResetEvent& stop = events_.GetStopEvent();
    std::vector<std::string> why;
    bool started = false;
    // A Cancel before the old show is removed leaves it as it was.
    if (!stop.IsSet() && publish::PrepareTemplateShow(project_, templates, why) && !stop.IsSet()) {
        publish::COutputJobParams params;
        params.fullOutput = 1;
        params.preview = 0;
        params.writePhotos = 1;
        params.writeMusic = 1;
        params.outputFolder = project_.GetAlbumFolder();
        // The show plays from its own files for whoever opens its page or its disc.
        params.webPlayerFolder = JoinPath(templates.GetAppFolder(), "ruffle");
        params.project = &project_;
        params.templateManager = &templates;
        params.notify = &sink_;
        params.stopEvent = &stop;
        params.doneEvent = &events_.GetDoneEvent(0);
        started = job_.Start(params) != 0;
        if (!started) why.push_back("The template output job could not start.");
    }
    if (started) return;  // the job posts the end of the run
    events_.GetDoneEvent(0).Set();
    {
        std::lock_guard lock(problemsMutex_);
        prepareProblems_ = std::move(why);
    }
    sink_.Post(WM_PUBLISH_STOPPED, 0, 0);
}

QStringList CDlgTemplatePublishHost::JoinWork() {
    if (preparer_.joinable()) preparer_.join();
    job_.Join();
    QStringList problems;
    {
        std::lock_guard lock(problemsMutex_);
        for (const std::string& p : prepareProblems_) problems << QString::fromStdString(p);
    }
    for (const std::string& p : job_.Problems()) problems << QString::fromStdString(p);
    return problems;
}

web::ShowPacker* CDlgTemplatePublishHost::UploadPacker() {
    return &packer_;
}

bool CDlgTemplatePublishHost::Packer::Pack(const std::string& zipPath,
                                           const web::UploadProgressCheck& progress,
                                           std::string* why) {
    platform::CreateDirectories(project_.GetTempFolder());
    if (job_.ZipOutput(zipPath, why, progress)) return true;
    if (why && why->empty()) *why = "The slide-show folder could not be packed.";
    return false;
}

}  // namespace publishui
