#include "publish/ui/CDlgTemplatePublishHost.h"

#include "document/AlbumProject.h"
#include "document/template/TemplatePaths.h"
#include "document/template/ThemeTemplateManager.h"
#include "platform/SpecialFolders.h"
#include "publish/HeadlessPublish.h"

namespace publishui {

CDlgTemplatePublishHost::CDlgTemplatePublishHost(CAlbumProject& project, QWidget* parent)
    : CDlgPublishHost(project, parent) {
    setObjectName(QStringLiteral("CDlgTemplatePublishHost"));
    SetCancelEvent(&events_.GetStopEvent());
}

CDlgTemplatePublishHost::~CDlgTemplatePublishHost() {
    job_.Join();
}

bool CDlgTemplatePublishHost::StartWork(QStringList& problems) {
    project_.ApplyDefaultDurations();
    CThemeTemplateManager& templates = *GetThemeTemplateManager();
    std::vector<std::string> why;
    if (!publish::PrepareTemplateShow(project_, templates, why)) {
        for (const std::string& p : why) problems << QString::fromStdString(p);
        return false;
    }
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
    params.stopEvent = &events_.GetStopEvent();
    params.doneEvent = &events_.GetDoneEvent(0);
    events_.GetStopEvent().Reset();
    events_.ResetDoneEvents();
    if (job_.Start(params) == 0) {
        events_.GetDoneEvent(0).Set();
        problems << tr("The template output job could not start.");
        return false;
    }
    return true;
}

QStringList CDlgTemplatePublishHost::JoinWork() {
    job_.Join();
    QStringList problems;
    for (const std::string& p : job_.Problems()) problems << QString::fromStdString(p);
    return problems;
}

QString CDlgTemplatePublishHost::OnUploadZipOutput() {
    platform::CreateDirectories(project_.GetTempFolder());
    std::string why;
    if (job_.ZipOutput(project_.GetUploadZipPath(), &why)) return {};
    return QString::fromStdString(why.empty() ? "The slide-show folder could not be packed." : why);
}

}  // namespace publishui
