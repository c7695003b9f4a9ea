/*
 * Runs an upload from a page that starts the job, then redraws itself from the job's snapshots.
 * StartUpload collects the settings, hands the worker a prepare step that makes the files, and
 * gives the job two sinks, one for the page and one for its host. An update message reaches
 * event(), which calls Refresh to copy the snapshot into the controls. Boxes and links the job
 * asks for come through PagePrompt, which moves them to the page's thread. The job must go before
 * the sinks and the prompt it was given.
 */
#include "web/ui/CDlgUpload.h"

#include "document/AlbumProject.h"
#include "platform/Launcher.h"
#include "web/Upload.h"
#include "web/WebSettings.h"
#include "widgets/controls/HyperlinkCtrl.h"
#include "widgets/controls/ProblemList.h"
#include "widgets/core/MessageBoxHook.h"
#include "widgets/core/WindowMessage.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace webui {

namespace {

// The job's boxes and links, always shown on the window thread.
class PagePrompt : public web::UploadPrompt {
public:
    // Holds the address of the page's launcher, not a copy, so a launcher replaced after
    // construction is the one that opens links.
    PagePrompt(QWidget* page, CDlgUpload::Launcher* launcher) : page_(page), launcher_(launcher) {}
    void ShowMessage(const std::string& text, const std::string& caption, bool error) override {
        const QString t = QString::fromStdString(text);
        const QString c = QString::fromStdString(caption);
        const QMessageBox::Icon icon = error ? QMessageBox::Critical : QMessageBox::Information;
        // The strings are captured by value because the call may run after ShowMessage has
        // returned.
        RunOnPage([t, c, icon](QWidget* page) { app::ShowMessageBox(page, icon, c, t); });
    }
    void OpenPage(const std::string& link) override {
        CDlgUpload::Launcher* launcher = launcher_;
        RunOnPage([link, launcher](QWidget*) { (*launcher)(link, nullptr); });
    }

private:
    // Calls f at once on the page's own thread; from another thread it queues the call and returns
    // without waiting, so a job does not stand still while a box is open.
    template <typename F>
    void RunOnPage(F&& f) {
        QWidget* page = page_;
        if (QThread::currentThread() == page->thread()) {
            f(page);
            return;
        }
        QPointer<QWidget> guard(page);
        QMetaObject::invokeMethod(
            page,
            [guard, f = std::forward<F>(f)] {
                // The page may be destroyed between queuing and running; the guard is then null
                // and nothing is shown.
                if (guard) f(guard.data());
            },
            Qt::QueuedConnection);
    }
    QWidget* page_;
    CDlgUpload::Launcher* launcher_;
};

}  // namespace

