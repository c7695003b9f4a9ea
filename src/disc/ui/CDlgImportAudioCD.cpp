#include "disc/ui/CDlgImportAudioCD.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "audio/WaveOutPlayer.h"
#include "disc/AudioCdMessages.h"
#include "disc/AudioCdRipper.h"
#include "disc/CdPlayback.h"
#include "disc/DiscMessages.h"
#include "disc/DriveManager.h"
#include "widgets/controls/IconButton.h"
#include "widgets/core/Skin.h"
#include "widgets/core/WindowMessage.h"

namespace discui {

namespace {

constexpr int kPlayIcon = 236;
constexpr int kStopIcon = 234;
constexpr int kEjectIcon = 235;
constexpr int kPlayTimerMs = 1000;

QString NoItemText() {
    return QStringLiteral("No item found, please insert an Audio CD or refresh TOC.");
}

app::CIconButton* MakeIconButton(const QString& name, int icon, QWidget* parent) {
    auto* button = new app::CIconButton(QString(), parent);
    button->SetIcon(app::SkinPath(icon), 16, 16);
    button->setObjectName(name);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setFixedSize(26, 24);
    return button;
}

}  // namespace

CDlgImportAudioCD::CDlgImportAudioCD(QWidget* parent, audio::PcmOutputFactory output)
    : QDialog(parent),
      player_(std::make_unique<CWaveOutPlayer>(std::move(output))),
      ripper_(std::make_unique<disc::CRipController>()),
      playback_(std::make_unique<disc::CCdPlayback>()),
      self_(std::make_unique<app::QtMessageSink>(this)) {
    setObjectName(QStringLiteral("CDlgImportAudioCD"));
    setWindowTitle(tr("Import Audio CD Tracks"));
    setModal(true);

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
    connect(devices_, &QComboBox::activated, this, [this](int index) {
        if (manager_ && index >= 0) manager_->SetSelection(index);
        RefreshToc();
    });
    connect(extract_, &QPushButton::clicked, this, &CDlgImportAudioCD::OnExtract);
    connect(play_, &QPushButton::clicked, this, &CDlgImportAudioCD::OnPlay);
    connect(stop_, &QPushButton::clicked, this, &CDlgImportAudioCD::OnStop);
    connect(cancel_, &QPushButton::clicked, this, &CDlgImportAudioCD::OnStop);
    connect(eject_, &QPushButton::clicked, this, &CDlgImportAudioCD::OnEject);
    connect(close_, &QPushButton::clicked, this, &CDlgImportAudioCD::reject);
    connect(list_, &QTreeWidget::itemChanged, this, [this] {
        if (!filling_) UpdateSummary();
    });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (mode_ == kRipping || item == nullptr) return;
        if (mode_ == kPlaying) StopAndWait();
        PlayRow(list_->indexOfTopLevelItem(item));
    });
    playTimer_.setInterval(kPlayTimerMs);
    connect(&playTimer_, &QTimer::timeout, this, &CDlgImportAudioCD::OnPlayTimer);
    UpdateSummary();
}

CDlgImportAudioCD::~CDlgImportAudioCD() {
    ripper_->Cancel();
    playback_->Stop();
    ripper_->Join();
    playback_->Join();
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

void CDlgImportAudioCD::SetNotifyTarget(QObject* window, std::uint32_t message) {
    notify_ = std::make_unique<app::QtMessageSink>(window);
    notifyMessage_ = message;
}

void CDlgImportAudioCD::SetDriveManager(std::unique_ptr<CDriveManager> manager) {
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
            manager_->SetSelection(0);
        }
    }
    RefreshToc();
}

const disc::AudioCdTrack* CDlgImportAudioCD::TrackAt(int row) const {
    if (row < 0 || row >= static_cast<int>(tracks_.size())) return nullptr;
    return &tracks_[static_cast<std::size_t>(row)];
}

QString CDlgImportAudioCD::TrackStatus(int row) const {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    return item ? item->text(kStatusColumn) : QString();
}

