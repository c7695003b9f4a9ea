/*
 * Lists the audio tracks of a CD, plays one of them or extracts the checked ones to files, and can
 * eject the disc. The reader, ripper, player and drive watcher work in the background and report
 * through DialogSink, whose posted events reach event() and then OnWindowMessage on the dialog's
 * own thread. mode_, driveBusy_, stopping_ and closing_ together decide what may start, and
 * UpdateControls mirrors them in the buttons. Stopping and closing only ask the work to end; the
 * end messages reset the state and carry on with whatever was waiting. SetDriveManager has to
 * supply the drives first and is accepted only while nothing is played or ripped.
 */
#include "disc/ui/CDlgImportAudioCD.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "audio/WaveOutPlayer.h"
#include "disc/AudioCdMessages.h"
#include "disc/AudioCdRipper.h"
#include "disc/CdPlayback.h"
#include "disc/DiscMessages.h"
#include "disc/DriveManager.h"
#include "disc/TocReader.h"
#include "platform/Launcher.h"
#include "widgets/controls/IconButton.h"
#include "widgets/core/Skin.h"
#include "widgets/core/WindowMessage.h"

namespace discui {

namespace {

constexpr int kPlayIcon = 236;
constexpr int kStopIcon = 234;
constexpr int kEjectIcon = 235;
// The played time is shown in whole seconds, so one tick a second is enough.
constexpr int kPlayTimerMs = 1000;

QString NoItemText() {
    return QStringLiteral("No item found, please insert an Audio CD or refresh TOC.");
}

// The button has no text, so the name also serves as tool tip and accessible name; without the
// latter a screen reader would have nothing to announce.
app::CIconButton* MakeIconButton(const QString& name, int icon, QWidget* parent) {
    auto* button = new app::CIconButton(QString(), parent);
    button->SetIcon(app::SkinPath(icon), 16, 16);
    button->setObjectName(name);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setFixedSize(26, 24);
    return button;
}

// Posts the threads' messages to the dialog, which outlives every thread (it joins them); a
// ripped file's path leaves the ripper's block at once and travels in its event.
class DialogSink : public platform::MessageSink {
public:
    explicit DialogSink(QObject* dialog) : dialog_(dialog) {}
    // Called from the worker threads. postEvent may be used from any thread and takes ownership of
    // the event, so no widget is touched here.
    void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (msg == disc::WM_RIP_FILE_READY) {
            QCoreApplication::postEvent(dialog_,
                                        new RippedPathEvent(msg, disc::TakeRippedPath(wParam)));
        } else {
            QCoreApplication::postEvent(dialog_, new app::WindowMessageEvent(msg, wParam, lParam));
        }
    }

private:
    QObject* dialog_;
};

}  // namespace

