#include "publish/ui/CDlgPublishHost.h"

#include "disc/DiscBurner.h"
#include "disc/DiscMessages.h"
#include "disc/DiscTree.h"
#include "document/AlbumProject.h"
#include "platform/AppFolder.h"
#include "publish/DiscStartFiles.h"
#include "publish/PublishMessages.h"
#include "publish/PublishRun.h"
#include "publish/ui/CDlgPublishOK.h"
#include "publish/ui/CDlgPublishProgress.h"
#include "publish/ui/PublishUiMessages.h"
#include "web/Upload.h"
#include "widgets/core/MessageBoxHook.h"
#include "widgets/core/PageFactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <string_view>

namespace publishui {

namespace {

constexpr std::uint32_t WM_MP3ENCODE_PROGRESS = 0xB6C;

QWidget* HeldPage(const char* name, QWidget* parent) {
    QWidget* page = app::CreateRegisteredPage(QString::fromLatin1(name), parent);
    if (page == nullptr) {
        page = new QWidget(parent);
        page->setObjectName(QString::fromLatin1(name) + QStringLiteral("Placeholder"));
    }
    return page;
}

QPushButton* MakeButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

void Unminimise(QWidget* window) {
    // Only the minimised flag goes: a maximised window comes back maximised.
    if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
}

}  // namespace

CDlgPublishHost::CDlgPublishHost(CAlbumProject& project, QWidget* parent)
    : QDialog(parent), project_(project), sink_(this) {
    setObjectName(QStringLiteral("CDlgPublishHost"));
    setWindowTitle(tr("Publish"));
    setMinimumSize(560, 360);

    progress_ = new CDlgPublishProgress(this);
    progressSink_ = std::make_unique<app::QtMessageSink>(progress_);
    completion_ = new CDlgPublishOK(project, this);

    cancelButton_ = MakeButton(tr("Cancel"), "HostCancel", this);
    closeButton_ = MakeButton(tr("&Close"), "HostClose", this);
    closeButton_->setAccessibleName(tr("Close"));
    closeButton_->setEnabled(false);
    uploadButton_ = MakeButton(tr("Upload"), "HostUpload", this);
    uploadButton_->hide();
    nextButton_ = MakeButton(tr("Next >>"), "HostNext", this);
    nextButton_->setAccessibleName(tr("Next"));
    nextButton_->hide();

    pages_ = new QVBoxLayout;
    pages_->addWidget(progress_, 1);
    pages_->addWidget(completion_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Upload and Next take the place of Cancel when they show.
    for (QPushButton* b : {cancelButton_, uploadButton_, nextButton_, closeButton_}) {
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pages_, 1);
    layout->addLayout(buttons);
    ShowPage(progress_);

    connect(cancelButton_, &QPushButton::clicked, this, &CDlgPublishHost::OnCancelClicked);
    connect(closeButton_, &QPushButton::clicked, this, [this] { QDialog::done(Accepted); });
    connect(nextButton_, &QPushButton::clicked, this, &CDlgPublishHost::OnNext);
    connect(uploadButton_, &QPushButton::clicked, this, &CDlgPublishHost::OnUploadClicked);
    if (QWidget* main = MainWindow()) main->installEventFilter(this);
}

CDlgPublishHost::~CDlgPublishHost() {
    // The dialog closes only after its workers ended; a thread that is still there has
    // posted its end already and is only tidying up.
    if (starter_.joinable()) starter_.join();
    if (reaper_.joinable()) reaper_.join();
    if (disc_.joinable()) disc_.join();
    if (run_) run_->Join();
}

void CDlgPublishHost::ShowPage(QWidget* page) {
    for (QWidget* p : {static_cast<QWidget*>(progress_), static_cast<QWidget*>(completion_),
                       upload_, account_, info_}) {
        if (p != nullptr) p->setVisible(p == page);
    }
}

void CDlgPublishHost::MakeUploadPages() {
    // Made when an upload comes near: the account page asks the keyring when it is made.
    if (upload_ != nullptr) return;
    upload_ = HeldPage("CDlgUpload", this);
    account_ = HeldPage("CNimbaloID", this);
    info_ = HeldPage("CNimbaloInfo", this);
    for (QWidget* page : {upload_, account_, info_}) {
        page->hide();
        pages_->addWidget(page, 1);
    }
    // The page reads and stores the account on a worker and says when it starts and ends.
    if (app::IUploadAccountPage* account = Account()) {
        account->ConnectBusyChanged(this, [this](bool busy) { OnAccountBusyChanged(busy); });
    }
}

void CDlgPublishHost::EndUploadPage() {
    delete upload_;
    upload_ = nullptr;
}

app::IUploadAccountPage* CDlgPublishHost::Account() const {
    return dynamic_cast<app::IUploadAccountPage*>(account_);
}

app::IUploadInfoPage* CDlgPublishHost::Info() const {
    return dynamic_cast<app::IUploadInfoPage*>(info_);
}

app::IUploadPage* CDlgPublishHost::Upload() const {
    return dynamic_cast<app::IUploadPage*>(upload_);
}

QWidget* CDlgPublishHost::MainWindow() const {
    return parentWidget() != nullptr ? parentWidget()->window() : nullptr;
}

void CDlgPublishHost::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    QWidget* main = MainWindow();
    if (main == nullptr) return;
    // The host is not hidden when minimised: hiding a dialog ends its modal loop.
    if (isMinimized()) {
        if (!main->isMinimized()) main->setWindowState(main->windowState() | Qt::WindowMinimized);
    } else {
        Unminimise(main);
    }
}

bool CDlgPublishHost::eventFilter(QObject* watched, QEvent* event) {
    // The main window restored from the task bar (the host has no entry of its own) brings
    // the host back with it.
    if (event->type() == QEvent::WindowStateChange && watched == MainWindow() &&
        !MainWindow()->isMinimized() && isVisible()) {
        Unminimise(this);
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgPublishHost::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (started_) return;
    started_ = true;
    // Started from the event loop, so that the dialog is on screen while the skeleton is made.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (cancel_) cancel_->Reset();
            QStringList problems;
            working_ = true;
            if (!StartWork(problems)) {
                working_ = false;
                Fail(tr("The slide show could not be made:\n%1").arg(problems.join('\n')));
                QDialog::done(Rejected);
            }
        },
        Qt::QueuedConnection);
}