void CDlgImportAudioCD::RefreshToc() {
    list_->clear();
    tracks_.clear();
    discId_ = 0;
    if (!manager_) {
        UpdateSummary();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    status_->setText(tr("Reading TOC..."));
    setWindowTitle(tr("Get Music From Audio CD"));
    disc::CdToc toc;
    const bool read = manager_->ReadToc(toc) != 0;
    QApplication::restoreOverrideCursor();
    if (!read) {
        UpdateSummary();
        const _DRIVE_INFO* drive = manager_->GetSelectedDrive();
        const std::string why = drive ? disc::ExplainUnreadableImage(drive->name) : std::string();
        if (!why.empty()) status_->setText(QString::fromStdString(why));
        return;
    }
    tracks_ = disc::AudioTracksOf(toc);
    discId_ = disc::DiscId(toc);
    filling_ = true;
    for (const disc::AudioCdTrack& track : tracks_) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(kNumberColumn, QString::fromStdString(track.numberText));
        item->setText(kTitleColumn, QString::fromStdString(track.title));
        item->setText(kLengthColumn, QString::fromStdString(track.lengthText));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(kNumberColumn, Qt::Unchecked);
        const QString name = tr("Track %1, %2")
                                 .arg(QString::fromStdString(track.numberText),
                                      QString::fromStdString(track.lengthText));
        for (int c = 0; c <= kStatusColumn; ++c) item->setData(c, Qt::AccessibleTextRole, name);
    }
    filling_ = false;
    if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
    UpdateSummary();
    if (tracks_.empty() && !toc.tracks.empty()) {
        status_->setText(tr("The disc in the drive has no audio tracks."));
    }
}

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

void CDlgImportAudioCD::SetStatus(int row, const QString& text) {
    if (QTreeWidgetItem* item = list_->topLevelItem(row)) item->setText(kStatusColumn, text);
}

void CDlgImportAudioCD::ClearStatusColumn() {
    for (int row = 0; row < list_->topLevelItemCount(); ++row) SetStatus(row, QString());
}

void CDlgImportAudioCD::EnableControls(bool enable) {
    refresh_->setEnabled(enable);
    devices_->setEnabled(enable);
    close_->setEnabled(enable);
    eject_->setEnabled(enable);
    play_->setEnabled(enable);
    if (enable) {
        extract_->setEnabled(true);
        extract_->setText(tr("&Extract"));
        stop_->setEnabled(false);
    } else if (mode_ == kRipping) {
        extract_->setText(tr("&Cancel"));
        stop_->setEnabled(false);
    } else {
        extract_->setEnabled(false);
        stop_->setEnabled(true);
    }
}

void CDlgImportAudioCD::OnExtract() {
    if (mode_ == kRipping) {
        OnStop();
        return;
    }
    if (mode_ != kIdle) return;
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
        selected->setCheckState(kNumberColumn, Qt::Checked);
        collect();
    }
    ClearStatusColumn();
    disc::RipSettings settings;
    settings.manager = manager_.get();
    settings.tempFolder = tempFolder_;
    settings.discId = discId_;
    settings.dialog = self_.get();
    settings.notify = notify_.get();
    settings.notifyMessage = notifyMessage_;
    ripTotal_ = static_cast<int>(jobs.size());
    if (!ripper_->Start(settings, std::move(jobs))) return;
    mode_ = kRipping;
    EnableControls(false);
}