// Builds the widgets and connects them, but starts no drive work: the first TOC read and the
// watcher come with SetDriveManager.
CDlgImportAudioCD::CDlgImportAudioCD(QWidget* parent, audio::PcmOutputFactory output,
                                     disc::MediumLooker looker)
    : QDialog(parent),
      player_(std::make_unique<CWaveOutPlayer>(std::move(output))),
      self_(std::make_unique<DialogSink>(this)),
      ripper_(std::make_unique<disc::CRipController>()),
      playback_(std::make_unique<disc::CCdPlayback>()),
      tocReader_(std::make_unique<disc::CTocReader>()),
      watcher_(std::make_unique<disc::CMediaWatcher>(std::move(looker))) {
    setObjectName(QStringLiteral("CDlgImportAudioCD"));
    setWindowTitle(tr("Import Audio CD Tracks"));
    setModal(true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);

    auto* deviceLabel = new QLabel(tr("&Device:"), this);
    devices_ = new QComboBox(this);
    devices_->setObjectName(QStringLiteral("deviceCombo"));
    devices_->setAccessibleName(tr("Device"));
    devices_->setMinimumWidth(260);
    deviceLabel->setBuddy(devices_);
    refresh_ = new QPushButton(tr("Refresh TOC"), this);
    refresh_->setObjectName(QStringLiteral("refreshButton"));

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("trackList"));
    list_->setAccessibleName(tr("Audio CD tracks"));
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setHeaderLabels({QStringLiteral("#"), tr("Title"), tr("Length"), tr("Status")});
    // Room for the check box and the number.
    list_->setColumnWidth(kNumberColumn, 60);
    list_->setColumnWidth(kTitleColumn, 160);
    list_->setColumnWidth(kLengthColumn, 75);
    list_->setColumnWidth(kStatusColumn, 150);
    list_->setMinimumSize(440, 220);

    play_ = MakeIconButton(tr("Play"), kPlayIcon, this);
    stop_ = MakeIconButton(tr("Stop"), kStopIcon, this);
    eject_ = MakeIconButton(tr("Eject"), kEjectIcon, this);
    stop_->setEnabled(false);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("statusText"));
    status_->setAccessibleName(tr("Status"));
    status_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    status_->setFocusPolicy(Qt::TabFocus);

    extract_ = new QPushButton(tr("&Extract"), this);
    extract_->setObjectName(QStringLiteral("extractButton"));
    volume_ = new QPushButton(tr("&Volume"), this);
    volume_->setObjectName(QStringLiteral("volumeButton"));
    volume_->setToolTip(tr("Opens the desktop's volume control"));
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    close_ = new QPushButton(tr("&Close"), this);
    close_->setObjectName(QStringLiteral("closeButton"));
    extract_->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(deviceLabel);
    top->addWidget(devices_, 1);
    top->addWidget(refresh_);
    auto* middle = new QHBoxLayout;
    middle->addWidget(play_);
    middle->addWidget(stop_);
    middle->addWidget(eject_);
    middle->addSpacing(8);
    middle->addWidget(status_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(volume_);
    bottom->addStretch(1);
    bottom->addWidget(extract_);
    bottom->addWidget(cancel_);
    bottom->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addLayout(middle);
    layout->addLayout(bottom);

    connect(refresh_, &QPushButton::clicked, this, &CDlgImportAudioCD::RefreshToc);
    // activated fires only for a choice made by the user, not for setCurrentIndex. The selection
    // has to change first, because WatchSelectedDrive asks the manager for the selected drive.
    connect(devices_, &QComboBox::activated, this, [this](int index) {
        if (manager_ && index >= 0) manager_->SetSelection(index);
        WatchSelectedDrive();
        RefreshToc();
    });
    connect(extract_, &QPushButton::clicked, this, &CDlgImportAudioCD::OnExtract);
    connect(play_, &QPushButton::clicked, this, &CDlgImportAudioCD::OnPlay);
    connect(stop_, &QPushButton::clicked, this, &CDlgImportAudioCD::OnStop);
    // Cancel does the same as Stop: it ends a running rip or playback, and while the dialog is
    // idle OnStop returns at once. It does not close the dialog.
    connect(cancel_, &QPushButton::clicked, this, &CDlgImportAudioCD::OnStop);
    connect(eject_, &QPushButton::clicked, this, &CDlgImportAudioCD::OnEject);
    connect(volume_, &QPushButton::clicked, this, &CDlgImportAudioCD::OnVolume);
    connect(close_, &QPushButton::clicked, this, &CDlgImportAudioCD::reject);
    // Fires for any change of an item, status texts included, and not just for the check boxes.
    // filling_ keeps it quiet while OnTocDone builds the rows.
    connect(list_, &QTreeWidget::itemChanged, this, [this] {
        if (!filling_) UpdateSummary();
    });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (mode_ == kRipping || item == nullptr || closing_) return;
        const int row = list_->indexOfTopLevelItem(item);
        if (mode_ == kPlaying) {
            // The clicked track plays once the current one has stopped.
            pendingPlayRow_ = row;
            // OnStop only asks for the end. AfterRun later finds pendingPlayRow_ and starts that
            // row; another double click before then simply replaces the row.
            OnStop();
            return;
        }
        PlayRow(row);
    });
    playTimer_.setInterval(kPlayTimerMs);
    connect(&playTimer_, &QTimer::timeout, this, &CDlgImportAudioCD::OnPlayTimer);

    // Minimising the dialog minimises the main window with it, and restoring either brings
    // both back.
    if (parent != nullptr && parent->window() != nullptr) {
        // The parent may be a page inside a window, so the filter goes on its top-level window,
        // the one that can be minimised.
        mainWindow_ = parent->window();
        mainWindow_->installEventFilter(this);
    }
    UpdateSummary();
    UpdateControls();
}