bool CDlgPublishHost::StartWork(QStringList& problems) {
    if (cancel_ == nullptr) {
        problems << tr("The publish run could not start.");
        return false;
    }
    run_ = std::make_unique<publish::ClassicPublishRun>(project_);
    // The skeleton is built off the window thread, which keeps drawing meanwhile.
    starter_ = std::thread([this] {
        if (!run_->Start(sink_, *cancel_)) sink_.Post(WM_HOST_START_FAILED, 0, 0);
    });
    return true;
}

QStringList CDlgPublishHost::JoinWork() {
    QStringList problems;
    if (starter_.joinable()) starter_.join();
    if (run_) {
        for (const std::string& p : run_->Problems()) problems << QString::fromStdString(p);
        // The builder has posted its end; what is left is tidying up its files.
        publish::ClassicPublishRun* run = run_.get();
        if (reaper_.joinable()) reaper_.join();
        reaper_ = std::thread([run] { run->Join(); });
    }
    return problems;
}

web::ShowPacker* CDlgPublishHost::UploadPacker() {
    return nullptr;
}

void CDlgPublishHost::Fail(const QString& text) {
    failure_ = text;
    app::ShowMessageBox(this, QMessageBox::Critical, QStringLiteral("Pictavo Professional"), text);
}

bool CDlgPublishHost::event(QEvent* e) {
    if (e->type() == app::WindowMessageEvent::EventType()) {
        const auto* m = static_cast<app::WindowMessageEvent*>(e);
        OnMessage(m->Msg(), m->WParam(), m->LParam());
        return true;
    }
    return QDialog::event(e);
}