void CDlgImportAudioCD::OnPlay() {
    if (mode_ != kIdle) return;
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

void CDlgImportAudioCD::PlayRow(int row) {
    const auto* track = TrackAt(row);
    if (!track || mode_ != kIdle) return;
    ClearStatusColumn();
    playingRow_ = -1;
    if (!playback_->Start(manager_.get(), *player_, row, track->start, track->end, self_.get()))
        return;
    mode_ = kPlaying;
    EnableControls(false);
    playTimer_.start();
}

void CDlgImportAudioCD::OnPlayTimer() {
    const auto* track = TrackAt(playingRow_);
    if (!track) return;
    const std::uint64_t bytes = player_->GetPosition();
    const int seconds = track->Sectors() / disc::kSectorsPerSecond;
    SetStatus(playingRow_,
              QString::asprintf("Playing...[%02d:%02d/%02d:%02d]",
                                static_cast<int>(bytes / (disc::kCdBytesPerSecond * 60)),
                                static_cast<int>((bytes / disc::kCdBytesPerSecond) % 60),
                                seconds / 60, seconds % 60));
}

void CDlgImportAudioCD::OnStop() {
    if (mode_ == kIdle) return;
    StopAndWait();
}

void CDlgImportAudioCD::StopAndWait() {
    ripper_->Cancel();
    playback_->Stop();
    while (!ripper_->Finished().IsSet() || !playback_->Finished().IsSet()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!ripper_->Finished().IsSet()) {
            ripper_->Finished().WaitFor(std::chrono::milliseconds(10));
        }
    }
    // The end messages of the run are handled before the controls come back.
    QCoreApplication::sendPostedEvents(this, app::WindowMessageEvent::EventType());
    ripper_->Join();
    playback_->Join();
    playTimer_.stop();
    mode_ = kIdle;
    EnableControls(true);
}

void CDlgImportAudioCD::OnEject() {
    if (mode_ != kIdle || !manager_) return;
    manager_->Eject();
    RefreshToc();
}

void CDlgImportAudioCD::reject() {
    StopAndWait();
    QDialog::reject();
}

void CDlgImportAudioCD::closeEvent(QCloseEvent* event) {
    StopAndWait();
    QDialog::closeEvent(event);
}

bool CDlgImportAudioCD::event(QEvent* event) {
    if (event->type() == app::WindowMessageEvent::EventType()) {
        auto* message = static_cast<app::WindowMessageEvent*>(event);
        OnWindowMessage(message->Msg(), message->WParam(), message->LParam());
        return true;
    }
    return QDialog::event(event);
}

void CDlgImportAudioCD::OnWindowMessage(std::uint32_t msg, std::uintptr_t wParam,
                                        std::intptr_t lParam) {
    const int row = static_cast<int>(wParam);
    switch (msg) {
        case disc::WM_RIP_PROGRESS:
            SetStatus(row, QString::asprintf("Ripping...%02d%%", static_cast<int>(lParam / 10)));
            status_->setText(tr("Ripping track No. %1, please wait...").arg(row + 1));
            break;
        case disc::WM_RIP_READ_ERROR:
            SetStatus(row, tr("Error while ripping"));
            break;
        case disc::WM_RIP_TRACK_BEGIN:
            SetStatus(row, tr("Start ripping..."));
            break;
        case disc::WM_RIP_TRACK_DONE:
            SetStatus(row, tr("Extracted OK"));
            break;
        case disc::WM_RIP_ALL_DONE:
            // Only a run that extracted every checked track reports success.
            if (static_cast<int>(lParam) == ripTotal_) {
                status_->setText(tr("Audio CD tracks ripped successfully!"));
            } else {
                status_->setText(tr("Ripping stopped: %1 of %2 tracks extracted.")
                                     .arg(static_cast<int>(lParam))
                                     .arg(ripTotal_));
            }
            ripper_->Join();
            mode_ = kIdle;
            EnableControls(true);
            break;
        case disc::WM_RIP_CANCELLED:
            SetStatus(row, mode_ == kPlaying ? QString() : tr("Operation cancelled"));
            break;
        case disc::WM_CDPLAY_POSITION:
            playingRow_ = row;
            break;
        case disc::WM_CDPLAY_BEGIN:
            SetStatus(row, tr("Start playing..."));
            break;
        case disc::WM_CDPLAY_DONE:
            SetStatus(row, QString());
            break;
        case disc::WM_CDPLAY_END:
            playTimer_.stop();
            playback_->Join();
            playingRow_ = -1;
            mode_ = kIdle;
            EnableControls(true);
            break;
        case disc::WM_AUDIOCD_RESCAN:
            if (mode_ == kIdle) RefreshToc();
            break;
        default:
            break;
    }
}

}  // namespace discui
