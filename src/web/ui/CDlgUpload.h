#pragma once

#include <QStringList>
#include <QWidget>

#include "widgets/core/UploadPages.h"

#include <functional>
#include <memory>
#include <string>

class CAlbumProject;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace app {
class CHyperlinkCtrl;
class CProblemList;
class QtMessageSink;
}  // namespace app

namespace web {
class CUploadJob;
class UploadPrompt;
}  // namespace web

namespace webui {

// The upload page of the publish hosts: sends the finished show to the photo-sharing service
// on the upload worker and shows its status, progress, log and the links it gets back. The
// worker also makes the files (the thumbnail, and the archive the template host's packer
// writes). It never touches the page: it posts, and the page reads the job's snapshot.
class CDlgUpload : public QWidget, public app::IUploadPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 231;

    // Hands an address to the desktop; false with a reason when it could not.
    using Launcher = std::function<bool(const std::string& target, std::string* error)>;

    explicit CDlgUpload(CAlbumProject& project, QWidget* parent = nullptr);
    ~CDlgUpload() override;

    // The service's address (default: the settings' ServiceAddress).
    std::string serviceAddress;
    Launcher launcher;

    QLabel* StatusText() const { return status_; }
    QPlainTextEdit* LogText() const { return log_; }
    QProgressBar* TotalBar() const { return total_; }
    QLabel* SpeedText() const { return speed_; }
    app::CHyperlinkCtrl* ResultLink() const { return link_; }
    QPushButton* StopButton() const { return stop_; }
    QPushButton* ViewLogButton() const { return viewLog_; }
    // Under the links of a confirmed upload: what the show was made without and what the
    // upload went without.
    app::CProblemList* ProblemList() const { return problems_; }
    bool IsConnected() const;
    // What went wrong in the last upload; empty after a confirmed one.
    QString Failure() const { return failure_; }

public slots:
    // The host's "Upload": starts the worker, which makes the file list first.
    void StartUpload() override;
    // The host's Cancel and the Stop button.
    void StopUpload() override;
    void OnViewUploadLog();
    // What the publish run that made the show left out; told again where the upload ends.
    void SetRunProblems(const QStringList& problems) override;

protected:
    bool event(QEvent* e) override;

private:
    void Refresh();
    void Finish(const QString& failure);

    CAlbumProject& project_;
    std::unique_ptr<web::UploadPrompt> prompt_;
    std::unique_ptr<app::QtMessageSink> pageSinkHolder_;
    std::unique_ptr<app::QtMessageSink> hostSinkHolder_;
    std::unique_ptr<web::CUploadJob> job_;
    QLabel* status_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QProgressBar* total_ = nullptr;
    QLabel* speed_ = nullptr;
    app::CHyperlinkCtrl* link_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* viewLog_ = nullptr;
    app::CProblemList* problems_ = nullptr;
    QStringList runProblems_;
    QString failure_;
};

}  // namespace webui