CDlgImportAudioCD::~CDlgImportAudioCD() {
    if (mainWindow_) mainWindow_->removeEventFilter(this);
    // Normally every thread has ended before the dialog goes (see reject); these are quick.
    ripper_->Cancel();
    // Everything is asked to stop before the first Join, so the threads wind down side by side
    // instead of one after another. The TOC reader gets no such request; its Join waits until the
    // drive work is over.
    playback_->Stop();
    watcher_->Stop();
    ripper_->Join();
    playback_->Join();
    watcher_->Join();
    tocReader_->Join();
}

QPushButton* CDlgImportAudioCD::PlayButton() const {
    return play_;
}
QPushButton* CDlgImportAudioCD::StopButton() const {
    return stop_;
}
QPushButton* CDlgImportAudioCD::EjectButton() const {
    return eject_;
}

// Names the object that receives a RippedPathEvent for each finished file, under the given message
// number. While no target is set, event() drops the paths.
void CDlgImportAudioCD::SetNotifyTarget(QObject* window, std::uint32_t message) {
    notifyTarget_ = window;
    notifyMessage_ = message;
}

// Replaces the drives and reads the first one. The ripper and the playback work with a plain
// pointer to the manager, so it must not change during a run. A TOC read may still be going on;
// OnTocDone notices the exchange and reads again. A null manager leaves both lists empty.
void CDlgImportAudioCD::SetDriveManager(std::unique_ptr<CDriveManager> manager) {
    Q_ASSERT(mode_ == kIdle);
    if (mode_ != kIdle) return;
    manager_ = std::move(manager);
    devices_->clear();
    if (manager_) {
        for (int i = 0; i < manager_->GetDriveCount(); ++i) {
            devices_->addItem(
                QString::fromStdString(CDriveManager::DisplayText(*manager_->GetDrive(i)))
                    .trimmed());
        }
        if (manager_->GetDriveCount() > 0) {
            devices_->setCurrentIndex(0);
            // Set by hand, because setCurrentIndex does not emit activated and so the handler that
            // normally selects the drive does not run.
            manager_->SetSelection(0);
        }
    }
    WatchSelectedDrive();
    RefreshToc();
}

// The first call starts the watcher and later calls only point it at another drive. Nothing is
// started once closing, since the dialog cannot go until watching_ is false again.
void CDlgImportAudioCD::WatchSelectedDrive() {
    const _DRIVE_INFO* drive = manager_ ? manager_->GetSelectedDrive() : nullptr;
    if (drive == nullptr || closing_) return;
    if (watching_) {
        watcher_->Watch(drive->name);
    } else {
        watcher_->Start(drive->name, self_.get(), disc::WM_AUDIOCD_RESCAN,
                        disc::WM_AUDIOCD_WATCH_END);
        watching_ = true;
    }
}

// List rows and tracks_ share their indexes: StartDriveWork empties both and OnTocDone fills both
// in the same order. Rows out of range give null, which callers rely on for a playingRow_ of -1.
const disc::AudioCdTrack* CDlgImportAudioCD::TrackAt(int row) const {
    if (row < 0 || row >= static_cast<int>(tracks_.size())) return nullptr;
    return &tracks_[static_cast<std::size_t>(row)];
}

QString CDlgImportAudioCD::TrackStatus(int row) const {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    return item ? item->text(kStatusColumn) : QString();
}

void CDlgImportAudioCD::RefreshToc() {
    if (closing_) return;
    // A drive in use is read again once it is free.
    if (mode_ != kIdle || driveBusy_) {
        // One flag is enough however many requests arrive: AfterRun or OnTocDone answers them all
        // with a single read.
        rescanPending_ = true;
        return;
    }
    StartDriveWork(false);
}

// Starts a TOC read or an eject; both end in OnTocDone. Callers make sure that the drive is free.
// The rows are dropped at once, so nobody can play or extract tracks of a disc that may be gone.
void CDlgImportAudioCD::StartDriveWork(bool eject) {
    // Cleared before the work starts, since this read answers the earlier requests; one that
    // arrives while it runs sets the flag again.
    rescanPending_ = false;
    list_->clear();
    tracks_.clear();
    discId_ = 0;
    // Without a manager no work starts and no end message would come, so driveBusy_ must stay
    // false here or the controls would remain disabled.
    if (!manager_) {
        UpdateSummary();
        UpdateControls();
        return;
    }
    driveBusy_ = true;
    setCursor(Qt::BusyCursor);
    status_->setText(eject ? tr("Ejecting the disc...") : tr("Reading TOC..."));
    setWindowTitle(tr("Get Music From Audio CD"));
    tocReader_->Start(manager_, eject, self_.get(), disc::WM_AUDIOCD_TOC_DONE);
    UpdateControls();
}