CDlgUpload::CDlgUpload(CAlbumProject& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setObjectName(QStringLiteral("CDlgUpload"));
    serviceAddress = web::CWebSettings::LoadUser().strServiceAddress;
    launcher = [](const std::string& target, std::string* error) {
        return platform::OpenWithDesktop(target, error);
    };
    prompt_ = std::make_unique<PagePrompt>(this, &launcher);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("UploadStatus"));
    // A label is read by its text; a fixed name would hide what the upload says.
    status_->setAccessibleDescription(tr("Status"));
    total_ = new QProgressBar(this);
    total_->setObjectName(QStringLiteral("UploadTotal"));
    total_->setAccessibleName(tr("Upload progress"));
    total_->setTextVisible(false);
    speed_ = new QLabel(this);
    speed_->setObjectName(QStringLiteral("UploadSpeed"));
    speed_->setAccessibleDescription(tr("Speed and time"));
    log_ = new QPlainTextEdit(this);
    log_->setObjectName(QStringLiteral("UploadLog"));
    log_->setAccessibleName(tr("Upload log"));
    log_->setReadOnly(true);
    link_ = new app::CHyperlinkCtrl(QString(), this);
    link_->setObjectName(QStringLiteral("UploadResultLink"));
    link_->setAccessibleName(tr("Slide show link"));
    link_->SetColors(0xCC6600, 0xCC6600);
    link_->hide();
    stop_ = new QPushButton(tr("Stop"), this);
    stop_->setObjectName(QStringLiteral("UploadStop"));
    stop_->hide();
    viewLog_ = new QPushButton(tr("View Upload Log..."), this);
    viewLog_->setObjectName(QStringLiteral("ViewUploadLog"));
    viewLog_->hide();
    problems_ = new app::CProblemList(tr("Your slide show has been uploaded with 1 problem:"),
                                      tr("Your slide show has been uploaded with %1 problems:"),
                                      QString(), this);
    problems_->setObjectName(QStringLiteral("UploadProblems"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(total_);
    layout->addWidget(speed_);
    layout->addWidget(log_, 1);
    layout->addWidget(link_);
    layout->addWidget(viewLog_, 0, Qt::AlignLeft);
    layout->addWidget(problems_, 1);
    layout->addWidget(stop_, 0, Qt::AlignRight);

    connect(stop_, &QPushButton::clicked, this, &CDlgUpload::StopUpload);
    connect(viewLog_, &QPushButton::clicked, this, &CDlgUpload::OnViewUploadLog);
}

// Defined here because the header only forward-declares the types its unique_ptr members own.
// Members are destroyed in reverse order of declaration, so job_ goes first, while the sinks and
// the prompt still exist.
CDlgUpload::~CDlgUpload() = default;

bool CDlgUpload::IsConnected() const {
    return job_ && job_->IsConnected();
}

// Ends an upload whose job did not start: it keeps the reason for Failure() and posts the finish
// message to the host itself. Without a parent there is nobody to tell and nothing is posted.
void CDlgUpload::Finish(const QString& failure) {
    failure_ = failure;
    status_->setText(tr("Upload failed."));
    if (QWidget* host = parentWidget()) {
        app::QtMessageSink(host).Post(web::WM_UPLOAD_FINISHED, 0, 0);
    }
}

void CDlgUpload::StartUpload() {
    // A second start during a running upload is ignored; after a finished one the page is cleared
    // and used again.
    if (job_ && job_->Snapshot().outcome == web::UploadOutcome::Running) return;
    failure_.clear();
    log_->clear();
    speed_->clear();
    link_->hide();
    viewLog_->hide();
    problems_->SetProblems({});
    QWidget* host = parentWidget();
    // The template host packs its show; the packing runs on the upload worker.
    web::ShowPacker* packer = nullptr;
    // A missing host or one that offers no packer leaves packer null. That is no error yet: it
    // becomes one only if the prepare step is asked to pack.
    if (auto* source = dynamic_cast<app::IUploadPackerSource*>(host)) {
        packer = source->UploadPacker();
    }
    web::UploadSettings settings = web::UploadSettingsFromProject(project_, serviceAddress);
    // The thumbnail and the archive are made by the worker: decoding a photo and packing a
    // show take their time, and Stop must work meanwhile.
    const CAlbumProject* project = &project_;
    // The step captures the project and the packer by pointer, so both must outlive the job. It
    // runs on the worker and therefore touches none of the page's controls.
    settings.prepare = [project, packer](
                           std::vector<std::string>& files, std::vector<std::string>& problems,
                           const web::UploadProgressCheck& progress, std::string* failure) {
        std::string why;
        files = web::MakeUploadFileList(
            *project,
            [&] {
                if (packer == nullptr) {
                    why = "The publish window cannot pack the slide show.";
                    return false;
                }
                return packer->Pack(project->GetUploadZipPath(), progress, &why);
            },
            failure, &problems);
        // The packing reason is added as a second line, and only when no file list came out: "A"
        // with reason "B" reads "A", then "B" below it. If files were found, the reason is left
        // out.
        if (files.empty() && failure != nullptr && !why.empty()) *failure += "\n" + why;
        return !files.empty();
    };
    // The old job is destroyed before the sinks it was given are replaced below; the other order
    // would leave it with references to deleted sinks.
    job_.reset();
    pageSinkHolder_ = std::make_unique<app::QtMessageSink>(this);
    // A page without a host takes the host's messages itself, so the job has a valid sink in
    // either case.
    hostSinkHolder_ = std::make_unique<app::QtMessageSink>(host != nullptr ? host : this);
    job_ =
        std::make_unique<web::CUploadJob>(settings, *pageSinkHolder_, *hostSinkHolder_, *prompt_);
    if (job_->Start() != web::CUploadJob::StartResult::Started) {
        // The host must stay closable.
        Finish(tr("The upload could not start."));
        return;
    }
    // The bar counts in thousandths, the scale Refresh uses for its values.
    total_->setRange(0, 1000);
    total_->setValue(0);
    stop_->show();
    // Shows the job's first state at once instead of waiting for its first update message.
    Refresh();
}

void CDlgUpload::StopUpload() {
    if (job_) job_->Stop();
}

// Only stored here; Refresh lists them once an upload has succeeded.
void CDlgUpload::SetRunProblems(const QStringList& problems) {
    runProblems_ = problems;
}

void CDlgUpload::OnViewUploadLog() {
    std::string error;
    if (!launcher(project_.GetUploadLogPath(), &error)) {
        app::ShowMessageBox(this, QMessageBox::Warning, QStringLiteral("Pictavo Professional"),
                            QString::fromStdString(error));
    }
}

// Handles the job's update message alone. The message serves as a signal: the data is read from
// the snapshot, so several updates in a row each show the state of the moment.
bool CDlgUpload::event(QEvent* e) {
    if (e->type() == app::WindowMessageEvent::EventType() &&
        static_cast<app::WindowMessageEvent*>(e)->Msg() == web::WM_UPLOAD_PAGE_UPDATE) {
        Refresh();
        return true;
    }
    return QWidget::event(e);
}

void CDlgUpload::Refresh() {
    if (!job_) return;
    const web::UploadSnapshot s = job_->Snapshot();
    status_->setText(QString::fromStdString(s.status));
    // Set only when the text differs, because replacing it would reset the reader's cursor and
    // selection at each update.
    if (log_->toPlainText().toStdString() != s.log)
        log_->setPlainText(QString::fromStdString(s.log));
    speed_->setText(QString::fromStdString(s.speedText));
    if (s.totalSize > 0) {
        // With 3000 of 12000 bytes sent the value is 3000 * 1000 / 12000 = 250, a quarter of the
        // bar. A total of 0 is skipped, which avoids a division by zero and leaves the bar where
        // it was.
        total_->setValue(static_cast<int>(s.totalBytes * 1000 / s.totalSize));
    }
    total_->setVisible(s.progressVisible);
    log_->setVisible(s.logVisible);
    viewLog_->setVisible(s.viewLogVisible);
    if (s.resultVisible) {
        link_->setText(QString::fromStdString(s.resultText));
        link_->SetURL(QString::fromStdString(s.pageLink));
    }
    link_->setVisible(s.resultVisible);
    const bool running = s.outcome == web::UploadOutcome::Running;
    stop_->setVisible(running);
    // Failure text is settled only after the job has ended. Success empties it; any other end
    // takes the job's reason or, if that is empty, the status line, so the host has something to
    // show.
    if (!running && s.outcome != web::UploadOutcome::NotStarted) {
        failure_ = s.outcome == web::UploadOutcome::Succeeded
                       ? QString()
                       : QString::fromStdString(s.failure.empty() ? s.status : s.failure);
    }
    // Links alone would pass for a whole show, uploaded whole.
    QStringList problems;
    if (s.outcome == web::UploadOutcome::Succeeded) {
        // The publish run's omissions come first, then the upload's own, then a problem with the
        // log: 2, 1 and 1 give four entries. For any other outcome the list stays empty and clears
        // older entries.
        problems = runProblems_;
        for (const std::string& p : s.problems) problems << QString::fromStdString(p);
        if (!s.logProblem.empty()) problems << QString::fromStdString(s.logProblem);
    }
    if (problems != problems_->Problems()) problems_->SetProblems(problems);
}

}  // namespace webui
