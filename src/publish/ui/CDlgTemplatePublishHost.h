#pragma once

#include "publish/JobEventSet.h"
#include "publish/OutputJob.h"
#include "publish/ui/CDlgPublishHost.h"

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace publishui {

// The publish host of a template theme: the template output job writes the slide-show
// folder; the rest is the classic host's. The old folder is removed on a worker before the
// job starts, and the upload's archive is packed on the upload worker.
class CDlgTemplatePublishHost : public CDlgPublishHost {
    Q_OBJECT
public:
    explicit CDlgTemplatePublishHost(CAlbumProject& project, QWidget* parent = nullptr);
    ~CDlgTemplatePublishHost() override;

    web::ShowPacker* UploadPacker() override;

    // Called on the worker before the old slide-show folder is replaced (tests hold it
    // there).
    std::function<void()> onPreparing;

protected:
    bool StartWork(QStringList& problems) override;
    QStringList JoinWork() override;
    // Without its player movie, its configuration or a page the show's folder plays nothing.
    bool WroteShow() const override { return job_.WroteShow(); }

private:
    // Packs the finished show with the job's own rules.
    class Packer : public web::ShowPacker {
    public:
        Packer(publish::COutputJob& job, CAlbumProject& project) : job_(job), project_(project) {}
        bool Pack(const std::string& zipPath, const web::UploadProgressCheck& progress,
                  std::string* why) override;

    private:
        publish::COutputJob& job_;
        CAlbumProject& project_;
    };

    // The worker: replaces the old folder and starts the job, or posts the end of the run.
    void Prepare();

    publish::CJobEventSet events_{1};
    publish::COutputJob job_;
    Packer packer_{job_, project_};
    std::thread preparer_;
    std::mutex problemsMutex_;
    std::vector<std::string> prepareProblems_;
};

}  // namespace publishui