void CDlgImportAudioCD::OnTocDone() {
    disc::TocResult result = tocReader_->Take();
    // Must be cleared before FinishCloseWhenDone, which refuses to close while the drive is busy.
    driveBusy_ = false;
    unsetCursor();
    if (closing_) {
        FinishCloseWhenDone();
        return;
    }
    // The drives were replaced while this one was read: read the new ones.
    if (result.manager != manager_.get()) {
        UpdateControls();
        StartDriveWork(false);
        return;
    }
    if (!result.read) {
        // The summary writes to the status line too, so it comes first and the reason for the
        // failure then replaces it.
        UpdateSummary();
        if (!result.why.empty()) status_->setText(QString::fromStdString(result.why));
    } else {
        tracks_ = disc::AudioTracksOf(result.toc);
        discId_ = disc::DiscId(result.toc);
        // Each item belongs to the list from its creation, so every text set below emits
        // itemChanged; without the flag the summary would be worked out anew for each cell.
        filling_ = true;
        for (const disc::AudioCdTrack& track : tracks_) {
            auto* item = new QTreeWidgetItem(list_);
            item->setText(kNumberColumn, QString::fromStdString(track.numberText));
            item->setText(kTitleColumn, QString::fromStdString(track.title));
            item->setText(kLengthColumn, QString::fromStdString(track.lengthText));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // An item shows a check box only once it has a check state, so unchecked has to be set
            // explicitly.
            item->setCheckState(kNumberColumn, Qt::Unchecked);
            const QString name = tr("Track %1, %2")
                                     .arg(QString::fromStdString(track.numberText),
                                          QString::fromStdString(track.lengthText));
            for (int c = 0; c <= kStatusColumn; ++c) item->setData(c, Qt::AccessibleTextRole, name);
        }
        filling_ = false;
        if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
        UpdateSummary();
        // Tells a disc that holds only other kinds of tracks from a TOC without any track; for the
        // latter the plain summary stays.
        if (tracks_.empty() && !result.toc.tracks.empty()) {
            status_->setText(tr("The disc in the drive has no audio tracks."));
        }
    }
    UpdateControls();
    // Answers a disc change or a refresh that came in while the drive was being read or was
    // ejecting.
    if (rescanPending_) StartDriveWork(false);
}

// Counts the checked rows and adds up their sectors for the status line. It overwrites whatever
// message stood there, so a caller with its own text sets it afterwards.
void CDlgImportAudioCD::UpdateSummary() {
    int checked = 0;
    std::int64_t sectors = 0;
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        if (list_->topLevelItem(row)->checkState(kNumberColumn) != Qt::Checked) continue;
        ++checked;
        if (const auto* track = TrackAt(row)) sectors += track->Sectors();
    }
    status_->setText(
        QString::fromStdString(disc::RipSummaryText(list_->topLevelItemCount(), checked, sectors)));
}

