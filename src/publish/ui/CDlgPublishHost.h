#pragma once

#include "platform/Event.h"
#include "web/Upload.h"
#include "widgets/core/UploadPages.h"
#include "widgets/core/WindowMessage.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CAlbumProject;
class CDriveManager;
class QPushButton;
class QVBoxLayout;

namespace publish {
class ClassicPublishRun;
}

namespace publishui {

class CDlgPublishOK;
class CDlgPublishProgress;

// The modal dialog of a classic publish: it starts the builder thread, shows its progress
// and then goes on by output type: the completion page, the disc (on a thread of its own) or
// the upload through the account and album pages. Cancel asks first and then waits for the
// worker's own ending; the window thread never waits on a worker.
class CDlgPublishHost : public QDialog, public app::IUploadPackerSource {
    Q_OBJECT
public:
    static constexpr int kDialogId = 138;
    // The classic run's skeleton could not be built.
    static constexpr std::uint32_t WM_HOST_START_FAILED = 0x7F9;

    explicit CDlgPublishHost(CAlbumProject& project, QWidget* parent = nullptr);
    ~CDlgPublishHost() override;

    // The publish page's cancel event (classic) and a disc publish's drive manager.
    void SetCancelEvent(platform::ManualResetEvent* cancel) { cancel_ = cancel; }
    void SetDriveManager(CDriveManager* manager) { drive_ = manager; }

    CDlgPublishProgress* ProgressPage() const { return progress_; }
    CDlgPublishOK* CompletionPage() const { return completion_; }
    // The upload, account and album pages are made when an upload begins (null before).
    QWidget* UploadPage() const { return upload_; }
    QWidget* AccountPage() const { return account_; }
    QWidget* InfoPage() const { return info_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    QPushButton* CloseButton() const { return closeButton_; }
    QPushButton* UploadButton() const { return uploadButton_; }
    QPushButton* NextButton() const { return nextButton_; }
    // What the user was told when the run failed; empty after a good or cancelled run.
    QString FailureText() const { return failure_; }
    // What the run that made the show left out; the host tells it where its road ends (the
    // completion page, the burned disc, the upload's end).
    QStringList RunProblems() const { return runProblems_; }
    bool IsWorking() const { return working_; }

    // What packs the template show for the upload page (its worker calls it); the classic
    // host has nothing to pack.
    web::ShowPacker* UploadPacker() override;

public slots:
    void reject() override;  // Esc and the close box: the cancel question while work runs

protected:
    // Stops an upload and its worker and removes the upload page: for a host whose packer
    // goes before the dialog's children do.
    void EndUploadPage();

    // Starts the worker; false with the reason when it could not start.
    virtual bool StartWork(QStringList& problems);
    // Waits for the worker that has just posted its end; what it reported.
    virtual QStringList JoinWork();
    // After JoinWork: false when the worker ended without the files that make the show play
    // at all (a template show without its player movie or its configuration).
    virtual bool WroteShow() const { return true; }

    bool event(QEvent* e) override;
    void showEvent(QShowEvent* event) override;
    // Minimising the host minimises the main window under it; restoring either restores both,
    // so a modal host never stays hidden behind a window it blocks.
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    CAlbumProject& project_;
    platform::ManualResetEvent* cancel_ = nullptr;
    app::QtMessageSink sink_;

private:
    void OnMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);
    void OnPublishDone();
    void OnPublishStopped();
    void OnUploadBegin();
    void OnNext();
    void OnUploadClicked();
    void OnCancelClicked();
    void OnBurnDone(int result);
    void OnUploadFinished();
    void StartDiscThread();
    void ShowPage(QWidget* page);
    void MakeUploadPages();
    void Fail(const QString& text);
    // Tells why the run made no show and ends the dialog.
    void FailRun(const QStringList& problems);
    static void SetPercent(CDlgPublishProgress* page, std::uintptr_t done, std::intptr_t count,
                           const QString& format);
    // The account page started or ended reading or storing the account in the keyring.
    void OnAccountBusyChanged(bool busy);
    // The upload pages as the host drives them; null before they are made, or when the shell
    // registered no such page (a placeholder stands in its place).
    app::IUploadAccountPage* Account() const;
    app::IUploadInfoPage* Info() const;
    app::IUploadPage* Upload() const;
    QWidget* MainWindow() const;

    CDriveManager* drive_ = nullptr;
    CDlgPublishProgress* progress_ = nullptr;
    CDlgPublishOK* completion_ = nullptr;
    QWidget* upload_ = nullptr;
    QWidget* account_ = nullptr;
    QWidget* info_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* uploadButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    std::unique_ptr<publish::ClassicPublishRun> run_;
    std::unique_ptr<app::QtMessageSink> progressSink_;
    QVBoxLayout* pages_ = nullptr;
    std::thread starter_;
    std::thread reaper_;
    std::thread disc_;
    std::mutex discMutex_;
    std::string discError_;
    QString failure_;
    QStringList runProblems_;
    bool started_ = false;
    bool discMade_ = false;  // the end of a burned disc is on show
    bool working_ = false;
    bool userCancelled_ = false;
    bool uploadRunning_ = false;
    // The account page is on show while the keyring is read; which page comes first is
    // decided once the answer is there.
    bool waitingForAccount_ = false;
    bool nextAfterRead_ = false;
};

}  // namespace publishui
