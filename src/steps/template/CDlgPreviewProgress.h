#pragma once

#include "publish/JobEventSet.h"
#include "publish/OutputJob.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class CAlbumProject;
class CThemeTemplateManager;
class QLabel;

namespace app {
class CTextProgressCtrl;
class QtMessageSink;
}  // namespace app

namespace steps {

// The modal progress of one template preview: runs the output job in preview mode into the
// preview folder, shows its progress, and closes when it ends (accepted), when it failed
// (rejected, Failed() true) or after Cancel has stopped it and waited for it (rejected).
class CDlgPreviewProgress : public QDialog {
    Q_OBJECT
public:
    CDlgPreviewProgress(CThemeTemplateManager* manager, CAlbumProject* project,
                        QWidget* parent = nullptr);
    ~CDlgPreviewProgress() override;

    // Starts the job; false (with Problems()) when it could not start.
    bool Start();
    // Start, then the modal loop. Accepted when the job ended without being stopped.
    int Run();

    bool WasStopped() const { return events_.IsStopSignalled(); }
    // The job ended without a show to play: it gave up, or it could not write the player
    // movie or the configuration. Problems() says why.
    bool Failed() const { return failed_; }
    const std::vector<std::string>& Problems() const { return problems_; }
    const std::string& PreviewFolder() const { return previewFolder_; }
    // What this run was asked to write again.
    int WritePhotos() const { return params_.writePhotos; }
    int WriteMusic() const { return params_.writeMusic; }
    app::CTextProgressCtrl* Progress() const { return progress_; }
    QLabel* StatusLine() const { return status_; }

public slots:
    void reject() override;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void JobEnded(bool stopped);

    CThemeTemplateManager* manager_;
    CAlbumProject* project_;
    std::string previewFolder_;
    publish::CJobEventSet events_;
    // The job posts its last message after its done event: the sink outlives the job's thread.
    std::unique_ptr<app::QtMessageSink> sink_;
    publish::COutputJob job_;
    publish::COutputJobParams params_;
    QLabel* status_;
    app::CTextProgressCtrl* progress_;
    std::vector<std::string> problems_;
    bool failed_ = false;
};

}  // namespace steps