QTreeWidgetItem* CDlgImportAudioCD::SelectedTrack() const {
    const auto selected = list_->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// Ignores a row that the list does not have. The new text emits itemChanged, which runs
// UpdateSummary and rewrites the status line; set a status line message after this call, not
// before.
void CDlgImportAudioCD::SetStatus(int row, const QString& text) {
    if (QTreeWidgetItem* item = list_->topLevelItem(row)) item->setText(kStatusColumn, text);
}

void CDlgImportAudioCD::ClearStatusColumn() {
    for (int row = 0; row < list_->topLevelItemCount(); ++row) SetStatus(row, QString());
}

// Has to be called after every change of mode_, driveBusy_, stopping_ or closing_, as nothing else
// brings the buttons up to date.
void CDlgImportAudioCD::UpdateControls() {
    const bool idle = mode_ == kIdle && !driveBusy_ && !closing_;
    refresh_->setEnabled(idle);
    devices_->setEnabled(idle);
    eject_->setEnabled(idle);
    play_->setEnabled(idle);
    // Stays enabled during a TOC read, unlike the others: reject can be called then and the dialog
    // goes once the read is over.
    close_->setEnabled(mode_ == kIdle && !closing_);
    volume_->setEnabled(mode_ != kRipping && !closing_);
    cancel_->setEnabled(!closing_);
    stop_->setEnabled(mode_ == kPlaying && !stopping_ && !closing_);
    // While ripping, the Extract button turns into the cancel button; OnExtract makes the same
    // distinction.
    if (mode_ == kRipping) {
        extract_->setText(tr("&Cancel"));
        extract_->setEnabled(!stopping_ && !closing_);
    } else {
        extract_->setText(tr("&Extract"));
        extract_->setEnabled(idle);
    }
}

void CDlgImportAudioCD::OnExtract() {
    if (mode_ == kRipping) {
        OnStop();
        return;
    }
    if (mode_ != kIdle || driveBusy_ || closing_) return;
    if (list_->topLevelItemCount() == 0) {
        QMessageBox::information(this, windowTitle(), NoItemText());
        return;
    }
    std::vector<disc::RipTrack> jobs;
    auto collect = [&] {
        for (int row = 0; row < list_->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = list_->topLevelItem(row);
            const auto* track = TrackAt(row);
            if (item->checkState(kNumberColumn) != Qt::Checked || !track) continue;
            // The row goes along with the job because the ripper's messages name the track by its
            // list row.
            jobs.push_back({row, track->start, track->end, item->text(kTitleColumn).toStdString()});
        }
    };
    collect();
    if (jobs.empty()) {
        QTreeWidgetItem* selected = SelectedTrack();
        if (!selected) {
            QMessageBox::information(this, windowTitle(), tr("Please check at least one track."));
            return;
        }
        // With nothing checked, the selected track is taken. Its box is checked so that the list
        // shows what is extracted and the second collect finds it.
        selected->setCheckState(kNumberColumn, Qt::Checked);
        collect();
    }
    ClearStatusColumn();
    // A row left over from the last run would have its progress suppressed in this one and would
    // be counted as failed at the end.
    failedRows_.clear();
    disc::RipSettings settings;
    settings.manager = manager_.get();
    settings.tempFolder = tempFolder_;
    settings.discId = discId_;
    settings.dialog = self_.get();
    // Each file comes through the dialog, which hands it on while its window is there.
    settings.notify = self_.get();
    settings.notifyMessage = disc::WM_RIP_FILE_READY;
    // Counted before the jobs are moved into the ripper. OnRipDone compares this total with the
    // number of extracted tracks.
    ripTotal_ = static_cast<int>(jobs.size());
    if (!ripper_->Start(settings, std::move(jobs))) return;
    // Setting the mode after Start is early enough: the ripper's messages are posted events and
    // are handled only after control returns to the event loop. If Start fails, the dialog just
    // stays idle.
    mode_ = kRipping;
    UpdateControls();
}

// Plays the selected row; the check boxes matter only for extracting.
void CDlgImportAudioCD::OnPlay() {
    if (mode_ != kIdle || driveBusy_ || closing_) return;
    if (list_->topLevelItemCount() == 0) {
        QMessageBox::information(this, windowTitle(), NoItemText());
        return;
    }
    QTreeWidgetItem* selected = SelectedTrack();
    if (!selected) {
        QMessageBox::information(this, windowTitle(), tr("Please check at least one track."));
        return;
    }
    PlayRow(list_->indexOfTopLevelItem(selected));
}

// Checks the state again because double clicks and AfterRun come here without passing through
// OnPlay, and a remembered row may no longer exist.
void CDlgImportAudioCD::PlayRow(int row) {
    const auto* track = TrackAt(row);
    if (!track || mode_ != kIdle || driveBusy_ || closing_) return;
    ClearStatusColumn();
    // Stays -1 until WM_CDPLAY_POSITION names the row, so the timer writes no time before then.
    playingRow_ = -1;
    if (!playback_->Start(manager_.get(), *player_, row, track->start, track->end, self_.get()))
        return;
    mode_ = kPlaying;
    UpdateControls();
    playTimer_.start();
}

void CDlgImportAudioCD::OnPlayTimer() {
    const auto* track = TrackAt(playingRow_);
    if (!track) return;
    // The time comes from the bytes played, not from a clock. After 125 seconds' worth of bytes in
    // a track of 200 seconds the row reads [02:05/03:20].
    const std::uint64_t bytes = player_->GetPosition();
    const int seconds = track->Sectors() / disc::kSectorsPerSecond;
    SetStatus(playingRow_,
              QString::asprintf("Playing...[%02d:%02d/%02d:%02d]",
                                static_cast<int>(bytes / (disc::kCdBytesPerSecond * 60)),
                                static_cast<int>((bytes / disc::kCdBytesPerSecond) % 60),
                                seconds / 60, seconds % 60));
}

// Asks both the ripper and the playback, whichever is running. stopping_ blocks further requests
// until AfterRun clears it.
void CDlgImportAudioCD::OnStop() {
    if (mode_ == kIdle || stopping_) return;
    // Only asked: the run's end message brings the controls back.
    stopping_ = true;
    ripper_->Cancel();
    playback_->Stop();
    UpdateControls();
}

void CDlgImportAudioCD::OnEject() {
    if (mode_ != kIdle || driveBusy_ || closing_ || !manager_) return;
    StartDriveWork(true);
}

void CDlgImportAudioCD::OnVolume() {
    // The result is a command to start; an empty one means that no mixer was found.
    const std::vector<std::string> mixer = platform::FindVolumeControl();
    if (mixer.empty()) {
        QMessageBox box(QMessageBox::Information, windowTitle(),
                        tr("No volume control was found on this computer. Install a mixer such "
                           "as pavucontrol, or set the volume in the desktop's sound settings."),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("noVolumeControlBox"));
        box.exec();
        return;
    }
    std::string error;
    if (!platform::StartProgram(mixer, &error)) {
        QMessageBox::warning(
            this, windowTitle(),
            tr("The volume control could not be started: %1").arg(QString::fromStdString(error)));
    }
}

// Also reached by Escape and the window's close button, so it may come in the middle of a run. It
// asks everything to stop and leaves the dialog open; closing_ keeps new work from starting
// meanwhile.
void CDlgImportAudioCD::reject() {
    if (closing_) return;
    closing_ = true;
    ripper_->Cancel();
    playback_->Stop();
    watcher_->Stop();
    UpdateControls();
    FinishCloseWhenDone();
}

// Called after each end message and closes only when the run, the drive work and the watcher have
// all ended, in whatever order. It calls the base class because the dialog's own reject returns at
// once when closing_ is set.
void CDlgImportAudioCD::FinishCloseWhenDone() {
    if (!closing_ || mode_ != kIdle || driveBusy_ || watching_) return;
    QDialog::reject();
}

// Common end of a rip and a playback; mode_ must already be kIdle. Closing comes first, then a
// track waiting to be played, then a postponed TOC read. That read stays pending while the waiting
// track plays.
void CDlgImportAudioCD::AfterRun() {
    stopping_ = false;
    UpdateControls();
    if (closing_) {
        FinishCloseWhenDone();
        return;
    }
    if (pendingPlayRow_ >= 0) {
        const int row = pendingPlayRow_;
        pendingPlayRow_ = -1;
        PlayRow(row);
        return;
    }
    if (rescanPending_) StartDriveWork(false);
}

void CDlgImportAudioCD::OnRipDone(int extracted) {
    ripper_->Join();
    mode_ = kIdle;
    // Only a run that extracted every checked track reports success.
    if (extracted == ripTotal_) {
        status_->setText(tr("Audio CD tracks ripped successfully!"));
    } else if (!failedRows_.empty()) {
        status_->setText(tr("Ripping stopped: %1 of %2 tracks extracted, %3 failed.")
                             .arg(extracted)
                             .arg(ripTotal_)
                             .arg(static_cast<int>(failedRows_.size())));
    } else {
        status_->setText(
            tr("Ripping stopped: %1 of %2 tracks extracted.").arg(extracted).arg(ripTotal_));
    }
    AfterRun();
}

void CDlgImportAudioCD::OnPlayEnd() {
    playTimer_.stop();
    // The played time may have been shown after the track's last message.
    if (TrackStatus(playingRow_).startsWith(QLatin1String("Playing..."))) {
        SetStatus(playingRow_, QString());
    }
    playback_->Join();
    // Reset only after the row's leftover time has been cleared above, which still needs the row.
    playingRow_ = -1;
    mode_ = kIdle;
    AfterRun();
}

bool CDlgImportAudioCD::event(QEvent* event) {
    // Messages from the background work arrive here as custom events. Ripped files are dealt with
    // at once, because their path is in the event object and not in the two parameters that
    // OnWindowMessage gets.
    if (event->type() == app::WindowMessageEvent::EventType()) {
        auto* message = static_cast<app::WindowMessageEvent*>(event);
        if (message->Msg() == disc::WM_RIP_FILE_READY) {
            // Handed on while the window is there; otherwise the path goes with the event.
            auto* path = dynamic_cast<RippedPathEvent*>(message);
            if (path != nullptr && notifyTarget_) {
                // A new event is needed because Qt deletes the current one after delivery, and the
                // target expects its own message number.
                QCoreApplication::postEvent(notifyTarget_,
                                            new RippedPathEvent(notifyMessage_, path->Path()));
            }
            return true;
        }
        OnWindowMessage(message->Msg(), message->WParam(), message->LParam());
        return true;
    }
    return QDialog::event(event);
}

void CDlgImportAudioCD::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !mainWindow_ || mainWindow_ == this) return;
    const bool minimized = windowState().testFlag(Qt::WindowMinimized);
    const bool was =
        static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized);
    const bool mainMinimized = mainWindow_->windowState().testFlag(Qt::WindowMinimized);
    // Acts only on a real change of the dialog's minimised state and only when the main window
    // differs, so the two windows do not keep triggering each other. Changing just the one flag
    // keeps a maximised window maximised.
    if (minimized && !was && !mainMinimized) {
        mainWindow_->setWindowState(mainWindow_->windowState() | Qt::WindowMinimized);
    } else if (!minimized && was && mainMinimized) {
        mainWindow_->setWindowState(mainWindow_->windowState() & ~Qt::WindowMinimized);
    }
}

