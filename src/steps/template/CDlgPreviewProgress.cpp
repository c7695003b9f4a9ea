/*
 * Runs one preview job behind a modal progress window. Run() calls Start(), which fills the job
 * parameters from the shared TemplatePreviewState and starts the job, then enters the modal loop.
 * The job reports back through sink_: event() turns its messages into a bar position and a status
 * text, and its done or stopped message goes to JobEnded(), which accepts or rejects the dialog.
 * Cancel and the close button leave through reject() instead, which stops the job before the
 * dialog closes.
 */
#include "steps/template/CDlgPreviewProgress.h"

#include "audio/AudioMessages.h"
#include "document/AlbumProject.h"
#include "document/template/ThemeTemplateManager.h"
#include "publish/PublishMessages.h"
#include "steps/template/TemplatePreviewState.h"
#include "widgets/controls/TextProgressCtrl.h"
#include "widgets/core/WindowMessage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace steps {

using tplui::TemplatePreviewState;

CDlgPreviewProgress::CDlgPreviewProgress(CThemeTemplateManager* manager, CAlbumProject* project,
                                         QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      manager_(manager),
      project_(project),
      previewFolder_(manager ? manager->GetPreviewFolder() : std::string()),
      events_(1,
              [] {
                  // Keeps this window's messages flowing while it waits for the job.
                  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
              }),
      sink_(std::make_unique<app::QtMessageSink>(this)),
      status_(new QLabel(this)),
      progress_(new app::CTextProgressCtrl(this)) {
    setObjectName(QStringLiteral("CDlgPreviewProgress"));
    setWindowTitle(QString());
    setAccessibleName(tr("Preview progress"));
    setModal(true);
    auto* rows = new QVBoxLayout(this);
    status_->setAccessibleName(tr("Preview status"));
    status_->setMinimumWidth(320);
    progress_->setAccessibleName(tr("Preview progress"));
    progress_->setMinimumHeight(20);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(tr("Cancel"));
    rows->addWidget(status_);
    rows->addWidget(progress_);
    rows->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgPreviewProgress::reject);
}

// params_ gave the job raw pointers to sink_ and to the events inside events_, so the members may
// be destroyed only after the job has finished with them.
CDlgPreviewProgress::~CDlgPreviewProgress() {
    events_.WaitOnDestroy();
    // The thread may still be posting its end message; nothing goes before it has ended.
    job_.Join();
}

bool CDlgPreviewProgress::Start() {
    if (!manager_ || !project_) return false;
    project_->ApplyDefaultDurations();
    TemplatePreviewState& state = TemplatePreviewState::Instance();
    params_ = publish::COutputJobParams();
    params_.fullOutput = 0;
    params_.preview = 1;
    params_.writePhotos = state.WritePhotos();
    params_.writeMusic = state.WriteMusic(project_->GetMusicList());
    params_.outputFolder = previewFolder_;
    params_.project = project_;
    params_.templateManager = manager_;
    params_.notify = sink_.get();
    params_.stopEvent = &events_.GetStopEvent();
    params_.doneEvent = &events_.GetDoneEvent(0);
    // Both events are cleared before the job starts; a stop signal left over from an earlier run
    // would otherwise reach the new job at once.
    events_.GetStopEvent().Reset();
    events_.ResetDoneEvents();
    if (job_.Start(params_) == 0) {
        // Nothing runs: the done event stands for the job that never started.
        events_.GetDoneEvent(0).Set();
        events_.GetStopEvent().Set();
        problems_.push_back("The preview could not start.");
        failed_ = true;
        return false;
    }
    return true;
}

int CDlgPreviewProgress::Run() {
    // After a failed start the modal loop is not entered, so the window is not shown and the
    // reason is in Problems().
    if (!Start()) return QDialog::Rejected;
    return exec();
}

// Handles the job's last message. It can also arrive while reject() is waiting, because that wait
// keeps processing window messages; the close reason tells the two cases apart, so the dialog is
// not finished twice.
void CDlgPreviewProgress::JobEnded(bool stopped) {
    if (events_.GetCloseReason() != publish::kCloseNone) {
        // Cancel is already closing the dialog and waits for the job itself.
        events_.WaitOnJobEnd();
        return;
    }
    events_.WaitOnOK();
    problems_ = job_.Problems();
    if (stopped || !job_.WroteShow()) {
        // The job gave up on its own, or the folder holds no new movie to play: a failure,
        // and what is pending stays pending.
        if (problems_.empty()) problems_.push_back("The preview stopped.");
        failed_ = true;
        // The base class is called directly: this class's own reject() would signal a cancel to a
        // job that has already ended.
        QDialog::reject();
        return;
    }
    // Reached only when a show was written, so a failed or cancelled run does not report its
    // pending photos and music as finished.
    TemplatePreviewState::Instance().PreviewFinished(project_->GetMusicList());
    accept();
}

bool CDlgPreviewProgress::event(QEvent* e) {
    if (e->type() != app::WindowMessageEvent::EventType()) return QDialog::event(e);
    const auto* m = static_cast<app::WindowMessageEvent*>(e);
    switch (m->Msg()) {
        case WM_PUBLISH_PROGRESS:
        case WM_MP3ENCODE_PROGRESS:
            // WParam is the amount done and LParam the total; a total of zero is skipped to avoid
            // dividing by it. The product is made in 64 bits because 50,000,000 * 100 no longer
            // fits in 32. 3 of 8 gives 300 / 8, so the bar shows 37.
            if (m->LParam() > 0) {
                progress_->SetPos(static_cast<int>(static_cast<std::uint64_t>(m->WParam()) * 100 /
                                                   static_cast<std::uint64_t>(m->LParam())));
            }
            return true;
        case WM_PUBLISH_MUSIC:
            status_->setText(tr("Process background music in progress, please wait..."));
            // Painted at once, without waiting for the next paint event.
            status_->repaint();
            return true;
        case WM_PUBLISH_PRODUCING:
            status_->setText(tr("Producing flash file in progress,please wait..."));
            status_->repaint();
            return true;
        case WM_PUBLISH_DONE:
            JobEnded(false);
            return true;
        case WM_PUBLISH_STOPPED:
            JobEnded(true);
            return true;
        default:
            return true;
    }
}

void CDlgPreviewProgress::reject() {
    // The job is stopped before the dialog result is set, so the modal loop does not return to its
    // caller with the job still writing to the preview folder.
    events_.StopOnCancel();
    QDialog::reject();
}

void CDlgPreviewProgress::closeEvent(QCloseEvent* event) {
    // The close button takes the same path as Cancel; the event is ignored so that reject() alone
    // decides when the window goes.
    event->ignore();
    reject();
}

}  // namespace steps