void CDlgPublishHost::SetPercent(CDlgPublishProgress* page, std::uintptr_t done,
                                 std::intptr_t count, const QString& format) {
    if (count <= 0) return;
    const auto percent = static_cast<unsigned>(done * 100u / static_cast<std::uintptr_t>(count));
    page->SetBarPos(static_cast<int>(percent));
    page->SetBarText(format.arg(percent));
}

void CDlgPublishHost::OnMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (msg) {
        case WM_PUBLISH_PROGRESS:
            SetPercent(progress_, wParam, lParam, QStringLiteral("%1%"));
            break;
        case WM_PUBLISH_STOPPED:
            OnPublishStopped();
            break;
        case WM_HOST_START_FAILED: {
            if (starter_.joinable()) starter_.join();
            working_ = false;
            QStringList problems;
            for (const std::string& p : run_->Problems()) problems << QString::fromStdString(p);
            Fail(tr("The slide show could not be made:\n%1").arg(problems.join('\n')));
            QDialog::done(Rejected);
            break;
        }
        case WM_PUBLISH_SAVING:
            progress_->SetBarText(tr("Creating SWF file in progress..."));
            break;
        case WM_PUBLISH_DONE:
            OnPublishDone();
            break;
        case WM_PUBLISH_MUSIC:
            progress_->SetStatus(tr("Process background music in progress, please wait..."));
            break;
        case WM_PUBLISH_PRODUCING:
            progress_->SetStatus(tr("Producing flash file in progress,please wait..."));
            break;
        case WM_PUBLISH_THUMBNAILS:
            SetPercent(progress_, wParam, lParam, tr("Process thumbnail... %1%"));
            break;
        case WM_MP3ENCODE_PROGRESS:
            SetPercent(progress_, wParam, lParam, QStringLiteral("%1%"));
            break;
        case disc::WM_BURN_DONE:
            OnBurnDone(static_cast<int>(wParam));
            break;
        case disc::WM_BLANK_BEGIN:
            progress_->SetBarText(tr("Blank disc in progress..."));
            break;
        case disc::WM_BLANK_OK:
            progress_->SetBarText(tr("Disc blanked successfully"));
            break;
        case disc::WM_BLANK_FAILED:
            progress_->SetBarText(tr("Blank disc failed."));
            break;
        case web::WM_UPLOAD_FINISHED:
        case web::WM_UPLOAD_TOO_LARGE:
            OnUploadFinished();
            break;
        case WM_UPLOAD_BEGIN:
            OnUploadBegin();
            break;
        default:
            break;
    }
}

void CDlgPublishHost::OnPublishDone() {
    const QStringList problems = JoinWork();
    runProblems_ = problems;
    if (userCancelled_) {
        // The cancel came too late to stop the show, but the user asked to stop.
        working_ = false;
        QDialog::done(Rejected);
        return;
    }
    if (!WroteShow()) {
        // A show that cannot play is no show with problems: nothing is completed, burned or
        // uploaded.
        working_ = false;
        FailRun(problems);
        return;
    }
    switch (((project_.GetOutputType() % 3) + 3) % 3) {
        case 1:
            StartDiscThread();
            break;
        case 2:
            working_ = false;
            OnUploadBegin();
            break;
        default:
            working_ = false;
            cancelButton_->setEnabled(false);
            closeButton_->setEnabled(true);
            closeButton_->setDefault(true);
            // What the run left out is told on the page, never passed off as a clean show.
            completion_->SetProblems(problems);
            ShowPage(completion_);
            break;
    }
}

void CDlgPublishHost::OnPublishStopped() {
    const QStringList problems = JoinWork();
    working_ = false;
    if (userCancelled_) {
        QDialog::done(Rejected);
        return;
    }
    // Nobody pressed Cancel: the run failed.
    FailRun(problems);
}

void CDlgPublishHost::FailRun(const QStringList& problems) {
    Fail(problems.isEmpty() ? tr("The slide show could not be made.")
                            : tr("The slide show could not be made:\n%1").arg(problems.join('\n')));
    QDialog::done(Rejected);
}