bool CDlgImportAudioCD::eventFilter(QObject* watched, QEvent* event) {
    // The other direction: once the main window is restored, a dialog still minimised follows it.
    // The event is only observed and still reaches the main window.
    if (watched == mainWindow_ && event->type() == QEvent::WindowStateChange && isVisible() &&
        !mainWindow_->windowState().testFlag(Qt::WindowMinimized) &&
        windowState().testFlag(Qt::WindowMinimized)) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgImportAudioCD::OnWindowMessage(std::uint32_t msg, std::uintptr_t wParam,
                                        std::intptr_t lParam) {
    // Most messages carry the list row in wParam; those that do not simply leave this value
    // unused.
    const int row = static_cast<int>(wParam);
    switch (msg) {
        case disc::WM_RIP_PROGRESS:
            // A track that failed keeps saying so, whatever its reader posted before it stopped.
            if (failedRows_.count(row) != 0) break;
            // The progress arrives in tenths of a percent: 437 shows as 43% and 50 as 05%.
            SetStatus(row, QString::asprintf("Ripping...%02d%%", static_cast<int>(lParam / 10)));
            // Has to follow SetStatus, whose item change puts the summary into the status line.
            status_->setText(tr("Ripping track No. %1, please wait...").arg(row + 1));
            break;
        case disc::WM_RIP_READ_ERROR:
            // Remembered for two uses: later progress messages of this row are ignored, and
            // OnRipDone reports the number of failures.
            failedRows_.insert(row);
            SetStatus(row, tr("Error while ripping"));
            break;
        case disc::WM_RIP_TRACK_BEGIN:
            SetStatus(row, tr("Start ripping..."));
            break;
        case disc::WM_RIP_TRACK_DONE:
            SetStatus(row, tr("Extracted OK"));
            break;
        case disc::WM_RIP_ALL_DONE:
            OnRipDone(static_cast<int>(lParam));
            break;
        case disc::WM_RIP_CANCELLED:
            // Playback sends this message too; there the row is just cleared, as stopping a track
            // is nothing to report.
            SetStatus(row, mode_ == kPlaying ? QString() : tr("Operation cancelled"));
            break;
        case disc::WM_CDPLAY_POSITION:
            // From now on the play timer has a row to write the time into.
            playingRow_ = row;
            break;
        case disc::WM_CDPLAY_BEGIN:
            SetStatus(row, tr("Start playing..."));
            break;
        case disc::WM_CDPLAY_DONE:
            SetStatus(row, QString());
            break;
        case disc::WM_CDPLAY_END:
            OnPlayEnd();
            break;
        case disc::WM_AUDIOCD_RESCAN:
            // A change of disc during a run or a read is only noted by RefreshToc and handled when
            // the drive is free.
            RefreshToc();
            break;
        case disc::WM_AUDIOCD_TOC_DONE:
            OnTocDone();
            break;
        case disc::WM_AUDIOCD_WATCH_END:
            watcher_->Join();
            // Cleared before the close is tried again, because the watcher may be the last thing
            // the closing dialog waits for.
            watching_ = false;
            FinishCloseWhenDone();
            break;
        default:
            break;
    }
}

}  // namespace discui