void CDlgPublishHost::StartDiscThread() {
    progress_->SetBarText(tr("Building disc image..."));
    progress_->SetBarPos(0);
    if (drive_ == nullptr || drive_->GetSelectedDrive() == nullptr) {
        working_ = false;
        Fail(tr("The disc could not be made: no recorder was chosen."));
        QDialog::done(Rejected);
        return;
    }
    const _DISC_SETTINGS& stored = *project_.GetDiscSettings();
    disc::BurnSettings settings;
    settings.testBurn = stored.bTestBurn != 0;
    settings.speedIndex = stored.nSpeedIndex;
    settings.label = stored.szLabel;
    {
        std::lock_guard lock(discMutex_);
        discError_.clear();
    }
    disc_ = std::thread([this, settings] {
        // The start page, AUTORUN.INF and the web player are ours; the disc only carries them.
        const bool show = project_.GetThemeStyle() == 1;
        const std::string player = GetAppFolder() + "/ruffle";
        publish::DiscStartFiles start = show ? publish::PrepareShowDiscStart(project_, player)
                                             : publish::PrepareClassicDiscStart(project_, player);
        const disc::DiscSources sources{GetAppFolder(),     start.startPage,
                                        start.autorun,      start.movieScript,
                                        start.playerFolder, std::move(start.problems)};
        std::unique_ptr<disc::DiscTree> tree =
            show ? disc::CreateDiscTreeFromFolder(project_, sources)
                 : disc::CreateDiscTreeFromSwf(project_, sources);
        std::string error;
        disc::BurnDisc(*drive_, tree.get(), settings, sink_, *progressSink_, cancel_, &error);
        std::lock_guard lock(discMutex_);
        discError_ = error;
    });
}

void CDlgPublishHost::OnBurnDone(int result) {
    if (disc_.joinable()) disc_.join();
    working_ = false;
    std::string error;
    {
        std::lock_guard lock(discMutex_);
        error = discError_;
    }
    if (result == 0 && drive_ != nullptr && drive_->GetSelectedDrive() != nullptr) {
        // An image file must hold the disc once the burn says it is done: its first volume
        // descriptor is where ISO 9660 puts it.
        const std::string name = drive_->GetSelectedDrive()->name;
        if (name.rfind("stdio:", 0) == 0) {
            const std::string image = name.substr(6);
            std::ifstream in(image, std::ios::binary);
            char id[5] = {};
            std::error_code ec;
            const bool regular = std::filesystem::is_regular_file(image, ec);
            if (!std::filesystem::exists(image, ec) ||
                (regular && (!in.seekg(32769) || !in.read(id, sizeof id) ||
                             std::string_view(id, sizeof id) != "CD001"))) {
                result = disc::kBurnFailed;
                error = "The disc image file " + image + " was not written.";
            }
        }
    }
    if (result == 0) {
        if (runProblems_.isEmpty()) {
            QDialog::done(Accepted);
            return;
        }
        // The disc is there, but the show on it is not whole: the host stays to say what it
        // lacks, as the completion page would.
        discMade_ = true;
        progress_->ShowEnd(tr("Disc has been created."), runProblems_);
        cancelButton_->setEnabled(false);
        closeButton_->setEnabled(true);
        closeButton_->setDefault(true);
        closeButton_->setFocus();
        return;
    }
    // A stopped or failed burn into an image file leaves its first part, which a disc reader
    // would still open: it goes, so that no file passes for the disc.
    if (drive_ != nullptr && drive_->GetSelectedDrive() != nullptr) {
        const std::string name = drive_->GetSelectedDrive()->name;
        std::error_code ec;
        if (name.rfind("stdio:", 0) == 0 && std::filesystem::is_regular_file(name.substr(6), ec)) {
            std::filesystem::remove(name.substr(6), ec);
        }
    }
    if (!userCancelled_ || result != disc::kBurnCancelled) {
        Fail(tr("The disc could not be made:\n%1")
                 .arg(QString::fromStdString(error.empty() ? "The burn failed." : error)));
    }
    QDialog::done(Rejected);
}

void CDlgPublishHost::OnUploadBegin() {
    MakeUploadPages();
    // Without an account page there is no stored account and nothing to wait for.
    app::IUploadAccountPage* account = Account();
    const bool stored = account != nullptr && account->HasStoredAccount() != 0;
    // While the keyring is read the account page shows so; which page comes first is
    // decided when it has answered. Next and Upload wait only for a store.
    waitingForAccount_ = account != nullptr && account->IsReading() != 0;
    const bool busy = account != nullptr && account->IsStoring() != 0;
    cancelButton_->hide();
    closeButton_->setEnabled(true);
    if (stored && !waitingForAccount_) {
        nextButton_->hide();
        uploadButton_->show();
        uploadButton_->setEnabled(!busy);
        uploadButton_->setDefault(true);
        ShowPage(info_);
    } else {
        uploadButton_->hide();
        nextButton_->show();
        nextButton_->setEnabled(!busy);
        nextButton_->setDefault(true);
        ShowPage(account_);
    }
}

void CDlgPublishHost::OnAccountBusyChanged(bool busy) {
    if (uploadRunning_ || upload_ == nullptr || upload_->isVisible()) return;
    if (!busy && waitingForAccount_) {
        // The stored account is known now: it decides which page comes first, and a Next
        // pressed meanwhile is carried out.
        OnUploadBegin();
        if (nextAfterRead_) {
            nextAfterRead_ = false;
            OnNext();
        }
        return;
    }
    const bool storing = Account() != nullptr && Account()->IsStoring() != 0;
    nextButton_->setEnabled(!storing);
    uploadButton_->setEnabled(!storing);
}

void CDlgPublishHost::OnNext() {
    // Without an account page no account can be applied: Next leads nowhere.
    app::IUploadAccountPage* account = Account();
    if (account == nullptr) return;
    if (account->IsReading() != 0) {
        nextAfterRead_ = true;
        return;
    }
    if (account->IsStoring() != 0) return;
    if (account->CheckAndApply() != 0) OnUploadBegin();
}

void CDlgPublishHost::OnUploadClicked() {
    if (account_ == nullptr) return;
    app::IUploadAccountPage* account = Account();
    if (account != nullptr && account->IsBusy() != 0) return;
    // Without an account page no account can be applied: the account step stays.
    if (account == nullptr || account->CheckAndApply() == 0) {
        ShowPage(account_);
        uploadButton_->hide();
        nextButton_->show();
        return;
    }
    // Without an album page nothing goes with the upload: it does not start.
    app::IUploadInfoPage* info = Info();
    if (info == nullptr || info->CheckAndApply() == 0) return;
    cancelButton_->show();
    cancelButton_->setEnabled(true);
    uploadButton_->hide();
    nextButton_->hide();
    closeButton_->setEnabled(false);
    ShowPage(upload_);
    uploadRunning_ = true;
    userCancelled_ = false;
    app::IUploadPage* upload = Upload();
    if (upload == nullptr) {
        // No upload page: nothing can run.
        OnUploadFinished();
        return;
    }
    // The links at the upload's end come with what the show was made without.
    upload->SetRunProblems(runProblems_);
    upload->StartUpload();
}

void CDlgPublishHost::OnUploadFinished() {
    cancelButton_->setEnabled(false);
    closeButton_->setEnabled(true);
    closeButton_->setDefault(true);
    uploadRunning_ = false;
}

void CDlgPublishHost::OnCancelClicked() {
    const auto answer =
        app::ShowMessageBox(this, QMessageBox::Question, QStringLiteral("Confirm"),
                            QStringLiteral("Do you really want to cancel the operation?"),
                            QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    if (!working_ && !uploadRunning_) {
        QDialog::done(Rejected);
        return;
    }
    userCancelled_ = true;
    if (cancel_) cancel_->Set();
    if (uploadRunning_) {
        if (app::IUploadPage* upload = Upload()) upload->StopUpload();
    }
}

void CDlgPublishHost::reject() {
    if (working_ || uploadRunning_) {
        OnCancelClicked();
        return;
    }
    // Esc on the end of a burned disc closes it as Close does: the disc was made.
    if (discMade_) {
        QDialog::done(Accepted);
        return;
    }
    QDialog::reject();
}

}  // namespace publishui
